/*
 * Percent-encodes text for a URL query byte by byte: ASCII letters, digits and the listed
 * delimiters pass through, and other bytes become uppercase hex escapes.
 */
#include "platform/net/PercentEncoding.h"

#include <cctype>
#include <cstring>

namespace net {

std::string percentEncodeQueryAllowed(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Bytes of 0x80 and above are always escaped, so UTF-8 "é" (C3 A9) becomes "%C3%A9".
        bool allowed = c < 0x80 && (std::isalnum(c) || std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr);
        if (allowed) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace net
