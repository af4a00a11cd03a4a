#include "sdk/publisher/core/libZelJHLightChannel.h"

#include "platform/foundation/Settings.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace publisher {

std::shared_ptr<libZelJHLightChannel> libZelJHLightChannel::sharedInstance() {
    static const std::shared_ptr<libZelJHLightChannel> instance = std::make_shared<libZelJHLightChannel>();
    return instance;
}

std::string libZelJHLightChannel::platformId() const {
    return foundation::Settings::shared().string("publisher.platformId", "256");
}

std::string libZelJHLightChannel::loginUrl() const { return account::accountServerRoot() + account::kLoginIndex; }
std::string libZelJHLightChannel::orderUrl() const { return account::accountServerRoot() + account::kOrderIndex; }

std::string libZelJHLightChannel::getCurrentTimes() { return ZelJHFunDataFormat::getNowTimeTimestamp(); }

}  // namespace publisher
