#pragma once
// What the publisher facade asks of the props mall: its start-up with the device id and
// the channel id, each accepted role report, its three windows, each successful payment
// and its logout. The props mall's facade stands behind
// it in the app; tests put a stand-in there.
#include <memory>
#include <string>

#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace publisher {

class PropsMallFacade {
public:
    virtual ~PropsMallFacade() = default;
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
    // A payment succeeded: the open mall windows reload.
    virtual void postOrderNotification() = 0;
    virtual void props_logout() = 0;
};

}  // namespace publisher
