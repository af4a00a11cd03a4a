#include "sdk/channel/core/ui/KQExtention.h"

#include <cctype>

#include "sdk/channel/core/URLEncode.h"

namespace channel::KQExtention {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int readPair(char high, char low) { return hexDigit(high) * 16 + hexDigit(low); }

}  // namespace

ui::Color fromHexValue(unsigned long value) {
    double alpha = (value & 0xFF000000ul) ? ((value >> 24) & 0xFF) / 255.0 : 1.0;
    return fromHexValue(value, alpha);
}

ui::Color fromHexValue(unsigned long value, double alpha) {
    return ui::Color::rgba(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha);
}

ui::Color fromShortHexValue(unsigned long value) { return fromShortHexValue(value, 1.0); }

ui::Color fromShortHexValue(unsigned long value, double alpha) {
    return ui::Color::rgba(((value >> 8) & 0xF) / 15.0, ((value >> 4) & 0xF) / 15.0, (value & 0xF) / 15.0, alpha);
}

ui::Color colorWithHexString(const std::string& text) {
    std::string s = URLEncode::trimmedWhitespaceAndNewlineString(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.size() < 6) return ui::Color::clear();
    if (s.rfind("0X", 0) == 0) s.erase(0, 2);
    if (s.rfind("#", 0) == 0) s.erase(0, 1);
    if (s.size() != 6) return ui::Color::clear();
    // Six hex digits or nothing: a server's "GGGGGG" is no colour, not black.
    for (char c : s)
        if (hexDigit(c) < 0) return ui::Color::clear();
    return ui::Color::rgba(readPair(s[0], s[1]) / 255.0, readPair(s[2], s[3]) / 255.0, readPair(s[4], s[5]) / 255.0, 1);
}

}  // namespace channel::KQExtention
