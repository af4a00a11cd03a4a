#pragma once
// What the publisher facade asks of the props mall: its start-up with the device id and
// the channel id, the current role, its three windows, the news of a paid order, its
// logout, and the delegate through which the mall places its orders. The props mall's
// facade stands behind it in the app; tests put a stand-in there.
#include <memory>
#include <string>

#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace publisher {

class PropsMallFacade {
public:
    virtual ~PropsMallFacade() = default;
    // The mall's orders and recharge requests go to the delegate.
    virtual void setDelegate(std::weak_ptr<mall::ZelPropsSDKDelegate> delegate) = 0;
    // Start-up: the mall sends the device id and the channel id as its "devicesInfo" and
    // "platformId" headers.
    virtual void props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) = 0;
    // Each accepted role report: the mall's boot report; the first of a login starts its
    // countdowns and online reports.
    virtual void props_roleUpdateWithRoleModel(std::shared_ptr<ZelJSuperRoleModel> role) = 0;
    // The gift centre, the resource hall and the super-discount window.
    virtual void props_openPropsShop() = 0;
    virtual void props_openResourceStore() = 0;
    virtual void props_openSuperDiscount() = 0;
    // An order was paid: the open mall windows reload.
    virtual void postOrderNotification() = 0;
    virtual void props_logout() = 0;
};

}  // namespace publisher
