// A sound packaged with a mini-game that has a page (runtime mode 2): the runtime itself
// finds the package entry behind the page's source and hands the decoder a file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/media/MediaFixtures.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/services/media/MediaSystem.h"
#include "support/Patience.h"
#include "tests/runtime/context/runtime/RuntimeFixture.h"
#include "tests/runtime/services/files/resources/ZipFixture.h"

namespace {

class PackagedSoundTest : public runtimetest::RuntimeTest {
protected:
    bool recorded(const std::string& text) {
        for (const std::string& call : runtimetest::calls())
            if (call == text) return true;
        return false;
    }
    // Runs the runtime's queues, timers and audio frames until `text` is recorded (real
    // time: decoding runs on its own).
    bool waitFor(nimbo::NativeContext* runtime, const std::string& text, double seconds = testsupport::kPatienceSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            drainMainQueue();
            runtime->timers->tick(0.001f);
            runtime->mediaSystem->update(1.0 / 60);
            if (recorded(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(PackagedSoundTest, PageSoundFromThePackagePlaysInModeTwo) {
    std::string tone = home + "/beep.wav";
    ASSERT_TRUE(mediatest::writeTone(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800));
    std::string package = home + "/game.zip";
    ASSERT_TRUE(testsupport::writeZip(package, {{"index.html", "<html><body></body></html>"},
                                                {"game.json", "{}"},
                                                {"snd/beep.wav", testsupport::readBytes(tone)}}));
    nimbo::RuntimeOptions::set("runtime.mode", "2");
    nimbo::RuntimeOptions::set("Entry", package);
    nimbo::iOSNativeContext* runtime = makeRuntime();
    runtime->startScripts();
    installRecorder(runtime);
    // The page's own URL is the base of the sources it names.
    run(runtime, "window.addEventListener('load', function () { record('loaded'); });");
    ASSERT_TRUE(waitFor(runtime, "loaded"));
    run(runtime, "var sound = new Audio('snd/beep.wav');"
                 "sound.addEventListener('canplaythrough', function () { record('canplay'); });"
                 "sound.addEventListener('error', function () { record('error'); });");
    ASSERT_TRUE(waitFor(runtime, "canplay")) << (recorded("error") ? "the sound failed to load" : "no event");
    EXPECT_FALSE(recorded("error"));
}

}  // namespace
