#pragma once
// The body codec of the channel server's encoded requests and replies.
//
// A body is a gzip stream of the scrambled text "x<n0>_<n1>_..._<nk>y": each number is one
// UTF-16 unit of the Base64 text of the JSON, plus the key table's unit at the same
// position (modulo the table's length). The key table is shared with the server and comes
// from the setting "channel.codecTable" (64 one-character texts); it is never logged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace channel {

class DecodeGzipBase64 {
public:
    // The key table as UTF-16 units, one per entry.
    using KeyTable = std::u16string;

    // Request parameters (a dictionary or an array) to body bytes: compact JSON, Base64
    // in lines of 64 characters joined by CR LF, scrambled, gzipped. Nothing when the
    // value cannot be written as JSON or compressed (both logged).
    static std::optional<std::string> codingJSON(const foundation::Value& object);
    // Body bytes of a reply to the JSON object or array they carry; nil on any failure.
    // Line breaks in the Base64 text are skipped, so the encoder's own output decodes.
    static foundation::Value decodingJSON(std::string_view body);
    // Gzipped plain JSON (no scramble, no Base64) to its object or array; nil on failure.
    static foundation::Value hob_decodingJSON(std::string_view gzipBytes);
    // The text's UTF-16 units as one-character texts, in order (a lone surrogate half
    // cannot stand alone in UTF-8 and reads as U+FFFD).
    static std::vector<std::string> getArrayFromStr(const std::string& text);
    // The key table as one-character texts, read anew from the settings at each call.
    static std::vector<std::string> getArray();

    // The same codec over an explicit key table (the ones above read the settings'); an
    // empty table encodes and decodes nothing.
    static KeyTable keyTable();
    static std::optional<std::string> encodeWithTable(const foundation::Value& object, const KeyTable& table);
    static foundation::Value decodeWithTable(std::string_view body, const KeyTable& table);
    // The scrambled text of a Base64 text ("x...y"), and back (nothing when the text is
    // shorter than its two letters). Exposed for the codec's tests.
    static std::string scramble(std::string_view base64, const KeyTable& table);
    static std::optional<std::u16string> unscramble(std::u16string_view text, const KeyTable& table);
};

}  // namespace channel
