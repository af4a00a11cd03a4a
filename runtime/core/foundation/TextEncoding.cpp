#include "runtime/core/foundation/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "runtime/core/foundation/WebEncodingIndex.h"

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

namespace {

// A label as it may come from a header or a file: quotes and white space around it go,
// case does not count.
std::string normalizedLabel(const char* label) {
    std::string text = label ? label : "";
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    if (end - begin >= 2 && (text[begin] == '"' || text[begin] == '\'') && text[end - 1] == text[begin]) {
        ++begin;
        --end;
    }
    text = text.substr(begin, end - begin);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The web's labels of the encodings browsers decode otherwise than by their IANA name, and
// the decoder each reads with: every GB label with the GB18030 decoder (text labelled
// gb2312 often holds GBK and GB18030 characters), Big5 with its Hong Kong extension,
// Shift_JIS as Windows writes it, EUC-KR as its Windows superset (windows-949), and the Latin-1
// and ASCII labels as windows-1252.
struct LabelGroup {
    const char* decoder;
    std::initializer_list<const char*> labels;
};
const LabelGroup kLabelGroups[] = {
    {"UTF-8", {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {"gb18030",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk",
      "gb18030"}},
    {"Big5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"windows-31j", {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {"EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
    {"windows-949",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
      "ksc_5601", "windows-949"}},
    {"windows-1252",
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1",
      "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252"}},
};

// A bad sequence reads as one U+FFFD, as browsers read it, and decoding goes on after it: a
// lead byte followed by an ASCII byte that completes no character is the U+FFFD and that
// character.
void replaceBadSequence(const void*, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
                        UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
    const auto* bytes = reinterpret_cast<const uint8_t*>(codeUnits);
    UChar reading[2] = {0xFFFD, 0};
    int32_t count = 1;
    if (length == 2 && bytes[0] >= 0x80 && bytes[1] < 0x80) reading[count++] = bytes[1];
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, reading, count, 0, error);
}

/* The web's decoders of the East Asian multi-byte encodings, step for step as the Encoding
 * Standard gives them, over its indexes (WebEncodingIndex.h). What a bad sequence takes is
 * theirs: a lead byte and the byte after it are one U+FFFD, unless that byte is ASCII, which
 * then reads as itself; a lead byte at the end of the text is one U+FFFD. */
class WebDecoder {
public:
    WebDecoder(const uint8_t* bytes, size_t count) : p_(bytes), n_(count) { out_.reserve(count + count / 2); }

    std::string gb18030() {
        const std::vector<char32_t>& twoByte = webIndexTable(WebIndex::Gb18030);
        const std::vector<char32_t>& fourByte = webIndexTable(WebIndex::Gb18030Ranges);
        while (i_ < n_) {
            uint8_t b = p_[i_];
            if (b < 0x80) {
                single(b);
            } else if (b == 0x80) {
                single(0x20AC);
            } else if (b == 0xFF) {
                single(kReplacement);
            } else if (i_ + 1 >= n_) {
                end();
            } else if (uint8_t second = p_[i_ + 1]; second >= 0x30 && second <= 0x39) {
                // A four-byte code; a third or fourth byte out of place gives back all but
                // the first.
                if (i_ + 2 >= n_) {
                    end();
                } else if (uint8_t third = p_[i_ + 2]; third < 0x81 || third > 0xFE) {
                    bad(1);
                } else if (i_ + 3 >= n_) {
                    end();
                } else if (uint8_t fourth = p_[i_ + 3]; fourth < 0x30 || fourth > 0x39) {
                    bad(1);
                } else {
                    uint32_t pointer = (b - 0x81) * 12600u + (second - 0x30) * 1260u + (third - 0x81) * 10u + (fourth - 0x30);
                    char32_t c = 0;
                    if (pointer == 7457) c = 0xE7C7;
                    else if (pointer < fourByte.size()) c = fourByte[pointer];
                    else if (pointer >= 189000 && pointer <= 1237575) c = 0x10000 + (pointer - 189000);
                    take(c, 4);
                }
            } else {
                uint32_t pointer = ~0u;
                if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
                    pointer = (b - 0x81) * 190u + (second - (second < 0x7F ? 0x40 : 0x41));
                pair(pointer < twoByte.size() ? twoByte[pointer] : 0, second);
            }
        }
        return std::move(out_);
    }

