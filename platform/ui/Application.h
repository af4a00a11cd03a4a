#pragma once
// The application object: its delegate and the lifecycle callbacks in the phone's order,
// the application notifications, opened URLs, the window list with the key window, the
// status bar (orientation, hidden flag) and the idle-timer flag. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Screen.h"

namespace ui {

class Application;
class Window;

// Names of the application notifications (posted on the default notification centre,
// with the application as their object).
extern const char* const ApplicationDidFinishLaunchingNotification;
extern const char* const ApplicationDidBecomeActiveNotification;
extern const char* const ApplicationWillResignActiveNotification;
extern const char* const ApplicationDidEnterBackgroundNotification;
extern const char* const ApplicationWillEnterForegroundNotification;
extern const char* const ApplicationWillTerminateNotification;
extern const char* const ApplicationDidReceiveMemoryWarningNotification;
// user info: {"orientation": new orientation number}
extern const char* const ApplicationWillChangeStatusBarOrientationNotification;
extern const char* const ApplicationDidChangeStatusBarOrientationNotification;
// user info: {"frame": [x, y, width, height]} (the new status-bar frame)
extern const char* const ApplicationWillChangeStatusBarFrameNotification;
extern const char* const ApplicationDidChangeStatusBarFrameNotification;

// The application delegate: every callback has an empty default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application& app, const foundation::Value& options) {
        return true;
    }
    virtual void applicationDidBecomeActive(Application& app) {}
    virtual void applicationWillResignActive(Application& app) {}
    virtual void applicationDidEnterBackground(Application& app) {}
    virtual void applicationWillEnterForeground(Application& app) {}
    virtual void applicationWillTerminate(Application& app) {}
    virtual void applicationDidReceiveMemoryWarning(Application& app) {}
    virtual bool applicationOpenURLOptions(Application& app, const std::string& url, const foundation::Value& options) {
        return false;
    }
    // The window the delegate shows the app in, when it keeps one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

enum class ApplicationState { Active, Inactive, Background };

struct TouchInput;

class Application {
public:
    static Application& shared();
    // Tests: forgets the delegate, the windows and every state, back to a fresh process.
    static void reset();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    // The application keeps its delegate alive, as the process's main object.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- lifecycle, driven by the host (the main program or a test)
    // Finish launching (the delegate's launch callback), then become active. Returns the
    // delegate's answer.
    bool launch(const foundation::Value& options = foundation::Value());
    // Resign active, then enter the background.
    void enterBackground();
    // Enter the foreground, then become active.
    void enterForeground();
    // Only the active step (coming back from an interruption while in the foreground).
    void becomeActive();
    // Only the resign step (an interruption such as an incoming call).
    void resignActive();
    void terminate();
    void receiveMemoryWarning();
    // The options key of the application that opened a URL.
    static constexpr const char* kOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";
    // A URL opened by another app: the delegate's answer, false without a delegate. After
    // launch, URLs handed to device::UrlOpener::deliverIncoming arrive here on the main queue.
    bool openURL(const std::string& url, const foundation::Value& options = foundation::Value());
    ApplicationState applicationState() const { return state_; }
    bool isLaunched() const { return launched_; }

    // ---- windows
    // Windows back to front (level order; windows of one level in the order they were
    // registered or raised). Dead windows are dropped.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const;
    // The delegate's window when it has one, else the key window.
    std::shared_ptr<Window> delegateWindow() const;
    // The window to put overlays on: the key window when it covers the screen, is visible
    // and opaque; else the frontmost window that is; else the key window.
    std::shared_ptr<Window> topWindow() const;

    // ---- status bar, orientation, idle timer
    InterfaceOrientation statusBarOrientation() const;
    // Turns the interface: posts the will/did orientation and status-bar frame
    // notifications, resizes the full-screen windows and lays them out again.
    void setStatusBarOrientation(InterfaceOrientation orientation);
    // A new size of the screen in points (the desktop window that stands for it was
    // resized): the full-screen windows take the new bounds and are laid out again. A size
    // wider than high turns the interface to landscape, a higher one to portrait, with the
    // notifications of a turn.
    void setScreenSize(double width, double height);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    Rect statusBarFrame() const;
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    // ---- touches from the window backend (screen points)
    void sendTouch(const TouchInput& input);

    // Used by windows and the screen.
    void registerWindow(Window* window);
    void forgetWindow(Window* window);
    void setKeyWindow(Window* window);
    void resetStatusBar(InterfaceOrientation orientation, bool hidden);

private:
    Application() = default;
    void post(const char* name, const foundation::Value& info = foundation::Value());
    // Turns to `orientation` (or stays) while the screen takes the portrait size given.
    void changeScreen(InterfaceOrientation orientation, double portraitWidth, double portraitHeight);

    std::shared_ptr<ApplicationDelegate> delegate_;
    struct WindowEntry {
        Window* raw;
        std::weak_ptr<Window> weak;
        unsigned long order;
    };
    std::vector<WindowEntry> windows_;
    unsigned long nextOrder_ = 1;
    Window* keyWindow_ = nullptr;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool statusBarHidden_ = false;
    bool idleTimerDisabled_ = false;
};

}  // namespace ui
