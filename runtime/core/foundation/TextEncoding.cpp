#include "runtime/core/foundation/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace nimbo {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

enum class Decode { Ok, Invalid, Truncated };

// Decodes one UTF-8 sequence from p (p < end). Sets the code point and the bytes taken:
// a valid sequence, the maximal invalid subpart (at least one byte) as U+FFFD, or, when
// the input ends inside an otherwise valid prefix, the bytes up to the end (Truncated).
inline Decode decodeOne(const uint8_t* p, const uint8_t* end, uint32_t& cp, size_t& taken) {
    uint8_t b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        taken = 1;
        return Decode::Ok;
    }
    int need;
    uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlongs
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // no overlongs
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        cp = kReplacement;
        taken = 1;
        return Decode::Invalid;
    }
    const uint8_t* q = p + 1;
    for (int i = 0; i < need; ++i, ++q) {
        if (q >= end) {
            cp = kReplacement;
            taken = static_cast<size_t>(q - p);
            return Decode::Truncated;
        }
        uint8_t b = *q;
        uint8_t low = i == 0 ? lo : 0x80;
        uint8_t high = i == 0 ? hi : 0xBF;
        if (b < low || b > high) {
            cp = kReplacement;
            taken = static_cast<size_t>(q - p);
            return Decode::Invalid;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    taken = static_cast<size_t>(need + 1);
    return Decode::Ok;
}

inline size_t inputLength(const char* bytes, long count) {
    return count < 0 ? std::strlen(bytes) : static_cast<size_t>(count);
}

inline size_t unitCount(const char16_t* units, long count) {
    if (count >= 0) return static_cast<size_t>(count);
    size_t n = 0;
    while (units[n]) ++n;
    return n;
}

// What becomes of a surrogate that has no partner.
enum class Lone {
    DropHigh,  // an unpaired high surrogate is dropped, an unpaired low one reads as U+FFFD
    Replace,   // every unpaired surrogate reads as U+FFFD, as the web's text conversion does
    Keep,      // an unpaired surrogate is a code point of its own value
};

// Walks UTF-16 units as code points: pairs combine; unpaired surrogates as `lone` says.
template <typename Emit>
inline void forEachCodePoint(const char16_t* units, size_t n, Emit&& emit, Lone lone = Lone::DropHigh) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = units[i];
        if (u < 0xD800 || u > 0xDFFF) {
            emit(u);
        } else if (u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            emit(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (lone == Lone::Keep) {
            emit(u);
        } else if (lone == Lone::Replace || u > 0xDBFF) {
            emit(kReplacement);
        }
    }
}

inline size_t utf8Size(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

size_t utf16ToUtf8Size(const char16_t* units, size_t n, Lone lone = Lone::DropHigh) {
    size_t size = 0;
    forEachCodePoint(units, n, [&](uint32_t cp) { size += utf8Size(cp); }, lone);
    return size;
}

void writeUtf8(const char16_t* units, size_t n, char* out, Lone lone = Lone::DropHigh) {
    forEachCodePoint(units, n, [&](uint32_t cp) {
        // Most text is ASCII: no call for each of its characters.
        if (cp < 0x80)
            *out++ = static_cast<char>(cp);
        else
            out += utf8EncodeChar(cp, out);
    }, lone);
}

}  // namespace

std::string utf16ToUtf8String(const char16_t* units, long count) {
    if (!units) return {};
    size_t n = unitCount(units, count);
    std::string out(utf16ToUtf8Size(units, n), '\0');
    writeUtf8(units, n, out.data());
    return out;
}

std::string utf16ToWellFormedUtf8(const char16_t* units, size_t count) {
    if (!units) return {};
    std::string out(utf16ToUtf8Size(units, count, Lone::Replace), '\0');
    writeUtf8(units, count, out.data(), Lone::Replace);
    return out;
}

char* utf16ToUtf8(const char16_t* units, long count, size_t* outLength) {
    if (!units) {
        if (outLength) *outLength = 0;
        return nullptr;
    }
    size_t n = unitCount(units, count);
    size_t size = utf16ToUtf8Size(units, n);
    char* out = new char[size + 1];
    writeUtf8(units, n, out);
    out[size] = '\0';
    if (outLength) *outLength = size;
    return out;
}

namespace {

// Writes the UTF-16 units of n bytes to out (room for n units at least); returns the count.
// With `surrogateForms`, the three-byte form of a surrogate's value is that unit.
size_t decodeToUtf16(const uint8_t* p, size_t n, char16_t* out, bool surrogateForms = false) {
    const uint8_t* end = p + n;
    char16_t* w = out;
    while (p < end) {
        // ASCII runs need no decoding.
        while (p < end && *p < 0x80) *w++ = *p++;
        if (p >= end) break;
        if (surrogateForms && p[0] == 0xED && end - p >= 3 && p[1] >= 0xA0 && p[1] <= 0xBF && p[2] >= 0x80 &&
            p[2] <= 0xBF) {
            *w++ = static_cast<char16_t>(0xD000 | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            continue;
        }
        uint32_t cp;
        size_t taken;
        decodeOne(p, end, cp, taken);
        p += taken;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *w++ = static_cast<char16_t>(cp);
        }
    }
    return static_cast<size_t>(w - out);
}

}  // namespace

char16_t* utf8ToUtf16(const char* bytes, long count, size_t* outCount) {
    if (!bytes) {
        if (outCount) *outCount = 0;
        return nullptr;
    }
    size_t n = inputLength(bytes, count);
    // Every byte gives at most one unit (a four-byte sequence gives two).
    char16_t* out = new char16_t[n + 1];
    size_t units = decodeToUtf16(reinterpret_cast<const uint8_t*>(bytes), n, out);
    out[units] = 0;
    if (outCount) *outCount = units;
    return out;
}

std::u16string utf8ToUtf16String(const char* bytes, long count) {
    if (!bytes) return {};
    size_t n = inputLength(bytes, count);
    std::u16string out(n, u'\0');
    out.resize(decodeToUtf16(reinterpret_cast<const uint8_t*>(bytes), n, out.data()));
    return out;
}

std::string utf16ToWtf8(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    char buffer[4];
    // A lone surrogate takes the three-byte form of its value like any other unit.
    forEachCodePoint(units, count, [&](uint32_t cp) { out.append(buffer, static_cast<size_t>(utf8EncodeChar(cp, buffer))); },
                     Lone::Keep);
    return out;
}

std::u16string wtf8ToUtf16(const char* bytes, size_t count) {
    if (!bytes) return {};
    std::u16string out(count, u'\0');
    out.resize(decodeToUtf16(reinterpret_cast<const uint8_t*>(bytes), count, out.data(), true));
    return out;
}

size_t utf8Length(const char* bytes, long limit) {
    if (!bytes) return 0;
    size_t n = inputLength(bytes, limit);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + n;
    size_t count = 0;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            ++count;
            continue;
        }
        uint32_t cp;
        size_t taken;
        if (decodeOne(p, end, cp, taken) == Decode::Truncated && limit >= 0) break;
        p += taken;
        ++count;
    }
    return count;
}