    std::string big5() {
        return leadAndTrail(webIndexTable(WebIndex::Big5), true, [](uint8_t lead, uint8_t second) {
            if ((second >= 0x40 && second <= 0x7E) || (second >= 0xA1 && second <= 0xFE))
                return (lead - 0x81) * 157u + (second - (second < 0x7F ? 0x40 : 0x62));
            return ~0u;
        });
    }

    std::string eucJp() {
        const std::vector<char32_t>& jis0208 = webIndexTable(WebIndex::Jis0208);
        const std::vector<char32_t>& jis0212 = webIndexTable(WebIndex::Jis0212);
        auto inRow = [](uint8_t c) { return c >= 0xA1 && c <= 0xFE; };
        while (i_ < n_) {
            uint8_t b = p_[i_];
            if (b < 0x80) {
                single(b);
            } else if (b != 0x8E && b != 0x8F && !inRow(b)) {
                single(kReplacement);
            } else if (i_ + 1 >= n_) {
                end();
            } else if (uint8_t second = p_[i_ + 1]; b == 0x8E && second >= 0xA1 && second <= 0xDF) {
                take(0xFF61 - 0xA1 + second, 2);  // half-width katakana
            } else if (b == 0x8F && inRow(second)) {
                // JIS X 0212: the third byte decides as a second byte does elsewhere.
                if (i_ + 2 >= n_) {
                    end();
                } else {
                    uint8_t third = p_[i_ + 2];
                    char32_t c = inRow(third) ? jis0212[(second - 0xA1) * 94u + (third - 0xA1)] : 0;
                    ++i_;
                    pair(c, third);
                }
            } else {
                pair(inRow(b) && inRow(second) ? jis0208[(b - 0xA1) * 94u + (second - 0xA1)] : 0, second);
            }
        }
        return std::move(out_);
    }

    std::string shiftJis() {
        const std::vector<char32_t>& jis0208 = webIndexTable(WebIndex::Jis0208);
        while (i_ < n_) {
            uint8_t b = p_[i_];
            if (b <= 0x80) {
                single(b);
            } else if (b >= 0xA1 && b <= 0xDF) {
                single(0xFF61 - 0xA1 + b);  // half-width katakana
            } else if (b == 0xA0 || b > 0xFC) {
                single(kReplacement);
            } else if (i_ + 1 >= n_) {
                end();
            } else {
                uint8_t second = p_[i_ + 1];
                uint32_t pointer = ~0u;
                if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC))
                    pointer = (b - (b < 0xA0 ? 0x81 : 0xC1)) * 188u + (second - (second < 0x7F ? 0x40 : 0x41));
                char32_t c = 0;
                // The user-defined area, as Windows reads it: private-use characters.
                if (pointer >= 8836 && pointer <= 10715) c = 0xE000 - 8836 + pointer;
                else if (pointer < jis0208.size()) c = jis0208[pointer];
                pair(c, second);
            }
        }
        return std::move(out_);
    }

    std::string eucKr() {
        return leadAndTrail(webIndexTable(WebIndex::EucKr), false, [](uint8_t lead, uint8_t second) {
            return second >= 0x41 && second <= 0xFE ? (lead - 0x81) * 190u + (second - 0x41) : ~0u;
        });
    }

