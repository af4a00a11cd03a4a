/*
 * Forwards the address check to the device URL opener.
 */
#include "sdk/channel/core/WebAddress.h"

#include "platform/device/UrlOpener.h"

namespace channel {

bool isWebAddress(const std::string& url) {
    return device::UrlOpener::isWebAddress(url);
}

}  // namespace channel
