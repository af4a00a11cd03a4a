#pragma once
// The OpenAL output of the app: which driver plays the sound, and the one device with
// its context. Drivers, chosen at start: the system's sound card ("system"), a null
// output that mixes and discards (tests, CI, machines without a sound card), and a
// wave writer that mixes into a .wav file so that tests can check what was played.
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace media {

enum class AudioDriver { System, Null, Wave };

struct AudioOutputOptions {
    AudioDriver driver = AudioDriver::System;
    std::string waveFile;  // the wave writer's file
};

// Chooses the driver for the process. OpenAL reads its configuration once, when a
// device first opens, so this must come before that: afterwards it returns false and
// changes nothing. False too for the wave driver without a usable file path.
// System leaves OpenAL's own configuration (and its environment) in force.
bool configureAudioOutput(const AudioOutputOptions& options, std::string* error = nullptr);
// "system", "null" or "wave" (command lines, settings); false for anything else.
bool parseAudioDriver(const std::string& name, AudioDriver& driver);

class AudioDevice {
public:
    // Opens the default device of the chosen driver and makes a context on it current.
    // Null, with the reason in `error`, when no device opens; sound stays silent then.
    static std::unique_ptr<AudioDevice> open(std::string* error = nullptr);
    // Makes no context current, destroys the context and closes the device. With the
    // wave driver the file is complete once this returns.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }
    std::string name() const;
    int outputRate() const;

    bool makeCurrent();
    // The app leaves the foreground: mixing stops and no context is current.
    void suspend();
    // Back in the foreground: the context is current and mixing goes on.
    void resume();
    bool isSuspended() const { return suspended_; }

private:
    AudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ALCdevice* device_;
    ALCcontext* context_;
    bool suspended_ = false;
};

// The OpenAL format of 16-bit PCM: mono or stereo, 0 for other channel counts.
int pcm16Format(int channels);
// Copies 16-bit PCM into an OpenAL buffer of the current context (this OpenAL has no
// buffers that point at the caller's memory). False on an OpenAL error.
bool bufferPcm16(unsigned buffer, int channels, int sampleRate, const std::int16_t* samples, std::size_t frames);

}  // namespace media
