#include "runtime/services/files/CacheName.h"

#include <cstring>
#include <string_view>

#include "platform/foundation/Md5.h"
#include "runtime/core/foundation/Url.h"

namespace nimbo {
namespace {

enum CharClass : unsigned char { Copy = 0, Always = 1, Slash = 2, Conditional = 3 };

struct ClassTable {
    unsigned char cls[256];
    constexpr ClassTable() : cls() {
        for (int i = 0; i < 256; ++i) cls[i] = Copy;
        for (int i = 0; i < 0x20; ++i) cls[i] = Always;
        cls[0x7F] = Always;
        for (unsigned char c : {'"', '*', ':', '<', '>', '?', '\\', '|'}) cls[c] = Always;
        cls[static_cast<unsigned char>('/')] = Slash;
        cls[static_cast<unsigned char>(' ')] = Conditional;
        cls[static_cast<unsigned char>('.')] = Conditional;
    }
};
constexpr ClassTable kClasses;

// Both digits of the byte, so that every escaped byte keeps a name of its own. A control
// is written as the request line carries it ("%0A"); any other byte as '#' and its digits
// ("#3A" for ':'). Names of an earlier layout wrote "#0" and the low digit only ("#0A" for
// ':', '*' and a line feed alike): no name written here starts an escape so, and such a
// file is never taken for another address's copy; it is a miss.
void appendEscape(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += c < 0x20 || c == 0x7F ? '%' : '#';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// The longest suffix a cache file's name takes beside its body: its side file "#header",
// written through a temporary ".tmp-XXXXXX" beside it; "#temp" with a transfer's id (at most
// ten digits) and "#error" are shorter.
constexpr size_t kLongestSuffix = 18;
// The longest file name the file systems the runtime runs on allow.
constexpr size_t kNameMax = 255;
// The longest path they open.
constexpr size_t kPathMax = 4095;

}  // namespace

void escapeCacheComponent(std::string& out, const char* component, int mode) {
    if (!component) return;
    size_t length = std::strlen(component);
    bool segmentStart = true;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(component[i]);
        unsigned char cls = kClasses.cls[c];
        if (cls == Always || (cls == Slash && mode == 1)) {
            appendEscape(out, c);
            segmentStart = false;
        } else if (cls == Slash) {
            // A '/' that would start an empty segment is marked so "a//b" keeps its shape.
            if (segmentStart) {
                out += "#/";
            } else {
                out += '/';
                segmentStart = true;
            }
        } else if (cls == Conditional) {
            bool last = i + 1 == length;
            bool beforeSlash = mode == 2 && !last && component[i + 1] == '/';
            if (segmentStart || last || beforeSlash)
                appendEscape(out, c);
            else
                out += static_cast<char>(c);
            segmentStart = false;
        } else {
            out += static_cast<char>(c);
            segmentStart = false;
        }
    }
}

std::string md5Hex(const void* bytes, std::size_t length) {
    return foundation::md5Hex(std::string_view(static_cast<const char*>(bytes), length));
}

bool cacheNameFits(const std::string& name, size_t rootLength) {
    if (rootLength + name.size() + kLongestSuffix > kPathMax) return false;
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) return name.size() - start + kLongestSuffix <= kNameMax;
        if (slash - start > kNameMax) return false;
        start = slash + 1;
    }
}

std::string fallbackCacheName(const std::string& name) {
    return std::string(kFallbackFolder) + "/" + md5Hex(name.data(), name.size());
}

std::string fallbackCachePath(const std::string& workDirectory, const std::string& bodyPath) {
    if (workDirectory.empty() || bodyPath.size() <= workDirectory.size() ||
        bodyPath.compare(0, workDirectory.size(), workDirectory) != 0)
        return {};
    std::string name = bodyPath.substr(workDirectory.size());
    if (name.rfind(kFallbackFolder, 0) == 0) return {};
    return workDirectory + fallbackCacheName(name);
}

CacheName toCacheName(const Url& url) {
    CacheName name;
    std::string& out = name.full;
    size_t textLength = 0;
    for (const char* part : {url.scheme(), url.host(), url.path(), url.query()})
        if (part) textLength += std::strlen(part);
    out.reserve(textLength * 2 + 16);
    escapeCacheComponent(out, url.scheme(), 1);
    out += '/';
    escapeCacheComponent(out, url.host(), 1);
    out += '/';
    if (url.path() && *url.path()) escapeCacheComponent(out, url.path(), 2);
    if (out.back() == '/') out += "#index";
    name.withoutQuery = out;
    if (const char* query = url.query()) {
        out += "#/";
        size_t length = std::strlen(query);
        if (length < 32)
            escapeCacheComponent(out, query, 1);
        else
            out += md5Hex(query, length);
        if (out.back() == '/') out += "#null";
    }
    return name;
}

}  // namespace nimbo
