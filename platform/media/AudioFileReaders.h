#pragma once
// The readers behind AudioFile::open (internal to the media library).
#include <memory>
#include <string>

#include "platform/media/AudioFile.h"

namespace media::detail {

// libsndfile: null when libsndfile does not know the format; `error` gets its reason.
std::unique_ptr<AudioFile> openSndfileReader(const std::string& path, std::string* error);
// libavformat and libavcodec: null when the file holds no decodable audio stream.
std::unique_ptr<AudioFile> openAvReader(const std::string& path, std::string* error);

}  // namespace media::detail
