#include "platform/media/AudioFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/media/AudioFileReaders.h"

namespace media {

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<AudioFile> {
        if (error) *error = path + ": " + reason;
        return nullptr;
    };
    struct stat st {};
    if (path.empty()) return fail("no path given");
    if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail("is a directory");
    if (st.st_size == 0) return fail("not an audio file (empty)");

    std::string sndfileReason;
    std::unique_ptr<AudioFile> file = detail::openSndfileReader(path, &sndfileReason);
    std::string avReason;
    if (!file) file = detail::openAvReader(path, &avReason);
    // Neither reader took it: report both views of the file.
    if (!file) return fail("not an audio file (" + sndfileReason + "; " + avReason + ")");
    // The readers hand out blocks of a tenth of a second, sized by the rate the file
    // declares: a rate past any real sound's (the web's largest, 768 kHz) is a damaged or
    // hostile header, which would ask for gigabytes.
    if (file->sampleRate() > kMaxSampleRate)
        return fail("sample rate " + std::to_string(file->sampleRate()) + " Hz past " + std::to_string(kMaxSampleRate));
    return file;
}

std::vector<std::int16_t> AudioFile::readAll() {
    std::vector<std::int16_t> samples;
    const int ch = channels();
    if (ch <= 0) return samples;
    std::int64_t remaining = frames() - tell();
    if (remaining > 0) samples.reserve(static_cast<std::size_t>(remaining) * ch);
    const long chunk = 4096;
    for (;;) {
        std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(chunk) * ch);
        long got = read(samples.data() + at, chunk);
        if (got <= 0) {
            samples.resize(at);
            break;
        }
        samples.resize(at + static_cast<std::size_t>(got) * ch);
    }
    return samples;
}

}  // namespace media
