#pragma once
// Sound files read as 16-bit PCM: the platform's audio file reader. The common formats
// (wav, aiff, ogg, flac, mp3) are read with libsndfile; anything else that holds an
// audio stream (m4a, aac, ...) with libavformat and libavcodec. Samples come out
// interleaved, signed 16-bit, at the file's own sample rate and channel count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

class AudioFile {
public:
    // The largest sample rate a file may declare (the web's largest); open refuses more.
    static constexpr int kMaxSampleRate = 768000;

    virtual ~AudioFile() = default;

    // Opens a file for reading. On failure returns null and, when `error` is given,
    // a message naming the file and the reason ("not an audio file", "no such file", a
    // sample rate past kMaxSampleRate).
    static std::unique_ptr<AudioFile> open(const std::string& path, std::string* error = nullptr);

    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    // Length in frames as the file declares it. For compressed formats read through
    // libavcodec it comes from the container's duration; reading ends at the real end.
    virtual std::int64_t frames() const = 0;

    // Reads up to `count` frames into `out` (room for count x channels samples).
    // Returns the frames read: 0 at the end of the file, -1 on a decoding error.
    virtual long read(std::int16_t* out, long count) = 0;
    // Moves the read position to a frame; false when it cannot be reached.
    virtual bool seek(std::int64_t frame) = 0;
    // The frame the next read starts at.
    virtual std::int64_t tell() const = 0;

    // "sndfile" or "av": which reader serves the file (diagnostics, tests).
    virtual const char* readerName() const = 0;

    // Reads from the current position to the end. Stops early on a decoding error,
    // keeping what was read before it.
    std::vector<std::int16_t> readAll();

    int bytesPerFrame() const { return 2 * channels(); }
    double duration() const { return sampleRate() > 0 ? static_cast<double>(frames()) / sampleRate() : 0.0; }
};

}  // namespace media
