/*
 * Wires the user centre into the SDK. Scenes and nibs go through once-only registrations, and the
 * button factory is installed only when no helper button is installed yet, so repeated calls add
 * nothing.
 */
#include "sdk/channel/usercentre/UserCentre.h"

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
void registerUserCentre() {
    registerUserCentreScenes();
    // The factory returns the process-wide button. Whoever asks the HelperButton registry
    // therefore gets the button HOBHelperBtn::shared makes on first use, added to the top window
    // of that moment.
    if (!HelperButton::isInstalled()) HelperButton::install([] { return HOBHelperBtn::shared(); });
}

void registerUserCentreScenes() {
    // The home page's forms include the login window's real-name, password and web views.
    registerLoginScenes();
    // Each scene is tied to the user centre storyboard name kSuTabBarVC under its class name. Each
    // nib name maps to that type's makeNib factory.
    VTScenes::registerSceneOnce<VTSuWebVC>(VTScenes::kSuTabBarVC, "VTSuWebVC");
    VTScenes::registerSceneOnce<VTSuUserVC>(VTScenes::kSuTabBarVC, "VTSuUserVC");
    VTScenes::registerSceneOnce<VTSuSubNameVC>(VTScenes::kSuTabBarVC, "VTSuSubNameVC");
    // These nib names must match the identifiers the pages register on their tables; VTSuBillVC,
    // for one, registers its cell under kCellId.
    VTScenes::registerNibOnce("VTSuSuNameCell", &VTSuSuNameCell::makeNib);
    VTScenes::registerNibOnce("VTSuBangView", &VTSuBangView::makeNib);
    VTScenes::registerNibOnce("VTSuJieView", &VTSuJieView::makeNib);
    VTScenes::registerNibOnce("VTSuRzView", &VTSuRzView::makeNib);
    VTScenes::registerSceneOnce<VTSuBillVC>(VTScenes::kSuTabBarVC, "VTSuBillVC");
    VTScenes::registerNibOnce("VTSuBillCell", &VTSuBillCell::makeNib);
    VTScenes::registerSceneOnce<VTSuCouponVC>(VTScenes::kSuTabBarVC, "VTSuCouponVC");
    VTScenes::registerNibOnce("VTSuCouponCell", &VTSuCouponCell::makeNib);
    VTScenes::registerNibOnce("VTSuCouponSubView", &VTSuCouponSubView::makeNib);
    VTScenes::registerNibOnce("VTSuCouponSubViewCol", &VTSuCouponSubViewCol::makeNib);
    VTScenes::registerNibOnce("VTSuMyCouponCell", &VTSuMyCouponCell::makeNib);
    VTScenes::registerSceneOnce<VTUserMsgVC>(VTScenes::kSuTabBarVC, "VTUserMsgVC");
    VTScenes::registerNibOnce("VTUserMsgCell", &VTUserMsgCell::makeNib);
    VTScenes::registerSceneOnce<VTSuOrderVC>(VTScenes::kSuTabBarVC, "VTSuOrderVC");
    VTScenes::registerNibOnce("VTSuOrderCell", &VTSuOrderCell::makeNib);
}

}  // namespace channel
