/*
 * Reads the box page address from the shared login values and passes it to the system URL opener
 * only when it passes the web-address check; anything else leaves a warning in the log.
 */
#include "sdk/channel/usercentre/BoxPage.h"

#include <string>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/WebAddress.h"

namespace channel {

void openBoxPage() {
    const std::string box = ShareVale::sharedInstance()->iosWapBoxUrl().stringValue();
    if (isWebAddress(box))
        device::UrlOpener::shared().openURL(box);
    else
        foundation::log(foundation::LogLevel::Warning, "channel", "box page address is not a web address; not opened");
}

}  // namespace channel
