/*
 * Pure functions over byte strings and '/'-separated paths; nothing here touches the file system.
 * The two URL tests share a prefix compare that lowers only ASCII A to Z in the text. The path
 * helpers all key on the last '/'.
 */
#include "runtime/core/foundation/PathUtils.h"

namespace nimbo {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// Whether the text starts with the prefix (in lower case), the text's letters in any case.
bool startsWithFolded(std::string_view text, std::string_view prefix) {
    // The prefix must already be in lower case; only the text is folded.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isHttpUrl(std::string_view text) {
    return startsWithFolded(text, "http://") || startsWithFolded(text, "https://");
}

bool isDataUrl(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= 0x20) ++start;
    return startsWithFolded(text.substr(start), "data:");
}

std::vector<std::string> splitString(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // An empty text gives one empty part, and "a,,b" gives "a", "", "b".
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

size_t findFileExtension(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return path.size();
    size_t slash = path.rfind('/');
    // A dot inside a folder name does not count: "dir.v2/file" returns its length, "a/b.txt"
    // returns 3, and ".profile" returns 0.
    if (slash != std::string_view::npos && slash > dot) return path.size();
    return dot;
}

std::string fileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    // "a/b" gives "b", and "a/" gives an empty name.
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(slash + 1));
}

std::string directoryOf(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

}  // namespace nimbo
