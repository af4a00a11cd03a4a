#pragma once
// NativeContext: the runtime object, root of one run of a game. It owns every system of the
// run (tasks, timers, images, audio, touches, text input, the page document, HTTP,
// WebSocket), the script engine, the on-screen GL context, the image cache, the start-up
// splash, the frame counters and the run's state, and it is the host that the script
// engine talks to. One process-wide pointer names the current runtime.
//
// Lifecycle, driven by the player: construction (state 0) -> setupRuntimeStorage -> init
// (systems created and initialised in a fixed order; state 2 at once in the mini-game
// modes) -> startScripts -> ticks -> pause/resume -> stop (state 4, systems torn down) ->
// destruction. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/foundation/FpsCounter.h"
#include "runtime/core/foundation/Performance.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

class AsyncTaskSystem;
class DomParser;
class ImageCache;
class ImageSystem;
class MediaSystem;
class Network;
class NimboSplash;
class ResourceCache;
class ScreenGLContext;
class ScriptEngine;
class TextInput;
class Timers;
class TouchSystem;
class WebSocketSystem;

class NativeContext : public ScriptEngineHost, public ViewFrameAdjuster {
public:
    // Runtime states and the report the host gets for each.
    enum State {
        Created = 0,     // no report
        LoadFailed = 1,  // "@onError" from the failure record
        Starting = 2,    // "@onState" {"state":"starting"}
        Running = 3,     // "@onState" {"state":"running"}
        Stopped = 4,     // no report
    };
    // Runtime modes: a web game with an entry page, a mini-game without a page, a
    // mini-game with its local page.
    enum Mode { WebGame = 0, MiniGame = 1, MiniGamePage = 2 };

    static constexpr const char* kRuntimeVersion = "1.1.1";
    static constexpr const char* kBuildId = "108e5cfb";

    NativeContext();
    ~NativeContext() override;
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    // The runtime that exists now, or null.
    static NativeContext* current();

    // The package key and the work directory under the storage root (the option
    // "cachePath", else the given Caches folder; "games" below it for a web game).
    void setupRuntimeStorage(const std::string& cachesDirectory);
    // Creates and initialises the systems. Returns true; a system that fails to start is
    // reported to the log and the rest goes on.
    virtual bool init();
    // Refits the view to the screen (a canvas style transform with a rotation asks for it).
    void adjustViewFrame() override {}
    // Runs the built-in scripts and starts the page.
    void startScripts();
    void pause();
    void resume();
    // Tears the systems down; the GL context, `nimbo_native` and the frame callback stay
    // until destruction. With clearOptions the runtime options are emptied too.
    void stop(bool clearOptions);

    // Stores the state and sends its report to the host: "starting" and "running" only
    // when the state changes to them, every load failure with its record (JSON text).
    void setState(int newState, const char* message = nullptr);
    int state() const { return state_; }

    // A reload at the next display-link tick; a non-empty URL becomes the entry page.
    void requestReload(const std::string& url);
    // The game's one-shot frame callback (none clears it).
    void setFrameCallback(CoreFunction* callback);
    // Calls the frame callback once with performance.now() and forgets it first, so a
    // callback that registers itself again runs in the next frame.
    void callFrameCallback();
    // The view's new size in points, for `onResize` of `nimbo_native` (only while the game
    // has a frame callback).
    void notifyResize(int width, int height);
    void dispatchTouch(int type, int count, const int64_t* ids, const float* xs, const float* ys);
    void enableConsole(bool enabled);
    ResourceCache* resourceCache() const;

    // One frame of the game with the frame time in seconds. Returns whether the frame is
    // to be presented.
    bool tick(float frameTime);
    // Between two frames: calls the page's timers that are due by now, as the frame's tick
    // does (the player runs it when a timer falls due before the next frame).
    void tickTimers();
    // When the page's next timer falls due, on the performance.now() clock (milliseconds);
    // infinity when there is none or the runtime does not run.
    double nextTimerDue() const;

    // ScriptEngineHost
    bool boolOption(const std::string& key, bool defaultValue) const override;
    // A plain object carrying the functions of NimboNative.
    void createNimboNative(JSContextRef ctx, JSObjectRef global) override;
    void setNimboNative(CoreObject* object) override { nativeObject = object; }
    CoreObject* nimboNative() const override { return nativeObject.get(); }
    ScriptObject* textInput() const override;
    ScriptObject* domParser() const override;
    void reportJSError(const std::string& text) override;
    void raiseHostEvent(const std::string& name, const std::string& value) override;
    void fpsBoardSendLog(int type, const std::string& text) override;
    // The text of the local copy of a script's URL (`require`'s file).
    bool readScriptFile(const std::string& url, std::string& source) override;
    // The local copy of a script's URL, resolved through the resource cache, read as text in
    // the charset its response named. False when there is no such file; `path` names where
    // the copy was looked for (the URL itself when it resolves to nothing).
    bool readLocalScript(const std::string& url, std::string& path, std::string& source);

    // The systems, in the order they are created.
    std::unique_ptr<AsyncTaskSystem> asyncTaskSystem;
    std::unique_ptr<Timers> timers;
    std::unique_ptr<ImageSystem> imageSystem;
    std::unique_ptr<MediaSystem> mediaSystem;
    std::unique_ptr<TouchSystem> touchSystem;
    ObjectRef<TextInput> textInputObject;
    ObjectRef<DomParser> domParserObject;
    std::unique_ptr<Network> network;
    std::unique_ptr<WebSocketSystem> webSocketSystem;
    ScriptRef<CoreFunction> frameCallback;
    ScriptRef<CoreObject> nativeObject;
    std::unique_ptr<ImageCache> imageCache;
    std::unique_ptr<ScreenGLContext> glContext;
    std::unique_ptr<NimboSplash> splash;
    std::unique_ptr<ScriptEngine> scriptEngine;

    bool running = false;
    bool reloadRequested = false;
    double frameDelta = 0;  // seconds between the last two frames
    FpsCounter tickCounter;
    FpsCounter presentCounter;
    Performance performance;

protected:
    // Starts the request of the entry page (modes 0 and 2).
    virtual void loadEntryPage();
    // The mini-game launch options (package, orientation, sub-packages), before init.
    virtual void applyMiniGameLaunchOptions();
    // The mini-game plugin, after the adapter script ran.
    virtual void loadMiniGamePlugin();
    // Runs one built-in script by its pseudo-URL; an empty script is skipped.
    void runBuiltinScript(const char* url);
    // The sound lookup of mode 2: a source that resolves to a package entry is played from
    // the entry copied to disk; empty (the source as given) otherwise.
    std::string packagedSoundFile(const std::string& source);

    int state_ = Created;
};

}  // namespace nimbo
