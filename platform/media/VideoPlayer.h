#pragma once
// Plays a video file on the main run loop: frames follow the current clock while
// playing (a test's manual clock moves them), the sound plays through OpenAL when an
// OpenAL context is current, at the application music volume. Readiness, the end of
// the video and errors are reported through callbacks on the main run loop.
#include <functional>
#include <memory>
#include <string>

#include "platform/media/VideoDecoder.h"

namespace media {

class VideoPlayer {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    VideoPlayer();
    // Stops playback; no callback runs afterwards.
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The file is ready: its size, duration and first frame are known.
    void setReadyCallback(std::function<void()> callback);
    // Playback reached the end of the video.
    void setEndCallback(std::function<void()> callback);
    // The file cannot be played, or playback failed before the end.
    void setErrorCallback(std::function<void(const std::string& message)> callback);
    // A new frame is on show (after loading, while playing, after a seek).
    void setFrameCallback(std::function<void(const VideoFrame& frame)> callback);
    // The frame sizes the next loads may decode (none: any): a video of larger frames
    // fails to load, or fails where such a frame comes.
    void setFrameSizeCheck(VideoDecoder::FrameSizeCheck check);

    // Replaces the current video with the file. The status changes, and the ready or
    // error callback runs, on a later turn of the main run loop.
    void load(const std::string& path);
    Status status() const;
    const std::string& error() const;

    // Starts or continues playback; nothing before the video is ready or at its end.
    void play();
    void pause();
    bool isPlaying() const;
    bool isAtEnd() const;
    // Shows the frame at `seconds` (clamped to the video) and continues from there.
    void seek(double seconds);
    double currentTime() const;
    // Seconds; 0 before a video is ready.
    double duration() const;

    int width() const;
    int height() const;
    // The frame on show, RGBA; null before the first frame.
    const VideoFrame* currentFrame() const;
    // Whether the sound of the video plays through an OpenAL source.
    bool isPlayingSound() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace media
