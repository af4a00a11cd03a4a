/*
 * Exercises AudioOutput's OpenAL setup. configureAudioOutput picks a driver before the first
 * device opens, AudioDevice::open makes its context current, and bufferPcm16 fills OpenAL buffers
 * with 16-bit PCM. One test plays a tone through the wave driver and decodes the recording with
 * AudioFile. Another uses the null driver to check the source pool, buffer formats, suspend and
 * resume, and that configuration is refused once a device is in use. The last test covers driver
 * name parsing, the PCM format mapping and wave paths that configuration rejects.
 */
#include <gtest/gtest.h>
#include <AL/al.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "MediaFixtures.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioOutput.h"

using namespace media;
using namespace mediatest;

namespace {

// OpenAL reads its configuration once per process; each test case runs in its own
// process under ctest, and one that finds the output already taken skips.
void configureOrSkip(const AudioOutputOptions& options) {
    std::string error;
    if (!configureAudioOutput(options, &error)) GTEST_SKIP() << error;
}

std::vector<std::int16_t> tone(int rate, double seconds, double hz) {
    // The sample count truncates rate*seconds, e.g. 22050*0.25 gives 5512 samples, with a peak of
    // 16000.
    std::vector<std::int16_t> s(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(std::sin(2 * M_PI * hz * i / rate) * 16000);
    return s;
}

// Waits for the mixer (a real-time thread of the driver) to play the source out.
bool waitUntilStopped(ALuint source, double limitSeconds) {
    // The deadline keeps a source that never stops from hanging the test; polling every 5 ms
    // returns as soon as the source reports AL_STOPPED.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    ALint state = AL_PLAYING;
    while (std::chrono::steady_clock::now() < deadline) {
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(AudioOutput, WaveWriterRecordsATonePlayedThroughASource) {
    std::string wave = scratchDir() + "/played.wav";
    // The wave driver writes the mixed output to this file instead of a sound card.
    configureOrSkip({AudioDriver::Wave, wave});
    {
        std::string error;
        auto device = AudioDevice::open(&error);
        ASSERT_TRUE(device) << error;
        // open must make its own context current, because the al* calls below act on whatever
        // context is current.
        EXPECT_EQ(alcGetCurrentContext(), device->context());
        auto samples = tone(22050, 0.25, 440.0);
        ALuint buffer = 0, source = 0;
        alGenBuffers(1, &buffer);
        // One channel at 22050 Hz with 5512 samples, about a quarter second, well inside the 3 s
        // wait.
        ASSERT_TRUE(bufferPcm16(buffer, 1, 22050, samples.data(), samples.size()));
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        EXPECT_TRUE(waitUntilStopped(source, 3.0));
        // Sources and buffers are deleted while the device and its context are still alive, before
        // the block ends.
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
    }  // closing the device completes the file

    std::string error;
    auto recorded = AudioFile::open(wave, &error);
    ASSERT_TRUE(recorded) << error;
    auto pcm = recorded->readAll();
    ASSERT_GT(pcm.size(), 0u);
    // The recording's channel count and rate are read back from the file, because they can differ
    // from the mono 22050 Hz buffer.
    int ch = recorded->channels();
    // The threshold sits far below the tone's 16000 peak, so it only tells sound from silence.
    EXPECT_GT(rms(pcm, ch), 1500.0) << "the recording is silent";
    EXPECT_NEAR(toneFrequency(pcm, ch, recorded->sampleRate()), 440.0, 8.0);
}

TEST(AudioOutput, NullDriverMixesWithoutASoundCard) {
    configureOrSkip({AudioDriver::Null, ""});
    std::string error;
    auto device = AudioDevice::open(&error);
    ASSERT_TRUE(device) << error;
    EXPECT_FALSE(device->name().empty());
    EXPECT_GT(device->outputRate(), 0);

    // The engine's pool of 24 sources fits.
    ALuint sources[24];
    // Clears any pending error so that the check below reports only alGenSources.
    alGetError();
    alGenSources(24, sources);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    auto samples = tone(8000, 0.05, 440.0);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Only 1 and 2 channels have a 16-bit format, so three channels must be refused.
    EXPECT_FALSE(bufferPcm16(buffer, 3, 8000, samples.data(), samples.size() / 3)) << "three channels";
    // The same 400 samples (8000 * 0.05) are read as 200 stereo frames.
    ASSERT_TRUE(bufferPcm16(buffer, 2, 8000, samples.data(), samples.size() / 2));
    ALint bits = 0, channels = 0;
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 2);
    alSourcei(sources[0], AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(sources[0]);
    EXPECT_TRUE(waitUntilStopped(sources[0], 2.0)) << "the null output plays sources out";

    // Suspending clears the current context, so al* calls made here would have no target; resume
    // makes the device's context current again before the next play.
    device->suspend();
    EXPECT_TRUE(device->isSuspended());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    device->resume();
    EXPECT_EQ(alcGetCurrentContext(), device->context());
    alSourcePlay(sources[0]);
    EXPECT_TRUE(waitUntilStopped(sources[0], 2.0)) << "mixing goes on after a resume";

    alDeleteSources(24, sources);
    alDeleteBuffers(1, &buffer);
    // The path is never written: configuration is refused because the device opened above is still
    // alive.
    EXPECT_FALSE(configureAudioOutput({AudioDriver::Wave, "/tmp/late.wav"}, &error)) << "too late to change";
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;
}

TEST(AudioOutput, DriverNamesAndUnusableWavePaths) {
    AudioDriver driver = AudioDriver::System;
    EXPECT_TRUE(parseAudioDriver("wave", driver));
    EXPECT_EQ(driver, AudioDriver::Wave);
    EXPECT_TRUE(parseAudioDriver("null", driver));
    EXPECT_EQ(driver, AudioDriver::Null);
    EXPECT_FALSE(parseAudioDriver("speaker", driver));
    // Only mono and stereo map to a format; any other count gives 0.
    EXPECT_EQ(pcm16Format(1), AL_FORMAT_MONO16);
    EXPECT_EQ(pcm16Format(2), AL_FORMAT_STEREO16);
    EXPECT_EQ(pcm16Format(6), 0);
    // An empty path, an embedded newline, a '$' and a '#' must each be refused.
    for (const char* path : {"", "/tmp/a\nfile = /etc/x.wav", "/tmp/$HOME.wav", "/tmp/#.wav"}) {
        std::string error;
        EXPECT_FALSE(configureAudioOutput({AudioDriver::Wave, path}, &error)) << path;
    }
}

}  // namespace
