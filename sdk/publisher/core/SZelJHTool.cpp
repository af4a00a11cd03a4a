#include "sdk/publisher/core/SZelJHTool.h"

#include "platform/foundation/Settings.h"
#include "platform/ui/HUD.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace publisher {

using foundation::Value;

void SZelJHTool::zelSetNoticeViewWithPlatform_ID(const std::string& platformId, ReplyBlock success,
                                                  TextBlock failure) {
    Value params = Value::dictionary({{"platform_id", platformId},
                                      {"game_id", ZelJHFunDataFormat::ZelJHGetGameID()},
                                      {"os_type", foundation::Settings::shared().string("publisher.osType", "2")}});
    SZelJHNetworkManager::PostWithURL(
        account::accountServerRoot() + account::kInit, params,
        [success](const Value& reply) {
            if (SZelJHNetworkManager::isSuccess(reply) && success) success(reply);
        },
        [failure](const std::string& message) {
            if (failure) failure(message);
        });
}

void SZelJHTool::zeljh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName,
                                                  const std::string& userId, TextBlock success, TextBlock failure) {
    Value params = Value::dictionary({{"game_id", ZelJHFunDataFormat::ZelJHGetGameID()},
                                      {"super_user_id", userId},
                                      {"service_id", serviceId},
                                      {"service_name", serviceName}});
    SZelJHNetworkManager::PostWithURL(
        account::accountServerRoot() + account::kLoginEnter, params,
        [success, failure](const Value& reply) {
            if (SZelJHNetworkManager::isSuccess(reply)) {
                if (success) success("1");
                return;
            }
            ui::HUD::showErrorWithStatus(SZelJHNetworkManager::refusalText(reply));
            if (failure) failure("0");
        },
        [failure](const std::string& message) {
            if (failure) failure(message);
        });
}

}  // namespace publisher
