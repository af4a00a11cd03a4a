#pragma once
// Base64 with the standard alphabet and '=' padding. Decoding reads only alphabet
// characters and skips everything else (padding, white space, line breaks), so text
// broken into lines decodes like the unbroken text.
#include <cstddef>
#include <string>

namespace nimbo {

// Writes the encoding to out; returns the characters written, or -1 when they do not fit
// in capacity. A NUL follows the text when capacity leaves room for it.
long base64EncodeTo(const void* bytes, size_t count, char* out, size_t capacity);
// Exactly (count + 2) / 3 * 4 characters.
std::string base64Encode(const void* bytes, size_t count);
inline std::string base64Encode(const std::string& bytes) { return base64Encode(bytes.data(), bytes.size()); }

// Writes the decoded bytes to out; returns their number, or -1 when they do not fit.
long base64DecodeTo(const char* text, size_t length, void* out, size_t capacity);
std::string base64Decode(const char* text, size_t length);
inline std::string base64Decode(const std::string& text) { return base64Decode(text.data(), text.size()); }

}  // namespace nimbo
