/*
 * Turns property-list data into Value trees. Binary and XML lists go through libplist and are
 * converted node by node by fromNode. Anything else is read as a strings file by StringsParser,
 * after textAsUtf8 has brought it to UTF-8. readFile reads the whole file and hands it to
 * fromData, which picks the format from the first bytes. Each failure returns a null Value, with
 * the reason in `error` when the caller passes one.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Utf16.h"

namespace foundation {

namespace {

// libplist hands back malloc'd strings that the caller owns; this copies the string and then frees
// it, and a null string reads as empty.
std::string takeString(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

Value fromNode(plist_t node, int depth) {
    // depth counts the nesting, and a node deeper than 256 levels reads as a null Value, which
    // keeps the recursion bounded. Node types not handled below also read as null.
    if (!node || depth > 256) return Value();
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<long long>(u));  // negative integers come back in two's complement
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            return Value(takeString(s));
        }
        case PLIST_KEY: {
            char* s = nullptr;
            plist_get_key_val(node, &s);
            return Value(takeString(s));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            // Data may hold zero bytes, so the length given by libplist is used rather than
            // stopping at the first zero.
            std::string out(bytes ? bytes : "", bytes ? length : 0);
            std::free(bytes);
            return Value(out);
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Seconds and microseconds are combined into one double: sec 10 with usec 500000 gives
            // 10.5.
            return Value(sec + usec / 1e6);
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value(static_cast<long long>(u));
        }
        case PLIST_ARRAY: {
            Value out = Value::array();
            uint32_t n = plist_array_get_size(node);
            for (uint32_t i = 0; i < n; ++i) out.append(fromNode(plist_array_get_item(node, i), depth + 1));
            return out;
        }
        case PLIST_DICT: {
            Value out = Value::dictionary();
            plist_dict_iter it = nullptr;
            // libplist allocates the iterator, which is freed once the loop ends. The loop ends
            // when the next call yields no item, and any key handed out with that empty item is
            // freed too.
            plist_dict_new_iter(node, &it);
            while (it) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                out.set(takeString(key), fromNode(item, depth + 1));
            }
            std::free(it);
            return out;
        }
        default: return Value();
    }
}

// ---- the text format of strings files ----------------------------------------------

class StringsParser {
public:
    // The parser holds only a view, so the text must outlive it; in fromStringsText the converted
    // string lives through the whole parse.
    explicit StringsParser(std::string_view text) : s_(text) {}

    // Each round skips blanks, then reads a key followed by either ';' or '=' value ';'. Text that
    // is empty or holds only blanks and comments gives an empty dictionary.
    bool parse(Value& out, std::string& error) {
        out = Value::dictionary();
        while (true) {
            skipBlanks();
            if (pos_ >= s_.size()) return true;
            std::string key, value;
            if (!token(key)) return fail("expected a key", error);
            skipBlanks();
            if (peek() == ';') {  // "key"; stands for "key" = "key";
                ++pos_;
                out.set(key, key);
                continue;
            }
            if (peek() != '=') return fail("expected '='", error);
            ++pos_;
            skipBlanks();
            if (!token(value)) return fail("expected a value", error);
            skipBlanks();
            if (peek() != ';') return fail("expected ';'", error);
            ++pos_;
            out.set(key, value);
        }
    }

private:
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    bool fail(const char* what, std::string& error) {
        // The offset counts bytes of the UTF-8 text the parser was given, which can differ from
        // the offset in the original UTF-16 data.
        error = std::string(what) + " at offset " + std::to_string(pos_);
        return false;
    }

    void skipBlanks() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (s_.compare(pos_, 2, "//") == 0) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (s_.compare(pos_, 2, "/*") == 0) {
                std::size_t end = s_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                break;
            }
        }
    }

    // These are the characters of an unquoted token, so a key such as a.b-c/d:e needs no quotes.
    static bool isWordChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // An unquoted token is a run of word characters and fails when empty. A quoted one opens with
    // either quote and closes only at the same kind. A missing close quote, or a backslash at the
    // very end, fails.
    bool token(std::string& out) {
        char quote = peek();
        if (quote != '"' && quote != '\'') {
            std::size_t start = pos_;
            while (pos_ < s_.size() && isWordChar(s_[pos_])) ++pos_;
            out.assign(s_.substr(start, pos_ - start));
            return !out.empty();
        }
        ++pos_;
        std::u16string units;  // escapes may name UTF-16 units, pairs included
        auto flushUnits = [&] {
            if (!units.empty()) {
                out += utf16::fromUtf16(units);
                units.clear();
            }
        };
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == quote) {
                flushUnits();
                return true;
            }
            if (c != '\\') {
                flushUnits();
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            char e = s_[pos_++];
            if (e == 'U' || e == 'u') {
                unsigned v = 0;
                int n = 0;
                for (; n < 4 && pos_ < s_.size() && hexDigit(s_[pos_]) >= 0; ++n) v = v * 16 + hexDigit(s_[pos_++]);
                if (n == 0) return false;
                units += static_cast<char16_t>(v);
                continue;
            }
            flushUnits();
            // An octal escape takes up to three digits and keeps the low byte: "\101" gives byte
            // 65, and "\777" gives 511 & 0xFF, which is 255.
            if (e >= '0' && e <= '7') {
                unsigned v = static_cast<unsigned>(e - '0');
                for (int n = 1; n < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++n)
                    v = v * 8 + static_cast<unsigned>(s_[pos_++] - '0');
                out += static_cast<char>(v & 0xFF);
                continue;
            }
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'v': out += '\v'; break;
                default: out += e; break;  // \" \' \\ and anything else stand for themselves
            }
        }
        return false;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Text in UTF-16 (with a byte-order mark) becomes UTF-8; a UTF-8 mark is dropped.
std::string textAsUtf8(std::string_view data) {
    // The mark FF FE means little-endian and FE FF big-endian. After the mark the bytes are paired
    // into units, and an odd trailing byte is ignored.
    if (data.size() >= 2 && ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF'))) {
        bool little = data[0] == '\xFF';
        std::u16string units;
        for (std::size_t i = 2; i + 1 < data.size(); i += 2) {
            auto a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
            units += static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b));
        }
        return utf16::fromUtf16(units);
    }
    // Without dropping the UTF-8 mark, its first byte is no word character, and parsing would fail
    // at offset 0 with "expected a key".
    if (data.size() >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
    return utf16::toValidUtf8(data);
}

}  // namespace

Value PropertyList::fromStringsText(std::string_view data, std::string* error) {
    std::string text = textAsUtf8(data);
    Value out;
    std::string why;
    // When parsing fails, the partly filled dictionary is discarded and a null Value is returned.
    if (!StringsParser(text).parse(out, why)) {
        if (error) *error = why;
        return Value();
    }
    return out;
}

Value PropertyList::fromData(std::string_view data, std::string* error) {
    // libplist takes a 32-bit length, so larger data is refused before the casts below.
    if (data.size() > std::numeric_limits<uint32_t>::max()) {
        if (error) *error = "too large";
        return Value();
    }
    // "bplist" needs at least 8 bytes of data, and the XML markers are looked for only in the
    // first 64 bytes. Anything else goes to the strings parser, and its errors are reported
    // instead.
    std::string_view head = data.substr(0, 64);
    bool binary = data.size() >= 8 && data.substr(0, 6) == "bplist";
    bool xml = head.find("<?xml") != std::string_view::npos || head.find("<plist") != std::string_view::npos ||
               head.find("<!DOCTYPE") != std::string_view::npos;
    if (!binary && !xml) return fromStringsText(data, error);
    plist_t root = nullptr;
    if (binary) {
        plist_from_bin(data.data(), static_cast<uint32_t>(data.size()), &root);
    } else {
        plist_from_xml(data.data(), static_cast<uint32_t>(data.size()), &root);
    }
    // root stays null when libplist could not read the data.
    if (!root) {
        if (error) *error = "not a property list";
        return Value();
    }
    Value out = fromNode(root, 0);
    // fromNode copies every node into the Value, so the libplist tree can be freed right away.
    plist_free(root);
    return out;
}

Value PropertyList::readFile(const std::string& path, std::string* error) {
    std::string data;
    if (!readWholeFile(path, data)) {
        if (error) *error = "cannot read " + path;
        return Value();
    }
    return fromData(data, error);
}

}  // namespace foundation
