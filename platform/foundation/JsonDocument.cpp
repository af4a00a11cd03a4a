/*
 * Parses JSON text into a rapidjson Document through a handler that passes each event on while
 * counting array and object depth. Input nested too deeply fails with its own message instead of
 * building a deep tree. The iterative parse flag keeps the reader from recursing on the call
 * stack.
 */
#include "platform/foundation/JsonDocument.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace foundation {

namespace {

// Hands the parser's events to the document, and stops the parse at an array or object
// that would nest past the limit.
struct BoundedDepth {
    rapidjson::Document& document;
    int depth = 0;
    bool tooDeep = false;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(std::int64_t i) { return document.Int64(i); }
    bool Uint64(std::uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return document.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return document.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return document.Key(s, n, copy); }
    // enter runs first, so a container that is too deep is refused before the document opens it.
    bool StartObject() { return enter() && document.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        // End events only come for containers that entered, so depth stays matched.
        --depth;
        return document.EndObject(members);
    }
    bool StartArray() { return enter() && document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth;
        return document.EndArray(elements);
    }
    bool enter() {
        // Example with limit N: the Nth nested opening passes, while the (N+1)th sets tooDeep and
        // its false return aborts the parse.
        if (++depth <= kMaxJsonDepth) return true;
        tooDeep = true;
        return false;
    }
};

}  // namespace

bool parseJsonDocument(rapidjson::Document& document, std::string_view text, std::string* error) {
    rapidjson::ParseResult result;
    bool tooDeep = false;
    auto parse = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        // As the document's own Parse reads a text: UTF-8, a byte order mark skipped.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        BoundedDepth handler{target};
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        // Copied out because a handler refusal reaches rapidjson only as kParseErrorTermination.
        // The flag is what tells a depth failure apart.
        tooDeep = handler.tooDeep;
        return !result.IsError();
    };
    document.Populate(parse);
    if (!result.IsError()) {
        // Cleared on success so the caller never sees a stale message.
        if (error) error->clear();
        return true;
    }
    // A failed parse leaves the document null rather than partly built.
    document.SetNull();
    if (error) {
        *error = tooDeep ? "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"
                         : std::string(rapidjson::GetParseError_En(result.Code()));
        *error += " at offset " + std::to_string(result.Offset());
    }
    return false;
}

}  // namespace foundation
