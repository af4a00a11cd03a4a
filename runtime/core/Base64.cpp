/*
 * Encodes bytes as Base64 with the standard alphabet and '=' padding, and decodes it back while
 * skipping any byte outside the alphabet. The bounded forms write into a caller's buffer and
 * return -1 when it is too small. The string forms size a buffer from the input length and call
 * the bounded forms.
 */
#include "runtime/core/Base64.h"

#include <array>
#include <cstdint>

namespace nimbo {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each byte, or -1 for bytes outside the alphabet.
constexpr std::array<int8_t, 256> makeDecodeTable() {
    // Every byte starts at -1, so '=', white space and any other byte outside the alphabet are
    // skipped by the decoder; only the 64 alphabet characters get their index.
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

}  // namespace

long base64EncodeTo(const void* bytes, size_t count, char* out, size_t capacity) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    size_t written = 0;
    size_t i = 0;
    // Each full group of three bytes gives four characters. Capacity is checked before each group,
    // so a buffer that is too small returns -1 with the earlier groups already written.
    for (; i + 3 <= count; i += 3) {
        if (written + 4 > capacity) return -1;
        uint8_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        out[written++] = kAlphabet[b0 >> 2];
        out[written++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[written++] = kAlphabet[((b1 & 0xF) << 2) | (b2 >> 6)];
        out[written++] = kAlphabet[b2 & 0x3F];
    }
    // One or two trailing bytes still take four characters: two bytes give three characters and
    // '=', one byte gives two characters and '=='.
    size_t rest = count - i;
    if (rest > 0) {
        if (written + 4 > capacity) return -1;
        uint8_t b0 = in[i];
        uint8_t b1 = rest == 2 ? in[i + 1] : 0;
        out[written++] = kAlphabet[b0 >> 2];
        out[written++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[written++] = rest == 2 ? kAlphabet[(b1 & 0xF) << 2] : '=';
        out[written++] = '=';
    }
    if (capacity >= written + 1) out[written] = '\0';
    return static_cast<long>(written);
}

std::string base64Encode(const void* bytes, size_t count) {
    std::string out((count + 2) / 3 * 4, '\0');
    // The string's own terminator gives room for the NUL.
    base64EncodeTo(bytes, count, out.data(), out.size() + 1);
    return out;
}

long base64DecodeTo(const char* text, size_t length, void* out, size_t capacity) {
    uint8_t* dst = static_cast<uint8_t*>(out);
    size_t written = 0;
    uint32_t values[4];
    int k = 0;
    // Turns the first `have` kept characters into have - 1 bytes, zeroing the missing values: four
    // give three bytes, three give two, two give one.
    auto flush = [&](int have) -> bool {
        if (have <= 1) return true;  // one character carries no whole byte
        size_t produce = static_cast<size_t>(have - 1);
        if (written + produce > capacity) return false;
        for (int j = have; j < 4; ++j) values[j] = 0;
        dst[written++] = static_cast<uint8_t>(values[0] << 2 | values[1] >> 4);
        if (produce > 1) dst[written++] = static_cast<uint8_t>(values[1] << 4 | values[2] >> 2);
        if (produce > 2) dst[written++] = static_cast<uint8_t>(values[2] << 6 | values[3]);
        return true;
    };
    for (size_t i = 0; i < length; ++i) {
        int8_t v = kDecode[static_cast<uint8_t>(text[i])];
        if (v < 0) continue;
        values[k++] = static_cast<uint32_t>(v);
        if (k == 4) {
            if (!flush(4)) return -1;
            k = 0;
        }
    }
    if (!flush(k)) return -1;
    return static_cast<long>(written);
}

std::string base64Decode(const char* text, size_t length) {
    if (!text) return {};
    // Every four kept characters give at most three bytes and skipped ones give none, so this size
    // holds the result. For a length of 5 it is 6, and five kept characters decode to 3 bytes.
    std::string out((length + 3) / 4 * 3, '\0');
    long n = base64DecodeTo(text, length, out.data(), out.size());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

}  // namespace nimbo
