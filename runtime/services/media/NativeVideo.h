#pragma once
// NativeVideo: the script class behind the page's video elements. Scripts set `src` to a
// local file, call load and then play; playback is native and full screen, over the
// game, with the playback controls. Listeners registered from script hear "canplay",
// "ended" and "error" ("waiting" is accepted but never sent). Main thread only.
#include <memory>
#include <string>

#include "runtime/core/script/EventListenerList.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptClass;
class VideoView;

class NativeVideo : public ScriptObject {
public:
    enum Event { kCanplay = 0, kEnded, kError, kWaiting, kEventCount };

    static ScriptClass& scriptClass();
    // The event of a listener type, or -1.
    static int eventOfType(const std::string& type);

    NativeVideo();
    ~NativeVideo() override;
    // The JS object comes from the constructor.
    void createScriptObject(JSContextRef) override {}

    void load();
    // Presents the full-screen player and plays, once the video has been ready.
    void play();
    void pause();
    void addEventListener(const std::string& type, CoreFunction* listener);
    void removeEventListener(const std::string& type, CoreFunction* listener);
    void dispatchEvent(int event);

    VideoView* videoView() const { return videoView_.get(); }
    EventListenerList& listeners(int event) { return listeners_[event]; }

    std::string src;
    bool canPlay = false;
    int width = 0;
    int height = 0;

private:
    EventListenerList listeners_[kEventCount];
    std::unique_ptr<VideoView> videoView_;
};

}  // namespace nimbo

namespace nimbo {
// Installs the class NativeVideo on target.
void registerNativeVideo(JSContextRef ctx, JSObjectRef target);
}  // namespace nimbo
