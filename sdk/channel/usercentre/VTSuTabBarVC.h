#pragma once
// The user centre: five tabs ("我的", "福利", "任务", "攻略", "客服"), each in its own
// navigation stack, presented full screen over the game by the floating button and built
// anew at each tap. It closes by the back button of a tab's root page or by a logout from
// the home tab; any other request to dismiss it is dropped.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace channel {

// The home tab's page: it runs the block when the player logs out.
class SuHomePage {
public:
    virtual ~SuHomePage() = default;
    virtual void setLogoutBlock(std::function<void()> block) = 0;
};

class VTSuTabBarVC : public ui::TabBarController {
public:
    UI_CONTROLLER_CLASS(VTSuTabBarVC, ui::TabBarController)
    using ui::TabBarController::addChildViewController;

    enum Tab : long { kHomeTab = 0, kWelfareTab = 1, kTaskTab = 2, kStrategyTab = 3, kServiceTab = 4 };

    static constexpr const char* kLogoutTitle = "注销";

    // Run when the player logs out from the home tab.
    void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
    bool isShouldDismiss() const { return isShouldDismiss_; }
    void setIsShouldDismiss(bool v) { isShouldDismiss_ = v; }

    // Appearance, then the tabs.
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    // Its pages are laid out for portrait alone: presented over a landscape game, the
    // interface turns for it and back.
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::Portrait;
    }
    // Passes only while the centre presents another screen or after a logout started;
    // otherwise the request is dropped and its completion never runs.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr) override;

    // Adds a tab: the controller with the title and the two SDK images (drawn as they are,
    // never tinted) in a new SDK navigation stack.
    void addChildViewController(const ui::ViewControllerPtr& controller, const std::string& title,
                                const std::string& image, const std::string& selectedImage);

    // The home tab's logout: marks the centre as closing, runs the logout block and
    // dismisses the centre.
    void logoutFromHome();

    // Closes the user centre from the root page of one of its tabs; the floating button
    // shows again unless the player hid it.
    static void closeFrom(ui::NavigationController& nav);

    // The task page: the player's signed address, with a fresh login time at each call;
    // "" without a logged-in player.
    static std::string taskPageURL();
    // The customer-service page of the player, the channel and the app.
    static std::string customerServiceURL();

private:
    void addChildVcs();

    std::function<void()> logoutBlock_;
    bool isShouldDismiss_ = false;
};

}  // namespace channel
