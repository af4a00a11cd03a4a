#pragma once
// The log text of a transport error, in the platform's error form:
// Error Domain=<domain> Code=<code> "<description>". No URL or body goes into it.
#include <string>

#include "platform/net/URLError.h"

namespace channel {

std::string describeError(const net::URLError& error);

// The errors the form transport reports for replies it cannot use.
net::URLError unacceptableStatusError(int status);
net::URLError unacceptableContentTypeError(const std::string& mimeType);
net::URLError jsonReadError(const std::string& reason);

}  // namespace channel
