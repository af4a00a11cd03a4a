/*
 * Decodes the best video stream of a file picture by picture and converts each one to packed RGBA
 * with swscale, without resizing. Impl::open sets up the demuxer and decoder, and decodeNext pulls
 * packets through the decoder, draining it with a null packet at the end of input. nextFrame
 * stamps each picture with a time in seconds. After a seek it passes over pictures that end before
 * the target, keeping the last one passed over in held so that a seek beyond the final picture
 * still yields one. fail() records the error and sets failed, and seek() clears both.
 */
#include "platform/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

#include "platform/media/AvSupport.h"

namespace media {

// Owns every libav object of one open file, and the destructor frees them in the reverse order of
// their setup.
struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* held = nullptr;  // while seeking: the last frame passed over
    double heldTime = -1;
    int stream = -1;
    AVRational timeBase{1, 1};
    std::int64_t startPts = 0;
    // Also used as each frame's duration and to place frames that carry no timestamp.
    double frameRate = 0;
    double duration = 0;
    double skipUntil = -1;  // after a seek: frames that end before this are dropped
    bool flushSent = false;
    // Set when the decoder has drained. decodeNext then returns false at once until seek() clears
    // it.
    bool done = false;
    // Empty means frames of any size are accepted.
    VideoDecoder::FrameSizeCheck allowed;
    bool failed = false;
    std::string error;

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_frame_free(&held);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    // Returns false so that callers can `return fail(...)` in one line.
    bool fail(const std::string& text) {
        error = text;
        failed = true;
        return false;
    }

    bool open(const std::string& path) {
        detail::quietAvLogging();
        int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        if (rc < 0) return fail("unrecognised format (" + detail::avErrorText(rc) + ")");
        rc = avformat_find_stream_info(format, nullptr);
        if (rc < 0) return fail("unreadable stream information (" + detail::avErrorText(rc) + ")");
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return fail("no video stream");
        AVStream* st = format->streams[stream];
        // Still images inside containers (cover art) are not a video.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return fail("no video stream");
        decoder = avcodec_alloc_context3(codec);
        if (!decoder || avcodec_parameters_to_context(decoder, st->codecpar) < 0)
            return fail("cannot set up the video decoder");
        // Makes best_effort_timestamp come out in the stream's time base, which is what
        // frameTime() converts.
        decoder->pkt_timebase = st->time_base;
        rc = avcodec_open2(decoder, codec, nullptr);
        if (rc < 0) return fail("cannot open the video decoder (" + detail::avErrorText(rc) + ")");
        if (decoder->width <= 0 || decoder->height <= 0) return fail("video stream without a frame size");
        // sizeAllowed() has already recorded the error through fail().
        if (!sizeAllowed(decoder->width, decoder->height)) return false;
        timeBase = st->time_base;
        startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        AVRational rate = av_guess_frame_rate(format, st, nullptr);
        // Falls back to 25 frames per second when the rate cannot be guessed.
        frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        // Example: 900000 in a 1/90000 time base gives 10 s. Otherwise the container's duration in
        // microseconds is used, and duration stays 0 when neither is known.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            duration = st->duration * av_q2d(timeBase);
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            duration = static_cast<double>(format->duration) / AV_TIME_BASE;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        // held is allocated here so that nextFrame can move frames into it while skipping.
        held = av_frame_alloc();
        if (!packet || !frame || !held) return fail("out of memory");
        return true;
    }

    // Decodes the next picture into `frame`; false at the end or on an error.
    bool decodeNext() {
        // Asks the decoder for a picture first and reads a packet only when it answers EAGAIN.
        while (!done) {
            int rc = avcodec_receive_frame(decoder, frame);
            if (rc == 0) return true;
            if (rc == AVERROR_EOF) break;
            if (rc != AVERROR(EAGAIN)) return fail("video decoding failed (" + detail::avErrorText(rc) + ")");
            // After the null packet, EAGAIN means the decoder has nothing left.
            if (flushSent) break;
            rc = av_read_frame(format, packet);
            // A clean end, an I/O error, or any error while the I/O context reports end of file
            // all count as the end of input. The decoder is drained rather than the stream failed.
            if (rc == AVERROR_EOF || rc == AVERROR(EIO) || (rc < 0 && avio_feof(format->pb))) {
                avcodec_send_packet(decoder, nullptr);
                flushSent = true;
                continue;
            }
            if (rc < 0) return fail("reading the video failed (" + detail::avErrorText(rc) + ")");
            if (packet->stream_index == stream) {
                rc = avcodec_send_packet(decoder, packet);
                // A damaged packet is dropped; the decoder picks up at the next one.
                (void)rc;
            }
            av_packet_unref(packet);
        }
        // Reached only through the breaks above. The error returns leave done unset, with failed
        // set instead.
        done = true;
        return false;
    }

