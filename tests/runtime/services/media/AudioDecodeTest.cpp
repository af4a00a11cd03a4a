// Decoding sound files: whole files up to 1 MiB of PCM, streamed ones beyond, the OpenAL
// format per channel count, and the failures.
#include <AL/al.h>

#include "MediaTestSupport.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioPlayer.h"

using namespace nimbo;

namespace mediatest {
namespace {

// One row of the decode table: channels of 0 writes no file, so the path is missing; format, byte
// count and streaming are checked only when the expected state is Ready; logLine, when not null,
// must end some captured log line.
struct DecodeCase {
    const char* name;
    int channels;
    int rate;
    long frames;
    int state;
    int format;
    bool streamed;
    const char* logLine;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class AudioDecodeTest : public RuntimeMediaTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(AudioDecodeTest, DecodesByChannelsAndSize) {
    const DecodeCase& c = GetParam();
    start();
    std::string path = c.channels > 0 ? toneFile(std::string(c.name) + ".wav", c.channels, c.rate, c.frames)
                                      : scratchDir() + "/missing.wav";
    AudioPlayer* player = audio()->createPlayer(nullptr);
    // The player is passed as the cache's first owner; the null-owner case is covered in
    // OneCachePerPathDecodedOnce.
    AudioCache* cache = audio()->getCache(path, player);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->state, AudioCache::New);  // decoding waits for the frame
    // A single frame must finish decoding, including the failing cases, because decoded is
    // asserted right after it.
    frame();
    EXPECT_TRUE(cache->decoded);
    EXPECT_EQ(cache->state, c.state);
    if (c.logLine) EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    if (c.state == AudioCache::Ready) {
        EXPECT_EQ(cache->format, c.format);
        // Every tone is 16-bit, so bytes are frames × 2 × channels: for example, 11025 mono frames
        // give 22,050 bytes and 262,144 stereo frames give 1,048,576.
        EXPECT_EQ(cache->pcmBytes, static_cast<std::int64_t>(c.frames) * 2 * c.channels);
        EXPECT_NEAR(cache->duration, static_cast<double>(c.frames) / c.rate, 1e-4);
        EXPECT_EQ(cache->isStreamed(), c.streamed);
        if (c.streamed) {
            // Streamed blocks hold a tenth of a second, so at 48000 Hz a block is 4800 frames, or
            // 19,200 bytes in stereo.
            EXPECT_EQ(cache->framesPerBlock, static_cast<unsigned>(c.rate / 10));
            // A streamed sound has no single whole buffer; its PCM lives in the blocks.
            EXPECT_EQ(cache->buffer, 0u);
            for (unsigned bytes : cache->blockSizes) EXPECT_EQ(bytes, cache->framesPerBlock * 2 * c.channels);
        } else {
            ASSERT_NE(cache->buffer, 0u);
            ALint size = 0;
            // For a whole sound, the OpenAL buffer must hold exactly the decoded PCM, no more and
            // no less.
            alGetBufferi(cache->buffer, AL_SIZE, &size);
            EXPECT_EQ(size, cache->pcmBytes);
        }
    }
    delete player;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioDecodeTest,
    ::testing::Values(
        DecodeCase{"mono", 1, 22050, 11025, AudioCache::Ready, AL_FORMAT_MONO16, false, nullptr},
        DecodeCase{"stereo", 2, 22050, 11025, AudioCache::Ready, AL_FORMAT_STEREO16, false, nullptr},
        DecodeCase{"three_channels", 3, 22050, 1000, AudioCache::Failed, 0, false,
                   "Audio:Unsupported Format, channel count is greater than stereo"},
        // 262,144 stereo frames are exactly 1,048,576 bytes: still whole.
        DecodeCase{"exactly_one_mib", 2, 48000, 262144, AudioCache::Ready, AL_FORMAT_STEREO16, false, nullptr},
        DecodeCase{"one_frame_more", 2, 48000, 262145, AudioCache::Ready, AL_FORMAT_STEREO16, true, nullptr},
        DecodeCase{"missing_file", 0, 0, 0, AudioCache::Failed, 0, false, "Audio:AC Open FAILED, Error = -1"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

class AudioCacheTest : public RuntimeMediaTest {};

TEST_F(AudioCacheTest, OneCachePerPathDecodedOnce) {
    start();
    std::string path = toneFile("shared.wav", 1, 8000, 800);
    AudioPlayer* a = audio()->createPlayer(nullptr);
    AudioPlayer* b = audio()->createPlayer(nullptr);
    AudioCache* first = audio()->getCache(path, a);
    // A second owner of the same path shares the first cache, while a null owner gets no cache at
    // all.
    EXPECT_EQ(audio()->getCache(path, b), first);
    EXPECT_EQ(audio()->getCache(path, nullptr), nullptr);
    frame();
    EXPECT_EQ(first->state, AudioCache::Ready);
    // Relative paths are files of the app's resources.
    AudioCache* relative = audio()->getCache("sounds/x.wav", a);
    // The 13 characters are "/sounds/x.wav"; the leading '/' shows the relative name was made
    // absolute under the resources.
    EXPECT_EQ(relative->path.substr(relative->path.size() - 13), "/sounds/x.wav");
    EXPECT_EQ(relative->path[0], '/');
    delete a;
    delete b;
}

// A header that declares a sample rate no sound has (a damaged or hostile file) is refused
// before anything is sized by it: each streamed block is a tenth of a second, which at
// 100 MHz would be 40 MB (at 2^31 - 1 Hz, gigabytes).
TEST_F(AudioCacheTest, ImpossibleSampleRateIsRefused) {
    start();
    auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
        return out;
    };
    // Two channels of 16 bits give a byte rate of rate × 4, which is 400,000,000 and still fits
    // the 32-bit field; the 1,200,000 data bytes are silence.
    const std::uint32_t rate = 100000000, pcm = 1200000;
    std::string wav = "RIFF" + le(36 + pcm, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(rate, 4) +
                      le(rate * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(pcm, 4) + std::string(pcm, '\0');
    std::string path = scratchDir() + "/impossible_rate.wav";
    ASSERT_TRUE(writeBytes(path, wav));
    AudioPlayer* player = audio()->createPlayer(nullptr);
    AudioCache* cache = audio()->getCache(path, player);
    frame();
    EXPECT_EQ(cache->state, AudioCache::Failed);
    // Failing before allocation leaves the first block empty rather than sized by the rate.
    EXPECT_TRUE(cache->blocks[0].empty());
    delete player;
}

}  // namespace
}  // namespace mediatest
