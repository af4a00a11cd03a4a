/*
 * Implements Value's null-safe lookups and writes, dotted key paths, JSON reading and writing, and
 * the platform-style text and number readings. Reading runs rapidjson with numbers delivered as
 * text through EventAdapter, which converts scalars and counts depth before forwarding events to a
 * JsonEvents sink. ValueBuilder is the sink that fromJSON uses, assembling the tree on an explicit
 * stack. If the parser rejects an escaped lone surrogate, readJSON calls restart() on the sink and
 * parses a rewritten copy of the text once more. Writing walks the value recursively, and the
 * readings convert each type through clamping and leading-text helpers.
 */
#include "platform/foundation/Value.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/JsonEvents.h"
#include "platform/foundation/Utf16.h"

namespace foundation {

// A single function-local instance lets every failed lookup return a reference that outlives the
// call; it is default-constructed, so its type is Nil.
const Value& Value::nil() {
    static const Value v;
    return v;
}

// Uses find rather than the map's operator[], so a missing key never inserts an entry and the
// shared nil comes back instead.
const Value& Value::operator[](const std::string& key) const {
    if (!isDictionary()) return nil();
    const auto& d = asDictionary();
    auto it = d.find(key);
    return it == d.end() ? nil() : it->second;
}

// The bound check runs before indexing, so an empty array or any index at or past the size gives
// nil.
const Value& Value::at(std::size_t index) const {
    if (!isArray() || index >= asArray().size()) return nil();
    return asArray()[index];
}

bool Value::contains(const std::string& key) const { return isDictionary() && asDictionary().count(key) != 0; }

std::size_t Value::count() const {
    switch (type()) {
        case Type::Array: return asArray().size();
        case Type::Dictionary: return asDictionary().size();
        // Counts bytes, not UTF-16 units: "é" counts 2.
        case Type::String: return asString().size();
        default: return 0;
    }
}

// Any content that is not a dictionary is replaced by an empty dictionary, not only nil; a string
// or array held here is dropped.
void Value::set(const std::string& key, Value value) {
    if (!isDictionary()) data_ = Dictionary{};
    asDictionary()[key] = std::move(value);
}

void Value::remove(const std::string& key) {
    if (isDictionary()) asDictionary().erase(key);
}

// As with set(), any content that is not an array is replaced by an empty array before the push.
void Value::append(Value value) {
    if (!isArray()) data_ = Array{};
    asArray().push_back(std::move(value));
}

}  // namespace foundation

// ---- key paths -------------------------------------------------------------------

namespace foundation {

// Each pass looks up the text before the first dot; for "data.list" it reads "data", then "list".
// Because operator[] answers nil for anything that is not a dictionary, a missing step carries nil
// to the end. With no dot left, substr takes the whole rest. An empty component, as in "a." or "",
// looks up the key "".
const Value& Value::valueForKeyPath(std::string_view path) const {
    const Value* current = this;
    while (true) {
        std::size_t dot = path.find('.');
        const Value& next = (*current)[std::string(path.substr(0, dot))];
        if (dot == std::string_view::npos) return next;
        current = &next;
        path.remove_prefix(dot + 1);
    }
}

// ---- JSON ------------------------------------------------------------------------

namespace {

// Turns the parser's events into the reader's: numbers and strings become Values, and the
// depth limit keeps hostile input from nesting deep enough to exhaust the stack when what
// was built from it is freed.
struct EventAdapter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EventAdapter> {
    explicit EventAdapter(JsonEvents& e) : events(e) {}
    JsonEvents& events;
    // Counts open containers. It is raised before the comparison, so opening one level past
    // kMaxJsonDepth returns false and aborts the parse.
    int depth = 0;