    // Example: pts 183000 with startPts 3000 in a 1/90000 time base gives 2.0 s. It returns -1
    // when the frame has no timestamp.
    double frameTime() const {
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) return -1;
        return (pts - startPts) * av_q2d(timeBase);
    }

    bool convert(VideoFrame& out, double time) { return convert(frame, out, time); }

    bool sizeAllowed(int width, int height) {
        if (!allowed || allowed(width, height)) return true;
        return fail("video frames of " + std::to_string(width) + "x" + std::to_string(height) +
                    " past the picture limits");
    }

    // The size is checked again for each frame because a stream may change size mid-way.
    // sws_getCachedContext reuses the scaler while size and format stay the same. The destination
    // stride is width * 4, so rows are packed, and duration is 1/frameRate (0.04 s at 25 fps).
    bool convert(AVFrame* frame, VideoFrame& out, double time) {
        if (!sizeAllowed(frame->width, frame->height)) return false;
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                      nullptr);
        if (!scaler) return fail("cannot convert the video's pixel format");
        out.width = frame->width;
        out.height = frame->height;
        out.time = time;
        out.duration = 1.0 / frameRate;
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {out.width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        return true;
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

// On failure the error is prefixed with the path, as in "movie.mp4: no video stream".
std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& path, std::string* error, FrameSizeCheck allowed) {
    auto impl = std::make_unique<Impl>();
    impl->allowed = std::move(allowed);
    if (!impl->open(path)) {
        if (error) *error = path + ": " + impl->error;
        return nullptr;
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

int VideoDecoder::width() const { return impl_->decoder->width; }
int VideoDecoder::height() const { return impl_->decoder->height; }
double VideoDecoder::duration() const { return impl_->duration; }
double VideoDecoder::frameRate() const { return impl_->frameRate; }
bool VideoDecoder::failed() const { return impl_->failed; }
const std::string& VideoDecoder::error() const { return impl_->error; }

// lastTime starts from the caller's previous frame, so a frame without a timestamp after one at
// 2.0 s at 25 fps is placed at 2.04 s.
bool VideoDecoder::nextFrame(VideoFrame& out) {
    Impl& d = *impl_;
    if (d.failed) return false;
    double lastTime = out.time;
    while (d.decodeNext()) {
        double time = d.frameTime();
        if (time < 0) time = lastTime + 1.0 / d.frameRate;  // no timestamp: the next slot
        lastTime = time;
        // A frame counts as passed when it ends by the target. Seeking to 1.0 s at 25 fps drops
        // the frame at 0.96 s, which ends exactly at 1.0, but keeps one at 0.98 s. The 1e-6
        // absorbs rounding in that comparison.
        bool beforeTarget = d.skipUntil >= 0 && time + 1.0 / d.frameRate <= d.skipUntil + 1e-6;
        if (beforeTarget) {
            // Kept in case the stream ends here: a seek to the end shows the last frame.
            av_frame_unref(d.held);
            av_frame_move_ref(d.held, d.frame);
            d.heldTime = time;
            continue;
        }
        // The first frame still on show at the target ends the skipping, and the frame held back
        // is no longer needed.
        d.skipUntil = -1;
        av_frame_unref(d.held);
        bool ok = d.convert(out, time);
        // The RGBA copy is all that is kept, so the decoded picture is released.
        av_frame_unref(d.frame);
        return ok;
    }
    // The stream ended while still skipping, so the last frame passed over is returned with its
    // own time instead of nothing.
    if (d.skipUntil >= 0 && !d.failed && d.held->data[0]) {
        d.skipUntil = -1;
        bool ok = d.convert(d.held, out, d.heldTime);
        av_frame_unref(d.held);
        return ok;
    }
    return false;
}

// Example: 2.5 s in a 1/90000 time base with startPts 3000 gives ts 228000. The backward flag
// lands on a seek point at or before it, and the skipping in nextFrame decodes forward to the
// target. If that seek fails, the stream goes back to its start with any frame allowed.
bool VideoDecoder::seek(double seconds) {
    Impl& d = *impl_;
    if (seconds < 0) seconds = 0;
    std::int64_t ts = static_cast<std::int64_t>(seconds / av_q2d(d.timeBase)) + d.startPts;
    if (av_seek_frame(d.format, d.stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // Drops pictures the decoder still holds from the old position. Clearing done, failed and
    // error lets decoding resume even after an earlier failure.
    avcodec_flush_buffers(d.decoder);
    d.flushSent = false;
    d.done = false;
    d.failed = false;
    d.error.clear();
    d.skipUntil = seconds;
    av_frame_unref(d.held);
    return true;
}

}  // namespace media
