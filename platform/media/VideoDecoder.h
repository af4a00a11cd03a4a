#pragma once
// Video frames of a media file decoded with libavformat and libavcodec and converted
// to RGBA, ready to upload as a GL texture. The file's sound is read separately with
// AudioFile, which takes the audio stream of the same container.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0;      // presentation time in seconds from the start of the video
    double duration = 0;  // how long the frame stays on show
    std::vector<std::uint8_t> rgba;  // width x height x 4 bytes, top row first, no padding
};

class VideoDecoder {
public:
    // Whether frames of a size may be decoded (each takes width x height x 4 bytes, more
    // than once over).
    using FrameSizeCheck = std::function<bool(int width, int height)>;

    // Opens the file's video stream. Null with the reason in `error` when the file
    // cannot be read or holds no video, or when its stream declares frames that `allowed`
    // refuses; a frame of a refused size met later fails the decoding there.
    static std::unique_ptr<VideoDecoder> open(const std::string& path, std::string* error = nullptr,
                                              FrameSizeCheck allowed = {});
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    // Seconds; 0 when the file does not say.
    double duration() const;
    // Frames per second (an estimate for variable-rate files).
    double frameRate() const;

    // The next frame in presentation order. False at the end of the stream or on an
    // error; failed() tells them apart.
    bool nextFrame(VideoFrame& frame);
    // Moves so that the next frame returned is the one on show at `seconds`.
    bool seek(double seconds);

    bool failed() const;
    const std::string& error() const;

private:
    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace media
