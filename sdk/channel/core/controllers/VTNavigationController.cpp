#include "sdk/channel/core/controllers/VTNavigationController.h"

#include "sdk/channel/core/controllers/BackButton.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"

namespace channel {

void VTNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    _initUI();
}

void VTNavigationController::_initUI() {
    auto bar = navigationBar();
    bar->setTitleColor(ui::Color::black());
    bar->setShadowImage(VTColor::imageWithColor(KQExtention::colorWithHexString("#f0f0f0")));
    bar->setBarTintColor(ui::Color::whiteColor());
    // The edge swipe keeps the platform's own rule: it pops when there is a screen to go back to.
}

void VTNavigationController::pushViewController(const ui::ViewControllerPtr& controller, bool) {
    if (!controller) return;
    if (!viewControllers().empty()) {
        addbackBtn(controller);
        controller->setHidesBottomBarWhenPushed(true);
    }
    ui::NavigationController::pushViewController(controller, true);
}

void VTNavigationController::addbackBtn(const ui::ViewControllerPtr& controller) {
    auto weak = weakSelf<VTNavigationController>();
    auto button = makeBackButton({0, 0, 25, 25}, "VT_nav_back.png", [weak] {
        if (auto self = weak.lock()) self->backBtnClick();
    });
    controller->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void VTNavigationController::backBtnClick() { popViewControllerAnimated(true); }

}  // namespace channel
