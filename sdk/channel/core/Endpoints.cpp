/*
 * Reads each endpoint from the shared settings on every call, so a changed setting takes effect on
 * the next use; nothing is cached here, and url() simply joins the base URL and the path.
 */
#include "sdk/channel/core/Endpoints.h"

#include "platform/foundation/Settings.h"

namespace channel::endpoint {

std::string sdkVersion() { return foundation::Settings::shared().string("channel.sdkVersion", "3"); }
std::string baseURL() { return foundation::Settings::shared().string("channel.baseURL"); }
std::string referer() { return foundation::Settings::shared().string("channel.referer"); }
std::string boxPage() { return foundation::Settings::shared().string("channel.boxPage"); }
std::string url(std::string_view path) { return baseURL() + std::string(path); }

}  // namespace channel::endpoint
