/*
 * Script-side audio object: each NativeAudio owns at most one AudioPlayer, made by load() and
 * deleted by freePlayer(). Script calls reach it through the bound js functions. Its own actions
 * and the engine's queued events (through fireEvent) go through dispatchEvent(), which updates
 * loadState and playing. dispatchEvent() then calls the method named after the event on the
 * callback object, kept as a hidden property of the script object. Positions and volumes set while
 * there is no player are kept in pendingTime and pendingVolume and applied at load or start.
 * keepWhileBusy() stops the script object from being collected while a load or start is
 * outstanding.
 */
#include "runtime/services/media/NativeAudio.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/media/NativeVideo.h"

namespace nimbo {

namespace {

// The order matches the event indices; eventName() returns "" for an index outside them.
const char* const kEventNames[NativeAudio::kEventCount] = {
    "onCanplay", "onEnd", "onError", "onTimeUpdate", "onPlay",
    "onPause",   "onStop", "onWaiting", "onSeeking", "onSeeked",
};

// NaN becomes 0, so a seek or volume set from script is never NaN.
float numberOrZero(double v) { return std::isnan(v) ? 0.0f : static_cast<float>(v); }

// The hidden property of the script object that keeps its callback object.
JSStringRef callbacksName() {
    // Created once and kept for the life of the process.
    static JSStringRef name = JSStringCreateWithUTF8CString("\x01" "callbacks");
    return name;
}

}  // namespace

const char* NativeAudio::eventName(int index) {
    return index >= 0 && index < kEventCount ? kEventNames[index] : "";
}

NativeAudio::~NativeAudio() { destroy(); }

void NativeAudio::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

void NativeAudio::freePlayer() {
    // player_ is cleared before the delete, so fireEvent() drops any event still queued for the
    // old player.
    AudioPlayer* player = player_;
    player_ = nullptr;
    delete player;
}

void NativeAudio::load(const std::string& source) {
    // A new load replaces the old player and starts again from "not loaded, not playing".
    if (player_) {
        freePlayer();
        playRequested = false;
        loadState = kNotLoaded;
        playing = false;
    }
    MediaSystem* media = MediaSystem::current();
    AudioEngine* engine = media ? media->audioEngine() : nullptr;
    if (!engine) return;
    player_ = engine->createPlayer(this);
    std::string path = source;
    // Only in runtime mode 2 is the source resolved; in other modes the path stays as given.
    if (media->runtime() && media->runtime()->runtimeMode() == 2) path = media->resolveSource(source);
    player_->path = path;
    // getCache() makes the player a load listener of the cache; the result arrives later as
    // onCanplay or onError through fireEvent().
    player_->cache = engine->getCache(path, player_);
    player_->stopped = false;
    // A volume set before there was a player is the new player's from the start.
    if (pendingVolume >= 0) player_->volume = pendingVolume;
    // With a player and a load outstanding, the script object is kept alive until the result.
    keepWhileBusy();
}

void NativeAudio::play() {
    // A failed load ignores play. Before onCanplay, the request is only recorded and reported as
    // onWaiting; the onCanplay handler then starts it through startNow().
    if (playing || loadState == kLoadFailed) return;
    if (loadState != kCanPlay || !player_) {
        dispatchEvent(kOnWaiting);
        playRequested = true;
        keepWhileBusy();
        return;
    }
    AudioPlayer* player = player_;
    dispatchEvent(kOnPlay);
    // onPlay runs script, which may call destroy() or load().
    if (player_ != player) return;  // the event destroyed or replaced the player
    playing = true;
    // A position set while paused or stopped is applied here, then forgotten.
    player->setCurrentTime(pendingTime);
    if (pendingTime > 0) pendingTime = 0;
    if (pendingVolume >= 0) {
        player->volume = pendingVolume;
        player->applyVolume();
    }
    player->play(false);
    keepWhileBusy();
}

void NativeAudio::startNow() {
    // Starts without an onPlay event. It runs when onCanplay finds a recorded request, and again
    // after onEnd when loop is set.
    if (playing || !player_) return;
    playing = true;
    player_->setCurrentTime(pendingTime);
    // A volume set before the first load also holds when the start follows "onCanplay".
    if (pendingVolume >= 0) player_->volume = pendingVolume;
    player_->play(false);
    keepWhileBusy();
}

void NativeAudio::pause() {
    // A start asked for while the sound still loads is called off too.
    playRequested = false;
    if (!playing) {
        keepWhileBusy();
        return;
    }
    playing = false;
    // The position is read before the player's pause, so the next play() starts from it.
    pendingTime = player_ ? player_->getCurrentTime() : 0.0f;
    if (player_) player_->pause(false);
    dispatchEvent(kOnPause);
}

void NativeAudio::stop() {
    if (!playing) return;
    playing = false;
    playRequested = false;
    // A player whose sound just ended is released the same way, so its source goes back
    // to the pool.
    if (player_) player_->pause(false);
    dispatchEvent(kOnStop);
    setCurrentTime(0);
    pendingTime = 0;
    dispatchEvent(kOnCanplay);
}

void NativeAudio::destroy() {
    // Detaching the callback object first means freeing the player reaches no script.
    setCallbackObject(nullptr);
    freePlayer();
    // With no player left, the script object is no longer kept alive.
    keepWhileBusy();
}

void NativeAudio::onLoadError() {
    loadState = kLoadFailed;
    dispatchEvent(kOnError);
}

void NativeAudio::setCallbackObject(CoreObject* callback) {
    if (!scriptObject_) return;
    // The callback object is stored on the script object, so it lives as long as the script object
    // references it. Passing none stores undefined.
    JSValueRef value = callback && callback->scriptObject() ? callback->scriptObject()
                                                             : JSValueMakeUndefined(scriptContext_);
    JSObjectSetProperty(scriptContext_, scriptObject_, callbacksName(), value, kJSPropertyAttributeDontEnum, nullptr);
}

void NativeAudio::keepWhileBusy() {
    // A sound that failed to load never plays, whatever was asked of it.
    bool busy = player_ && loadState != kLoadFailed && (playing || playRequested || loadState == kNotLoaded);
    // Protect and unprotect are called only on a change of keptAlive_, so the two stay paired.
    if (busy == keptAlive_) return;
    keptAlive_ = busy;
    // Gone with its script engine: there is nothing left to keep.
    if (!scriptObject_) return;
    if (busy)
        JSValueProtect(scriptContext_, scriptObject_);
    else
        JSValueUnprotect(scriptContext_, scriptObject_);
}

// onTimeUpdate is sent only while at least one time callback is registered.
void NativeAudio::onSetTimeCallback(bool add) { timeListeners += add ? 1 : -1; }

float NativeAudio::duration() const { return player_ && player_->cache ? player_->cache->duration : 0.0f; }

float NativeAudio::currentTime() const { return player_ ? player_->getCurrentTime() : 0.0f; }

void NativeAudio::setCurrentTime(float seconds) {
    // A position lies between the start and the end: the end is known once the sound is
    // decoded (the player clamps a kept position again when it starts).
    seconds = std::max(seconds, 0.0f);
    if (player_ && player_->cache && player_->cache->state == AudioCache::Ready)
        seconds = std::min(seconds, player_->cache->duration);
    if (!player_) {
        pendingTime = seconds;
        return;
    }
    dispatchEvent(kOnSeeking);
    if (playing) dispatchEvent(kOnWaiting);
    // The seeking events may have destroyed the player.
    if (!player_) return;
    // A position the player cannot apply yet is kept for the next play().
    if (!player_->setCurrentTime(seconds)) pendingTime = seconds;
    dispatchEvent(kOnSeeked);
    if (playing && loadState == kCanPlay) dispatchEvent(kOnCanplay);
}

// Without a player, the volume set for it (1.0 when none was).
float NativeAudio::volume() const {
    if (player_) return player_->volume;
    return pendingVolume >= 0 ? pendingVolume : 1.0f;
}

void NativeAudio::setVolume(float volume) {
    // 1.5 becomes 1.0. When not playing, the new volume reaches the source at the next start.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (!player_) {
        pendingVolume = volume;
        return;
    }
    player_->volume = volume;
    if (playing) player_->applyVolume();
}