private:
    // Big5 and EUC-KR: every character past ASCII is a lead byte from 0x81 to 0xFE and the byte
    // after it, whose pointer `pointerOf` gives (~0 for none). Four Big5 codes are a letter
    // with two marks, which no single code point is.
    template <typename PointerOf>
    std::string leadAndTrail(const std::vector<char32_t>& index, bool withMarks, PointerOf pointerOf) {
        while (i_ < n_) {
            uint8_t b = p_[i_];
            if (b < 0x80) {
                single(b);
            } else if (b == 0x80 || b == 0xFF) {
                single(kReplacement);
            } else if (i_ + 1 >= n_) {
                end();
            } else {
                uint8_t second = p_[i_ + 1];
                uint32_t pointer = pointerOf(b, second);
                if (withMarks && (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166)) {
                    append(pointer < 1164 ? 0x00CA : 0x00EA);
                    append(pointer == 1133 || pointer == 1164 ? 0x0304 : 0x030C);
                    i_ += 2;
                    continue;
                }
                pair(pointer < index.size() ? index[pointer] : 0, second);
            }
        }
        return std::move(out_);
    }

    void append(char32_t c) {
        char buffer[6];
        out_.append(buffer, static_cast<size_t>(utf8EncodeChar(c, buffer)));
    }
    void single(char32_t c) {
        append(c);
        ++i_;
    }
    // The character of a whole sequence of `length` bytes, or one U+FFFD for it.
    void take(char32_t c, size_t length) {
        append(c ? c : kReplacement);
        i_ += length;
    }
    // A lead byte and the byte after it: their character, or one U+FFFD for the lead and a
    // byte that is no ASCII (an ASCII byte is read again on its own).
    void pair(char32_t c, uint8_t second) {
        if (c) {
            take(c, 2);
            return;
        }
        bad(second < 0x80 ? 1 : 2);
    }
    void bad(size_t taken) {
        append(kReplacement);
        i_ += taken;
    }
    // The text ends inside a sequence: one U+FFFD for what is left of it.
    void end() {
        append(kReplacement);
        i_ = n_;
    }

    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
    std::string out_;
};

// The text in the web's decoder of that name, for the encodings decoded here.
bool decodeAsTheWeb(const std::string& decoder, const uint8_t* bytes, size_t count, std::string& text) {
    WebDecoder web(bytes, count);
    if (decoder == "gb18030") text = web.gb18030();
    else if (decoder == "Big5-HKSCS") text = web.big5();
    else if (decoder == "EUC-JP") text = web.eucJp();
    else if (decoder == "windows-31j") text = web.shiftJis();
    else if (decoder == "windows-949") text = web.eucKr();
    else return false;
    return true;
}

}  // namespace

std::string decoderForLabel(const char* label) {
    std::string name = normalizedLabel(label);
    if (name.empty()) return {};
    for (const LabelGroup& group : kLabelGroups)
        for (const char* known : group.labels)
            if (name == known) return group.decoder;
    // Only plain names reach the converter's registry, which reads some punctuation as
    // options.
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                     c == ':' || c == '+';
        if (!plain) return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !converter) return {};
    ucnv_close(converter);
    return name;
}

char* convertToUtf8(const void* bytes, size_t count, size_t* outLength, const char* charsetName) {
    if (outLength) *outLength = 0;
    if (!bytes || !charsetName) return nullptr;
    std::string decoder = decoderForLabel(charsetName);
    if (decoder.empty()) return nullptr;

    std::string text;
    if (!decodeAsTheWeb(decoder, static_cast<const uint8_t*>(bytes), count, text)) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(decoder.c_str(), &status);
        if (U_FAILURE(status) || !converter) return nullptr;
        ucnv_setToUCallBack(converter, replaceBadSequence, nullptr, nullptr, nullptr, &status);

        // Every byte gives at most one unit but for a four-byte sequence, which gives two: the
        // first pass fits nearly always, and a fuller output grows the buffer.
        std::u16string units(count + 16, u'\0');
        const char* in = static_cast<const char*>(bytes);
        const char* inEnd = in + count;
        size_t written = 0;
        for (;;) {
            UChar* target = reinterpret_cast<UChar*>(units.data()) + written;
            UChar* targetEnd = reinterpret_cast<UChar*>(units.data()) + units.size();
            status = U_ZERO_ERROR;
            ucnv_toUnicode(converter, &target, targetEnd, &in, inEnd, nullptr, true, &status);
            written = static_cast<size_t>(target - reinterpret_cast<UChar*>(units.data()));
            if (status != U_BUFFER_OVERFLOW_ERROR) break;
            units.resize(units.size() * 2);
        }
        ucnv_close(converter);
        if (U_FAILURE(status)) return nullptr;
        text = utf16ToWellFormedUtf8(units.data(), written);
    }
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (!block) return nullptr;
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    if (outLength) *outLength = text.size();
    return block;
}

}  // namespace nimbo
