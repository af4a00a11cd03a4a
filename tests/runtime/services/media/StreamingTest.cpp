// Seeking, and the streamed sounds (over 1 MiB of PCM) that a thread per player feeds:
// time updates, seeks applied at the next processed buffer, pause and resume from the
// kept place, and a stop that does not wait for the thread's sleep.
#include <AL/al.h>

#include <chrono>
#include <thread>

#include "MediaTestSupport.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/NativeAudio.h"

using namespace nimbo;

namespace mediatest {
namespace {

class StreamingTest : public RuntimeMediaTest {
protected:
    void SetUp() override {
        RuntimeMediaTest::SetUp();
        start();
        // One frame over 1 MiB of stereo PCM: 5.46 s at 48 kHz.
        streamed = toneFile("streamed.wav", 2, 48000, 262145);
    }
    NativeAudio* a() { return ScriptObject::unwrap<NativeAudio>(ctx, eval("a")); }
    // Loads `path` into the script variable a and starts it.
    void playLoaded(const std::string& path) {
        eval("var a = makeAudio(); a.autoplay = true; a.load('" + path + "');");
        frame();
        frame();
        ASSERT_EQ(takeLog(), "onCanplay,onPlay");
    }
    bool logHas(const char* event) { return evalString("log.join(',')").find(event) != std::string::npos; }

    std::string streamed;
};

TEST_F(StreamingTest, StreamedSoundReportsTimeFromItsThread) {
    eval("var a = makeAudio(); a.onSetTimeCallback(true); a.autoplay = true; a.load('" + streamed + "');");
    frame();
    frame();
    AudioPlayer* player = a()->player();
    ASSERT_TRUE(player->cache->isStreamed());
    EXPECT_TRUE(player->streaming);
    ASSERT_TRUE(runFramesUntil([&] { return logHas("onTimeUpdate"); }));
    EXPECT_GT(evalNumber("a.currentTime"), 0.3);
    ALint state = 0;
    alGetSourcei(player->source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    // Without time listeners, no updates.
    eval("a.onSetTimeCallback(false); log = [];");
    runFramesUntil([] { return false; }, 0.5);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(StreamingTest, SeekNearTheEndPlaysToTheEnd) {
    playLoaded(streamed);
    eval("a.currentTime = a.duration - 0.3;");
    EXPECT_EQ(takeLog(), "onSeeking,onWaiting,onSeeked,onCanplay");
    EXPECT_NEAR(evalNumber("a.currentTime"), 5.16, 0.01);  // applied by the thread later
    ASSERT_TRUE(runFramesUntil([&] { return logHas("onEnd"); }));
    EXPECT_EQ(evalString("String(a.paused)"), "true");
    EXPECT_EQ(audio()->sourcesInUse(), 0);
}

TEST_F(StreamingTest, SeekBeyondTheEndEndsTheStream) {
    playLoaded(streamed);
    eval("a.currentTime = 100;");
    ASSERT_TRUE(runFramesUntil([&] { return logHas("onEnd"); }));
    EXPECT_EQ(evalNumber("a.currentTime"), 0);
}

TEST_F(StreamingTest, StopReturnsWithoutWaitingForTheThread) {
    // The thread sleeps two minutes between looks at its buffers here: a stop that did not
    // wake it would wait for the rest of that sleep, far longer than a busy machine takes to
    // let the woken thread end. No frames run between a start and its stop, so the 0.3 s of
    // sound the start queued may run out unseen.
    struct LongSleep {
        LongSleep() { AudioPlayer::setStreamWait(std::chrono::seconds(120)); }
        ~LongSleep() { AudioPlayer::setStreamWait(std::chrono::milliseconds(75)); }
    } longSleep;
    playLoaded(streamed);
    eval("a.autoplay = false;");
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets the thread start its sleep
        auto began = std::chrono::steady_clock::now();
        eval("a.stop();");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 30.0) << round;
        EXPECT_TRUE(a()->player()->threadExited);
        eval("a.play()");
    }
    EXPECT_EQ(takeLog(), "onStop,onSeeking,onSeeked,onCanplay,onPlay,onStop,onSeeking,onSeeked,onCanplay,onPlay,"
                         "onStop,onSeeking,onSeeked,onCanplay,onPlay");
    eval("a.stop()");
    EXPECT_EQ(audio()->sourcesInUse(), 0);
}

TEST_F(StreamingTest, PausedStreamResumesFromItsPlace) {
    playLoaded(streamed);
    eval("a.currentTime = 3;");
    ASSERT_TRUE(runFramesUntil([&] { return evalNumber("a.currentTime") > 3.05; }));
    eval("a.pause()");
    double kept = evalNumber("a.currentTime");
    EXPECT_GT(kept, 3.0);
    eval("log = []; a.play();");
    EXPECT_EQ(takeLog(), "onPlay");
    ASSERT_TRUE(runFramesUntil([&] { return evalNumber("a.currentTime") > kept + 0.05; }));
    EXPECT_LT(evalNumber("a.currentTime"), kept + 1.0);
}

TEST_F(StreamingTest, SeekingAWholeSound) {
    playLoaded(toneFile("whole.wav", 1, 8000, 16000));  // 2 s, decoded whole
    eval("a.currentTime = 1.5;");
    EXPECT_NEAR(evalNumber("a.currentTime"), 1.5, 0.05);
    // Beyond the end: moved to the end, where the sound ends; nothing past it is kept.
    eval("log = []; a.currentTime = 10;");
    frame();
    EXPECT_EQ(takeLog(), "onSeeking,onWaiting,onSeeked,onCanplay,onEnd");
    EXPECT_LE(a()->pendingTime, 2.0f);
}

}  // namespace
}  // namespace mediatest
