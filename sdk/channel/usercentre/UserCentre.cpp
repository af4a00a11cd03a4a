#include "sdk/channel/usercentre/UserCentre.h"

#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/login/LoginScenes.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/VTSuBillVC.h"
#include "sdk/channel/usercentre/VTSuCouponSubView.h"
#include "sdk/channel/usercentre/VTSuCouponVC.h"
#include "sdk/channel/usercentre/VTSuMyCouponVC.h"
#include "sdk/channel/usercentre/VTSuOrderVC.h"
#include "sdk/channel/usercentre/VTSuPhoneForms.h"
#include "sdk/channel/usercentre/VTSuRzView.h"
#include "sdk/channel/usercentre/VTSuSubNameVC.h"
#include "sdk/channel/usercentre/VTSuUserVC.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"
#include "sdk/channel/usercentre/VTUserMsgVC.h"

namespace channel {
namespace {

void nib(const char* name, ui::ViewPtr (*make)()) {
    if (ui::SceneRegistry::shared().hasNib(name)) return;
    VTScenes::registerNib(name, [make] { return std::vector<ui::ViewPtr>{make()}; });
}

template <class Controller>
void scene(const char* identifier) {
    if (ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, identifier)) return;
    VTScenes::registerScene(VTScenes::kSuTabBarVC, identifier, [] { return ui::makeController<Controller>(); });
}

}  // namespace

void registerUserCentre() {
    registerUserCentreScenes();
    if (!HelperButton::isInstalled()) HelperButton::install([] { return HOBHelperBtn::shared(); });
}

void registerUserCentreScenes() {
    // The home page's forms include the login window's real-name, password and web views.
    registerLoginScenes();
    scene<VTSuWebVC>("VTSuWebVC");
    scene<VTSuUserVC>("VTSuUserVC");
    scene<VTSuSubNameVC>("VTSuSubNameVC");
    nib("VTSuSuNameCell", &VTSuSuNameCell::makeNib);
    nib("VTSuBangView", &VTSuBangView::makeNib);
    nib("VTSuJieView", &VTSuJieView::makeNib);
    nib("VTSuRzView", &VTSuRzView::makeNib);
    scene<VTSuBillVC>("VTSuBillVC");
    nib("VTSuBillCell", &VTSuBillCell::makeNib);
    scene<VTSuCouponVC>("VTSuCouponVC");
    nib("VTSuCouponCell", &VTSuCouponCell::makeNib);
    nib("VTSuCouponSubView", &VTSuCouponSubView::makeNib);
    nib("VTSuCouponSubViewCol", &VTSuCouponSubViewCol::makeNib);
    nib("VTSuMyCouponCell", &VTSuMyCouponCell::makeNib);
    scene<VTUserMsgVC>("VTUserMsgVC");
    nib("VTUserMsgCell", &VTUserMsgCell::makeNib);
    scene<VTSuOrderVC>("VTSuOrderVC");
    nib("VTSuOrderCell", &VTSuOrderCell::makeNib);
}

}  // namespace channel
