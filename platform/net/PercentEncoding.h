#pragma once
// URL text helpers of the networking layer; component and form encoding come from
// foundation/PercentEncoding.h.
#include <string>
#include <utility>
#include <vector>

namespace net {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Escapes what may not stand in a URL's query (spaces, quotes, "%", "#", non-ASCII)
// and keeps the query's own delimiters ("&", "=", "?", "/").
std::string percentEncodeQueryAllowed(const std::string& text);

}  // namespace net
