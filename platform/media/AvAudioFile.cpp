// AudioFile on libavformat, libavcodec and libswresample: the formats libsndfile does
// not read (m4a, aac, and the audio of any container the libraries know).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/media/AudioFileReaders.h"
#include "platform/media/AvSupport.h"

namespace media::detail {
namespace {

// Reads one audio stream through libavformat and libavcodec and serves it as interleaved 16-bit
// frames at the stream's own rate and channel count. Each decoded frame is resampled into
// pending_, and read() copies from there. pendingAt_ counts samples (frames times channels)
// already handed out, and position_ counts frames returned.
class AvAudioFile final : public AudioFile {
public:
    // close() frees whatever open() got as far as allocating, so a failed open leaves nothing
    // behind once the object is destroyed.
    ~AvAudioFile() override { close(); }

    // reopen() also calls this after close(), so it relies on every handle being null at the
    // start. position_ and the decode flags are left alone, and seek() resets them.
    bool open(const std::string& path, std::string* error) {
        quietAvLogging();
        path_ = path;
        int rc = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        if (rc < 0) return fail(error, "unrecognised format (" + avErrorText(rc) + ")");
        rc = avformat_find_stream_info(format_, nullptr);
        if (rc < 0) return fail(error, "unreadable stream information (" + avErrorText(rc) + ")");
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return fail(error, "no audio stream");
        AVStream* st = format_->streams[stream_];
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, st->codecpar) < 0)
            return fail(error, "cannot set up the audio decoder");
        // Makes the decoder stamp frames in the stream's time base, which is the unit convert()
        // uses when it places samples after a seek.
        decoder_->pkt_timebase = st->time_base;
        rc = avcodec_open2(decoder_, codec, nullptr);
        if (rc < 0) return fail(error, "cannot open the audio decoder (" + avErrorText(rc) + ")");
        // read() divides by channels_, and the check below guarantees it is positive for the life
        // of the object.
        channels_ = decoder_->ch_layout.nb_channels;
        rate_ = decoder_->sample_rate;
        if (channels_ <= 0 || rate_ <= 0) return fail(error, "audio stream without channels or sample rate");
        timeBase_ = st->time_base;
        // Timestamps are measured from the stream's first one, so a stream starting at pts 3000
        // puts frame 0 at 3000.
        startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        // frames_ is an estimate: a duration of 441000 in a 1/44100 time base at 44100 Hz gives
        // 441000 frames. A container duration of 10,000,000 microseconds gives the same. It stays
        // 0 when neither is known.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            frames_ = av_rescale_q(st->duration, timeBase_, AVRational{1, rate_});
        else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            frames_ = av_rescale(format_->duration, rate_, AV_TIME_BASE);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return fail(error, "out of memory");
        return true;
    }

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }
    std::int64_t frames() const override { return frames_; }
    const char* readerName() const override { return "av"; }
    std::int64_t tell() const override { return position_; }

    // count and the result are in frames, so out must hold count * channels_ samples. If decoding
    // fails after some frames were copied, those frames are still returned, and -1 comes only from
    // a call that copied none while failed_ is set.
    long read(std::int16_t* out, long count) override {
        long done = 0;
        while (done < count) {
            // Whole frames still waiting in pending_. When there are none, the vector is emptied
            // before decoding more, so it never grows past one converted frame.
            std::size_t available = (pending_.size() - pendingAt_) / channels_;
            if (available == 0) {
                pending_.clear();
                pendingAt_ = 0;
                if (!decodeMore()) break;
                continue;
            }
            std::size_t take = std::min<std::size_t>(available, static_cast<std::size_t>(count - done));
            std::memcpy(out + static_cast<std::size_t>(done) * channels_, pending_.data() + pendingAt_,
                        take * channels_ * sizeof(std::int16_t));
            pendingAt_ += take * channels_;
            done += static_cast<long>(take);
        }
        position_ += done;
        if (done == 0 && failed_) return -1;
        return done;
    }

    bool seek(std::int64_t frame) override {
        // With frames_ unknown (0), any non-negative frame is accepted, and reading past the real
        // end just returns 0.
        if (frame < 0 || (frames_ > 0 && frame > frames_)) return false;
        // Decoders of lossy formats need some packets before the target to rebuild
        // their state (overlapping transforms, bit reservoirs): seek a little early and
        // drop the samples up to the target by their timestamps.
        std::int64_t preroll = std::max<std::int64_t>(rate_ / 10, 2 * std::max(decoder_->frame_size, 1152));
        // At 44100 Hz with a frame_size of 1024, preroll = max(4410, 2 * 1152) = 4410 frames. A
        // target of 100000 then seeks to frame 95590, rescaled into the stream's time base plus
        // startPts_.
        bool sought = false;
        // Targets within the preroll decode from the very start instead, via reopen().
        if (frame > preroll) {
            std::int64_t ts = av_rescale_q(frame - preroll, AVRational{1, rate_}, timeBase_) + startPts_;
            sought = av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) >= 0;
        }
        if (sought) {
            // Drops the samples both the decoder and the resampler still hold from the old
            // position. convert() builds a new resampler from the next frame.
            avcodec_flush_buffers(decoder_);
            swr_free(&swr_);
        } else if (!reopen()) {
            // Near the start, or a container that cannot seek: decode again from the
            // beginning, which also replays the coder's priming as the first read did.
            failed_ = true;
            return false;
        }
        // All buffered samples and end or failure state belong to the old position. dropUntil_
        // makes convert() discard the preroll samples before the target.
        pending_.clear();
        pendingAt_ = 0;
        flushSent_ = false;
        decoderDone_ = false;
        failed_ = false;
        dropUntil_ = frame;
        position_ = frame;
        return true;
    }