void NativeAudio::fireEvent(int index, AudioPlayer* player) {
    // Drops events for a player that is no longer this object's current one.
    if (!player || player != player_) return;
    dispatchEvent(index);
}

void NativeAudio::dispatchEvent(int index) {
    // Keeps this object alive while script callbacks run, since they may drop its last reference.
    ObjectRef<NativeAudio> keep(this);
    switch (index) {
        case kOnTimeUpdate:
            if (timeListeners >= 1 && playing) callEvent(index);
            break;
        case kOnEnd:
            // Cleared before the callback, so the script sees the sound as paused. Looping
            // restarts from pendingTime through startNow().
            playing = false;
            callEvent(index);
            if (loop) startNow();
            break;
        case kOnError:
            // A sound that cannot be decoded never plays.
            loadState = kLoadFailed;
            callEvent(index);
            break;
        case kOnCanplay:
            callEvent(index);
            // loadState changes only after the callback, so a play() inside onCanplay is still
            // recorded as a request.
            loadState = kCanPlay;
            if (autoplay)
                play();
            else if (playRequested)
                startNow();
            break;
        default:
            callEvent(index);
            break;
    }
    // Every event may change playing or loadState, so the keep-alive state is checked again.
    keepWhileBusy();
}

void NativeAudio::callEvent(int index) {
    if (!scriptObject_) return;
    JSValueRef value = JSObjectGetProperty(scriptContext_, scriptObject_, callbacksName(), nullptr);
    // adopt() takes over the reference that fromScript() returns.
    ObjectRef<CoreObject> callback = ObjectRef<CoreObject>::adopt(CoreObject::fromScript(scriptContext_, value));
    if (!callback) return;
    // Calls the method named after the event with no arguments and releases its result.
    NativeValue result = callback->callMethod(NativeValue::Undefined, eventName(index), 0, nullptr);
    NativeValue::release(result);
}

