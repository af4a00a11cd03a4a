/*
 * Forwards every props-mall facade call to the ZelPropsSDK singleton, which props() fetches afresh
 * on each call. Only start-up does more: it registers the mall's windows before passing on the
 * device and channel ids.
 */
#include "sdk/publisher/ZelJHPropsMall.h"

#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/hall/ZelResourceHall.h"
#include "sdk/mall/welfare/ZelWelfare.h"

namespace publisher {

namespace {
mall::ZelPropsSDK& props() { return mall::ZelPropsSDK::sharedInstance(); }
}  // namespace

void ZelJHPropsMall::setDelegate(std::weak_ptr<mall::ZelPropsSDKDelegate> delegate) {
    props().setDelegate(std::move(delegate));
}
void ZelJHPropsMall::props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) {
    // The mall's windows become the ones the facade opens.
    mall::registerResourceHall();
    // The three registrations run before the SDK's own start-up call. A second start-up repeats
    // all of them.
    mall::registerGiftCentre();
    mall::registerWelfare();
    props().props_initDatasWithDevicesInfoPlatformId(devicesInfo, platformId);
}
void ZelJHPropsMall::props_roleUpdateWithRoleModel(std::shared_ptr<ZelJSuperRoleModel> role) {
    props().props_roleUpdateWithRoleModel(std::move(role));
}
void ZelJHPropsMall::props_openPropsShop() { props().props_openPropsShop(); }
void ZelJHPropsMall::props_openResourceStore() { props().props_openResourceStore(); }
void ZelJHPropsMall::props_openSuperDiscount() { props().props_openSuperDiscount(); }
void ZelJHPropsMall::postOrderNotification() { props().postOrderNotification(); }
void ZelJHPropsMall::props_logout() { props().props_logout(); }

}  // namespace publisher
