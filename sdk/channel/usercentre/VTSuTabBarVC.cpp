#include "sdk/channel/usercentre/VTSuTabBarVC.h"

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/controllers/VTNavigationController.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/login/HelperButton.h"
#include "sdk/channel/usercentre/UserCentre.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {
namespace {

using foundation::percentEncode;

constexpr const char* kSelectedTitleColor = "#3366CC";

std::shared_ptr<VTSuWebVC> webPage(const std::string& name, const std::string& url) {
    auto page = std::dynamic_pointer_cast<VTSuWebVC>(
        VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuWebVC"));
    if (!page) page = ui::make<VTSuWebVC>();
    page->setName(name);
    page->setUrl(url);
    return page;
}

// A tab whose page is not part of this build yet shows an empty white page.
ui::ViewControllerPtr emptyPage() {
    auto page = ui::make<ui::ViewController>();
    page->view()->setBackgroundColor(ui::Color::whiteColor());
    return page;
}

// A tab of the community pages when they are in the build.
ui::ViewControllerPtr communityPage(const char* scene) {
    ui::ViewControllerPtr page;
    if (ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, scene))
        page = VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, scene);
    return page ? page : emptyPage();
}

}  // namespace

void VTSuTabBarVC::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    ui::TabBarAppearance appearance;
    appearance.backgroundColor = ui::Color::whiteColor();
    appearance.selectedTitleColor = KQExtention::colorWithHexString(kSelectedTitleColor);
    // The other tabs' titles in a grey that reads on the white bar.
    appearance.normalTitleColor = ui::Color::white(0.43);
    appearance.shadowImage = VTColor::imageWithColor(ui::Color::rgb255(250, 250, 250));
    tabBar()->setStandardAppearance(appearance);
    tabBar()->setScrollEdgeAppearance(appearance);
    addChildVcs();
}

void VTSuTabBarVC::addChildVcs() {
    registerUserCentreScenes();
    auto weak = weakSelf<VTSuTabBarVC>();

    // The home page comes from its scene once the account pages are in the build.
    ui::ViewControllerPtr home;
    if (ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, "VTSuUserVC"))
        home = VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuUserVC");
    if (auto page = std::dynamic_pointer_cast<SuHomePage>(home)) {
        page->setLogoutBlock([weak] {
            if (auto self = weak.lock()) self->logoutFromHome();
        });
    }
    addChildViewController(home ? home : emptyPage(), "我的", "vt_tabbar_one0", "vt_tabbar_one1");
    // The welfare and strategy tabs come from the community pages' scenes.
    addChildViewController(communityPage("VTSuWelfareVC"), "福利", "vt_tabbar_two0", "vt_tabbar_two1");
    addChildViewController(webPage("任务", taskPageURL()), "任务", "vt_tabbar_three0", "vt_tabbar_three1");
    addChildViewController(communityPage("VTSuStrategyVC"), "攻略", "vt_tabbar_four0", "vt_tabbar_four1");
    addChildViewController(webPage("客服", customerServiceURL()), "客服", "vt_tabbar_five0", "vt_tabbar_five1");
}

void VTSuTabBarVC::addChildViewController(const ui::ViewControllerPtr& controller, const std::string& title,
                                          const std::string& image, const std::string& selectedImage) {
    if (!controller) return;
    auto drawn = [](const std::string& name) {
        auto picture = VTColor::sdkImageNamed(name);
        return picture ? picture->imageWithRenderingMode(ui::ImageRenderingMode::AlwaysOriginal) : nullptr;
    };
    ui::TabBarItem& item = controller->tabBarItem();
    item.title = title;
    item.image = drawn(image);
    item.selectedImage = drawn(selectedImage);
    auto nav = ui::make<VTNavigationController>(controller);
    nav->tabBarItem() = item;
    addChildViewController(nav);
}

void VTSuTabBarVC::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    if (presentedViewController() || isShouldDismiss_) {
        ui::TabBarController::dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    foundation::log(foundation::LogLevel::Debug, "channel", "user centre: dismiss request dropped");
}

void VTSuTabBarVC::logoutFromHome() {
    isShouldDismiss_ = true;
    // Held for the call: the block may drop the last other owner of the centre.
    auto self = shared_from_this();
    if (logoutBlock_) logoutBlock_();
    dismissViewControllerAnimated(true);
}

void VTSuTabBarVC::closeFrom(ui::NavigationController& nav) {
    nav.dismissViewControllerAnimated(true, [] {
        if (!ShareVale::sharedInstance()->isHideSuspend()) HelperButton::show();
    });
}

std::string VTSuTabBarVC::taskPageURL() {
    auto share = ShareVale::sharedInstance();
    const foundation::Value userName = share->userName();
    if (userName.stringValue().empty()) {
        foundation::log(foundation::LogLevel::Warning, "channel", "task page: no player logged in");
        return {};
    }
    const std::string name = userName.description();
    const std::string logintime = URLEncode::getNowTimeTimestamp();
    // The salt is shared with the channel server and never logged.
    const std::string salt = foundation::Settings::shared().string("channel.taskPageSalt");
    const std::string sign = URLEncode::md5String("username=" + name + "&appkey=" + salt + "&logintime=" + logintime);
    // Values are escaped so that none can add or change a parameter; the sign stays over
    // the raw values.
    return endpoint::url(endpoint::agreementRw) + "?username=" + percentEncode(name) +
           "&device=ios&imel=" + percentEncode(device::DeviceFacts::advertisingIdentifier()) +
           "&gameid=" + percentEncode(share->gameID().stringValue()) + "&logintime=" + logintime + "&sign=" + sign;
}

std::string VTSuTabBarVC::customerServiceURL() {
    auto share = ShareVale::sharedInstance();
    // A value the app does not have is sent empty, never as a word for nothing.
    return endpoint::url(endpoint::sdkservicesdkSdkKefuIndex) + "?username=" +
           percentEncode(share->userName().stringValue()) + "&type=ios&cpsId=" +
           percentEncode(share->chanelid().stringValue()) + "&appid=" + percentEncode(share->appID().stringValue());
}

}  // namespace channel
