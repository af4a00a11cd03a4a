#pragma once
// The props mall's facade behind the publisher facade: each call handed to `ZelPropsSDK`.
#include "sdk/publisher/PropsMallFacade.h"

namespace publisher {

class ZelJHPropsMall : public PropsMallFacade {
public:
    void setDelegate(std::weak_ptr<mall::ZelPropsSDKDelegate> delegate) override;
    void props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) override;
    void props_roleUpdateWithRoleModel(std::shared_ptr<ZelJSuperRoleModel> role) override;
    void props_openPropsShop() override;
    void props_openResourceStore() override;
    void props_openSuperDiscount() override;
    void postOrderNotification() override;
    void props_logout() override;
};

}  // namespace publisher
