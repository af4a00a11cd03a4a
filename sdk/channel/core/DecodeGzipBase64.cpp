/*
 * Encodes request parameters into the scrambled, gzipped bodies described in the header and
 * decodes replies back. Encoding first checks that the value can be written as JSON. It then
 * writes the JSON compact, Base64-encodes it in 64-character lines, turns each character into a
 * number offset by the key table, and gzips the result. Decoding inflates the body, converts it to
 * UTF-16, subtracts the same offsets, keeps only ASCII, decodes the Base64 and parses an object or
 * array. codingJSON and decodingJSON read the key table from the settings on every call; an empty
 * table makes both fail.
 */
#include "sdk/channel/core/DecodeGzipBase64.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Utf16.h"

namespace channel {
namespace {

using foundation::Value;

// A reply never comes near this; a stream that inflates beyond it is refused rather than
// allowed to exhaust memory.
constexpr std::size_t kMaxInflatedBytes = 32u << 20;

void logJsonFailure(const std::string& reason) {
    foundation::log(foundation::LogLevel::Info, "channel", "JSON序列化失败----" + reason);
}

// A one-shot gzip. MAX_WBITS + 16 selects the gzip wrapper. The buffer, sized by deflateBound
// after init plus 32 spare bytes, lets the single Z_FINISH call end the stream; any other outcome
// gives nothing.
std::optional<std::string> gzipCompress(std::string_view data) {
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// Inflates a gzip or zlib stream (the header tells which). Nothing when the bytes are no
// such stream, end before the stream does, or inflate beyond the limit.
std::optional<std::string> gunzip(std::string_view data) {
    if (data.empty()) return std::nullopt;
    z_stream s{};
    // MAX_WBITS + 32 lets zlib detect a gzip or zlib header by itself.
    if (inflateInit2(&s, MAX_WBITS + 32) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[16384];
    int status = Z_OK;
    // Each pass inflates into one 16 KiB chunk and appends what was written. The loop stops at the
    // stream's end, on an error, past 32 MiB of output, or when all input is used while the chunk
    // still had room, which means the stream ended early.
    while (status == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(chunk);
        s.avail_out = sizeof chunk;
        status = inflate(&s, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - s.avail_out);
        if (out.size() > kMaxInflatedBytes) status = Z_MEM_ERROR;
        // No progress with input left over means the stream is cut short.
        if (status == Z_OK && s.avail_in == 0 && s.avail_out != 0) status = Z_BUF_ERROR;
    }
    inflateEnd(&s);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// Why a value cannot be written as the JSON of a request, or "" when it can.
std::string unwritableReason(const Value& v, bool top) {
    // Walks the whole value. The top must be an array or dictionary, and any double at any depth
    // must be finite, since JSON has no NaN or infinity. The first reason found is returned, e.g.
    // {"a": [1, NaN]} gives the NaN reason.
    if (top && !v.isArray() && !v.isDictionary()) return "Invalid top-level type in JSON write";
    if (v.isDouble() && !std::isfinite(v.asDouble()))
        return std::isnan(v.asDouble()) ? "Invalid number value (NaN) in JSON write"
                                         : "Invalid number value (infinite) in JSON write";
    if (v.isArray())
        for (const Value& item : v.asArray())
            if (auto r = unwritableReason(item, false); !r.empty()) return r;
    if (v.isDictionary())
        for (const auto& [key, item] : v.asDictionary())
            if (auto r = unwritableReason(item, false); !r.empty()) return r;
    return {};
}

// JSON bytes to an object or array; bare values are refused.
Value parseContainer(std::string_view json) {
    std::string error;
    // A nil result is taken as a parse error and its message is logged. Text that parses to a bare
    // value such as 42 is refused as well.
    Value v = Value::fromJSON(json, &error);
    if (v.isNil()) {
        logJsonFailure(error);
        return Value();
    }
    if (!v.isArray() && !v.isDictionary()) {
        logJsonFailure("JSON text did not start with array or object");
        return Value();
    }
    return v;
}

// The integer a part of the scrambled text stands for: optional white space and sign,
// then the leading decimal digits (none: 0), clamped to 32 bits.
std::int64_t readNumber(std::u16string_view part) {
    // Examples: " -12x" gives -12, "" or "abc" gives 0, and "-2147483648" stays exact. Digits stop
    // being read once the value passes 2^31, so "99999999999" gives 2147483647.
    std::size_t i = 0;
    while (i < part.size() && (part[i] == u' ' || part[i] == u'\t' || part[i] == u'\n' || part[i] == u'\r')) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) negative = part[i++] == u'-';
    std::int64_t n = 0;
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
        n = n * 10 + (part[i] - u'0');
        if (n > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) break;
    }
    n = negative ? -n : n;
    if (n > std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
    if (n < std::numeric_limits<std::int32_t>::min()) n = std::numeric_limits<std::int32_t>::min();
    return n;
}

}  // namespace

DecodeGzipBase64::KeyTable DecodeGzipBase64::keyTable() {
    KeyTable table;
    Value entries = foundation::Settings::shared().value("channel.codecTable");
    if (!entries.isArray()) return table;
    for (const Value& entry : entries.asArray()) {
        std::u16string unit = foundation::utf16::toUtf16(entry.stringValue());
        // An empty entry still takes its slot as unit 0, so later entries keep their positions. A
        // longer entry contributes only its first unit.
        table.push_back(unit.empty() ? u'\0' : unit[0]);
    }
    return table;
}

std::vector<std::string> DecodeGzipBase64::getArray() {
    std::vector<std::string> out;
    for (char16_t unit : keyTable()) out.push_back(foundation::utf16::fromUtf16(std::u16string_view(&unit, 1)));
    return out;
}

std::vector<std::string> DecodeGzipBase64::getArrayFromStr(const std::string& text) {
    std::vector<std::string> out;
    std::u16string units = foundation::utf16::toUtf16(text);
    out.reserve(units.size());
    for (char16_t unit : units) out.push_back(foundation::utf16::fromUtf16(std::u16string_view(&unit, 1)));
    return out;
}

std::string DecodeGzipBase64::scramble(std::string_view base64, const KeyTable& table) {
    // Each number has at most 6 digits (a byte plus a UTF-16 unit), then a separator.
    std::string out(base64.size() * 7 + 2, '\0');
    char* p = out.data();
    *p++ = 'x';
    // The table must not be empty; encodeWithTable checks this first. With a table of units 1 and
    // 2, "QQ" gives "x82_83y" (81 + 1 and 81 + 2), and an empty text gives "xy".
    for (std::size_t i = 0; i < base64.size(); ++i) {
        if (i) *p++ = '_';
        // Base64 text is ASCII: each byte is one UTF-16 unit.
        int n = static_cast<int>(static_cast<unsigned char>(base64[i])) + static_cast<int>(table[i % table.size()]);
        p = std::to_chars(p, out.data() + out.size(), n).ptr;
    }
    *p++ = 'y';
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::optional<std::u16string> DecodeGzipBase64::unscramble(std::u16string_view text, const KeyTable& table) {
    if (text.size() < 2 || table.empty()) return std::nullopt;
    std::u16string_view numbers = text.substr(1, text.size() - 2);
    std::u16string out;
    out.reserve(numbers.size() / 3 + 1);
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = numbers.find(u'_', start);
        std::u16string_view part = numbers.substr(start, end == std::u16string_view::npos ? numbers.npos : end - start);
        // Subtracting the key at the same position undoes scramble: with the table 1, 2, "x82_83y"
        // gives 81, 81, that is "QQ". An empty middle, as in "xy", still yields one unit.
        std::int64_t unit = readNumber(part) - table[index % table.size()];
        // The result is wrapped to 16 bits rather than rejected; decodeWithTable then refuses any
        // unit that is not ASCII.
        out += static_cast<char16_t>(static_cast<std::uint64_t>(unit) & 0xFFFF);
        ++index;
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::optional<std::string> DecodeGzipBase64::encodeWithTable(const Value& object, const KeyTable& table) {
    // The value is checked before the table, so an unwritable value is logged as a JSON failure
    // even when no table is set.
    if (std::string reason = unwritableReason(object, true); !reason.empty()) {
        logJsonFailure(reason);
        return std::nullopt;
    }
    if (table.empty()) {
        foundation::log(foundation::LogLevel::Error, "channel", "body codec: no key table configured");
        return std::nullopt;
    }
    std::string base64 = foundation::base64::encodeWithLineBreaks(object.toJSON(false), 64);
    auto body = gzipCompress(scramble(base64, table));
    if (!body) foundation::log(foundation::LogLevel::Info, "channel", "gzip compression of the request body failed");
    return body;
}

Value DecodeGzipBase64::decodeWithTable(std::string_view body, const KeyTable& table) {
    auto text = gunzip(body);
    // An empty inflated text, or bytes that are not UTF-8, are refused before the conversion to
    // UTF-16.
    if (!text || text->empty() || !foundation::utf16::isValidUtf8(*text)) return Value();
    auto units = unscramble(foundation::utf16::toUtf16(*text), table);
    if (!units) return Value();
    // Only the Base64 alphabet may remain once the line breaks are dropped.
    std::string base64;
    base64.reserve(units->size());
    for (char16_t unit : *units) {
        if (unit == u'\r' || unit == u'\n') continue;
        if (unit > 0x7F) return Value();
        base64 += static_cast<char>(unit);
    }
    auto json = foundation::base64::decode(base64);
    if (!json) return Value();
    return parseContainer(*json);
}

std::optional<std::string> DecodeGzipBase64::codingJSON(const Value& object) {
    return encodeWithTable(object, keyTable());
}

Value DecodeGzipBase64::decodingJSON(std::string_view body) { return decodeWithTable(body, keyTable()); }

// Shares gunzip's 32 MiB limit and the rule that the JSON be an object or array.
Value DecodeGzipBase64::hob_decodingJSON(std::string_view gzipBytes) {
    auto json = gunzip(gzipBytes);
    if (!json) return Value();
    return parseContainer(*json);
}

}  // namespace channel
