// The NativeAudio script class: event orders, the pending position and volume, loops,
// failures and the source pool as scripts see them.
#include <AL/al.h>

#include "MediaTestSupport.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/NativeAudio.h"

using namespace nimbo;

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace mediatest {
namespace {

class NativeAudioTest : public RuntimeMediaTest {
protected:
    void SetUp() override {
        RuntimeMediaTest::SetUp();
        start();
        // Two seconds: long enough to be playing during a test.
        longTone = toneFile("long.wav", 1, 8000, 16000);
        shortTone = toneFile("short.wav", 2, 22050, 1100);  // 0.05 s
    }
    NativeAudio* native(const char* variable) {
        return ScriptObject::unwrap<NativeAudio>(ctx, eval(variable));
    }
    ALint sourceState(NativeAudio* audio) {
        ALint state = 0;
        if (audio->player() && audio->player()->source)
            alGetSourcei(audio->player()->source, AL_SOURCE_STATE, &state);
        return state;
    }
    // Decoding runs in one frame; its result reaches the owners in the next.
    void decodeFrames() {
        frame();
        frame();
    }
    void load(const std::string& variable, const std::string& path) {
        eval(variable + ".load('" + path + "')");
    }

    std::string longTone, shortTone;
};

TEST_F(NativeAudioTest, PlayBeforeDecodeWaitsThenStartsWithoutOnPlay) {
    eval("var a = makeAudio();");
    load("a", longTone);
    EXPECT_EQ(evalNumber("a.duration"), 0);  // not decoded yet
    eval("a.play()");
    EXPECT_EQ(takeLog(), "onWaiting");
    EXPECT_EQ(evalString("String(a.paused)"), "true");
    decodeFrames();
    EXPECT_EQ(takeLog(), "onCanplay");
    EXPECT_EQ(evalString("String(a.paused)"), "false");
    EXPECT_NEAR(evalNumber("a.duration"), 2.0, 1e-4);
    EXPECT_EQ(sourceState(native("a")), AL_PLAYING);
}

TEST_F(NativeAudioTest, AutoplayPlaysOnCanplay) {
    eval("var a = makeAudio(); a.autoplay = true;");
    load("a", longTone);
    decodeFrames();
    EXPECT_EQ(takeLog(), "onCanplay,onPlay");
    EXPECT_EQ(sourceState(native("a")), AL_PLAYING);
}

TEST_F(NativeAudioTest, StopWhilePlayingRewindsAndReportsInOrder) {
    eval("var a = makeAudio();");
    load("a", longTone);
    decodeFrames();
    eval("a.play()");
    EXPECT_EQ(takeLog(), "onCanplay,onPlay");
    EXPECT_EQ(audio()->sourcesInUse(), 1);
    eval("a.stop()");
    EXPECT_EQ(takeLog(), "onStop,onSeeking,onSeeked,onCanplay");
    EXPECT_EQ(evalString("String(a.paused)"), "true");
    EXPECT_EQ(evalNumber("a.currentTime"), 0);
    EXPECT_EQ(audio()->sourcesInUse(), 0);
    eval("a.stop()");  // not playing: nothing
    EXPECT_EQ(takeLog(), "");
}

TEST_F(NativeAudioTest, StopWithAutoplayStartsAgainFromTheBeginning) {
    eval("var a = makeAudio(); a.autoplay = true;");
    load("a", longTone);
    decodeFrames();
    eval("a.currentTime = 1.5; log = []; a.stop()");
    EXPECT_EQ(takeLog(), "onStop,onSeeking,onSeeked,onCanplay,onPlay");
    EXPECT_LT(evalNumber("a.currentTime"), 0.5);
    EXPECT_EQ(sourceState(native("a")), AL_PLAYING);
}

TEST_F(NativeAudioTest, PauseKeepsThePositionForTheNextPlay) {
    eval("var a = makeAudio();");
    load("a", longTone);
    decodeFrames();
    eval("a.play(); a.currentTime = 1.25;");
    EXPECT_EQ(takeLog(), "onCanplay,onPlay,onSeeking,onWaiting,onSeeked,onCanplay");
    eval("a.pause()");
    EXPECT_EQ(takeLog(), "onPause");
    EXPECT_NEAR(evalNumber("a.currentTime"), 1.25, 0.05);
    EXPECT_EQ(audio()->sourcesInUse(), 0);
    eval("a.play()");
    EXPECT_EQ(takeLog(), "onPlay");
    EXPECT_GE(evalNumber("a.currentTime"), 1.2);
}

TEST_F(NativeAudioTest, LoopRestartsAfterEachEnd) {
    eval("var a = makeAudio(); a.loop = true; a.autoplay = true;");
    load("a", shortTone);
    ASSERT_TRUE(runFramesUntil([&] { return evalString("log.join(',')").find("onEnd") != std::string::npos; }));
    EXPECT_EQ(takeLog(), "onCanplay,onPlay,onEnd");
    EXPECT_EQ(evalString("String(a.paused)"), "false");
    EXPECT_EQ(sourceState(native("a")), AL_PLAYING);
    // Without loop the next end leaves it stopped and its source back in the pool.
    eval("a.loop = false");
    ASSERT_TRUE(runFramesUntil([&] { return evalString("log.join(',')") == "onEnd"; }));
    EXPECT_EQ(evalString("String(a.paused)"), "true");
    EXPECT_EQ(audio()->sourcesInUse(), 0);
}

TEST_F(NativeAudioTest, VolumeSetBeforeLoadAppliesAtFirstPlay) {
    eval("var a = makeAudio(); a.volume = 0.25;");
    EXPECT_EQ(evalNumber("a.volume"), 0.25);  // no player yet: the volume kept for it
    load("a", longTone);
    decodeFrames();
    eval("a.play()");
    NativeAudio* a = native("a");
    ALfloat gain = 0;
    alGetSourcef(a->player()->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    EXPECT_FLOAT_EQ(evalNumber("a.volume"), 0.25f);
    eval("a.volume = NaN");
    alGetSourcef(a->player()->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.0f);
}

// The volume stays within 0 to 1 and the position within 0 to the duration, as the page's
// Audio element keeps them; a sound moved to its end, or started there, ends.
TEST_F(NativeAudioTest, VolumeAndPositionStayInTheirRanges) {
    eval("var a = makeAudio(); a.volume = -0.5;");
    EXPECT_EQ(evalNumber("a.volume"), 0);
    eval("a.volume = 7");
    EXPECT_EQ(evalNumber("a.volume"), 1);
    load("a", longTone);
    decodeFrames();
    eval("a.currentTime = 1e30");
    EXPECT_NEAR(evalNumber("a.currentTime"), 2.0, 1e-4);
    eval("a.currentTime = -5");
    EXPECT_EQ(evalNumber("a.currentTime"), 0);

    eval("a.volume = 2; a.play()");
    NativeAudio* a = native("a");
    ALfloat gain = -1;
    alGetSourcef(a->player()->source, AL_GAIN, &gain);
    EXPECT_EQ(gain, 1.0f);
    eval("a.volume = -1");
    alGetSourcef(a->player()->source, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(evalNumber("a.volume"), 0);

    // Moved past its end while playing: it ends in the next frame and frees its source.
    eval("log = []; a.currentTime = 1e30");
    frame();
    EXPECT_EQ(takeLog(), "onSeeking,onWaiting,onSeeked,onCanplay,onEnd");
    EXPECT_EQ(evalString("String(a.paused)"), "true");
    EXPECT_EQ(audio()->sourcesInUse(), 0);
    // Started at its end (a position set before it was decoded): it ends the same way.
    eval("var b = makeAudio();");
    load("b", longTone);
    eval("b.currentTime = 1e30; b.play()");
    decodeFrames();
    frame();
    EXPECT_EQ(takeLog(), "onSeeking,onSeeked,onWaiting,onCanplay,onEnd");
    EXPECT_EQ(audio()->sourcesInUse(), 0);
}

TEST_F(NativeAudioTest, UndecodableSoundReportsErrorAndNeverPlays) {
    std::string bad = scratchDir() + "/bad.wav";
    ASSERT_TRUE(writeBytes(bad, "RIFF....not a sound"));
    eval("var a = makeAudio(); a.autoplay = true;");
    load("a", bad);
    decodeFrames();
    EXPECT_EQ(takeLog(), "onError");
    eval("a.play()");
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(evalNumber("a.duration"), 0);
    EXPECT_EQ(evalNumber("a.buffered"), 0);
    // The script's own fetch failure.
    eval("var b = makeAudio(); b.onLoadError(); b.play();");
    EXPECT_EQ(takeLog(), "onError");
}

TEST_F(NativeAudioTest, NewLoadDropsTheEventsOfTheOldPlayer) {
    eval("var a = makeAudio();");
    load("a", longTone);
    load("a", shortTone);
    decodeFrames();
    EXPECT_EQ(takeLog(), "onCanplay");  // one answer, for the current player
    EXPECT_NEAR(evalNumber("a.duration"), 0.05, 1e-3);
}

// A start that finds every source in use is silent, and ends at the next frame: the
// object is not left playing for good, and plays once a source is free.
TEST_F(NativeAudioTest, TwentyFifthSoundGetsNoSourceAndEnds) {
    eval("var all = []; for (var i = 0; i < 25; i++) { var x = makeAudio('s' + i); x.autoplay = true;"
         " x.load('" + longTone + "'); all.push(x); }");
    decodeFrames();
    EXPECT_EQ(audio()->sourceCount(), 24);
    EXPECT_EQ(audio()->sourcesInUse(), 24);
    EXPECT_EQ(native("all[23]")->player()->source != 0, true);
    NativeAudio* last = native("all[24]");
    EXPECT_EQ(last->player()->source, 0u);
    takeLog();
    frame();
    EXPECT_EQ(takeLog(), "s24:onEnd");
    EXPECT_EQ(evalString("String(all[24].paused)"), "true");
    // A freed source serves the next start.
    eval("all[0].pause(); all[24].play();");
    EXPECT_EQ(native("all[0]")->player()->source, 0u);
    EXPECT_NE(last->player()->source, 0u);
    EXPECT_EQ(sourceState(last), AL_PLAYING);
}

// Callbacks that reach back to their object (a page's Audio element's do) do not keep it:
// objects the script dropped are freed with their players, but one whose sound plays is
// kept until the sound ends, as the web keeps a playing element.
TEST_F(NativeAudioTest, DroppedObjectsAreFreedOnceTheirSoundEnds) {
    std::string brief = toneFile("brief.wav", 1, 8000, 2400);  // 0.3 s
    auto players = [&] { return (audio()->memoryUsage() - sizeof(OpenALAudioEngine)) / sizeof(AudioPlayer); };
    auto collect = [&] { JSSynchronousGarbageCollectForDebugging(ctx); };
    std::string bad = scratchDir() + "/not-a-sound.wav";
    ASSERT_TRUE(writeBytes(bad, "RIFF....not a sound"));
    eval("function cyclic(path) { var a = new NativeAudio(), cb = recorder('c');"
         "  cb.owner = a; a.setCallbackObject(cb); a.load(path); return a; }"
         "(function () { for (var i = 0; i < 40; i++) cyclic('" + shortTone + "'); })();"
         // Asked to play before their load failed: they never play, and go too.
         "(function () { for (var i = 0; i < 10; i++) cyclic('" + bad + "').play(); })();"
         "(function () { var p = cyclic('" + brief + "'); p.autoplay = true; })();");
    decodeFrames();
    ASSERT_EQ(audio()->sourcesInUse(), 1);
    collect();
    // The collector may spare a few it sees on the stack; the playing one plays on.
    EXPECT_LT(players(), 10u);
    EXPECT_EQ(audio()->sourcesInUse(), 1);
    ASSERT_TRUE(runFramesUntil([&] { return evalString("log.join()").find("c:onEnd") != std::string::npos; }));
    collect();
    EXPECT_LT(players(), 10u);
    EXPECT_EQ(audio()->sourcesInUse(), 0);
}

TEST_F(NativeAudioTest, DestroyedObjectGetsNoEvents) {
    eval("var a = makeAudio();");
    load("a", longTone);
    eval("a.destroy()");
    decodeFrames();
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(native("a")->player(), nullptr);
}

}  // namespace
}  // namespace mediatest

namespace mediatest {
namespace {

struct ResolveCase {
    int mode;
    bool resolved;
};
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class AudioSourceResolveTest : public RuntimeMediaTest, public ::testing::WithParamInterface<ResolveCase> {};

// In mode 2 a sound's source is looked up in the runtime's resources (a package entry
// comes back as a file on disk); the other modes use the source as given.
TEST_P(AudioSourceResolveTest, SourcesResolvedOnlyInModeTwo) {
    const ResolveCase& c = GetParam();
    start(c.mode);
    std::string file = toneFile("entry.wav", 1, 8000, 800);
    std::vector<std::string> asked;
    mediaSystem->setSourceResolver([&](const std::string& source) {
        asked.push_back(source);
        return source == "sounds/entry.wav" ? file : std::string();
    });
    eval("var a = makeAudio(); a.load('sounds/entry.wav'); var b = makeAudio(); b.load('sounds/other.wav');");
    frame();
    frame();
    NativeAudio* a = ScriptObject::unwrap<NativeAudio>(ctx, eval("a"));
    NativeAudio* b = ScriptObject::unwrap<NativeAudio>(ctx, eval("b"));
    if (c.resolved) {
        EXPECT_EQ(asked, (std::vector<std::string>{"sounds/entry.wav", "sounds/other.wav"}));
        EXPECT_EQ(a->player()->path, file);
        EXPECT_EQ(takeLog(), "onCanplay,onError");  // an unresolved source stays as given
    } else {
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(a->player()->path, "sounds/entry.wav");
    }
    EXPECT_EQ(b->player()->path, "sounds/other.wav");
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioSourceResolveTest,
                         ::testing::Values(ResolveCase{0, false}, ResolveCase{1, false}, ResolveCase{2, true}),
                         [](const ::testing::TestParamInfo<ResolveCase>& info) {
                             return "mode" + std::to_string(info.param.mode);
                         });

}  // namespace
}  // namespace mediatest
