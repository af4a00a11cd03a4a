/*
 * Opens addresses outside the app through the device URL opener. Only http(s) addresses are
 * opened. The rebate page tries the box app's own scheme first and falls back to its web page.
 */
#include "sdk/channel/pay/PayLinks.h"

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/WebAddress.h"

namespace channel::PayLinks {

bool openWebAddress(const std::string& address) {
    if (!isWebAddress(address)) {
        foundation::log(foundation::LogLevel::Warning, "VTPay", "not a web address; not opened");
        return false;
    }
    device::UrlOpener::shared().openURL(address);
    return true;
}

void openRebatePage(const foundation::Value& chanelid) {
    const std::string rebate = std::string(endpoint::kBoxScheme) + endpoint::kRebatePath;
    auto& opener = device::UrlOpener::shared();
    // The web page is used whenever the box scheme cannot be opened.
    if (opener.canOpenURL(rebate)) {
        opener.openURL(rebate);
        return;
    }
    // The channel goes in as its description text, for example "<page>?ag=12".
    openWebAddress(endpoint::boxPage() + "?ag=" + chanelid.description());
}

}  // namespace channel::PayLinks