    bool Null() { return events.scalar(Value::null()); }
    bool Bool(bool b) { return events.scalar(Value(b)); }
    bool Int(int i) { return events.scalar(Value(i)); }
    bool Uint(unsigned u) { return events.scalar(Value(u)); }
    bool Int64(std::int64_t i) { return events.scalar(Value(static_cast<long long>(i))); }
    // Values above the int64 maximum can only be held as doubles: 18446744073709551615 becomes
    // about 1.8e19 and loses its low digits.
    bool Uint64(std::uint64_t u) {
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return events.scalar(Value(static_cast<double>(u)));
        return events.scalar(Value(static_cast<long long>(u)));
    }
    bool Double(double d) { return events.scalar(Value(d)); }
    // Numbers arrive as their text, converted here: the parser's own exact conversion meets
    // undefined behaviour on a zero with a large exponent ("0e200", any server can send it).
    // Whole numbers that fit 64 bits stay integers; the rest is the nearest double, zero
    // when too small, and a parse error when too large.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const char* end = s + n;
        // Text without '.', 'e' or 'E' is tried as int64 first, then as uint64. "-5" stays an
        // integer, "18446744073709551615" fails int64 but passes uint64, and
        // "99999999999999999999" fails both and falls through to the double path, giving 1e20.
        if (std::none_of(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
            std::int64_t i = 0;
            if (auto r = std::from_chars(s, end, i); r.ec == std::errc() && r.ptr == end) return Int64(i);
            std::uint64_t u = 0;
            if (auto r = std::from_chars(s, end, u); r.ec == std::errc() && r.ptr == end) return Uint64(u);
        }
        double d = 0;
        const auto r = std::from_chars(s, end, d);
        if (r.ptr != end) return false;
        // An out-of-range result is either an underflow or an overflow. It counts as an underflow,
        // read as a signed zero, when the mantissa starts with '0' or the exponent is negative.
        // "1e-400" gives 0.0, "-2e-500" gives -0.0, and "1e400" fails the parse.
        if (r.ec == std::errc::result_out_of_range) {
            const char* e = std::find_if(s, end, [](char c) { return c == 'e' || c == 'E'; });
            const bool belowOne = s[*s == '-' ? 1 : 0] == '0';
            if (!belowOne && !(e != end && e + 1 != end && e[1] == '-')) return false;
            d = *s == '-' ? -0.0 : 0.0;
        } else if (r.ec != std::errc()) {
            return false;
        }
        return Double(d);
    }
    // String values and keys both pass through repaired(), so escaped lone surrogates never reach
    // a Value as invalid bytes.
    bool String(const char* s, rapidjson::SizeType n, bool) { return events.scalar(Value(repaired(s, n))); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return events.key(repaired(s, n)); }
    bool StartObject() { return ++depth <= kMaxJsonDepth && events.startObject(); }
    bool EndObject(rapidjson::SizeType) {
        --depth;
        return events.endObject();
    }
    bool StartArray() { return ++depth <= kMaxJsonDepth && events.startArray(); }
    bool EndArray(rapidjson::SizeType) {
        --depth;
        return events.endArray();
    }
    // The parser writes a lone low surrogate escape ("\udc00") as the three bytes of its
    // unit, which are no UTF-8: they read as U+FFFD, the same length.
    static std::string repaired(const char* s, rapidjson::SizeType n) {
        std::string text(s, n);
        for (std::size_t at = text.find('\xED'); at != std::string::npos && at + 2 < text.size();
             at = text.find('\xED', at + 1)) {
            if ((static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0xA0) text.replace(at, 3, "\xEF\xBF\xBD");
        }
        return text;
    }
};

// Builds a Value from the events without recursion.
struct ValueBuilder : JsonEvents {
    // stack holds the open containers. keys holds one pending key for each dictionary waiting for
    // a value. For {"a":{"b":1}}, "a" is pushed, the inner dictionary opens, "b" is pushed and
    // consumed by 1, and closing the inner dictionary consumes "a".
    std::vector<Value> stack;
    std::vector<std::string> keys;
    Value root;