uint32_t utf8DecodeChar(const char* sequence, int* length) {
    if (!sequence) {
        if (length) *length = 0;
        return 0;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(sequence);
    // A sequence is at most four bytes and stops at a 0 byte.
    size_t available = 0;
    while (available < 4 && (available == 0 || p[available] != 0)) ++available;
    uint32_t cp;
    size_t taken;
    decodeOne(p, p + available, cp, taken);
    if (length) *length = static_cast<int>(taken);
    return cp;
}

bool utf8ToLatin1(const std::string& text, std::string& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (*p == '\0') {  // the decoder stops at a NUL; the text goes on
            out += '\0';
            ++p;
            continue;
        }
        int length = 1;
        uint32_t cp = utf8DecodeChar(p, &length);
        if (cp > 0xFF || length < 1) return false;
        out += static_cast<char>(cp);
        p += length;
    }
    return true;
}

int utf8EncodeChar(uint32_t cp, char* out) {
    int n = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : cp < 0x200000 ? 4 : cp < 0x4000000 ? 5 : 6;
    if (!out) return n;
    static const uint8_t kPrefix[7] = {0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (int i = n - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = static_cast<char>(kPrefix[n] | cp);
    return n;
}

char* convertToUtf8(const void* bytes, size_t count, size_t* outLength, const char* charsetName) {
    if (outLength) *outLength = 0;
    if (!bytes || !charsetName || !*charsetName) return nullptr;
    // Only plain names: the converter would read suffixes such as "//IGNORE" as options.
    for (const char* c = charsetName; *c; ++c) {
        bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                     *c == '-' || *c == '_' || *c == '.' || *c == ':' || *c == '+';
        if (!plain) return nullptr;
    }
    iconv_t cd = iconv_open("UTF-8", charsetName);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;

    std::vector<char> out(count * 4 + 16);
    char* in = const_cast<char*>(static_cast<const char*>(bytes));
    size_t inLeft = count;
    size_t written = 0;
    bool ok = true;
    // Convert everything, then flush the converter's shift state (in == null).
    for (bool flushing = false;;) {
        char* dst = out.data() + written;
        size_t dstLeft = out.size() - written;
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &in, &inLeft, &dst, &dstLeft);
        written = out.size() - dstLeft;
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            ok = false;  // an invalid or incomplete sequence
            break;
        }
        if (flushing) break;
        if (inLeft == 0) flushing = true;
    }
    iconv_close(cd);
    if (!ok) return nullptr;
    char* block = static_cast<char*>(std::malloc(written + 1));
    if (!block) return nullptr;
    std::memcpy(block, out.data(), written);
    block[written] = '\0';
    if (outLength) *outLength = written;
    return block;
}

}  // namespace nimbo
