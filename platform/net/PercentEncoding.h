#pragma once
// Percent-encoding of URL parts and form bodies.
#include <string>
#include <utility>
#include <vector>

namespace net {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Every byte except the unreserved characters (letters, digits, "-", ".", "_", "~")
// becomes %XX, so "&", "=", "+" and spaces survive in a form value or a query value.
std::string percentEncodeComponent(const std::string& text);
// Escapes what may not stand in a URL's query (spaces, quotes, "%", "#", non-ASCII)
// and keeps the query's own delimiters ("&", "=", "?", "/").
std::string percentEncodeQueryAllowed(const std::string& text);
// Decodes %XX; with plusAsSpace, "+" becomes a space (form bodies).
std::string percentDecode(const std::string& text, bool plusAsSpace = false);
// "k1=v1&k2=v2" with every key and value encoded as a component.
std::string formEncode(const Parameters& parameters);

}  // namespace net
