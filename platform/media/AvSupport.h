#pragma once
// Small helpers shared by the readers built on libavformat and libavcodec (internal).
#include <string>

namespace media::detail {

// The library's text for an error code.
std::string avErrorText(int code);
// Silences the libraries' own console messages (once per process): failures reach
// callers as error texts.
void quietAvLogging();

}  // namespace media::detail
