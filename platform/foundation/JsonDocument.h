#pragma once
// A JSON text read into a RapidJSON document without recursion: the text of a script, a
// server or a file may nest as deep as it likes, and a recursive parse of a text nested a
// few hundred thousand levels deep runs off the end of the stack. The parser keeps its own
// stack on the heap, and a text nested deeper than kMaxJsonDepth is refused: what is built
// from a document is read and written recursively, by RapidJSON's writer among others.
#include <rapidjson/fwd.h>

#include <string>
#include <string_view>

namespace foundation {

// The deepest nesting of arrays and objects a JSON text may have to be read (Value's
// reading keeps the same bound).
constexpr int kMaxJsonDepth = 512;

// Reads the text into the document. False, with the document null and the reason in
// `error` when asked, for a text that is no JSON or nests deeper than kMaxJsonDepth.
bool parseJsonDocument(rapidjson::Document& document, std::string_view text, std::string* error = nullptr);

}  // namespace foundation
