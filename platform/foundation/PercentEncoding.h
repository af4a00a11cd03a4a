#pragma once
// Percent-encoding of URL components and form values, and query-string parsing.
#include <string>
#include <utility>
#include <vector>

namespace foundation {

// Encodes every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~).
std::string percentEncode(const std::string& text);
// Decodes %XX escapes; with plusAsSpace, '+' becomes ' ' (form bodies). A broken
// escape is kept as it stands.
std::string percentDecode(const std::string& text, bool plusAsSpace = false);
// "a=1&b=x%20y" -> {{"a","1"},{"b","x y"}}, in order; a pair without '=' has an empty value.
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query);
// The reverse of parseQuery: keys and values percent-encoded, joined with '&'.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace foundation
