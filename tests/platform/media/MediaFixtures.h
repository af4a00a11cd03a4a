#pragma once
// Small media files written by the tests themselves: tones through libsndfile, and
// audio or video files through libavformat and libavcodec.
#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

// A folder under the build tree that lives for the test program's run.
std::string scratchDir();

// A sine tone of `frames` frames written with libsndfile; `format` is a libsndfile
// format (major | subtype). Each channel gets the same tone, channel c scaled by 1/(c+1).
bool writeTone(const std::string& path, int format, int channels, int rate, long frames, double hz = 440.0);

// A file written with libavformat and libavcodec. Video frame i is a flat grey of
// level videoGrey(i); the audio is a sine tone.
struct MediaSpec {
    std::string container;  // muxer name: "ipod" (m4a), "matroska", "avi", "mp4"
    std::string videoCodec;  // empty: no video
    int width = 0, height = 0, fps = 0, videoFrames = 0;
    std::string audioCodec;  // empty: no audio
    int channels = 0, rate = 0;
    long audioFrames = 0;
    double toneHz = 440.0;
};
bool writeMedia(const std::string& path, const MediaSpec& spec, std::string* error = nullptr);
// Grey level (0..255 in RGB) of video frame i.
int videoGrey(int frame);

// Cuts a file to `bytes` bytes (into a new file).
bool writeTruncatedCopy(const std::string& from, const std::string& to, long bytes);
bool writeBytes(const std::string& path, const std::string& bytes);

// Root mean square of samples in 16-bit units.
double rms(const std::vector<std::int16_t>& samples, int channels, int channel = 0);
// Frequency of the dominant tone of one channel, from its rising zero crossings.
double toneFrequency(const std::vector<std::int16_t>& samples, int channels, int rate, int channel = 0);

}  // namespace mediatest
