#include "platform/net/PercentEncoding.h"

#include <cctype>
#include <cstring>

namespace net {
namespace {

const char* kHex = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isQueryAllowed(unsigned char c) {
    return isUnreserved(c) || (c < 0x80 && std::strchr("!$&'()*+,;=:@/?", c) != nullptr);
}

template <class Allowed>
std::string encode(const std::string& text, Allowed allowed) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (allowed(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentEncodeComponent(const std::string& text) { return encode(text, isUnreserved); }

std::string percentEncodeQueryAllowed(const std::string& text) { return encode(text, isQueryAllowed); }

std::string percentDecode(const std::string& text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusAsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string formEncode(const Parameters& parameters) {
    std::string out;
    for (const auto& [key, value] : parameters) {
        if (!out.empty()) out += '&';
        out += percentEncodeComponent(key);
        out += '=';
        out += percentEncodeComponent(value);
    }
    return out;
}

}  // namespace net
