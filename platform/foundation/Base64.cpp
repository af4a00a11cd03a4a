/*
 * Encodes and decodes base64 through a 256-entry table built at compile time from the alphabet,
 * with -1 for every byte outside it. Encoding packs three bytes into 24 bits, emits four sextets,
 * and pads a one- or two-byte tail. The strict decoder checks length and padding before the table
 * lookups. The lenient one accumulates sextets and skips unknown bytes. The forgiving one strips
 * white space and padding, validates what is left, then hands it to the lenient one.
 */
#include "platform/foundation/Base64.h"

#include <array>

namespace foundation::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeDecodeTable() {
    std::array<signed char, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr auto kDecode = makeDecodeTable();

// Appends the bytes of up to four sextets (count of them given).
void flushGroup(std::string& out, unsigned value, int count) {
    // `value` holds the group's bits at the top of 24; two sextets carry one whole byte, three
    // carry two, and four carry three.
    if (count >= 2) out += static_cast<char>((value >> 16) & 0xFF);
    if (count >= 3) out += static_cast<char>((value >> 8) & 0xFF);
    if (count >= 4) out += static_cast<char>(value & 0xFF);
}

}  // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    // Four characters per started triple, e.g. 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=".
    if (rest > 0) {
        unsigned v = at(i) << 16;
        if (rest == 2) v |= at(i + 1) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string encodeWithLineBreaks(std::string_view bytes, std::size_t lineLength) {
    std::string plain = encode(bytes);
    if (lineLength == 0 || plain.size() <= lineLength) return plain;
    std::string out;
    out.reserve(plain.size() + plain.size() / lineLength * 2);
    for (std::size_t i = 0; i < plain.size(); i += lineLength) {
        if (i > 0) out += "\r\n";
        out.append(plain, i, lineLength);
    }
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Padding counts only at the very end; an '=' anywhere else fails the table lookup, since '='
    // is outside the alphabet. An empty text decodes to an empty string.
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int count = last ? 4 - static_cast<int>(padding) : 4;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            // Shifting for padded slots too keeps the bits aligned as in a full group, so
            // flushGroup reads the same positions.
            v <<= 6;
            if (k >= count) continue;
            signed char d = kDecode[static_cast<unsigned char>(text[i + k])];
            if (d < 0) return std::nullopt;
            v |= static_cast<unsigned>(d);
        }
        flushGroup(out, v, count);
    }
    return out;
}

std::string decodeIgnoringUnknown(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned v = 0;
    int count = 0;
    for (char c : text) {
        signed char d = kDecode[static_cast<unsigned char>(c)];
        if (d < 0) continue;
        v = (v << 6) | static_cast<unsigned>(d);
        if (++count == 4) {
            flushGroup(out, v, 4);
            v = 0;
            count = 0;
        }
    }
    // A single leftover sextet holds no whole byte and is dropped; three leftover sextets, for
    // example, are shifted left by 6 and give two bytes.
    if (count > 1) flushGroup(out, v << (6 * (4 - count)), count);
    return out;
}

std::optional<std::string> decodeForgiving(std::string_view text) {
    std::string data;
    data.reserve(text.size());
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ') data += c;
    // Padding is taken off only at a length of 4n; anywhere else an '=' stays and fails the
    // alphabet check below.
    if (data.size() % 4 == 0 && !data.empty() && data.back() == '=') {
        data.pop_back();
        if (!data.empty() && data.back() == '=') data.pop_back();
    }
    // 4n + 2 remaining characters give one final byte, and 4n + 3 give two.
    if (data.size() % 4 == 1) return std::nullopt;
    for (char c : data)
        if (kDecode[static_cast<unsigned char>(c)] < 0) return std::nullopt;
    return decodeIgnoringUnknown(data);
}

}  // namespace foundation::base64