// ---- script binding

namespace {

JSValueRef jsLoad(NativeAudio& self, ScriptCall& call) {
    self.load(call.toString(0));
    return call.undefined();
}
JSValueRef jsPlay(NativeAudio& self, ScriptCall& call) {
    self.play();
    return call.undefined();
}
JSValueRef jsPause(NativeAudio& self, ScriptCall& call) {
    self.pause();
    return call.undefined();
}
JSValueRef jsStop(NativeAudio& self, ScriptCall& call) {
    self.stop();
    return call.undefined();
}
JSValueRef jsDestroy(NativeAudio& self, ScriptCall& call) {
    self.destroy();
    return call.undefined();
}
JSValueRef jsOnLoadError(NativeAudio& self, ScriptCall& call) {
    self.onLoadError();
    return call.undefined();
}
JSValueRef jsSetCallbackObject(NativeAudio& self, ScriptCall& call) {
    CoreObject* callback = CoreObject::fromScript(call.ctx, call.arg(0));
    self.setCallbackObject(callback);
    if (callback) callback->releaseRef();
    return call.undefined();
}
JSValueRef jsOnSetTimeCallback(NativeAudio& self, ScriptCall& call) {
    self.onSetTimeCallback(call.toBool(0));
    return call.undefined();
}

JSValueRef jsGetDuration(NativeAudio& self, ScriptCall& call) { return call.number(self.duration()); }
JSValueRef jsGetCurrentTime(NativeAudio& self, ScriptCall& call) { return call.number(self.currentTime()); }
// NaN becomes 0; clamping happens in setCurrentTime().
void jsSetCurrentTime(NativeAudio& self, ScriptCall& call) { self.setCurrentTime(numberOrZero(call.toNumber(0))); }
JSValueRef jsGetVolume(NativeAudio& self, ScriptCall& call) { return call.number(self.volume()); }
void jsSetVolume(NativeAudio& self, ScriptCall& call) { self.setVolume(numberOrZero(call.toNumber(0))); }
JSValueRef jsGetAutoplay(NativeAudio& self, ScriptCall& call) { return call.boolean(self.autoplay); }
void jsSetAutoplay(NativeAudio& self, ScriptCall& call) { self.autoplay = call.toBool(0); }
JSValueRef jsGetLoop(NativeAudio& self, ScriptCall& call) { return call.boolean(self.loop); }
void jsSetLoop(NativeAudio& self, ScriptCall& call) { self.loop = call.toBool(0); }
// paused is the reverse of playing.
JSValueRef jsGetPaused(NativeAudio& self, ScriptCall& call) { return call.boolean(!self.playing); }
// Always reports 0.
JSValueRef jsGetBuffered(NativeAudio&, ScriptCall& call) { return call.number(0); }

// A new object has no player until load().
NativeAudio* construct(ScriptCall&) { return new NativeAudio(); }

}  // namespace

ScriptClass& NativeAudio::scriptClass() {
    // Built once. It binds the methods and the properties; paused, duration and buffered have
    // getters only.
    static ScriptClass cls("NativeAudio",
                           {{"load", bindMethod<NativeAudio, jsLoad>},
                            {"play", bindMethod<NativeAudio, jsPlay>},
                            {"pause", bindMethod<NativeAudio, jsPause>},
                            {"stop", bindMethod<NativeAudio, jsStop>},
                            {"destroy", bindMethod<NativeAudio, jsDestroy>},
                            {"onLoadError", bindMethod<NativeAudio, jsOnLoadError>},
                            {"setCallbackObject", bindMethod<NativeAudio, jsSetCallbackObject>},
                            {"onSetTimeCallback", bindMethod<NativeAudio, jsOnSetTimeCallback>}},
                           {{"duration", bindGetter<NativeAudio, jsGetDuration>},
                            {"currentTime", bindGetter<NativeAudio, jsGetCurrentTime>,
                             bindSetter<NativeAudio, jsSetCurrentTime>},
                            {"volume", bindGetter<NativeAudio, jsGetVolume>, bindSetter<NativeAudio, jsSetVolume>},
                            {"autoplay", bindGetter<NativeAudio, jsGetAutoplay>, bindSetter<NativeAudio, jsSetAutoplay>},
                            {"loop", bindGetter<NativeAudio, jsGetLoop>, bindSetter<NativeAudio, jsSetLoop>},
                            {"paused", bindGetter<NativeAudio, jsGetPaused>},
                            {"buffered", bindGetter<NativeAudio, jsGetBuffered>}});
    return cls;
}

void registerNativeAudioAndVideo(JSContextRef ctx, JSObjectRef target) {
    // With no target, neither audio nor video is installed.
    if (!target) return;
    NativeAudio::scriptClass().install(ctx, target, bindConstructor<NativeAudio, construct>);
    registerNativeVideo(ctx, target);
}

}  // namespace nimbo
