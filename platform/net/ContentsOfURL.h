#pragma once
// The bytes behind a URL, read synchronously: http(s) is fetched through the shared URL
// session while the calling thread waits; a file URL or a plain path is read from disk.
// The call must not come from the session's own callback queue.
#include <string>

namespace net {

// False (and `out` untouched) when the URL cannot be read or the transfer fails.
bool contentsOfURL(const std::string& url, std::string& out);

}  // namespace net
