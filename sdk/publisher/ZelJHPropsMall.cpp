#include "sdk/publisher/ZelJHPropsMall.h"

#include "sdk/mall/core/ZelPropsSDK.h"

namespace publisher {

void ZelJHPropsMall::props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) {
    mall::ZelPropsSDK::sharedInstance().props_initDatasWithDevicesInfoPlatformId(devicesInfo, platformId);
}
void ZelJHPropsMall::props_roleUpdateWithRoleModel(std::shared_ptr<ZelJSuperRoleModel> role) {
    mall::ZelPropsSDK::sharedInstance().props_roleUpdateWithRoleModel(std::move(role));
}
void ZelJHPropsMall::props_openPropsShop() { mall::ZelPropsSDK::sharedInstance().props_openPropsShop(); }
void ZelJHPropsMall::props_openResourceStore() { mall::ZelPropsSDK::sharedInstance().props_openResourceStore(); }
void ZelJHPropsMall::props_openSuperDiscount() { mall::ZelPropsSDK::sharedInstance().props_openSuperDiscount(); }
void ZelJHPropsMall::postOrderNotification() { mall::ZelPropsSDK::sharedInstance().postOrderNotification(); }
void ZelJHPropsMall::props_logout() { mall::ZelPropsSDK::sharedInstance().props_logout(); }

}  // namespace publisher
