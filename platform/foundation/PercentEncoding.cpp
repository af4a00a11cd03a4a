/*
 * Percent-encodes bytes through one loop that asks a keep predicate about each byte, decodes %XX
 * escapes, and splits or joins query strings with those two. Bytes are handled as unsigned, so
 * each predicate here escapes every byte from 0x80 up.
 */
#include "platform/foundation/PercentEncoding.h"

#include <cstring>

namespace foundation {
namespace {
bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isUnreserved(unsigned char c) { return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void appendPercentEscape(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

std::string percentEncodeKeeping(std::string_view text, bool (*keep)(unsigned char c)) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A UTF-8 byte such as 0xE4 becomes "%E4".
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) out += ch;
        else appendPercentEscape(out, c);
    }
    return out;
}

std::string percentEncode(const std::string& text) { return percentEncodeKeeping(text, isUnreserved); }

std::string percentEncodeQueryAllowed(const std::string& text) {
    return percentEncodeKeeping(text, [](unsigned char c) {
        return c < 0x80 && (isAsciiAlnum(c) || std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr);
    });
}

std::string percentDecode(const std::string& text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            // Only two hex digits make an escape: "%G1" or a lone "%" is copied as it stands.
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // Decoded bytes never get the plus rule, so with plusAsSpace "a%2Bb" gives "a+b" while
        // "a+b" gives "a b".
        out += (plusAsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // Each part between '&' is read, and empty parts, as in "a=1&&b=2", are skipped.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(start, end - start);
        if (!part.empty()) {
            // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
            size_t eq = part.find('=');
            if (eq == std::string::npos)
                pairs.emplace_back(percentDecode(part, true), "");
            else
                pairs.emplace_back(percentDecode(part.substr(0, eq), true), percentDecode(part.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return pairs;
}

std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        // Every pair is written with '=', so {"a",""} becomes "a=", which parseQuery reads back as
        // the same pair.
        if (!out.empty()) out += '&';
        out += percentEncode(k);
        out += '=';
        out += percentEncode(v);
    }
    return out;
}

}  // namespace foundation
