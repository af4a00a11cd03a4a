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

void appendEscape(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += '#';
    out += '0';
    out += hex[c & 15];
}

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
