// The audio engine: the runtime's pause and resume per runtime mode, audio-session
// interruptions reported to scripts, and interruptions that end in the background.
#include <AL/al.h>
#include <AL/alc.h>

#include "MediaTestSupport.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/NativeAudio.h"

using namespace nimbo;

namespace mediatest {
namespace {

class AudioEngineTest : public RuntimeMediaTest {
protected:
    // A playing two-second sound in the runtime mode.
    void startPlaying(int mode) {
        start(mode);
        std::string tone = toneFile("engine.wav", 1, 8000, 16000);
        eval("var a = makeAudio(); a.autoplay = true; a.load('" + tone + "');");
        frame();
        frame();
        eval("log = []");
        player = ScriptObject::unwrap<NativeAudio>(ctx, eval("a"))->player();
        ASSERT_NE(player->source, 0u);
    }
    bool sourcePlaying() const {
        if (!player->source) return false;
        ALint state = 0;
        alGetSourcei(player->source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    std::string bridgeEvents() { return evalString("bridge.join(',')"); }

    AudioPlayer* player = nullptr;
};

struct ModeCase {
    int mode;
    bool restartsOnResume;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class AudioEngineModeTest : public AudioEngineTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AudioEngineModeTest, RuntimePauseAndResume) {
    const ModeCase& c = GetParam();
    startPlaying(c.mode);
    eval("a.currentTime = 0.5; log = [];");
    mediaSystem->pause();
    EXPECT_TRUE(audio()->paused);
    EXPECT_TRUE(audio()->playersPausedByEngine);
    EXPECT_EQ(player->source, 0u);  // sources go back while paused
    EXPECT_EQ(audio()->sourcesInUse(), 0);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // Paused sounds are not finished: no "onEnd" while the runtime is away.
    frame();
    EXPECT_EQ(takeLog(), "");

    mediaSystem->resume();
    EXPECT_FALSE(audio()->paused);
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(sourcePlaying(), c.restartsOnResume);
    if (c.restartsOnResume) {
        EXPECT_GE(player->getCurrentTime(), 0.45f);  // from the kept place
    } else {
        EXPECT_FALSE(audio()->playersPausedByEngine);
    }
    EXPECT_EQ(bridgeEvents(), "");  // the runtime's own pause is not an interruption
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioEngineModeTest,
                         ::testing::Values(ModeCase{0, true}, ModeCase{1, false}, ModeCase{2, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             return "mode" + std::to_string(info.param.mode);
                         });

TEST_F(AudioEngineTest, InterruptionPausesAndResumesWithGlobalEvents) {
    startPlaying(0);
    media::AudioSession::sharedInstance().beginInterruption();
    EXPECT_EQ(bridgeEvents(), "AudioInterruptionBegin");
    EXPECT_TRUE(audio()->paused);
    EXPECT_EQ(player->source, 0u);
    media::AudioSession::sharedInstance().endInterruption();
    EXPECT_EQ(bridgeEvents(), "AudioInterruptionBegin,AudioInterruptionEnd");
    EXPECT_FALSE(audio()->paused);
    EXPECT_TRUE(sourcePlaying());
    EXPECT_EQ(media::AudioSession::sharedInstance().category(), media::AudioSessionCategoryAmbient);
    EXPECT_TRUE(media::AudioSession::sharedInstance().isActive());
}

TEST_F(AudioEngineTest, InterruptionWithoutSoundsSendsNoEvents) {
    start(0);
    media::AudioSession::sharedInstance().beginInterruption();
    media::AudioSession::sharedInstance().endInterruption();
    EXPECT_EQ(bridgeEvents(), "");
    EXPECT_FALSE(audio()->paused);
}

TEST_F(AudioEngineTest, InterruptionWhileTheRuntimeIsPausedIsLeftToTheRuntime) {
    startPlaying(0);
    mediaSystem->pause();
    media::AudioSession::sharedInstance().beginInterruption();
    media::AudioSession::sharedInstance().endInterruption();
    // No begin (the engine was already paused); the end still tells scripts that the
    // sounds paused by the engine may come back, but does not wake a paused runtime.
    EXPECT_EQ(bridgeEvents(), "AudioInterruptionEnd");
    EXPECT_TRUE(audio()->paused);
    mediaSystem->resume();
    EXPECT_TRUE(sourcePlaying());
}

TEST_F(AudioEngineTest, InterruptionEndingInTheBackgroundWaitsForActive) {
    startPlaying(0);
    ui::Application& app = ui::Application::shared();
    media::AudioSession::sharedInstance().beginInterruption();
    app.enterBackground();
    media::AudioSession::sharedInstance().endInterruption();
    EXPECT_EQ(bridgeEvents(), "AudioInterruptionBegin");
    EXPECT_TRUE(audio()->paused);
    app.enterForeground();
    EXPECT_EQ(bridgeEvents(), "AudioInterruptionBegin,AudioInterruptionEnd");
    EXPECT_FALSE(audio()->paused);
    EXPECT_TRUE(sourcePlaying());
}

TEST_F(AudioEngineTest, SessionFailuresAreLogged) {
    media::AudioSession::sharedInstance().failNext(media::AudioSession::Operation::SetCategory, "no category");
    media::AudioSession::sharedInstance().failNext(media::AudioSession::Operation::SetActive, "no session");
    start(0);
    EXPECT_TRUE(logged("Audio:setCategory no category"));
    EXPECT_TRUE(logged("Audio:setActive no session"));
}

TEST_F(AudioEngineTest, MemoryUsageCountsPlayers) {
    start(0);
    size_t empty = audio()->memoryUsage();
    eval("var p = makeAudio(); p.load('x.wav'); var q = makeAudio(); q.load('y.wav');");
    EXPECT_EQ(audio()->memoryUsage(), empty + 2 * sizeof(AudioPlayer));
}

TEST_F(AudioEngineTest, EngineEndDetachesItsPlayers) {
    startPlaying(0);
    mediaSystem.reset();
    EXPECT_EQ(player->engine, nullptr);
    EXPECT_EQ(player->source, 0u);
    // The script object outlives the engine; its calls find no engine and do nothing.
    eval("a.pause(); a.play(); a.load('other.wav'); a.destroy();");
}

}  // namespace
}  // namespace mediatest
