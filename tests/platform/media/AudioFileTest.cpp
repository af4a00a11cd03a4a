/*
 * Checks AudioFile against a table of generated tone files. Each file is written on demand into
 * the scratch directory, by libsndfile or, when sfFormat is 0, by the libav writer. A
 * parameterised suite opens every case and compares the reported reader, channels, rate and length
 * with the table, within frameSlack for lossy coders. It then decodes the file and measures pitch,
 * loudness and channel balance with the shared fixtures. A second test reads in uneven chunks and
 * seeks, and expects the same samples as one whole read. Separate tests feed non-audio, missing
 * and truncated inputs and check the error text or an early end.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "MediaFixtures.h"
#include "platform/media/AudioFile.h"

using media::AudioFile;
using namespace mediatest;

namespace {

// One row of the format table; tonePath writes the row's file and the decode tests compare
// AudioFile's reports against the same fields.
struct ToneCase {
    const char* name;
    int sfFormat;  // 0: written with libavformat
    // Container and codec settings used only when sfFormat is 0; tonePath overwrites their
    // audioFrames with frames.
    MediaSpec av;
    int channels;
    int rate;
    // Frames written; the tests accept frames plus or minus frameSlack, so mono.mp3 with 22050
    // frames may report anywhere from 20898 to 23202.
    long frames;
    long frameSlack;  // lossy coders pad or trim a little
    // Name readerName() must return: rows written by libsndfile expect "sndfile" and the libav
    // rows expect "av".
    const char* reader;
};

// The tests expect a 440 Hz tone in every row; rows with frameSlack 0 must match frame counts and
// seeked samples exactly.
const ToneCase kTones[] = {
    {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, 1, 22050, 11025, 0, "sndfile"},
    {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, 2, 44100, 30000, 0, "sndfile"},
    {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}, 1, 8000, 4000, 0, "sndfile"},
    {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {}, 2, 44100, 22050, 0, "sndfile"},
    {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {}, 1, 48000, 24000, 0, "sndfile"},
    {"mono.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, {}, 1, 44100, 22050, 1152, "sndfile"},
    {"stereo.m4a", 0, {"ipod", "", 0, 0, 0, 0, "aac", 2, 44100, 22050}, 2, 44100, 22050, 2048, "av"},
    {"stereo.mka", 0, {"matroska", "", 0, 0, 0, 0, "pcm_s16le", 2, 32000, 16000}, 2, 32000, 16000, 0, "av"},
};

// GoogleTest calls this overload to print a parameter, so failures name the case file instead of
// dumping the struct's bytes.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

// Writes the case's file once per test program run.
std::string tonePath(const ToneCase& c) {
    // The scratch directory is per process, so an existing file comes from an earlier test in this
    // run and is reused as is.
    std::string path = scratchDir() + "/" + c.name;
    if (std::filesystem::exists(path)) return path;
    bool ok;
    std::string error;
    // A nonzero libsndfile format selects writeTone; zero selects writeMedia with the row's spec.
    if (c.sfFormat)
        ok = writeTone(path, c.sfFormat, c.channels, c.rate, c.frames);
    else {
        MediaSpec spec = c.av;
        spec.audioFrames = c.frames;
        ok = writeMedia(path, spec, &error);
    }
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // the path is still returned, so the caller's open fails with its own message.
    EXPECT_TRUE(ok) << "cannot write fixture " << c.name << " " << error;
    return path;
}

// Finds a table row by file name for the tests that are not parameterised; an unknown name throws,
// and GoogleTest reports that as a failure of the calling test.
const ToneCase& toneCase(const std::string& name) {
    for (const auto& c : kTones)
        if (name == c.name) return c;
    throw std::runtime_error("no case " + name);
}

class AudioFileDecodeTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(AudioFileDecodeTest, ReportsFormatAndDecodesTheTone) {
    const ToneCase& c = GetParam();
    std::string error;
    auto file = AudioFile::open(tonePath(c), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_STREQ(file->readerName(), c.reader);
    EXPECT_EQ(file->channels(), c.channels);
    EXPECT_EQ(file->sampleRate(), c.rate);
    EXPECT_NEAR(file->frames(), c.frames, c.frameSlack);
    // Samples come out as 16-bit values whatever the file stores, so even float.wav reports 2
    // bytes per channel.
    EXPECT_EQ(file->bytesPerFrame(), 2 * c.channels);

    auto samples = file->readAll();
    // readAll returns interleaved samples, so dividing by the channel count gives frames.
    long decodedFrames = static_cast<long>(samples.size() / c.channels);
    EXPECT_NEAR(decodedFrames, c.frames, c.frameSlack);
    // After readAll the position sits at the decoded end, and a further read must return 0 rather
    // than an error.
    EXPECT_EQ(file->tell(), decodedFrames);
    EXPECT_EQ(file->read(samples.data(), 16), 0) << "reading past the end gives nothing";
    // The tone is there, at its pitch, at about 12000/sqrt(2) (the av fixtures at 0.4 full scale).
    EXPECT_NEAR(toneFrequency(samples, c.channels, c.rate), 440.0, 6.0);
    EXPECT_GT(rms(samples, c.channels), 6000.0);
    if (c.channels == 2) {
        // The fixtures write channel c at 1/(c+1) of the amplitude, so the right channel's RMS
        // must be half the left's; swapped channels would give 2.
        EXPECT_NEAR(rms(samples, 2, 1) / rms(samples, 2, 0), 0.5, 0.05) << "channel order";
    }
}

TEST_P(AudioFileDecodeTest, ChunkedReadsAndSeeksGiveTheSameSamplesAsOneWholeRead) {
    const ToneCase& c = GetParam();
    auto whole = AudioFile::open(tonePath(c));
    ASSERT_TRUE(whole);
    auto all = whole->readAll();

    auto chunked = AudioFile::open(tonePath(c));
    ASSERT_TRUE(chunked);
    std::vector<std::int16_t> pieces;
    // The sizes cycle so that chunk edges land at many different offsets, from single frames up to
    // 4096.
    const long sizes[] = {1, 37, 1000, 4096, 333};
    for (int i = 0;; ++i) {
        long n = sizes[i % 5];
        std::vector<std::int16_t> buf(static_cast<std::size_t>(n) * c.channels);
        long got = chunked->read(buf.data(), n);
        ASSERT_GE(got, 0);
        if (got == 0) break;
        // Only the got frames actually delivered are kept; the last read before the end is usually
        // short.
        pieces.insert(pieces.end(), buf.begin(), buf.begin() + got * c.channels);
    }
    EXPECT_EQ(pieces, all);

    // Seeking back lands on the same samples (lossy coders of the av reader restart
    // their overlap at the seek, so they get a tolerance).
    const std::int64_t target = c.frames / 3;
    // The target is a third of the nominal length, e.g. 7350 for 22050 frames, so the 2000 frames
    // read after it stay inside the decoded data.
    ASSERT_TRUE(chunked->seek(target));
    EXPECT_EQ(chunked->tell(), target);
    std::vector<std::int16_t> again(2000 * c.channels);
    ASSERT_EQ(chunked->read(again.data(), 2000), 2000);
    // Frames target to target+2000 of the whole read, as interleaved sample indices.
    std::vector<std::int16_t> expected(all.begin() + target * c.channels, all.begin() + (target + 2000) * c.channels);
    if (c.frameSlack == 0) {
        EXPECT_EQ(again, expected);
    } else {
        double diff = 0;
        // Mean absolute difference per sample; the tone peaks near 12000, so 600 leaves room for
        // coder noise after a restart but not for a seek that lands away from the target.
        for (std::size_t i = 0; i < again.size(); ++i) diff += std::abs(again[i] - expected[i]);
        EXPECT_LT(diff / again.size(), 600.0) << "seek landed away from the target";
    }
    EXPECT_TRUE(chunked->seek(0));
    EXPECT_EQ(chunked->readAll(), all);
    // A negative position must be refused.
    EXPECT_FALSE(chunked->seek(-1));
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileDecodeTest, ::testing::ValuesIn(kTones),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (ch == '.') ch = '_';
                             return n;
                         });

TEST(AudioFileErrors, NonAudioInputsFailWithAMessageNamingTheFile) {
    std::string dir = scratchDir();
    writeBytes(dir + "/notes.txt", "These are plain words, not a sound.\n");
    // Built with an explicit length of 29 so that the embedded zero bytes are kept instead of
    // ending the literal.
    writeBytes(dir + "/image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29));
    writeBytes(dir + "/empty.wav", "");
    writeBytes(dir + "/junk.ogg", std::string(3000, '\x5a'));
    // Each input is paired with a substring its error must contain; the directory and the empty
    // path cover inputs that are not regular files.
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/notes.txt", "not an audio file"},
        {dir + "/image.png", "not an audio file"},
        {dir + "/empty.wav", "not an audio file"},
        {dir + "/junk.ogg", "not an audio file"},
        {dir + "/missing.wav", "No such file"},
        {dir, "is a directory"},
        {"", "no path"},
    };
    for (const auto& [path, reason] : cases) {
        std::string error;
        EXPECT_EQ(AudioFile::open(path, &error), nullptr) << path;
        EXPECT_NE(error.find(reason), std::string::npos) << path << ": " << error;
        // rfind(path, 0) returns 0 only when the message begins with the path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << "the message starts with the path: " << error;
    }
}

TEST(AudioFileErrors, TruncatedFilesErrorOrEndEarlyWithoutCrashing) {
    // Each truncated copy gets its own name built from the cut size, so no cut overwrites another
    // or the full fixture.
    for (const char* name : {"stereo.wav", "stereo.ogg", "mono.flac", "mono.mp3", "stereo.m4a", "stereo.mka"}) {
        const ToneCase& c = toneCase(name);
        std::string full = tonePath(c);
        long size = static_cast<long>(std::filesystem::file_size(full));
        // Cuts of 12 and 40 bytes fall inside the header, while half the file leaves a stream that
        // may decode in part.
        for (long cut : {12L, 40L, size / 2}) {
            std::string path = scratchDir() + "/cut-" + std::to_string(cut) + "-" + name;
            ASSERT_TRUE(writeTruncatedCopy(full, path, cut));
            std::string error;
            auto file = AudioFile::open(path, &error);
            // Below 44 bytes, the size of a plain PCM WAV header, no format may open.
            if (cut < 44) {
                // The header itself is cut: nothing to decode.
                EXPECT_EQ(file, nullptr) << path;
                EXPECT_NE(error.find("not an audio file"), std::string::npos) << error;
                continue;
            }
            // Past the header a reader may refuse the file or open it; refusing is accepted as
            // long as a message is given.
            if (!file) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            // What opens decodes no more than the half that is there.
            auto samples = file->readAll();
            // Half the bytes should give about half the frames; for example, stereo.wav must
            // decode fewer than 22500 of its 30000 frames.
            EXPECT_LT(static_cast<long>(samples.size() / c.channels), c.frames * 3 / 4 + c.frameSlack) << path;
        }
    }
}

}  // namespace
