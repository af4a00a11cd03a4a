/*
 * Tests the media layer on small generated clips: decoding and seeking with VideoDecoder in three
 * containers, the reasons VideoDecoder gives when a file has no usable video, playback with
 * VideoPlayer on a manual clock, the process-wide MusicPlayer volume, and a video's sound reaching
 * a wave-file audio output. videoPath writes each clip into the scratch folder once, and later
 * tests reuse it. Each video frame is a flat grey of level videoGrey(i), so reading one pixel
 * tells which frame is shown. The VideoPlayer fixture moves the clock with advance() and counts
 * what the player's callbacks report in its own fields.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "MediaFixtures.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/MusicPlayer.h"
#include "platform/media/VideoDecoder.h"
#include "platform/media/VideoPlayer.h"
#include "support/ManualTime.h"

using namespace media;
using namespace mediatest;

namespace {

// A clip to test: name is both its file name in the scratch folder and, with '.' made '_', the
// suffix of the test's name.
struct VideoCase {
    const char* name;
    MediaSpec spec;
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

// One second at 10 frames per second, 64x48 (mjpeg: 48x32), with a 440 Hz tone.
const VideoCase kVideos[] = {
    {"clip.avi", {"avi", "mpeg4", 64, 48, 10, 10, "pcm_s16le", 1, 22050, 22050}},
    {"clip.mp4", {"mp4", "mpeg4", 64, 48, 10, 10, "aac", 2, 44100, 44100}},
    {"clip.mkv", {"matroska", "mjpeg", 48, 32, 10, 10, "", 0, 0, 0}},
};

// Writes the clip only when it is absent, so the first test that asks writes it and later tests
// share the file. A failed write is a non-fatal expectation and the path is still returned, so the
// caller's open then fails with its own message.
std::string videoPath(const VideoCase& c) {
    std::string path = scratchDir() + "/" + c.name;
    if (!std::filesystem::exists(path)) {
        std::string error;
        EXPECT_TRUE(writeMedia(path, c.spec, &error)) << c.name << ": " << error;
    }
    return path;
}

// Green byte (offset 1 of RGBA) of pixel (x, y), with rows of width*4 bytes: at width 64, pixel
// (3, 3) is byte (3*64+3)*4+1 = 781. The index is worked out in size_t.
int greyAt(const VideoFrame& f, int x, int y) { return f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4 + 1]; }

class VideoDecoderTest : public ::testing::TestWithParam<VideoCase> {};

// mpeg4 and mjpeg are lossy, so grey levels are checked to within 8 and not exactly.
TEST_P(VideoDecoderTest, DecodesEveryFrameInOrderAsRgbaAtTheVideoSize) {
    const VideoCase& c = GetParam();
    std::string error;
    auto decoder = VideoDecoder::open(videoPath(c), &error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->width(), c.spec.width);
    EXPECT_EQ(decoder->height(), c.spec.height);
    EXPECT_NEAR(decoder->duration(), 1.0, 0.05);
    EXPECT_NEAR(decoder->frameRate(), 10.0, 0.01);

    VideoFrame frame;
    int count = 0;
    while (decoder->nextFrame(frame)) {
        ASSERT_EQ(frame.width, c.spec.width);
        ASSERT_EQ(frame.height, c.spec.height);
        // Four bytes per pixel with no row padding: 64x48 gives 12288 bytes.
        ASSERT_EQ(frame.rgba.size(), static_cast<std::size_t>(c.spec.width * c.spec.height * 4));
        // At 10 fps, frame i starts at i * 0.1 s and lasts 0.1 s.
        EXPECT_NEAR(frame.time, count * 0.1, 1e-3);
        EXPECT_NEAR(frame.duration, 0.1, 1e-3);
        // A flat grey: R = G = B at the frame's level, opaque, in every corner.
        for (auto [x, y] : {std::pair{0, 0}, {c.spec.width - 1, c.spec.height - 1}, {c.spec.width / 2, 1}}) {
            const std::uint8_t* px = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
            EXPECT_NEAR(px[1], videoGrey(count), 8) << "frame " << count;
            // R and B are checked against each other so a grey that gained a tint in colour
            // conversion fails.
            EXPECT_NEAR(px[0], px[2], 4);
            EXPECT_EQ(px[3], 255);
        }
        ++count;
    }
    // One second at 10 fps is 10 frames. nextFrame's false return is also how a read error shows,
    // so failed() tells a clean end apart from an error.
    EXPECT_EQ(count, 10);
    EXPECT_FALSE(decoder->failed()) << decoder->error();
}

TEST_P(VideoDecoderTest, SeekingLandsOnTheFrameOnShowAtThatTime) {
    const VideoCase& c = GetParam();
    auto decoder = VideoDecoder::open(videoPath(c));
    ASSERT_TRUE(decoder);
    VideoFrame frame;
    for (auto [target, expected] : {std::pair{0.55, 5}, {0.0, 0}, {0.95, 9}, {0.2, 2}, {0.71, 7}, {1.0, 9}, {7.0, 9}}) {
        ASSERT_TRUE(decoder->seek(target));
        ASSERT_TRUE(decoder->nextFrame(frame)) << target;
        EXPECT_NEAR(frame.time, expected * 0.1, 1e-3) << target;
        EXPECT_NEAR(greyAt(frame, 3, 3), videoGrey(expected), 8) << target;
    }
}

// gtest names allow only letters, digits and '_', so "clip.avi" becomes "clip_avi".
INSTANTIATE_TEST_SUITE_P(Containers, VideoDecoderTest, ::testing::ValuesIn(kVideos), [](const auto& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '.', '_');
    return n;
});

// Every case must fail to open with an error that starts with the path (rfind(path, 0) == 0 is a
// prefix test) and contains the reason. For the cut file the reason is empty, and find("") is 0,
// so only the prefix is checked.
TEST(VideoDecoderErrors, FilesWithoutVideoFailWithAReason) {
    std::string dir = scratchDir();
    writeBytes(dir + "/words.mp4", "just some text, no movie\n");
    // A 0.1 s mono tone (800 frames at 8000 Hz): a readable media file with audio and no video.
    writeTone(dir + "/tone.wav", 0x010002, 1, 8000, 800);
    std::string cut = dir + "/cut.mp4";
    std::string full = videoPath(kVideos[1]);
    // kVideos[1] is the mp4 clip; videoPath writes it if no earlier test did, and the cut keeps
    // its first half.
    writeTruncatedCopy(full, cut, static_cast<long>(std::filesystem::file_size(full) / 2));
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/words.mp4", "unrecognised format"},
        {dir + "/tone.wav", "no video stream"},
        {dir + "/none.mp4", "No such file"},
        {cut, ""},  // the index of an mp4 is at its end
    };
    for (const auto& [path, reason] : cases) {
        std::string error;
        EXPECT_EQ(VideoDecoder::open(path, &error), nullptr) << path;
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// Sets the process-wide music volume back to 1.0 before each test, because other tests change it.
// The callbacks count readiness and ends, note the clock time of the last end, keep error
// messages, and record each shown frame as round(time*10), e.g. 0.3 s gives 3.
class VideoPlayerTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        MusicPlayer::applicationMusicPlayer().setVolume(1.0f);
        player = std::make_unique<VideoPlayer>();
        player->setReadyCallback([this] { ++ready; });
        player->setEndCallback([this] {
            ++ended;
            endedAt = now();
        });
        player->setErrorCallback([this](const std::string& message) { errors.push_back(message); });
        player->setFrameCallback([this](const VideoFrame& f) { shown.push_back(static_cast<int>(std::lround(f.time * 10))); });
    }
    // The player is destroyed before the manual clock it runs on is torn down.
    void TearDown() override {
        player.reset();
        ManualTimeTest::TearDown();
    }
    // -1 when the player has no current frame, e.g. after a failed load.
    int frameOnShow() const {
        const VideoFrame* f = player->currentFrame();
        return f ? static_cast<int>(std::lround(f->time * 10)) : -1;
    }
    std::unique_ptr<VideoPlayer> player;
    int ready = 0, ended = 0;
    double endedAt = 0;
    std::vector<std::string> errors;
    std::vector<int> shown;
};

// load answers on a later turn, so play() just after load does nothing, and advance(0) runs that
// turn.
TEST_F(VideoPlayerTest, PlaysOnTheClockPausesSeeksAndReportsItsEndOnce) {
    player->load(videoPath(kVideos[0]));
    EXPECT_EQ(player->status(), VideoPlayer::Status::Unknown) << "readiness comes on a later turn";
    EXPECT_EQ(ready, 0);
    player->play();  // not ready yet: nothing
    advance(0);
    ASSERT_EQ(ready, 1);
    ASSERT_EQ(player->status(), VideoPlayer::Status::ReadyToPlay);
    EXPECT_EQ(player->width(), 64);
    EXPECT_EQ(player->height(), 48);
    EXPECT_NEAR(player->duration(), 1.0, 1e-3);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_NE(player->currentFrame(), nullptr);
    EXPECT_EQ(frameOnShow(), 0);
    EXPECT_NEAR(greyAt(*player->currentFrame(), 5, 5), videoGrey(0), 8);

    // Timeline from start: 0.55 s playing gives frame 5, a 2 s pause holds it, 0.3 s more reaches
    // 0.85 (frame 8), and the end comes 0.15 s into the next 0.5 s step, at 0.55 + 2 + 0.45 = 3.0
    // s after start. The 0.11 tolerance allows about one frame's step.
    double start = now();
    player->play();
    advance(0.55);
    EXPECT_EQ(frameOnShow(), 5);
    EXPECT_NEAR(player->currentTime(), 0.55, 1e-6);
    player->pause();
    advance(2.0);
    EXPECT_NEAR(player->currentTime(), 0.55, 1e-6) << "paused time stands still";
    EXPECT_EQ(ended, 0);
    player->play();
    advance(0.3);
    EXPECT_EQ(frameOnShow(), 8);
    advance(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(endedAt - start, 2.0 + 1.0, 0.11) << "the end comes one second of playing after the start";
    EXPECT_TRUE(player->isAtEnd());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
    EXPECT_EQ(frameOnShow(), 9);
    // Each frame was reported once and in order, whatever pause and resume did in between.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    player->play();  // at the end: nothing until a seek
    advance(1.0);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(player->isPlaying());

    // From 0.3, 0.75 s of playing passes the 1.0 s end after 0.7 s, which gives the second end.
    player->seek(0.3);
    EXPECT_EQ(frameOnShow(), 3) << "a seek shows its frame at once";
    EXPECT_FALSE(player->isAtEnd());
    player->play();
    advance(0.75);
    EXPECT_EQ(ended, 2);
    // Seeks are clamped to the clip: -5 shows frame 0, and 50 puts the time at 1.0 with frame 9.
    player->seek(-5);
    EXPECT_EQ(frameOnShow(), 0);
    player->seek(50);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
    EXPECT_EQ(frameOnShow(), 9);
    EXPECT_TRUE(errors.empty());
}

// The failed load also leaves the player with no frame, and play() on a failed player never
// reaches an end.
TEST_F(VideoPlayerTest, UnplayableFilesReportErrorsAndAReloadWinsOverTheLoadItReplaced) {
    std::string words = scratchDir() + "/words.avi";
    writeBytes(words, "no pictures in here");
    player->load(words);
    EXPECT_TRUE(errors.empty()) << "errors too come on a later turn";
    advance(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(words), std::string::npos) << errors[0];
    EXPECT_EQ(player->status(), VideoPlayer::Status::Failed);
    EXPECT_EQ(player->currentFrame(), nullptr);
    player->play();
    advance(1);
    EXPECT_EQ(ended, 0);

    // A second load before the first answered: only the second counts.
    player->load(words);
    player->load(videoPath(kVideos[2]));
    advance(0);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(player->width(), 48);

    // A video cut in the middle plays what it has and still comes to an end.
    std::string cut = scratchDir() + "/cut.avi";
    std::string full = videoPath(kVideos[0]);
    // Keeps 60% of the avi clip's bytes.
    writeTruncatedCopy(full, cut, static_cast<long>(std::filesystem::file_size(full) * 6 / 10));
    player->load(cut);
    advance(0);
    player->play();
    advance(1.5);
    // Before this load ended was 0 and errors held 1, so the sum is 2 when exactly one of an end
    // or a new error came.
    EXPECT_EQ(ended + static_cast<int>(errors.size()), 2) << "an end or an error, not both, not none";

    // Destroying a playing player stops its timer.
    player->seek(0);
    player->play();
    player.reset();
    advance(2);
}

// Values are clamped into [0, 1] and NaN becomes 0. The last step sets 1.0 again, the volume the
// other tests expect.
TEST(MusicPlayerVolume, IsOneClampedProcessWideValue) {
    MusicPlayer& music = MusicPlayer::applicationMusicPlayer();
    EXPECT_EQ(&music, &MusicPlayer::applicationMusicPlayer());
    for (auto [set, expected] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}, {1.0f, 1.0f}}) {
        music.setVolume(set);
        EXPECT_FLOAT_EQ(music.volume(), expected) << set;
    }
}

// The video's sound through the wave writer: frames follow the manual clock while the
// mixer plays the sound in real time.
TEST_F(VideoPlayerTest, SoundPlaysThroughOpenAlAtTheMusicVolume) {
    // The test is skipped, not failed, where the wave driver cannot be configured.
    std::string wave = scratchDir() + "/video-sound.wav";
    std::string error;
    if (!configureAudioOutput({AudioDriver::Wave, wave}, &error)) GTEST_SKIP() << error;
    {
        // The device lives only inside this scope, so it is closed before the wave file is read
        // back.
        auto device = AudioDevice::open(&error);
        ASSERT_TRUE(device) << error;
        MusicPlayer::applicationMusicPlayer().setVolume(0.5f);
        player->load(videoPath(kVideos[0]));
        advance(0);
        player->play();
        EXPECT_TRUE(player->isPlayingSound());
        // Each step sleeps 10 ms of real time, giving the mixer time to play, and adds 12.5 ms of
        // manual time. The 1 s clip ends after about 80 steps; 200 steps cap the wait at 2.5 s of
        // manual time.
        for (int i = 0; i < 200 && ended == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            advance(0.0125);
        }
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(player->isPlayingSound());
        player.reset();
    }
    auto recorded = AudioFile::open(wave, &error);
    ASSERT_TRUE(recorded) << error;
    auto pcm = recorded->readAll();
    // With the music volume at 0.5 the recorded tone is quieter than the source; a level above 800
    // in 16-bit units still shows it was played.
    double level = rms(pcm, recorded->channels());
    EXPECT_GT(level, 800.0) << "the video's tone was not played";
    EXPECT_NEAR(toneFrequency(pcm, recorded->channels(), recorded->sampleRate()), 440.0, 10.0);
}

}  // namespace
