#pragma once
// Percent-encoding of URL components and form values, and query-string parsing.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

// Appends the byte as "%XX" (upper-case hex digits).
void appendPercentEscape(std::string& out, unsigned char c);
// Escapes, as "%XX", every byte for which `keep` is false; the others stand as they are.
// Each escaping rule of the app (URL components, queries, file names, signed texts) is a
// `keep` of its own: peers and stored files rely on the exact bytes.
std::string percentEncodeKeeping(std::string_view text, bool (*keep)(unsigned char c));
// Encodes every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~).
std::string percentEncode(const std::string& text);
// Escapes what may not stand in a URL's query (spaces, quotes, "%", "#", non-ASCII)
// and keeps the query's own delimiters ("&", "=", "?", "/").
std::string percentEncodeQueryAllowed(const std::string& text);
// Decodes %XX escapes; with plusAsSpace, '+' becomes ' ' (form bodies). A broken
// escape is kept as it stands.
std::string percentDecode(const std::string& text, bool plusAsSpace = false);
// "a=1&b=x%20y" -> {{"a","1"},{"b","x y"}}, in order; a pair without '=' has an empty value.
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query);
// The reverse of parseQuery: keys and values percent-encoded, joined with '&'.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace foundation
