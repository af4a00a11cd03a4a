#include "sdk/channel/pay/PayLinks.h"

#include <cctype>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "sdk/channel/core/Endpoints.h"

namespace channel::PayLinks {

bool isWebAddress(const std::string& address) {
    auto startsWithNoCase = [&](const char* prefix) {
        std::string p(prefix);
        if (address.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != p[i]) return false;
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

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
    if (opener.canOpenURL(rebate)) {
        opener.openURL(rebate);
        return;
    }
    openWebAddress(endpoint::boxPage() + "?ag=" + chanelid.description());
}

}  // namespace channel::PayLinks
