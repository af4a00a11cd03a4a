/*
 * Binds the NativeVideo script class. Script calls reach thin native methods that hand the work to
 * the VideoView's holder, while width, height and src are plain fields that script reads and
 * writes. load resolves the source path and is meant to come before play, which does nothing until
 * canPlay is set; nothing in this file sets canPlay. Listeners are kept in one fixed list per
 * event, indexed by the number eventOfType gives for a type string, and dispatchEvent calls every
 * listener of one event.
 */
#include "runtime/services/media/NativeVideo.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/media/VideoView.h"

namespace nimbo {

// Maps a type string to its index in kTypes, which follows the Event enum order: "ended" gives 1
// (kEnded). Any other string, including a differently cased one, gives -1.
int NativeVideo::eventOfType(const std::string& type) {
    static const char* const kTypes[kEventCount] = {"canplay", "ended", "error", "waiting"};
    for (int i = 0; i < kEventCount; ++i)
        if (type == kTypes[i]) return i;
    return -1;
}

NativeVideo::NativeVideo() : videoView_(std::make_unique<VideoView>(this)) {}

// Empties every listener list first, then destroys the view, which was made with this object's
// pointer.
NativeVideo::~NativeVideo() {
    for (EventListenerList& list : listeners_) list.clear();
    videoView_.reset();
}

void NativeVideo::load() {
    // In runtime mode 2 a source is an entry of the game's package: the player reads the
    // file it is extracted to, as a sound's player does.
    std::string path = src;
    MediaSystem* media = MediaSystem::current();
    // src is passed through resolveSource only in runtime mode 2, and only when there is a current
    // media system with a runtime; otherwise the holder gets src as written.
    if (media && media->runtime() && media->runtime()->runtimeMode() == 2) path = media->resolveSource(src);
    videoView_->holder()->load(path);
}

void NativeVideo::play() {
    // Returns silently until the video is ready. The player covers the rectangle from (0, 0) with
    // the script-set width and height, which stay 0 until script sets them.
    if (!canPlay) return;
    videoView_->holder()->playWithXYWidthHeight(0, 0, width, height);
}

void NativeVideo::pause() { videoView_->holder()->pause(); }

void NativeVideo::addEventListener(const std::string& type, CoreFunction* listener) {
    int event = eventOfType(type);
    // Unknown types and null listeners are ignored, so a second argument that yields no function
    // wrapper makes the call do nothing.
    if (event >= 0 && listener) listeners_[event].add(listener, nullptr);
}

void NativeVideo::removeEventListener(const std::string& type, CoreFunction* listener) {
    int event = eventOfType(type);
    if (event >= 0 && listener) listeners_[event].remove(listener, nullptr);
}

void NativeVideo::dispatchEvent(int event) {
    // Out-of-range indexes are dropped, so callers may pass eventOfType's -1 straight through.
    if (event < 0 || event >= kEventCount) return;
    ObjectRef<NativeVideo> keep(this);  // a listener may drop the last script reference
    listeners_[event].dispatch(0, nullptr);
}

// ---- script binding

namespace {

// A NaN, such as one from a non-numeric script value, becomes 0, so the holder is never given a
// NaN volume; other values are narrowed to float.
float numberOrZero(double v) { return std::isnan(v) ? 0.0f : static_cast<float>(v); }

JSValueRef jsLoad(NativeVideo& self, ScriptCall& call) {
    self.load();
    return call.undefined();
}
JSValueRef jsPlay(NativeVideo& self, ScriptCall& call) {
    self.play();
    return call.undefined();
}
JSValueRef jsPause(NativeVideo& self, ScriptCall& call) {
    self.pause();
    return call.undefined();
}
JSValueRef jsAddEventListener(NativeVideo& self, ScriptCall& call) {
    // The wrapper is released right after the list call, so the listener list must take its own
    // reference if it keeps the listener. A null wrapper skips both the add and the release.
    CoreFunction* listener = CoreFunction::fromScript(call.ctx, call.arg(1));
    self.addEventListener(call.toString(0), listener);
    if (listener) listener->releaseRef();
    return call.undefined();
}
JSValueRef jsRemoveEventListener(NativeVideo& self, ScriptCall& call) {
    CoreFunction* listener = CoreFunction::fromScript(call.ctx, call.arg(1));
    self.removeEventListener(call.toString(0), listener);
    if (listener) listener->releaseRef();
    return call.undefined();
}

JSValueRef jsGetWidth(NativeVideo& self, ScriptCall& call) { return call.number(self.width); }
void jsSetWidth(NativeVideo& self, ScriptCall& call) { self.width = call.toInt(0); }
JSValueRef jsGetHeight(NativeVideo& self, ScriptCall& call) { return call.number(self.height); }
void jsSetHeight(NativeVideo& self, ScriptCall& call) { self.height = call.toInt(0); }
JSValueRef jsGetVolume(NativeVideo& self, ScriptCall& call) {
    return call.number(self.videoView()->holder()->getVolume());
}
void jsSetVolume(NativeVideo& self, ScriptCall& call) {
    self.videoView()->holder()->setVolume(numberOrZero(call.toNumber(0)));
}
JSValueRef jsGetCurrentTime(NativeVideo& self, ScriptCall& call) {
    return call.number(self.videoView()->holder()->getCurrentTime());
}
void jsSetCurrentTime(NativeVideo& self, ScriptCall& call) {
    // A NaN seek target becomes 0 seconds; unlike volume, the time stays a double.
    double t = call.toNumber(0);
    self.videoView()->holder()->setCurrentTime(std::isnan(t) ? 0.0 : t);
}
JSValueRef jsGetDuration(NativeVideo& self, ScriptCall& call) {
    return call.number(self.videoView()->holder()->getDuration());
}
JSValueRef jsGetSrc(NativeVideo& self, ScriptCall& call) { return call.string(self.src); }
void jsSetSrc(NativeVideo& self, ScriptCall& call) { self.src = call.toString(0); }

// Arguments to the script constructor are ignored; each call makes a fresh native object with its
// own VideoView.
NativeVideo* construct(ScriptCall&) { return new NativeVideo(); }

}  // namespace

ScriptClass& NativeVideo::scriptClass() {
    // Built once, on the first call. duration has only a getter, so it is read-only from script,
    // while the other five properties have setters.
    static ScriptClass cls("NativeVideo",
                           {{"load", bindMethod<NativeVideo, jsLoad>},
                            {"play", bindMethod<NativeVideo, jsPlay>},
                            {"pause", bindMethod<NativeVideo, jsPause>},
                            {"addEventListener", bindMethod<NativeVideo, jsAddEventListener>},
                            {"removeEventListener", bindMethod<NativeVideo, jsRemoveEventListener>}},
                           {{"width", bindGetter<NativeVideo, jsGetWidth>, bindSetter<NativeVideo, jsSetWidth>},
                            {"height", bindGetter<NativeVideo, jsGetHeight>, bindSetter<NativeVideo, jsSetHeight>},
                            {"volume", bindGetter<NativeVideo, jsGetVolume>, bindSetter<NativeVideo, jsSetVolume>},
                            {"currentTime", bindGetter<NativeVideo, jsGetCurrentTime>,
                             bindSetter<NativeVideo, jsSetCurrentTime>},
                            {"duration", bindGetter<NativeVideo, jsGetDuration>},
                            {"src", bindGetter<NativeVideo, jsGetSrc>, bindSetter<NativeVideo, jsSetSrc>}});
    return cls;
}

void registerNativeVideo(JSContextRef ctx, JSObjectRef target) {
    NativeVideo::scriptClass().install(ctx, target, bindConstructor<NativeVideo, construct>);
}

}  // namespace nimbo
