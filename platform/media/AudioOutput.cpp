/*
 * Sets OpenAL's driver through environment variables before the first device opens, writing a
 * temporary configuration file for the wave driver. It then opens the one device and its context,
 * pauses and resumes them, and fills buffers with 16-bit PCM. A mutex-guarded flag records that a
 * device open was attempted, after which configureAudioOutput refuses. The open also deletes the
 * temporary file, since OpenAL has read it by then.
 */
#include "platform/media/AudioOutput.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace media {
namespace {

// g_mutex guards g_deviceOpened and g_configFile, which configureAudioOutput and AudioDevice::open
// both touch.
std::mutex g_mutex;
bool g_deviceOpened = false;
std::string g_configFile;  // the written configuration, removed once OpenAL has read it

bool failWith(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool parseAudioDriver(const std::string& name, AudioDriver& driver) {
    if (name == "system") driver = AudioDriver::System;
    else if (name == "null") driver = AudioDriver::Null;
    else if (name == "wave") driver = AudioDriver::Wave;
    else return false;
    return true;
}

bool configureAudioOutput(const AudioOutputOptions& options, std::string* error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Once any open has been tried, even a failed one, OpenAL has already read its settings, so a
    // change now would have no effect.
    if (g_deviceOpened) return failWith(error, "the audio output is already in use");
    switch (options.driver) {
        case AudioDriver::System:
            return true;
        case AudioDriver::Null:
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            return true;
        case AudioDriver::Wave: {
            const std::string& path = options.waveFile;
            // The path goes into a configuration file: characters with a meaning there
            // (line ends, comments, variable references) are refused.
            if (path.empty() || path.find_first_of("\n\r#$") != std::string::npos)
                return failWith(error, "unusable wave file path \"" + path + "\"");
            // The file is named by process id, e.g. nimbo-audio-4242.conf in the temp directory,
            // so two processes do not overwrite each other's files.
            std::string conf = (std::filesystem::temp_directory_path() /
                                ("nimbo-audio-" + std::to_string(::getpid()) + ".conf")).string();
            std::ofstream out(conf, std::ios::trunc);
            out << "[general]\ndrivers = wave\n[wave]\nfile = " << path << "\n";
            out.close();
            // The stream is checked after close, so a failed final flush is caught as well.
            if (!out) return failWith(error, "cannot write " + conf);
            g_configFile = conf;
            ::setenv("ALSOFT_CONF", conf.c_str(), 1);
            ::setenv("ALSOFT_DRIVERS", "wave", 1);
            return true;
        }
    }
    return false;
}

std::unique_ptr<AudioDevice> AudioDevice::open(std::string* error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // This is set even when the open failed, so the configuration stays frozen after any
        // attempt.
        g_deviceOpened = true;
        if (!g_configFile.empty()) {
            std::error_code ignored;
            // alcOpenDevice has read the configuration by now, so the file can go; an error while
            // removing it is ignored.
            std::filesystem::remove(g_configFile, ignored);
            g_configFile.clear();
        }
    }
    if (!device) {
        if (error) *error = "no audio device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // A context that is created but cannot become current is destroyed along with the device, so
    // nothing half-open is returned.
    if (!context || !alcMakeContextCurrent(context)) {
        if (error) *error = "cannot create an audio context (error " + std::to_string(alcGetError(device)) + ")";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(device, context));
}

AudioDevice::~AudioDevice() {
    // The current context is cleared only when it is this one, so another device's current context
    // is left alone.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::string AudioDevice::name() const {
    const ALCchar* text = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    return text ? text : "";
}

int AudioDevice::outputRate() const {
    ALCint rate = 0;
    alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
    return rate;
}

bool AudioDevice::makeCurrent() { return alcMakeContextCurrent(context_) == ALC_TRUE; }

void AudioDevice::suspend() {
    alcSuspendContext(context_);
    alcMakeContextCurrent(nullptr);
    // Stopping the mixer itself is what saves the work in the background.
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
        auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        if (pause) pause(device_);
    }
    suspended_ = true;
}

void AudioDevice::resume() {
    // The device resumes only if suspend ran; makeCurrent and alcProcessContext run regardless,
    // undoing the cleared current context and the alcSuspendContext.
    if (suspended_ && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
        auto resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        if (resumeDevice) resumeDevice(device_);
    }
    makeCurrent();
    alcProcessContext(context_);
    suspended_ = false;
}

int pcm16Format(int channels) {
    if (channels == 1) return AL_FORMAT_MONO16;
    if (channels == 2) return AL_FORMAT_STEREO16;
    return 0;
}

bool bufferPcm16(unsigned buffer, int channels, int sampleRate, const std::int16_t* samples, std::size_t frames) {
    int format = pcm16Format(channels);
    if (!format || sampleRate <= 0) return false;
    // Clears any earlier error so the check afterwards reports only this call. The byte size is
    // frames × channels × 2: 1024 stereo frames give 4096 bytes.
    alGetError();
    alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * channels * sizeof(std::int16_t)), sampleRate);
    return alGetError() == AL_NO_ERROR;
}

}  // namespace media
