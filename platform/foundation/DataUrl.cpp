#include "platform/foundation/DataUrl.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Trim.h"

namespace foundation {

namespace {

// The web's ASCII white space: tab, line feed, form feed, carriage return and space.
constexpr std::string_view kWebWhitespace = " \t\n\f\r";

bool equalsFolded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// Whether the media type ends in ';', any spaces, then "base64"; the type without that end.
bool takeBase64Mark(std::string& type) {
    if (type.size() < 7 || !equalsFolded(std::string_view(type).substr(type.size() - 6), "base64")) return false;
    std::size_t end = type.size() - 6;
    while (end > 0 && type[end - 1] == ' ') --end;
    if (end == 0 || type[end - 1] != ';') return false;
    type.resize(end - 1);
    return true;
}

}  // namespace

std::optional<DataUrl> readDataUrl(std::string_view url) {
    // A URL's leading and trailing C0 controls and spaces are not part of it. (Tabs and line
    // breaks inside stay, as the web's engines keep them in a data: URL: Base64 passes over
    // them, a media type is spoilt by them.)
    std::size_t start = 0, end = url.size();
    while (start < end && static_cast<unsigned char>(url[start]) <= 0x20) ++start;
    while (end > start && static_cast<unsigned char>(url[end - 1]) <= 0x20) --end;
    url = url.substr(start, end - start);
    if (url.size() < 5 || !equalsFolded(url.substr(0, 5), "data:")) return std::nullopt;
    url.remove_prefix(5);
    url = url.substr(0, url.find('#'));
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    DataUrl out;
    out.mediaType = trimmed(url.substr(0, comma), kWebWhitespace);
    out.body = percentDecode(std::string(url.substr(comma + 1)));
    if (takeBase64Mark(out.mediaType)) {
        std::optional<std::string> bytes = base64::decodeForgiving(out.body);
        if (!bytes) return std::nullopt;
        out.body = std::move(*bytes);
    }
    if (out.mediaType.empty())
        out.mediaType = "text/plain;charset=US-ASCII";
    else if (out.mediaType[0] == ';')
        out.mediaType = "text/plain" + out.mediaType;
    return out;
}

}  // namespace foundation