    // With no open container, the value becomes root, which covers top-level fragments. A repeated
    // key in one object overwrites the earlier value, so the last one wins.
    bool add(Value v) {
        if (stack.empty()) {
            root = std::move(v);
        } else if (stack.back().isDictionary()) {
            stack.back().asDictionary()[std::move(keys.back())] = std::move(v);
            keys.pop_back();
        } else {
            stack.back().asArray().push_back(std::move(v));
        }
        return true;
    }
    bool scalar(Value v) override { return add(std::move(v)); }
    bool key(std::string k) override {
        keys.push_back(std::move(k));
        return true;
    }
    bool startObject() override {
        stack.emplace_back(Value::Dictionary{});
        return true;
    }
    bool endObject() override { return endContainer(); }
    bool startArray() override {
        stack.emplace_back(Value::Array{});
        return true;
    }
    bool endArray() override { return endContainer(); }
    bool endContainer() {
        Value done = std::move(stack.back());
        stack.pop_back();
        return add(std::move(done));
    }
    // Called before the retry parse. Without it, containers left open by the failed attempt would
    // stay on the stack and swallow the new tree.
    void restart() override {
        stack.clear();
        keys.clear();
        root = Value();
    }
};

// Nil and Null both write null. Non-finite doubles also write null because JSON has no spelling
// for them. Integers always go out as Int64, since only int64-range numbers are stored as
// integers. Only invalid strings are copied for repair. Keys are always passed through
// toValidUtf8, and the map's byte order makes keys come out sorted.
template <typename Writer>
void writeValue(Writer& w, const Value& v) {
    switch (v.type()) {
        case Value::Type::Nil:
        case Value::Type::Null: w.Null(); break;
        case Value::Type::Bool: w.Bool(v.asBool()); break;
        case Value::Type::Integer: w.Int64(v.asInteger()); break;
        case Value::Type::Double:
            if (std::isfinite(v.asDouble())) {
                w.Double(v.asDouble());
            } else {
                w.Null();
            }
            break;
        case Value::Type::String: {
            const std::string& s = v.asString();
            if (utf16::isValidUtf8(s)) {
                w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            } else {
                std::string clean = utf16::toValidUtf8(s);
                w.String(clean.data(), static_cast<rapidjson::SizeType>(clean.size()));
            }
            break;
        }
        case Value::Type::Array:
            w.StartArray();
            for (const Value& item : v.asArray()) writeValue(w, item);
            w.EndArray();
            break;
        case Value::Type::Dictionary:
            w.StartObject();
            for (const auto& [key, item] : v.asDictionary()) {
                std::string k = utf16::toValidUtf8(key);
                w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
                writeValue(w, item);
            }
            w.EndObject();
            break;
    }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The UTF-16 unit of the "\uXXXX" escape at `at` in the text, or -1 when there is none.
long escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (!isHex(text[i])) return -1;
        const char c = text[i];
        unit = unit * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return unit;
}

// The JSON text with every escape of a lone UTF-16 surrogate half (a "\ud800" without its
// pair) inside a string written as the replacement character "\ufffd": the parser refuses
// such a text whole, and a reply would be lost for one character it cannot show.
std::string withLoneSurrogatesReplaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!inString || c != '\\') {
            if (c == '"') inString = !inString;
            out += c;
            ++i;
            continue;
        }
        const long unit = escapedUnit(text, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escapedUnit(text, i + 6);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.append(text.substr(i, 12));
                i += 12;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += "\\ufffd";
            i += 6;
            continue;
        }
        // Any other escape is copied whole, so an escaped quote or backslash keeps its meaning.
        out.append(text.substr(i, std::min<std::size_t>(2, text.size() - i)));
        i += 2;
    }
    return out;
}

// The iterative flag keeps the parser off the call stack. Encoding validation rejects invalid
// UTF-8. Numbers-as-strings routes every number through RawNumber. MemoryStream reads by length,
// so the view needs no terminating null.
rapidjson::ParseResult parseJSON(std::string_view text, JsonEvents& events) {
    rapidjson::Reader reader;
    rapidjson::MemoryStream ms(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    EventAdapter adapter(events);
    return reader.Parse<kFlags>(is, adapter);
}

}  // namespace

// Retries only once, and only for an invalid-surrogate error. Any error from the second parse is
// reported as it is, for example "<reason> at offset 12". On success the error text is cleared.
// The sink has already received the events that came before a failure.
bool readJSON(std::string_view text, JsonEvents& events, std::string* error) {
    rapidjson::ParseResult result = parseJSON(text, events);
    if (result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
        // A lone surrogate half stands for a character that cannot be shown: it reads as
        // U+FFFD, as invalid UTF-8 does, and the rest of the text is kept.
        events.restart();
        result = parseJSON(withLoneSurrogatesReplaced(text), events);
    }
    if (!result) {
        if (error) {
            *error = std::string(rapidjson::GetParseError_En(result.Code())) + " at offset " +
                     std::to_string(result.Offset());
        }
        return false;
    }
    if (error) error->clear();
    return true;
}

// Failure returns a default Value, which is nil rather than null.
Value Value::fromJSON(std::string_view text, std::string* error) {
    ValueBuilder builder;
    if (!readJSON(text, builder, error)) return Value();
    return std::move(builder.root);
}

// Compact output has no white space; pretty output indents nested levels by two spaces.
std::string Value::toJSON(bool pretty) const {
    rapidjson::StringBuffer buffer;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        writeValue(writer, *this);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writeValue(writer, *this);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- readings --------------------------------------------------------------------

namespace {

// Spells out the six C-locale space characters, so results do not depend on the current locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The shortest "%g" text that reads back as the same double.
std::string shortestDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

// Leading integer of a text: white space, an optional sign, digits; clamps on overflow.
long long leadingInteger(std::string_view s, long long lo, long long hi) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        if (!negative) {
            if (value > (hi - digit) / 10) return hi;
            value = value * 10 + digit;
        } else {
            if (value < (lo + digit) / 10) return lo;
            value = value * 10 - digit;
        }
    }
    return value;
}

