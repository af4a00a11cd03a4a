#pragma once
// data: URLs, read as the web reads them: every place that takes a picture, a page or a
// script from a data: URL reads it here.
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

struct DataUrl {
    // The media type as written, without a trailing ";base64", its parameters kept ("text/plain"
    // put before a type that starts with its parameters, "text/plain;charset=US-ASCII" for none).
    // A reader of pictures does not look at it: their bytes tell their kind.
    std::string mediaType;
    std::string body;  // the bytes
};

// The content of a data: URL: the scheme in any letter case after any leading C0 controls and
// spaces (trailing ones dropped too), then the media type and its parameters up to the first
// comma, then the body up to a '#'. The body's %XX escapes are undone; when the media type
// ends in ";base64" (any letter case, spaces before "base64" allowed) the result is decoded by
// the web's forgiving Base64 rules. None for a text that is no data: URL, has no comma, or
// holds Base64 that breaks those rules.
std::optional<DataUrl> readDataUrl(std::string_view url);

}  // namespace foundation
