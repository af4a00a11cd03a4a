#pragma once
// NimboNativePlayer_ios: the process-wide player of the runtime. It owns the runtime object,
// the engine's GL view surface, the switch into and out of the engine's GL context, the
// display-link ticker and the memory-warning tracker. It starts, pauses, resumes, stops,
// reloads and destroys the runtime for the host, and runs one frame of the game at every
// display refresh. Every entry from the host into the engine is bracketed by
// enterEAGLContext and exitEAGLContext. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace gl {
class CAEAGLLayer;
}
namespace ui {
class View;
class ViewController;
}

namespace nimbo {

class EAGLContextScope;
class iOSNativeContext;
class MemoryUsageInfo;
class NimboEAGLView;
class NimboRTRootView;
class NimboRenderTicker;
class NimboUIOverlay;
class NetworkStateListener;

class NimboNativePlayer_ios {
public:
    // The one player, made on first use.
    static NimboNativePlayer_ios* getInstance();
    // Kept for the host's calls; the player goes only through destroy.
    static void destroyInstance() {}

    ~NimboNativePlayer_ios();
    NimboNativePlayer_ios(const NimboNativePlayer_ios&) = delete;
    NimboNativePlayer_ios& operator=(const NimboNativePlayer_ios&) = delete;

    // Keeps the host's root view controller (weakly).
    void initWithViewController(std::weak_ptr<ui::ViewController> controller) { viewController_ = std::move(controller); }
    // The root view controller of the window that shows the engine's view, else the host's.
    std::shared_ptr<ui::ViewController> getViewController() const;

    // The engine's root view, covering the cutout or not.
    std::shared_ptr<ui::View> createNativeView(bool useCutout);
    void setJSConsoleView(std::shared_ptr<ui::View> view) { jsConsoleView_ = std::move(view); }
    // A host view over the game, in the root view's container.
    void addChildView(const std::shared_ptr<ui::View>& view);
    // Shifts the game's container so that its top is at y (window coordinates) for the keyboard.
    void offsetForKeyBoard(double y);
    // Posts "NimboJSConsoleEvent" with {"op":"addLog","value":text} for the console view.
    void addJSConsoleLog(const std::string& text);
    // Copies the texts into the runtime options.
    void addOptions(const std::map<std::string, std::string>& options);

    void start();
    void pause();
    void resume();
    void stop(bool clearOptions);
    // One frame.
    void update();
    // Between frames: the page's timers that have fallen due, at their time, as a browser's
    // event loop runs them between its frames (a frame that draws only every 16 ms would
    // otherwise hold a chain of timers, each waiting 4 ms, to one link a frame). The frame
    // they draw in starts there, and the next frame presents what they drew.
    void runDueTimers();
    // Whether the game's frame loop presents frames now: its display link runs and so does
    // the runtime. Otherwise the screens over the game are shown through presentScreens.
    bool framesRunning() const;
    // Shows the screens over the game's last picture when they changed (or with force, or
    // when the screen asked for a frame), outside the game's frames (before the start, while
    // paused or stopped). True when a picture was presented.
    bool presentScreens(bool force = false);
    // A new runtime in place of the current one, with the options kept.
    void reload();
    // Stops everything and clears the process-wide player; the next getInstance makes a
    // new one.
    void destroy();

    iOSNativeContext* getContext() const { return runtime_.get(); }
    double getContentScaleFactor() const;
    void setRuntimeInterface(const std::string& name, std::function<void(const std::string&)> handler);
    void callNimboInterface(const std::string& name, const std::string& value);
    void setFPSBoardEnable(bool enabled);
    bool fpsBoardEnabled() const { return fpsBoardEnabled_; }
    void setLogLevel(int level);
    // Removes the folder "games" under the app's Caches folder, ignoring errors.
    static void cleanGameCache();
    // Cancels every touch when the app goes to the background.
    void onDidEnterBackground();

    NimboRenderTicker* getDirectorCaller();
    void startMainLoop();
    void stopMainLoop();
    // The frame interval from a frame time in seconds (setFrameRate of the game).
    void setAnimationInterval(double seconds);

    // 1: the build id; any other value: the runtime version.
    static std::string getRuntimeVersion(int which);
    // The network status text ("NotReachable", "ReachableViaWWAN", "ReachableViaWiFi");
    // empty while there is no network-state listener.
    std::string getNetworkStatus() const;

    void enterEAGLContext();
    void exitEAGLContext();

    // The GL view's drawing surface: its size follows the GL view; presented frames go to
    // its frame sink (the screen's when it has none).
    const std::shared_ptr<gl::CAEAGLLayer>& eaglLayer() const { return eaglLayer_; }
    // The root view's container, which holds the GL view.
    std::shared_ptr<ui::View> rootView() const;
    const std::shared_ptr<NimboRTRootView>& rtRootView() const { return rtRootView_; }
    const std::shared_ptr<NimboEAGLView>& eaglView() const { return eaglView_; }
    MemoryUsageInfo* memoryUsageInfo() const { return memoryUsageInfo_.get(); }
    // The platform's screens drawn over each presented picture (the GL view is the game's part).
    NimboUIOverlay* uiOverlay() const { return uiOverlay_.get(); }
    // The process-wide player when one exists (getInstance makes one).
    static NimboNativePlayer_ios* existingInstance();
    bool clearScreenBuffer() const { return clearScreenBuffer_; }

private:
    NimboNativePlayer_ios();
    void createRuntime();
    // Lays the GL view out, which gives the runtime's context its renderbuffers.
    void layoutView();
    // Whether the screen the GL view shows in asked for a frame (a screenshot): the game's
    // last picture is presented then even in a frame that changed nothing.
    bool frameOwed() const;
    // Records the screens at the GL view's scale; true when their picture changed.
    bool updateScreens();
    // Whether the runtime's context has renderbuffers from the GL view's layer.
    bool drawableReady() const;
    // Deletes the overlay's GL objects while the runtime's context still exists.
    void releaseUIOverlay();
    // Sets the run loop's timer for runDueTimers at the page's next timer (or removes it).
    void scheduleDueTimers();
    // Whether timers may run between frames: the frames run, and the application is active.
    bool timersRunBetweenFrames() const;

    std::unique_ptr<iOSNativeContext> runtime_;
    std::shared_ptr<gl::CAEAGLLayer> eaglLayer_;
    std::shared_ptr<NimboEAGLView> eaglView_;
    std::shared_ptr<NimboRTRootView> rtRootView_;
    std::unique_ptr<EAGLContextScope> eaglContextScope_;
    std::shared_ptr<ui::View> jsConsoleView_;
    std::weak_ptr<ui::ViewController> viewController_;
    std::unique_ptr<MemoryUsageInfo> memoryUsageInfo_;
    std::unique_ptr<NimboRenderTicker> renderTicker_;
    std::shared_ptr<NimboUIOverlay> uiOverlay_;
    std::shared_ptr<NetworkStateListener> networkStateListener_;
    bool clearScreenBuffer_ = false;
    // The next frame has begun already: runDueTimers ran in it, and drew when `drewEarly_`.
    bool frameBegun_ = false;
    bool drewEarly_ = false;
    uint64_t dueTimersTimer_ = 0;  // the run loop's timer for runDueTimers (0: none)
    bool useCutout_ = false;
    bool fpsBoardEnabled_ = false;
    bool observingBackground_ = false;
};

}  // namespace nimbo
