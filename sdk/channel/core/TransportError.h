#pragma once
// The log text of a transport error, in the platform's error form:
// Error Domain=<domain> Code=<code> "<description>". No URL or body goes into it.
#include <optional>
#include <string>

#include "platform/net/URLError.h"

namespace channel {

std::string describeError(const net::URLError& error);

// The errors the form transport reports for replies it cannot use.
net::URLError unacceptableStatusError(int status);
// The HTTP status of an error made by unacceptableStatusError, or nothing for another error.
std::optional<int> unacceptableStatusOf(const net::URLError& error);
net::URLError unacceptableContentTypeError(const std::string& mimeType);
net::URLError jsonReadError(const std::string& reason);

}  // namespace channel
