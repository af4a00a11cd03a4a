#pragma once
// NativeAudio: the script class through which games play sounds. Each object holds one
// player of the current runtime's audio engine and a script callback object, keeps the
// element-like state (playing, autoplay, loop, a pending position and volume) and reports
// what happens by calling methods of the callback object by name ("onCanplay", "onPlay",
// ...). Main thread only.
//
// The callback object is kept by the object's own script object (a hidden property), not
// protected by the native: callbacks that reach back to their player (a page's Audio
// element does) make one cycle, which the collector frees once the page drops it. While a
// sound loads, waits to start or plays, the object keeps its script object (and so its
// callbacks) alive, as the web keeps a playing element: `new Audio(src).play()` plays to
// its end.
#include <string>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class AudioPlayer;
class ScriptClass;

class NativeAudio : public ScriptObject {
public:
    // Events by index; each calls the callback object's method of the same name.
    enum Event {
        kOnCanplay = 0,
        kOnEnd,
        kOnError,
        kOnTimeUpdate,
        kOnPlay,
        kOnPause,
        kOnStop,
        kOnWaiting,
        kOnSeeking,
        kOnSeeked,
        kEventCount
    };
    enum LoadState { kNotLoaded = 0, kCanPlay = 2, kLoadFailed = 3 };

    static ScriptClass& scriptClass();
    static const char* eventName(int index);

    NativeAudio() = default;
    // Does what destroy does.
    ~NativeAudio() override;
    void createScriptObject(JSContextRef ctx) override;

    // A new player for the source; "onCanplay" or "onError" follows on a later frame.
    void load(const std::string& source);
    void play();
    void pause();
    void stop();
    // Lets go of the callback object and frees the player.
    void destroy();
    // Fetching the file failed (scripts call this).
    void onLoadError();
    // The callback object (none: undefined) becomes the object's; without a script object
    // there is nowhere to keep it and nothing is called.
    void setCallbackObject(CoreObject* callback);
    void onSetTimeCallback(bool add);

    float duration() const;
    float currentTime() const;
    void setCurrentTime(float seconds);
    float volume() const;
    void setVolume(float volume);

    // An event from the engine for one of this object's players: ignored unless it is the
    // current player.
    void fireEvent(int index, AudioPlayer* player);

    AudioPlayer* player() const { return player_; }
    // Whether the object keeps its script object alive (a sound loads, waits or plays).
    bool keptAlive() const { return keptAlive_; }

    bool playRequested = false;
    bool autoplay = false;
    bool loop = false;
    bool playing = false;
    int loadState = kNotLoaded;
    float pendingTime = 0;
    float pendingVolume = -1.0f;
    int timeListeners = 0;

private:
    // The event with its effects on the state.
    void dispatchEvent(int index);
    // Calls the callback object's method.
    void callEvent(int index);
    // Starts the player from the pending position (after "onCanplay" or a loop's "onEnd").
    void startNow();
    void freePlayer();
    // Protects the script object while the sound loads, waits to start or plays, and lets
    // it go otherwise.
    void keepWhileBusy();

    AudioPlayer* player_ = nullptr;
    bool keptAlive_ = false;
};

// Installs the classes NativeAudio and NativeVideo on target, in this order.
void registerNativeAudioAndVideo(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
