// Sounds and videos packaged with a mini-game that has a page (runtime mode 2): the runtime
// itself finds the package entry behind the page's source and hands the decoder a file. A
// page's video element plays the file its src names, whether the page calls load() and
// play() or, as on the web, only sets src and calls play().
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/MediaFixtures.h"
#include "platform/ui/Window.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/services/media/MediaSystem.h"
#include "support/Patience.h"
#include "tests/runtime/context/runtime/RuntimeFixture.h"
#include "tests/runtime/services/files/resources/ZipFixture.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace {

class PackagedMediaTest : public runtimetest::RuntimeTest {
protected:
    bool recorded(const std::string& text) {
        for (const std::string& call : runtimetest::calls())
            if (call == text) return true;
        return false;
    }
    std::string recordedList() {
        std::string list;
        for (const std::string& call : runtimetest::calls()) list += (list.empty() ? "" : ",") + call;
        return list;
    }
    // Runs the runtime's queues, timers and audio frames, the manual clock going on, until
    // `text` is recorded (real time: decoding runs on its own).
    bool waitFor(nimbo::NativeContext* runtime, const std::string& text, double seconds = testsupport::kPatienceSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            drainMainQueue();
            runtime->timers->tick(0.001f);
            runtime->mediaSystem->update(1.0 / 60);
            advance(0.05);
            if (recorded(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The runtime of a package of an empty page and the entries, in mode 2, once its page
    // has loaded.
    nimbo::iOSNativeContext* startPackage(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<std::pair<std::string, std::string>> files = {{"index.html", "<html><body></body></html>"},
                                                                  {"game.json", "{}"}};
        files.insert(files.end(), entries.begin(), entries.end());
        std::string package = home + "/game.zip";
        EXPECT_TRUE(testsupport::writeZip(package, files));
        nimbo::RuntimeOptions::set("runtime.mode", "2");
        nimbo::RuntimeOptions::set("Entry", package);
        nimbo::iOSNativeContext* runtime = makeRuntime();
        runtime->startScripts();
        installRecorder(runtime);
        // The page's own URL is the base of the sources it names.
        run(runtime, "window.addEventListener('load', function () { record('loaded'); });");
        EXPECT_TRUE(waitFor(runtime, "loaded"));
        return runtime;
    }
};

using PackagedSoundTest = PackagedMediaTest;
using PageVideoTest = PackagedMediaTest;

TEST_F(PackagedSoundTest, PageSoundFromThePackagePlaysInModeTwo) {
    std::string tone = home + "/beep.wav";
    ASSERT_TRUE(mediatest::writeTone(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800));
    nimbo::iOSNativeContext* runtime = startPackage({{"snd/beep.wav", testsupport::readBytes(tone)}});
    run(runtime, "var sound = new Audio('snd/beep.wav');"
                 "sound.addEventListener('canplaythrough', function () { record('canplay'); });"
                 "sound.addEventListener('error', function () { record('error'); });");
    ASSERT_TRUE(waitFor(runtime, "canplay")) << (recorded("error") ? "the sound failed to load" : "no event");
    EXPECT_FALSE(recorded("error"));
}

TEST_F(PageVideoTest, TheVideoItsSrcNamesPlays) {
    std::string clip = home + "/clip.avi";
    std::string error;
    // One second at 10 frames per second.
    ASSERT_TRUE(mediatest::writeMedia(clip, {"avi", "mpeg4", 64, 48, 10, 10}, &error)) << error;
    nimbo::iOSNativeContext* runtime = startPackage({{"media/clip.avi", testsupport::readBytes(clip)}});
    const char* ways[] = {
        // load(), then play() once it can play.
        "v.src = 'media/clip.avi'; v.load(); v.addEventListener('canplay', function () { v.play(); });",
        // src and play() alone, as web pages start a video.
        "v.src = 'media/clip.avi'; v.play();",
    };
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        runtimetest::calls().clear();
        run(runtime, std::string("var v = document.createElement('video'); document.body.appendChild(v);"
                                 "['canplay', 'ended', 'error'].forEach(function (t) {"
                                 "  v.addEventListener(t, function () { record(t + ' ' + v.duration); }); });") +
                         way);
        EXPECT_TRUE(waitFor(runtime, "ended 1")) << recordedList();
        EXPECT_EQ(recordedList(), "canplay 1,ended 1");
    }
}

// A video element the page dropped goes with its player (and what it decoded), even with
// listeners that name it; one that plays is kept until its end.
TEST_F(PageVideoTest, DroppedVideosGoWithTheirPlayersAndAPlayingOneStaysToItsEnd) {
    std::string clip = home + "/clip.avi";
    std::string error;
    ASSERT_TRUE(mediatest::writeMedia(clip, {"avi", "mpeg4", 64, 48, 10, 10}, &error)) << error;
    // Each loaded player puts its view (with its decoder behind it) into the window.
    auto window = ui::make<ui::Window>();
    window->makeKeyAndVisible();
    nimbo::iOSNativeContext* runtime = startPackage({{"media/clip.avi", testsupport::readBytes(clip)}});
    run(runtime, "function video(name) { var v = document.createElement('video');"
                 "  ['canplay', 'ended'].forEach(function (t) {"
                 "    v.addEventListener(t, function () { record(name + ' ' + t + ' ' + v.duration); }); });"
                 "  v.src = 'media/clip.avi'; return v; }"
                 "var gone = [0, 1, 2, 3].map(function (i) { return new WeakRef(video('dropped' + i)); });"
                 "var playing = video('playing'); playing.play(); gone.push(new WeakRef(playing)); playing = null;");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(waitFor(runtime, "dropped" + std::to_string(i) + " canplay 1"));
    EXPECT_EQ(window->subviews().size(), 5u);
    // A collection with no script running, and with what the native stack last held of
    // them written over (the collector also reads the stack).
    JSContextRef ctx = runtime->scriptEngine->context();
    auto collect = [&] {
        nimbo::clearLiveList();
        run(runtime, "(function deep(n) { var a = [n, {}, {}]; return n ? deep(n - 1) : a; })(2000)");
        JSSynchronousGarbageCollectForDebugging(ctx);
    };
    collect();
    EXPECT_TRUE(waitFor(runtime, "playing ended 1")) << recordedList();
    collect();
    run(runtime, "record('collected ' + gone.filter(function (ref) { return ref.deref() === undefined; }).length);");
    // The native stack may still hold one of them by chance; none was collected before.
    EXPECT_TRUE(recorded("collected 5") || recorded("collected 4")) << recordedList();
    EXPECT_LE(window->subviews().size(), 1u);
}

}  // namespace
