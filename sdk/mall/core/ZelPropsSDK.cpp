#include "sdk/mall/core/ZelPropsSDK.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"

namespace mall {
namespace {

std::unique_ptr<ZelPropsSDK>& sharedSDK() {
    static std::unique_ptr<ZelPropsSDK> sdk;
    return sdk;
}

// Bumped when the facade is replaced (tests): its pending resets do not touch the new one.
unsigned long instanceEpoch = 0;

}  // namespace

ZelPropsSDK& ZelPropsSDK::sharedInstance() {
    if (!sharedSDK()) sharedSDK().reset(new ZelPropsSDK());
    return *sharedSDK();
}

foundation::LoginNumber& ZelPropsSDK::logins() {
    static foundation::LoginNumber number("ZelJH");
    return number;
}

void ZelPropsSDK::resetSharedInstance() {
    sharedSDK().reset();
    logins().end();
    ++instanceEpoch;
}

void ZelPropsSDK::props_initDatasWithDevicesInfoPlatformId(const std::string& devicesInfo,
                                                           const std::string& platformId) {
    isStartTimer_ = false;
    isOpenGiftProps_ = false;
    isOpenHallProps_ = false;
    isOpenDiscountProps_ = false;
    devicesInfo_ = devicesInfo;
    platformId_ = platformId;
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(foundation::Value::array(), kPopViewMenu);
    defaults->synchronize();
}

void ZelPropsSDK::props_roleUpdateWithRoleModel(std::shared_ptr<publisher::ZelJSuperRoleModel> role) {
    if (!foundation::RunLoop::main().isCurrentThread()) {
        foundation::dispatch::mainQueue()->async(
            [role = std::move(role)]() mutable { sharedInstance().props_roleUpdateWithRoleModel(std::move(role)); });
        return;
    }
    // A role of another account than the login under way's: that login ended without a
    // logout (the publisher's picker entered an alt account). It ends here as at a logout,
    // with its timers, online reports, windows and queued popups, and this role begins the
    // account's own login.
    if (role && loginAccount_ && *loginAccount_ != role->super_user_id()) props_logout();
    if (role) loginAccount_ = role->super_user_id();
    roleModel_ = std::move(role);
    // The timers count as started only once a boot report of this login has started
    // them: a failed first report leaves the flag off, so the next role report tries again.
    // The transport drops the report's reply once this login has ended.
    ZelJHTool::sharedInstance().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(
        roleModel_, isStartTimer_, true,
        [](const ZelJHMenuMap&) {
            if (sharedSDK()) sharedSDK()->isStartTimer_ = true;
        },
        nullptr);
}

void ZelPropsSDK::props_logout() {
    isStartTimer_ = false;
    loginAccount_.reset();
    logins().end();
    removeTimeKey();
    removeZelSubviews();
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(foundation::Value::array(), kPopViewMenu);
    defaults->synchronize();
    foundation::NotificationCenter::defaultCenter().post(kZelPropsLogoutNotification, nullptr,
                                                         foundation::Value::dictionary({{"islogout", "1"}}));
}

void ZelPropsSDK::openGuarded(const std::string& type, bool ZelPropsSDK::*flag) {
    if (this->*flag) return;
    // The flag's reset 2 s after a request does not wait for the window to close: a window
    // of the type still on the screen refuses the request too, so no second window of the
    // type opens over it (both would count down and cancel under the same keys).
    for (const auto& window : openPropsWindows())
        if (window->windowType() == type) return;
    getShowMenuDatasWithTypeMenuid(type, 0);
    // The guard holds from the window's appearance until its close or this reset.
    foundation::dispatch::after(2.0, foundation::dispatch::mainQueue(), [flag, epoch = instanceEpoch] {
        if (sharedSDK() && epoch == instanceEpoch) sharedSDK().get()->*flag = false;
    });
}

void ZelPropsSDK::props_openPropsShop() { openGuarded("1", &ZelPropsSDK::isOpenGiftProps_); }
void ZelPropsSDK::props_openResourceStore() { openGuarded("2", &ZelPropsSDK::isOpenHallProps_); }
void ZelPropsSDK::props_openSuperDiscount() { openGuarded("3", &ZelPropsSDK::isOpenDiscountProps_); }

void ZelPropsSDK::openMenuid(long menuId) { getShowMenuDatasWithTypeMenuid(menuId == 15 ? "2" : "3", menuId); }

void ZelPropsSDK::getShowMenuDatasWithTypeMenuid(const std::string& type, long menuId) {
    if (detect_.zel_detectContainsEmptyString(roleModel_)) return;
    ZelJHTool::sharedInstance().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(
        roleModel_, false, false,
        [type, menuId](const ZelJHMenuMap& map) {
            if (!sharedSDK()) return;
            auto it = map.find(type);
            if (it == map.end() || it->second.empty()) {
                // Only one nothing-configured popup at a time.
                if (auto host = zelHostWindow())
                    for (const auto& sub : host->subviews())
                        if (auto pop = std::dynamic_pointer_cast<ZelJHNoSetPopView>(sub)) pop->dissmiss();
                ZelJHNoSetPopView::create()->show();
                return;
            }
            sharedSDK()->showWindow(type, menuId, it->second);
        },
        nullptr);
}

void ZelPropsSDK::showWindow(const std::string& type, long menuId, const ZelJHMenuList& menus) {
    bool portrait = !publisher::ZelJHIsLandscape();
    auto window = ZelPropsClasses::makeWindow(type, portrait);
    if (!window) {
        foundation::log(foundation::LogLevel::Warning, "ZelPropsSDK",
                        "no window of type " + type + (portrait ? " (portrait)" : " (landscape)"));
        return;
    }
    window->setUserInfo(roleModel_);
    window->setMenuInfo(menus);
    if (type == "1") {
        window->setPropsCloseBlock([](long closeType) {
            if (!sharedSDK()) return;
            auto delegate = sharedSDK()->delegate();
            if (closeType == 1 && delegate) delegate->props_rechargeCallBack("openChargeView");
            sharedSDK()->isOpenGiftProps_ = false;
        });
    } else if (type == "2") {
        window->setPropsCloseBlock([](long) {
            if (sharedSDK()) sharedSDK()->isOpenHallProps_ = false;
        });
    } else {
        window->setPropsCloseBlock([](long) {
            if (sharedSDK()) sharedSDK()->isOpenDiscountProps_ = false;
        });
    }
    // The index of the asked menu; when it is listed twice the later entry wins.
    long index = 0;
    if (menuId != 0)
        for (std::size_t i = 0; i < menus.size(); ++i)
            if (menus[i] && foundation::Value(menus[i]->menuId()).integerValue() == menuId) index = static_cast<long>(i);
    window->showWithIndex(index);
    if (type == "1") isOpenGiftProps_ = true;
    else if (type == "2") isOpenHallProps_ = true;
    else isOpenDiscountProps_ = true;
}

void ZelPropsSDK::removeTimeKey() {
    ZelJHCountdown& countdown = ZelJHCountdown::shareInstance();
    for (const std::string& key : countdown.timerKeys()) countdown.cancelTimer(key);
}

void ZelPropsSDK::removeZelSubviews() {
    for (const auto& window : openPropsWindows()) window->dissmiss();
}

void ZelPropsSDK::postOrderNotification() {
    foundation::NotificationCenter::defaultCenter().post(kZelPropsPaySuccessNotification);
}

}  // namespace mall
