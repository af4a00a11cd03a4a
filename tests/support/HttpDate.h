#pragma once
// An HTTP date (RFC 1123, GMT) of seconds since 1970, as servers send in Date and Expires.
#include <cstdint>
#include <ctime>
#include <string>

namespace testsupport {

inline std::string httpDate(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

}  // namespace testsupport
