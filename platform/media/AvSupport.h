#pragma once
// Small helpers shared by the readers built on libavformat and libavcodec (internal).
#include <string>

namespace media::detail {

// The library's text for an error code.
std::string avErrorText(int code);
// Keeps the libraries' own console messages to errors only (once per process).
void quietAvLogging();

}  // namespace media::detail
