/*
 * Builds the media test fixtures: a per-process scratch directory, tone files written with
 * libsndfile, audio and video files encoded with libavformat and libavcodec, and byte-level copies
 * and truncations. It also measures decoded 16-bit samples by RMS level and zero-crossing pitch.
 * writeMedia sets up an Encoder for each requested stream and opens the output. It then encodes
 * and flushes every video frame before encoding audio in codec-sized chunks, and drain hands each
 * packet to the interleaving muxer. Both generators scale channel c by 1/(c+1), which the tests
 * use to check channel order.
 */
#include "MediaFixtures.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace mediatest {

std::string scratchDir() {
    // Made on first use, removed when the test program exits.
    struct Dir {
        std::string path;
        // The process id keeps concurrent test programs under ctest from sharing files.
        Dir() : path(std::string(NIMBO_BINARY_DIR) + "/test-scratch/media-" + std::to_string(::getpid())) {
            std::filesystem::create_directories(path);
        }
        ~Dir() {
            // The error_code overload of remove_all does not throw, which matters because an
            // exception leaving a destructor at exit would terminate the program.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Dir dir;
    return dir.path;
}

// Writes interleaved frames of a sine at hz, peaking at 12000 on channel 0 and 12000/(c+1) on
// channel c. It returns false if libsndfile refuses the format or writes fewer frames. For
// example, 11025 frames at 22050 Hz is half a second.
bool writeTone(const std::string& path, int format, int channels, int rate, long frames, double hz) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<short> samples(static_cast<std::size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i) {
        double v = std::sin(2 * M_PI * hz * i / rate) * 12000.0;
        for (int c = 0; c < channels; ++c) samples[i * channels + c] = static_cast<short>(v / (c + 1));
    }
    sf_count_t written = sf_writef_short(file, samples.data(), frames);
    // The handle is closed before the count is checked, so it is released after a short write too.
    sf_close(file);
    return written == frames;
}

// Grey level for video frame i, kept within 20..239: frame 0 gives 20 and frame 9 gives 207 % 220
// + 20 = 227.
int videoGrey(int frame) { return (frame * 23) % 220 + 20; }

namespace {

// Owns one codec context; the stream belongs to the format context and is freed with it.
struct Encoder {
    AVCodecContext* ctx = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&ctx); }

    // Opens the configured encoder and adds its stream to the file.
    bool open(AVFormatContext* fmt, const AVCodec* codec) {
        // Containers that keep codec headers globally, such as MP4, need this flag set before
        // avcodec_open2.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(ctx, codec, nullptr) < 0) return false;
        stream = avformat_new_stream(fmt, nullptr);
        if (!stream) return false;
        // The stream starts with the codec's time base, but the muxer may change it when the
        // header is written, which is why drain rescales each packet.
        stream->time_base = ctx->time_base;
        return avcodec_parameters_from_context(stream->codecpar, ctx) >= 0;
    }
};