private:
    void close() {
        swr_free(&swr_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }

    // The error text of the new open is thrown away, and seek() reports the failure only as false.
    bool reopen() {
        close();
        std::string ignored;
        return open(path_, &ignored);
    }

    // Lets open() end with `return fail(...)`, leaving the reason in error when the caller passed
    // one.
    bool fail(std::string* error, const std::string& reason) {
        if (error) *error = reason;
        return false;
    }

    // Decodes until at least one frame of samples is pending; false at the end or on error.
    bool decodeMore() {
        // Asks the decoder for output first and feeds it a packet only when it answers EAGAIN, the
        // send and receive protocol of libavcodec.
        while (!decoderDone_) {
            int rc = avcodec_receive_frame(decoder_, frame_);
            if (rc == 0) {
                bool kept = convert();
                av_frame_unref(frame_);
                // A resampler failure inside convert() ends the read even if the frame produced
                // samples.
                if (failed_) return false;
                if (kept) return true;
                // The whole frame lay before the seek target, so the loop goes on to the next one.
                continue;
            }
            if (rc == AVERROR_EOF) {
                decoderDone_ = true;
                break;
            }
            if (rc != AVERROR(EAGAIN)) {
                failed_ = true;
                return false;
            }
            // Once the null packet was sent, EAGAIN can only mean nothing more is coming, so the
            // stream is treated as ended.
            if (flushSent_) {
                decoderDone_ = true;
                break;
            }
            rc = av_read_frame(format_, packet_);
            if (rc < 0) {
                // End of input, or a file cut short: drain what the decoder holds.
                avcodec_send_packet(decoder_, nullptr);
                flushSent_ = true;
                continue;
            }
            // Packets of other streams, such as video in the same container, are only
            // unreferenced.
            if (packet_->stream_index == stream_) {
                // A damaged packet is skipped; the decoder resynchronises on the next one.
                avcodec_send_packet(decoder_, packet_);
            }
            av_packet_unref(packet_);
        }
        return false;
    }

    // Converts the decoded frame to interleaved 16-bit samples; false when the whole
    // frame lies before a seek target.
    bool convert() {
        // The resampler is built from the first decoded frame, because the frame's format and
        // layout are what the decoder really produces. Output is the default layout for channels_
        // in packed S16 at rate_.
        if (!swr_) {
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, channels_);
            int rc = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &frame_->ch_layout,
                                         static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0,
                                         nullptr);
            av_channel_layout_uninit(&outLayout);
            if (rc < 0 || swr_init(swr_) < 0) {
                failed_ = true;
                return false;
            }
        }
        // swr_get_out_samples gives an upper bound that includes samples the resampler still
        // buffers. The vector is sized to that bound and trimmed to the real count after the
        // conversion.
        int room = swr_get_out_samples(swr_, frame_->nb_samples);
        if (room <= 0) return false;
        std::size_t base = pending_.size();
        pending_.resize(base + static_cast<std::size_t>(room) * channels_);
        auto* dst = reinterpret_cast<std::uint8_t*>(pending_.data() + base);
        int got = swr_convert(swr_, &dst, room, const_cast<const std::uint8_t**>(frame_->extended_data),
                              frame_->nb_samples);
        if (got < 0) {
            pending_.resize(base);
            failed_ = true;
            return false;
        }
        pending_.resize(base + static_cast<std::size_t>(got) * channels_);
        if (dropUntil_ >= 0) {
            // After a seek the stream restarts at a packet before the target: drop the
            // samples ahead of it, placed by the frame's timestamp.
            std::int64_t pts = frame_->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE) {
                // Example: dropUntil_ 100000, and the frame's pts places its first sample at 99000
                // with got 1024. Then drop = 1000, and only the last 24 frames stay readable. A
                // frame ending before the target gives drop == got and is discarded whole.
                std::int64_t first = av_rescale_q(pts - startPts_, timeBase_, AVRational{1, rate_});
                std::int64_t drop = std::clamp<std::int64_t>(dropUntil_ - first, 0, got);
                pendingAt_ = base + static_cast<std::size_t>(drop) * channels_;
                if (drop == got) {
                    pending_.resize(base);
                    pendingAt_ = 0;
                    return false;
                }
            }
            // Without a timestamp nothing is dropped, and the target is not tried again on later
            // frames.
            dropUntil_ = -1;
        }
        // A resampler that took input but gave no output yet keeps nothing, so decodeMore goes on
        // decoding.
        return got > 0;
    }

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int channels_ = 0;
    int rate_ = 0;
    std::int64_t frames_ = 0;
    AVRational timeBase_{1, 1};
    std::int64_t startPts_ = 0;
    std::vector<std::int16_t> pending_;
    std::size_t pendingAt_ = 0;
    std::int64_t position_ = 0;
    // Frame index at which samples start being kept after a seek, or -1 when no drop is pending.
    std::int64_t dropUntil_ = -1;
    // Set once a null packet asked the decoder to drain. Cleared by seek() so a new position can
    // be read to its end again.
    bool flushSent_ = false;
    bool decoderDone_ = false;
    bool failed_ = false;
};

}  // namespace

// Returns null when the file cannot be opened as audio, with the reason in error when one was
// passed.
std::unique_ptr<AudioFile> openAvReader(const std::string& path, std::string* error) {
    auto file = std::make_unique<AvAudioFile>();
    if (!file->open(path, error)) return nullptr;
    return file;
}

}  // namespace media::detail