// Leading decimal number of a text ("1.5e3xyz" is 1500); 0 when there is none.
double leadingDouble(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    std::string_view number = s.substr(start, i - start);
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

// NaN gives 0. Values at or past a bound take the bound before any cast. hi for long long becomes
// 2^63 as a double, so a double that large never reaches the conversion. Otherwise the cast
// truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
long long clampDouble(double d, long long lo, long long hi) {
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(lo)) return lo;
    if (d >= static_cast<double>(hi)) return hi;
    return static_cast<long long>(d);
}

// Nil, null, arrays and dictionaries all read 0.
long long integerReading(const Value& v, long long lo, long long hi) {
    switch (v.type()) {
        case Value::Type::Bool: return v.asBool() ? 1 : 0;
        case Value::Type::Integer: return std::clamp<long long>(v.asInteger(), lo, hi);
        case Value::Type::Double: return clampDouble(v.asDouble(), lo, hi);
        case Value::Type::String: return leadingInteger(v.asString(), lo, hi);
        default: return 0;
    }
}

// Strings in descriptions are quoted unless they are plain words.
std::string quotedForDescription(const std::string& s) {
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == '$' || c == '/' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
    });
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Each level indents four spaces. Strings inside containers are quoted, while a string at the top
// of description() is not. {"a":[1]} gives "{\n    a = (\n        1\n    );\n}". Array items are
// separated by commas with none after the last item; every dictionary entry ends with ";". An
// empty array gives "(\n)".
void describe(const Value& v, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    std::string inner(static_cast<std::size_t>(indent + 1) * 4, ' ');
    auto item = [&](const Value& x) {
        if (x.isString()) {
            out += quotedForDescription(x.asString());
        } else {
            describe(x, indent + 1, out);
        }
    };
    if (v.isArray()) {
        out += "(\n";
        const auto& a = v.asArray();
        for (std::size_t i = 0; i < a.size(); ++i) {
            out += inner;
            item(a[i]);
            out += i + 1 < a.size() ? ",\n" : "\n";
        }
        out += pad + ")";
    } else if (v.isDictionary()) {
        out += "{\n";
        for (const auto& [key, x] : v.asDictionary()) {
            out += inner + quotedForDescription(key) + " = ";
            item(x);
            out += ";\n";
        }
        out += pad + "}";
    } else {
        out += v.description();
    }
}

}  // namespace

std::string Value::description() const {
    switch (type()) {
        case Type::Nil: return "(null)";
        case Type::Null: return "<null>";
        case Type::Bool: return asBool() ? "1" : "0";
        case Type::Integer: return std::to_string(asInteger());
        case Type::Double: return shortestDouble(asDouble());
        case Type::String: return asString();
        case Type::Array:
        case Type::Dictionary: {
            std::string out;
            describe(*this, 0, out);
            return out;
        }
    }
    return {};
}

// Bools count as numbers here, so true gives "1". A double gives its shortest form, so 2.5 gives
// "2.5".
std::string Value::stringValue() const {
    if (isString()) return asString();
    if (isNumber()) return description();
    return {};
}

// The value is clamped to int range before the cast, so the narrowing never overflows.
int Value::intValue() const {
    return static_cast<int>(
        integerReading(*this, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

long Value::integerValue() const {
    return static_cast<long>(
        integerReading(*this, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
}

long long Value::longLongValue() const {
    return integerReading(*this, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
}

// Strings read their leading decimal number, so "1.5e3xyz" gives 1500 and "abc" gives 0.
double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return asBool() ? 1.0 : 0.0;
        case Type::Integer: return static_cast<double>(asInteger());
        case Type::Double: return asDouble();
        case Type::String: return leadingDouble(asString());
        default: return 0.0;
    }
}

// Zeros are skipped before the deciding character. "  -007" is true, "-0" and "" are false, "yes"
// is true, "no" is false, and "0.5" is false because '.' follows the zero.
bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return asBool();
        case Type::Integer: return asInteger() != 0;
        case Type::Double: return asDouble() != 0.0;
        case Type::String: {
            const std::string& s = asString();
            std::size_t i = 0;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            while (i < s.size() && s[i] == '0') ++i;
            if (i >= s.size()) return false;
            char c = s[i];
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        default: return false;
    }
}

}  // namespace foundation