// Stores the message when a sink is given and returns false, so callers can write return
// fail(...).
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Sends a frame (or the flush) and writes every packet the encoder gives back.
bool drain(AVFormatContext* fmt, Encoder& enc, AVFrame* frame) {
    // A null frame starts the flush, after which the encoder hands out its remaining packets until
    // AVERROR_EOF.
    if (avcodec_send_frame(enc.ctx, frame) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    for (;;) {
        int rc = avcodec_receive_packet(enc.ctx, pkt);
        // EAGAIN means the encoder wants more input and EOF ends a flush; neither is a failure.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) {
            ok = false;
            break;
        }
        // One frame per tick of the video's time base: containers need the duration of
        // the last frame to know the video's length.
        if (pkt->duration == 0 && enc.ctx->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;
        // Packets leave the encoder in the codec time base, and the muxer expects the stream's.
        av_packet_rescale_ts(pkt, enc.ctx->time_base, enc.stream->time_base);
        pkt->stream_index = enc.stream->index;
        // The interleaving writer takes over the packet's data and resets it, so pkt can be reused
        // on the next pass.
        if (av_interleaved_write_frame(fmt, pkt) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&pkt);
    return ok;
}

// Writes a sine at 0.4 of full scale that continues from sample start, with channel c at 1/(c+1).
// Interleaved formats index data[0] by i*channels+c and planar ones use data[c][i]. Other formats
// are left as the silence writeMedia set.
void fillAudio(AVFrame* frame, long start, const MediaSpec& spec) {
    auto fmt = static_cast<AVSampleFormat>(frame->format);
    for (int i = 0; i < frame->nb_samples; ++i) {
        // The absolute index start+i keeps the phase continuous across chunks.
        double v = std::sin(2 * M_PI * spec.toneHz * (start + i) / spec.rate) * 0.4;
        for (int c = 0; c < spec.channels; ++c) {
            double s = v / (c + 1);
            switch (fmt) {
                case AV_SAMPLE_FMT_S16:
                    // 0.4 * 32767 gives a peak of about 13107 on channel 0.
                    reinterpret_cast<int16_t*>(frame->data[0])[i * spec.channels + c] = static_cast<int16_t>(s * 32767);
                    break;
                case AV_SAMPLE_FMT_S16P:
                    reinterpret_cast<int16_t*>(frame->data[c])[i] = static_cast<int16_t>(s * 32767);
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(frame->data[0])[i * spec.channels + c] = static_cast<float>(s);
                    break;
                case AV_SAMPLE_FMT_FLTP:
                    reinterpret_cast<float*>(frame->data[c])[i] = static_cast<float>(s);
                    break;
                default: break;
            }
        }
    }
}

}  // namespace

// Writes an optional video stream of flat grey frames and an optional audio stream of the tone; an
// empty codec name skips that stream. Each failure returns one short reason through fail.
bool writeMedia(const std::string& path, const MediaSpec& spec, std::string* error) {
    // Limits libav logging to errors so encoder messages do not flood the test output.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* fmt = nullptr;
    // The muxer is chosen by its container name, e.g. "matroska", not by the file extension.
    if (avformat_alloc_output_context2(&fmt, nullptr, spec.container.c_str(), path.c_str()) < 0 || !fmt)
        return fail(error, "no muxer " + spec.container);
    // Closer runs on every return below: it closes the output file if one is open and frees the
    // context along with its streams.
    struct Closer {
        AVFormatContext* f;
        ~Closer() {
            if (f->pb) avio_closep(&f->pb);
            avformat_free_context(f);
        }
    } closer{fmt};

    // Declared after closer, so the encoders free their contexts before the format context goes.
    Encoder video, audio;
    if (!spec.videoCodec.empty()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(spec.videoCodec.c_str());
        if (!codec) return fail(error, "no encoder " + spec.videoCodec);
        video.ctx = avcodec_alloc_context3(codec);
        video.ctx->width = spec.width;
        video.ctx->height = spec.height;
        video.ctx->time_base = AVRational{1, spec.fps};
        video.ctx->framerate = AVRational{spec.fps, 1};
        // The encoder's first listed pixel format, or YUV420P when it lists none.
        video.ctx->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        video.ctx->gop_size = 5;
        // Without B-frames, packets leave the encoder in presentation order.
        video.ctx->max_b_frames = 0;
        video.ctx->bit_rate = 400000;
        if (!video.open(fmt, codec)) return fail(error, "cannot open " + spec.videoCodec);
    }
    if (!spec.audioCodec.empty()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(spec.audioCodec.c_str());
        if (!codec) return fail(error, "no encoder " + spec.audioCodec);
        audio.ctx = avcodec_alloc_context3(codec);
        audio.ctx->sample_rate = spec.rate;
        // The default layout for the count, e.g. 2 gives stereo.
        av_channel_layout_default(&audio.ctx->ch_layout, spec.channels);
        audio.ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // A time base of one sample, so audio pts counts samples.
        audio.ctx->time_base = AVRational{1, spec.rate};
        audio.ctx->bit_rate = 96000;
        if (!audio.open(fmt, codec)) return fail(error, "cannot open " + spec.audioCodec);
    }
    // The file is opened only after both encoders are set up, so an encoder failure leaves no
    // output file behind.
    if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail(error, "cannot write " + path);
    if (avformat_write_header(fmt, nullptr) < 0) return fail(error, "cannot write the header");

    // One frame is reused throughout; av_frame_unref drops its buffers and resets its fields
    // between uses.
    AVFrame* frame = av_frame_alloc();
    bool ok = true;
    if (video.ctx) {
        for (int i = 0; ok && i < spec.videoFrames; ++i) {
            av_frame_unref(frame);
            frame->format = video.ctx->pix_fmt;
            frame->width = spec.width;
            frame->height = spec.height;
            av_frame_get_buffer(frame, 0);
            // Grey in studio range for limited-range formats, full range for the JPEG ones.
            bool full = video.ctx->pix_fmt == AV_PIX_FMT_YUVJ420P || video.ctx->pix_fmt == AV_PIX_FMT_YUVJ422P;
            int grey = videoGrey(i);
            // Limited range maps 0..255 onto 16..235, e.g. grey 20 gives 16 + 4380/255 = 33.
            int y = full ? grey : 16 + grey * 219 / 255;
            for (int row = 0; row < spec.height; ++row) std::fill_n(frame->data[0] + row * frame->linesize[0], spec.width, y);
            const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(video.ctx->pix_fmt);
            // Chroma sizes round up: a width of 5 with log2_chroma_w 1 gives 3 columns.
            int cw = AV_CEIL_RSHIFT(spec.width, desc->log2_chroma_w);
            int ch = AV_CEIL_RSHIFT(spec.height, desc->log2_chroma_h);
            for (int plane = 1; plane < 3; ++plane)
                for (int row = 0; row < ch; ++row) std::fill_n(frame->data[plane] + row * frame->linesize[plane], cw, 128);
            frame->pts = i;
            ok = drain(fmt, video, frame);
        }
        // Flushing writes the video encoder's last frames before any audio is encoded.
        ok = ok && drain(fmt, video, nullptr);
    }
    if (ok && audio.ctx) {
        // Codecs with a fixed frame_size, such as AAC at 1024, need exactly that many samples per
        // frame; 0 means any size, and 1024 is used.
        int chunk = audio.ctx->frame_size > 0 ? audio.ctx->frame_size : 1024;
        for (long at = 0; ok && at < spec.audioFrames; at += chunk) {
            av_frame_unref(frame);
            frame->format = audio.ctx->sample_fmt;
            // With 22050 frames and a chunk of 1024, the last frame holds 22050 - 21*1024 = 546
            // samples.
            frame->nb_samples = static_cast<int>(std::min<long>(chunk, spec.audioFrames - at));
            if (audio.ctx->frame_size > 0 && !(audio.ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
                frame->nb_samples = chunk;  // the last frame is padded with silence
            av_channel_layout_copy(&frame->ch_layout, &audio.ctx->ch_layout);
            frame->sample_rate = spec.rate;
            av_frame_get_buffer(frame, 0);
            // Silence comes first so that sample formats fillAudio does not handle still hold
            // zeros.
            av_samples_set_silence(frame->data, 0, frame->nb_samples, spec.channels, audio.ctx->sample_fmt);
            fillAudio(frame, at, spec);
            // pts in samples matches the one-sample time base.
            frame->pts = at;
            ok = drain(fmt, audio, frame);
        }
        ok = ok && drain(fmt, audio, nullptr);
    }
    av_frame_free(&frame);
    if (!ok) return fail(error, "encoding failed");
    // The trailer finishes the container, for MP4 its index; Closer then closes the file.
    if (av_write_trailer(fmt) < 0) return fail(error, "cannot write the trailer");
    return true;
}

// Copies from and cuts the copy to bytes; a length at or past the end gives a full copy, and an
// unreadable source gives false.
bool writeTruncatedCopy(const std::string& from, const std::string& to, long bytes) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes < static_cast<long>(data.size())) data.resize(static_cast<std::size_t>(bytes));
    return writeBytes(to, data);
}

// Replaces any existing file; true only when both the open and the write succeed.
bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// RMS of one channel of interleaved samples, stepping by channels from offset channel; 0 when that
// channel has no samples. A sine peaking at 12000 gives about 8485.
double rms(const std::vector<std::int16_t>& samples, int channels, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = channel; i < samples.size(); i += channels) {
        sum += double(samples[i]) * samples[i];
        ++n;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

// Example: rising crossings at frames 0, 100, ..., 1000 at 44100 Hz count 10 cycles over 1000
// frames, which gives 441 Hz.
double toneFrequency(const std::vector<std::int16_t>& samples, int channels, int rate, int channel) {
    // Rising crossings with a little hysteresis so that noise near zero does not count.
    long crossings = 0;
    long first = -1, last = -1;
    bool low = false;
    std::size_t frames = samples.size() / channels;
    for (std::size_t i = 0; i < frames; ++i) {
        int v = samples[i * channels + channel];
        if (v < -200) low = true;
        if (low && v > 200) {
            low = false;
            if (first < 0)
                first = static_cast<long>(i);
            else
                ++crossings;
            last = static_cast<long>(i);
        }
    }
    // Fewer than two crossings leave no interval to measure, so the result is 0.
    if (crossings < 1) return 0.0;
    return crossings * double(rate) / double(last - first);
}

}  // namespace mediatest

// Under LeakSanitizer: the vorbis library loses its stream header record when
// libsndfile gives up on a cut ogg file; that leak is not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }
