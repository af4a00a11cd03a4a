#pragma once
// The navigation stack of the login window and of the user centre's tabs: a white bar with
// black titles and a light grey line under it; every pushed screen gets the SDK's back
// button and hides the bottom bar, and pushes always slide.
#include "platform/ui/NavigationController.h"

namespace channel {

class VTNavigationController : public ui::NavigationController {
public:
    UI_CONTROLLER_CLASS(VTNavigationController, ui::NavigationController)
    using ui::NavigationController::NavigationController;

    void viewDidLoad() override;
    // The `animated` argument is not used: a push always animates.
    void pushViewController(const ui::ViewControllerPtr& controller, bool animated) override;
    // A 25 x 25 back button with the SDK's arrow as the controller's left bar item.
    void addbackBtn(const ui::ViewControllerPtr& controller);
    void backBtnClick();

private:
    void _initUI();
};

}  // namespace channel
