#include "sdk/channel/core/WebAddress.h"

#include "platform/device/UrlOpener.h"

namespace channel {

bool isWebAddress(const std::string& url) {
    std::string scheme = device::UrlOpener::schemeOf(url);
    if (scheme != "http" && scheme != "https") return false;
    std::size_t start = url.find("://");
    return start != std::string::npos && start + 3 < url.size() && url[start + 3] != '/';
}

}  // namespace channel
