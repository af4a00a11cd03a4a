// AudioFile on libsndfile: wav, aiff, caf, ogg (vorbis, opus), flac, mp3.
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "platform/media/AudioFileReaders.h"

namespace media::detail {
namespace {

// The first open and the exact MPEG seek both go through here, so every handle reads float data
// with the same scaling.
SNDFILE* openForReading(const std::string& path, SF_INFO& info) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // Float data is scaled to the full 16-bit range rather than clipped at +-1.
    if (file) sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return file;
}

// Owns one SNDFILE handle, closed in the destructor, and the SF_INFO read at open. position_
// counts frames read or skipped so that tell() can report it without asking the library.
class SndfileAudioFile final : public AudioFile {
public:
    SndfileAudioFile(std::string path, SNDFILE* file, const SF_INFO& info)
        : path_(std::move(path)), file_(file), info_(info) {}
    ~SndfileAudioFile() override { sf_close(file_); }

    int channels() const override { return info_.channels; }
    int sampleRate() const override { return info_.samplerate; }
    std::int64_t frames() const override { return info_.frames; }
    const char* readerName() const override { return "sndfile"; }
    std::int64_t tell() const override { return position_; }

    // count and the result are in frames, and out needs count * channels shorts. A read of zero is
    // an error only when libsndfile reports one before the declared frame count is reached, so a
    // plain end returns 0.
    long read(std::int16_t* out, long count) override {
        if (count <= 0) return 0;
        sf_count_t got = sf_readf_short(file_, out, count);
        if (got < 0) return -1;
        if (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR && position_ < info_.frames) return -1;
        position_ += got;
        return static_cast<long>(got);
    }

    bool seek(std::int64_t frame) override {
        if (frame < 0 || frame > info_.frames) return false;
        // MPEG files are positioned by decoding again from the start rather than by sf_seek.
        if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) return seekByDecoding(frame);
        sf_count_t at = sf_seek(file_, frame, SEEK_SET);
        if (at < 0) return false;
        position_ = at;
        return true;
    }

private:
    // The MPEG reader lands its seeks (even one to the start) some frames away from the
    // target; opening the file again and decoding up to the target is exact.
    bool seekByDecoding(std::int64_t frame) {
        // The new handle is opened before the old one is closed, so a failed open leaves the
        // current file and position untouched. Once swapped, a failed read returns false with
        // position_ at the frames read so far. A target of 10000 reads chunks of 4096, 4096 and
        // 1808.
        SF_INFO info{};
        SNDFILE* again = openForReading(path_, info);
        if (!again) return false;
        sf_close(file_);
        file_ = again;
        position_ = 0;
        std::vector<short> scratch(4096 * static_cast<std::size_t>(info_.channels));
        while (position_ < frame) {
            sf_count_t want = std::min<sf_count_t>(4096, frame - position_);
            sf_count_t got = sf_readf_short(file_, scratch.data(), want);
            if (got <= 0) return false;
            position_ += got;
        }
        return true;
    }

    std::string path_;
    SNDFILE* file_;
    SF_INFO info_;
    std::int64_t position_ = 0;
};

}  // namespace

// When sf_open fails, sf_strerror(nullptr) gives the text of that failed open. A file with no
// channels, no rate or a negative frame count is closed again and refused.
std::unique_ptr<AudioFile> openSndfileReader(const std::string& path, std::string* error) {
    SF_INFO info{};
    SNDFILE* file = openForReading(path, info);
    if (!file) {
        if (error) *error = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        if (error) *error = "no audio data";
        return nullptr;
    }
    return std::make_unique<SndfileAudioFile>(path, file, info);
}

}  // namespace media::detail
