#pragma once
// Fixture of the user centre's page tests: the pay screens' fixture (channel server's
// stand-in answering the account paths, a logged-in player, manual time, a key window),
// the user centre registered, and the centre opened by a tap on the floating button with
// its home page's first summary landed.
#include <memory>
#include <string>

#include "platform/device/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/UserCentre.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"
#include "sdk/channel/usercentre/VTSuUserVC.h"
#include "tests/sdk/channel/pay/PayUiFixture.h"

namespace testsupport {

class UserCentreHomeTest : public PayUiTest {
protected:
    void SetUp() override {
        PayUiTest::SetUp();
        channel::HOBHelperBtn::reset();
        channel::HelperButton::install(nullptr);
        channel::registerUserCentre();
        ui::AlertRecorder::shared().clear();
        device::Pasteboard::general().reset();
        showRoot();
    }
    void TearDown() override {
        channel::HOBHelperBtn::reset();
        channel::HelperButton::install(nullptr);
        device::Pasteboard::general().reset();
        root.reset();
        PayUiTest::TearDown();
    }

    // A summary reply whose uinfo holds the given members (JSON text) besides the account name.
    static std::string summary(const std::string& uinfoMembers) {
        return std::string(R"({"a":1,"b":"","c":{"uinfo":{"user_login":"player01")") + (uinfoMembers.empty() ? "" : ",") +
               uinfoMembers + R"(},"coupon":{"money":"35.5","count":3}}})";
    }

    // A tap on the floating button, then the home page's summary.
    std::shared_ptr<channel::VTSuUserVC> openHome() {
        auto button = channel::HOBHelperBtn::shared();
        button->setHidden(false);
        const ui::Point at{button->center().x - 15, button->center().y};
        auto& touches = ui::TouchDispatcher::shared();
        const long id = nextTouch++;
        touches.send({id, ui::TouchPhase::Began, at});
        touches.send({id, ui::TouchPhase::Ended, at});
        advance(1);
        auto home = std::dynamic_pointer_cast<channel::VTSuUserVC>(homeNav() ? homeNav()->viewControllers().front() : nullptr);
        if (home) waitForRequests(channel::endpoint::sdkhomexiaoIndex, ++summaries);
        return home;
    }
    std::shared_ptr<channel::VTSuTabBarVC> centre() const {
        return std::dynamic_pointer_cast<channel::VTSuTabBarVC>(root->presentedViewController());
    }
    std::shared_ptr<ui::NavigationController> homeNav() const {
        auto tabs = centre();
        return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().front()) : nullptr;
    }
    // The alert on screen now (the newest).
    static std::shared_ptr<ui::AlertController> alertOnScreen() {
        auto alerts = ui::AlertRecorder::shared().visibleAlerts();
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<ui::AlertController>(alerts.back());
    }

    int summaries = 0;
    long nextTouch = 1;
};

}  // namespace testsupport
