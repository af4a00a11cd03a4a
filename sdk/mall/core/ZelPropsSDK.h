#pragma once
// The props mall's one entry. The publisher SDK hands it the device id and channel id at
// launch, every accepted role report, every logout and the game's three open requests
// (gift centre, resource hall, super discount). It keeps the current role and its
// delegate, runs the boot report of each login through the scheduler ZelJHTool, opens
// the mall's windows in the skin of the interface orientation (or the nothing-configured
// popup when the window has no menus), and on logout stops every countdown, closes the
// mall windows and empties the popup queue.
//
// Main thread only; a role report that arrives on another thread is handed to the main
// queue.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/LoginNumber.h"
#include "sdk/mall/core/ZelDetectParam.h"
#include "sdk/mall/core/models/ZelJHBootModels.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

// Implemented by the publisher SDK.
class ZelPropsSDKDelegate {
public:
    virtual ~ZelPropsSDKDelegate() = default;
    // An order of a mall window as pretty-printed JSON text.
    virtual void props_order(const std::string& order) = 0;
    // Asked before a mall window sends its order to the mall server: false (the delegate
    // shows why) while the delegate's last order is still being placed or paid, when the
    // order would only be refused and the mall's order never paid.
    virtual bool props_takesOrderNow() { return true; }
    // "openChargeView" when the gift centre asks for the recharge page. A delegate that
    // does not take it keeps the default, which does nothing.
    virtual void props_rechargeCallBack(const std::string& text) { (void)text; }
};

// The notifications the facade posts (default centre, no object).
inline constexpr const char* kZelPropsPaySuccessNotification = "ZELPROPSPAYSUCCESSNotification";
inline constexpr const char* kZelPropsLogoutNotification = "ZELPROPSLOGOUTNotification";
// Posted by the mall windows with {"isopen": "1" / "0"}.
inline constexpr const char* kZelPropsOpenPropsNotification = "ZELPROPSOPENPROPSNotification";
// The user-defaults array of queued boot popups (menu ids).
inline constexpr const char* kPopViewMenu = "kPopViewMenu";

class ZelPropsSDK {
public:
    static ZelPropsSDK& sharedInstance();
    // Tests: a fresh facade, as at process start.
    static void resetSharedInstance();
    // Counts the logins: each logout (and each reset) begins a new one. The mall's
    // transport drops the replies of requests an earlier login sent.
    static foundation::LoginNumber& logins();

    ZelDetectParam& detect() { return detect_; }

    bool isStartTimer() const { return isStartTimer_; }
    void setIsStartTimer(bool v) { isStartTimer_ = v; }
    bool isOpenGiftProps() const { return isOpenGiftProps_; }
    void setIsOpenGiftProps(bool v) { isOpenGiftProps_ = v; }
    bool isOpenHallProps() const { return isOpenHallProps_; }
    void setIsOpenHallProps(bool v) { isOpenHallProps_ = v; }
    bool isOpenDiscountProps() const { return isOpenDiscountProps_; }
    void setIsOpenDiscountProps(bool v) { isOpenDiscountProps_ = v; }

    std::shared_ptr<ZelPropsSDKDelegate> delegate() const { return delegate_.lock(); }
    // Whether a mall window may send an order now: a mall order the delegate could not
    // take now would never be paid. True without a delegate.
    bool delegateTakesOrderNow() const {
        auto d = delegate();
        return !d || d->props_takesOrderNow();
    }
    void setDelegate(std::weak_ptr<ZelPropsSDKDelegate> delegate) { delegate_ = std::move(delegate); }
    void props_setStartListener(std::weak_ptr<ZelPropsSDKDelegate> delegate) { setDelegate(std::move(delegate)); }

    // The role of the latest accepted role report (kept through a logout).
    std::shared_ptr<publisher::ZelJSuperRoleModel> roleModel() const { return roleModel_; }
    const std::string& devicesInfo() const { return devicesInfo_; }
    const std::string& platformId() const { return platformId_; }

    // Launch: clears the flags, keeps the device id and channel id (the mall's
    // "devicesInfo" and "platformId" headers) and empties the popup queue.
    void props_initDatasWithDevicesInfoPlatformId(const std::string& devicesInfo, const std::string& platformId);
    // A new role: the boot report; the first successful one of a login starts the
    // login's timers. A role of another account than the login under way's ends that login
    // first, as a logout does.
    void props_roleUpdateWithRoleModel(std::shared_ptr<publisher::ZelJSuperRoleModel> role);
    // Logout: stops every countdown, closes the mall windows, empties the popup queue,
    // then posts the logout notification.
    void props_logout();

    // The three openers: nothing while a window of the type has just been shown (a guard
    // cleared by the window's close or 2 s after the request), nor while one of the type is
    // on the screen.
    void props_openPropsShop();
    void props_openResourceStore();
    void props_openSuperDiscount();
    // Opens the window that holds a menu (15: the resource hall, any other: the super
    // discount), whatever the guards say.
    void openMenuid(long menuId);
    // The role check, a quiet boot report for the menus, then the window of the type
    // (menu id 0: the first menu) or the nothing-configured popup.
    void getShowMenuDatasWithTypeMenuid(const std::string& type, long menuId);

    // Cancels every countdown of the registry, the boot cycle's included.
    void removeTimeKey();
    // Dismisses every mall window of both skins.
    void removeZelSubviews();
    // A payment succeeded: the open windows reload.
    void postOrderNotification();

private:
    ZelPropsSDK() = default;
    void openGuarded(const std::string& type, bool ZelPropsSDK::*flag);
    void showWindow(const std::string& type, long menuId, const ZelJHMenuList& menus);

    ZelDetectParam detect_;
    bool isStartTimer_ = false;
    bool isOpenGiftProps_ = false;
    bool isOpenHallProps_ = false;
    bool isOpenDiscountProps_ = false;
    std::weak_ptr<ZelPropsSDKDelegate> delegate_;
    std::shared_ptr<publisher::ZelJSuperRoleModel> roleModel_;
    // The account (super_user_id) of the login under way: none at launch and after logout.
    std::optional<std::string> loginAccount_;
    std::string devicesInfo_;
    std::string platformId_;
};

}  // namespace mall
