#pragma once
// The endpoint table's configured entries (base URL, Referer value, box page, SDK version)
// and its fixed ones, besides the relative paths of EndpointPaths.h. The configured
// entries come from the settings ("channel.*"); the base URL's scheme is configuration too.
#include <string>
#include <string_view>

#include "sdk/channel/core/EndpointPaths.h"

namespace channel::endpoint {

// The companion box app's URL scheme and the path of its rebate page.
inline constexpr const char* kBoxScheme = "fennBox://";
inline constexpr const char* kRebatePath = "fanliURL";

// The SDK version sent to the server and shown in the user centre ("3").
std::string sdkVersion();
// The channel server's base URL, ending with "/" (its path is "/sdkapicoupon2/").
std::string baseURL();
// The Referer of the WeChat H5 pay page: the server's host name followed by "://".
std::string referer();
// The box app's download page (a full URL).
std::string boxPage();
// baseURL() followed directly by the relative path.
std::string url(std::string_view path);

}  // namespace channel::endpoint
