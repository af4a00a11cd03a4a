// The floating button, its online-time report and the user centre's frame against the
// channel server's stand-in (with a logged-in player) on the manual clock: docking, the touch state machine, the
// report's ticks, the signed task page, the web page's link check and back button, and
// the centre's dismiss guard and logout.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/login/VTGameOverView.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/UserCentre.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"
#include "tests/sdk/channel/pay/PayUiFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// The home tab as the user centre's home page will be: it keeps the logout block.
class FakeHomePage : public ui::ViewController, public SuHomePage {
public:
    UI_CONTROLLER_CLASS(FakeHomePage, ui::ViewController)
    void setLogoutBlock(std::function<void()> block) override { logout = std::move(block); }
    std::function<void()> logout;
};

class UserCentreFrameTest : public testsupport::PayUiTest {
protected:
    // Each test starts with no recorded web loads and a fresh floating button: resetting the
    // button's singleton and clearing the installed helper makes the next HOBHelperBtn::shared()
    // build a new button on the window that showRoot() sets up.
    void SetUp() override {
        PayUiTest::SetUp();
        ui::WebViewRecorder::shared().clear();
        HOBHelperBtn::reset();
        HelperButton::install(nullptr);
        registerUserCentre();
        showRoot();
    }
    void TearDown() override {
        // The button and helper are dropped before root and the pay fixture are torn down, so no
        // test's button outlives its window.
        HOBHelperBtn::reset();
        HelperButton::install(nullptr);
        root.reset();
        PayUiTest::TearDown();
    }


    // One finger: down at the first point, a move to each point between, lifted (or
    // cancelled) at the last; then the animations run out.
    void touch(const std::vector<ui::Point>& path, ui::TouchPhase end = ui::TouchPhase::Ended) {
        // A two-point path sends only Began and the end phase, which is a tap. Each point between
        // the first and the last becomes one Moved, with 0.02 s of clock between moves so the
        // button's follow animation advances while the finger moves.
        auto& touches = ui::TouchDispatcher::shared();
        // Every touch takes a new id, so a touch is never read as a continuation of an earlier one
        // with the same id.
        const long id = nextTouch++;
        touches.send({id, ui::TouchPhase::Began, path.front()});
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            touches.send({id, ui::TouchPhase::Moved, path[i]});
            advance(0.02);
        }
        touches.send({id, end, path.back()});
        // One second lets the docking animation or the centre's presentation finish before the
        // caller checks the result.
        advance(1);
    }
    // A drag from the visible half of the button to the point, released there.
    void dragButtonTo(ui::Point to) {
        auto button = HOBHelperBtn::shared();
        // The button starts half beyond the right edge (x from 345 to 405 on a 375-point screen),
        // so 15 points left of its centre (360) lands on the visible half.
        const ui::Point from{button->center().x - 15, button->center().y};
        // The starting point is repeated because the first Moved of a touch never moves the button
        // (see TouchStateMachineOpensTheCentreOnlyForTaps). The six steps that follow are what
        // drag it, and the sixth step already equals `to`.
        std::vector<ui::Point> path{from, from};
        for (int i = 1; i <= 6; ++i)
            path.push_back({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
        path.push_back(to);
        touch(path);
    }
    std::shared_ptr<VTSuTabBarVC> centre() const {
        // This is null when nothing is presented on root or when the presented controller is not
        // the tab bar.
        return std::dynamic_pointer_cast<VTSuTabBarVC>(root->presentedViewController());
    }
    std::shared_ptr<VTSuTabBarVC> openCentre() {
        auto button = HOBHelperBtn::shared();
        button->setHidden(false);
        const ui::Point at{button->center().x - 15, button->center().y};
        // Began and Ended at the same point with no move between them is a tap, which presents the
        // centre when there is a screen to present on.
        touch({at, at});
        return centre();
    }
    // The web page at the root of a tab.
    std::shared_ptr<VTSuWebVC> tabPage(const std::shared_ptr<VTSuTabBarVC>& tabs, long index) const {
        // Each tab is expected to be a navigation controller. The result is null when a tab is not
        // one or its root is not a web page, and at() throws for an index past the last tab.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(index));
        return nav ? std::dynamic_pointer_cast<VTSuWebVC>(nav->viewControllers().front()) : nullptr;
    }
    std::string webPage(const char* path) const { return channelServer->baseUrl() + path; }

    // The id of the next simulated touch. It only grows, so ids stay unique within a test.
    long nextTouch = 1;
};

// ---- the floating button

TEST_F(UserCentreFrameTest, ButtonIsMadeOnceHalfBeyondTheRightEdgeOfTheTopWindow) {
    auto button = HOBHelperBtn::shared();
    EXPECT_EQ(HOBHelperBtn::shared(), button);
    EXPECT_EQ(std::dynamic_pointer_cast<HOBHelperBtn>(HelperButton::shared()), button);
    EXPECT_EQ(button->superview(), window.get());
    // On a 375-point-wide portrait screen, a 60x90 button at x 345 has its centre at (375, 75):
    // half of its width lies beyond the right edge.
    EXPECT_EQ(button->frame(), (ui::Rect{375 - 30, 30, 60, 90}));
    EXPECT_EQ(button->alpha(), 0.5);
    EXPECT_EQ(button->status(), 0);
    // Portrait gives screenFlag 1 and landscape gives 0, as the table in
    // ReleasedDragDocksByTheTable asserts.
    EXPECT_EQ(button->screenFlag(), 1);
    EXPECT_TRUE(button->currentImage());
    HelperButton::hide();
    EXPECT_TRUE(button->isHidden());
    HelperButton::show();
    EXPECT_FALSE(button->isHidden());
}

TEST_F(UserCentreFrameTest, ReleasedDragDocksByTheTable) {
    struct Case {
        const char* name;
        bool landscape;
        double bottomInset;
        ui::Point release, centre;
        int status;
        double alpha;
    };
    // Each row gives a screen, a release point and the resting centre, status and alpha. The
    // button docks half off the nearest edge at alpha 0.5 for the sides and 0.51 for the top and
    // bottom, or stays in full view (status 1) when docking would put it under the bottom inset.
    // For example, a portrait release at (200, 40) near the top ends at (200, 60), fully shown.
    const Case cases[] = {
        {"portrait, left", false, 0, {40, 300}, {0, 300}, 0, 0.5},
        {"portrait with inset, left", false, 34, {40, 300}, {0, 300}, 0, 0.5},
        {"landscape, left", true, 0, {40, 200}, {0, 200}, 0, 0.5},
        {"landscape with inset, left: shown in full", true, 21, {40, 200}, {60, 200}, 1, 0.51},
        {"portrait, top: shown in full", false, 0, {200, 40}, {200, 60}, 1, 0.51},
        {"landscape, top", true, 0, {300, 40}, {300, 0}, 0, 0.51},
        {"portrait, right", false, 0, {340, 300}, {375, 300}, 0, 0.5},
        {"landscape with inset, right", true, 21, {630, 200}, {667, 200}, 0, 0.5},
        {"portrait, bottom", false, 0, {200, 640}, {200, 667}, 0, 0.51},
        {"landscape, bottom", true, 0, {300, 350}, {300, 375}, 0, 0.51},
        {"portrait, bottom right corner", false, 0, {350, 650}, {350, 667}, 0, 0.51},
        {"portrait with inset, away from every edge", false, 34, {200, 300}, {200, 300}, 1, 0.51},
        {"landscape with inset, away from every edge", true, 21, {300, 200}, {300, 200}, 1, 0.51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button each row, because the button reads the screen's orientation when it is
        // made.
        HOBHelperBtn::reset();
        ui::DeviceProfile profile;
        profile.orientation = c.landscape ? ui::InterfaceOrientation::LandscapeLeft : ui::InterfaceOrientation::Portrait;
        if (c.bottomInset > 0)
            profile.safeAreaInsets = c.landscape ? ui::EdgeInsets{0, 44, c.bottomInset, 44} : ui::EdgeInsets{44, 0, c.bottomInset, 0};
        ui::Screen::main().setProfile(profile);
        // showRoot() runs again so the window and root controller take on the new profile before
        // the button is made.
        showRoot();
        auto button = HOBHelperBtn::shared();
        ASSERT_EQ(button->screenFlag(), c.landscape ? 0 : 1);
        dragButtonTo(c.release);
        EXPECT_FALSE(centre()) << "a drag never opens the user centre";
        EXPECT_FALSE(button->isMoving());
        EXPECT_EQ(button->touchCount(), 0);
        EXPECT_EQ(button->center(), c.centre);
        EXPECT_EQ(button->status(), c.status);
        EXPECT_DOUBLE_EQ(button->alpha(), c.alpha);
        // Only a button half-hidden at the right (alpha 0.5, centre x above 0) shifts its image by
        // 30. For example, "portrait, right" at x 375 expects 30, and "portrait, left" at x 0
        // expects 0.
        EXPECT_EQ(button->imageEdgeInsets().right, c.alpha == 0.5 && c.centre.x > 0 ? 30 : 0);
    }
}

TEST_F(UserCentreFrameTest, DragMovesTheButtonAtSixHundredPointsPerSecond) {
    auto button = HOBHelperBtn::shared();
    auto& touches = ui::TouchDispatcher::shared();
    touches.send({1, ui::TouchPhase::Began, {360, 75}});
    // The first move is absorbed, so the second move is the one that starts the drag.
    touches.send({1, ui::TouchPhase::Moved, {360, 75}});
    touches.send({1, ui::TouchPhase::Moved, {375, 375}});  // 300 points from the centre
    EXPECT_TRUE(button->isMoving());
    // The model centre jumps to the finger at once, while the drawn frame catches up by animation.
    EXPECT_EQ(button->center(), (ui::Point{375, 375}));
    advance(0.25);
    // A 300-point move at 600 points per second takes 0.5 s, so after 0.25 s the drawn centre
    // (origin y plus half of the 90-point height) is about halfway, at 75 + 150 = 225.
    EXPECT_NEAR(button->presentationFrame().origin.y + 45, 75 + 150, 1);
    advance(0.3);
    // By 0.55 s the 0.5 s animation is over and the drawn centre sits on the finger at y 375.
    EXPECT_NEAR(button->presentationFrame().origin.y + 45, 375, 0.01);
    touches.send({1, ui::TouchPhase::Ended, {375, 375}});
    advance(1);
}

TEST_F(UserCentreFrameTest, TouchStateMachineOpensTheCentreOnlyForTaps) {
    auto button = HOBHelperBtn::shared();
    const ui::Point start{360, 75};
    auto& touches = ui::TouchDispatcher::shared();

    // The first move only counts, however far it goes; later moves within 30 points of the
    // centre keep the touch a tap.
    touches.send({1, ui::TouchPhase::Began, start});
    // The first move is far off, yet the button stays put and it is counted as one touch.
    touches.send({1, ui::TouchPhase::Moved, {100, 500}});
    EXPECT_EQ(button->center(), (ui::Point{375, 75}));
    EXPECT_EQ(button->touchCount(), 1);
    // (390, 90) is about 21 points from the centre (375, 75), which is within 30, so the touch is
    // still a tap.
    touches.send({1, ui::TouchPhase::Moved, {390, 90}});
    EXPECT_EQ(button->touchCount(), 1);
    EXPECT_FALSE(button->isMoving());
    touches.send({1, ui::TouchPhase::Ended, {390, 90}});
    advance(1);
    auto tabs = centre();
    ASSERT_TRUE(tabs);
    // Presenting the centre hides the button without moving it from its dock.
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->center(), (ui::Point{375, 75}));
}

TEST_F(UserCentreFrameTest, DragThatEndsOutsideLeavesTheNextTapOpeningTheCentre) {
    for (ui::TouchPhase end : {ui::TouchPhase::Ended, ui::TouchPhase::Cancelled}) {
        SCOPED_TRACE(end == ui::TouchPhase::Ended ? "ended outside" : "cancelled");
        HOBHelperBtn::reset();
        showRoot();
        auto button = HOBHelperBtn::shared();
        auto& touches = ui::TouchDispatcher::shared();
        const long id = nextTouch++;
        touches.send({id, ui::TouchPhase::Began, {360, 75}});
        touches.send({id, ui::TouchPhase::Moved, {360, 75}});
        // A second move 30 or more points from the centre starts a real drag.
        touches.send({id, ui::TouchPhase::Moved, {200, 300}});
        ASSERT_TRUE(button->isMoving());
        advance(1);
        // Far beyond the button, where it never followed.
        touches.send({id, end, {20, 640}});
        advance(1);
        EXPECT_FALSE(button->isMoving());
        EXPECT_EQ(button->touchCount(), 0);
        EXPECT_FALSE(centre());
        const ui::Point at = ui::TestDriver::screenCenter(*button);
        // The button is tapped at its screen centre because the drag left it at an unknown dock.
        touch({at, at});
        EXPECT_TRUE(centre());
    }
}

TEST_F(UserCentreFrameTest, TapWithNoScreenToPresentOnKeepsTheButton) {
    auto button = HOBHelperBtn::shared();
    // With no root controller there is nothing to present the centre on. The tap must then leave
    // the button shown and present nothing.
    window->setRootViewController(nullptr);
    const ui::Point at{button->center().x - 15, button->center().y};
    touch({at, at});
    EXPECT_FALSE(button->isHidden());
    EXPECT_FALSE(root->presentedViewController());
}

// ---- the online-time report

TEST_F(UserCentreFrameTest, ReportGoesOutEvery120SecondsAfterTheStart) {
    channelServer->setReply(e::loginSetTime, R"({"z":1,"b":"ok"})");
    auto button = HOBHelperBtn::shared();
    button->startTimer();
    advance(1);
    // One second after the start no report has gone out: the first one waits a full interval.
    settle();
    EXPECT_EQ(channelServer->count(e::loginSetTime), 0);
    advance(HOBHelperBtn::kReportInterval - 1);
    waitForRequests(e::loginSetTime, 1);
    auto sent = channelServer->lastRequest(e::loginSetTime);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->decoded);
    // The name and game id come from the logged-in player set up by the pay fixture.
    EXPECT_EQ(sent->field("n"), "player01");
    EXPECT_EQ(sent->field("g"), "88");
    advance(HOBHelperBtn::kReportInterval);
    waitForRequests(e::loginSetTime, 2);

    // A second start replaces the running report: one report per interval, counted anew.
    button->startTimer();
    // Two back-to-back starts must not leave two timers running. After one more interval the count
    // reaches exactly 3 and stays there after settling.
    button->startTimer();
    advance(HOBHelperBtn::kReportInterval);
    waitForRequests(e::loginSetTime, 3);
    settle();
    EXPECT_EQ(channelServer->count(e::loginSetTime), 3);
    // A reply with z 1 never locks the game.
    EXPECT_FALSE(driver.findByClass("VTGameOverView"));
}

TEST_F(UserCentreFrameTest, UsedUpPlayTimeStopsTheReportAndLocksTheGameOnce) {
    // z -2 is the reply this test treats as used-up play time. Its b text must not appear on
    // screen; the lock view is shown instead.
    channelServer->setReply(e::loginSetTime, R"({"z":-2,"b":"今日时长已用完"})");
    auto button = HOBHelperBtn::shared();
    button->startTimer();
    advance(HOBHelperBtn::kReportInterval);
    waitForRequests(e::loginSetTime, 1);
    auto locks = driver.findAllByClass("VTGameOverView");
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks.front()->superview(), window.get());
    EXPECT_FALSE(driver.findByText("今日时长已用完"));
    ASSERT_TRUE(button->timer());
    // The timer object is kept but cancelled. That is why two more intervals still leave the count
    // at 1 and a single lock view.
    EXPECT_TRUE(button->timer()->isCancelled());
    advance(2 * HOBHelperBtn::kReportInterval);
    settle();
    EXPECT_EQ(channelServer->count(e::loginSetTime), 1);
    EXPECT_EQ(driver.findAllByClass("VTGameOverView").size(), 1u);
}

// ---- the user centre

TEST_F(UserCentreFrameTest, CentreOverALandscapeGameIsShownInPortraitAndTurnsBack) {
    ui::DeviceProfile profile;
    profile.orientation = ui::InterfaceOrientation::LandscapeLeft;
    profile.safeAreaInsets = ui::EdgeInsets{0, 44, 21, 44};
    ui::Screen::main().setProfile(profile);
    showRoot();
    auto tabs = openCentre();
    ASSERT_TRUE(tabs);
    // While the centre is shown, the status bar turns to portrait even though the game runs in
    // landscape.
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_LT(tabs->view()->frame().size.width, tabs->view()->frame().size.height);
    // Plain dismisses are dropped (see CentreDropsPlainDismissesAndClosesOnLogout), so the flag is
    // set first to let this one through.
    tabs->setIsShouldDismiss(true);
    tabs->dismissViewControllerAnimated(false);
    advance(1);
    // Once the centre closes, the status bar goes back to a landscape orientation.
    EXPECT_TRUE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
}

TEST_F(UserCentreFrameTest, TapPresentsFiveTabsWithTheirPages) {
    auto tabs = openCentre();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    EXPECT_FALSE(tabs->shouldAutorotate());
    EXPECT_EQ(tabs->preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientation::Portrait);
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    const char* titles[] = {"我的", "福利", "任务", "攻略", "客服"};
    for (long i = 0; i < 5; ++i) {
        const ui::TabBarItem& item = tabs->viewControllers()[i]->tabBarItem();
        EXPECT_EQ(item.title, titles[i]);
        ASSERT_TRUE(item.image) << titles[i];
        ASSERT_TRUE(item.selectedImage) << titles[i];
        // AlwaysOriginal keeps the tab images' own colours instead of tinting them.
        EXPECT_EQ(item.image->renderingMode(), ui::ImageRenderingMode::AlwaysOriginal);
    }
    EXPECT_EQ(tabs->tabBar()->standardAppearance().selectedTitleColor, ui::Color::rgb255(0x33, 0x66, 0xCC));
    auto task = tabPage(tabs, VTSuTabBarVC::kTaskTab);
    auto service = tabPage(tabs, VTSuTabBarVC::kServiceTab);
    ASSERT_TRUE(task);
    ASSERT_TRUE(service);
    EXPECT_EQ(task->name(), "任务");
    // rfind(prefix, 0) == 0 checks that the address starts with the task page and the player's
    // name. The rest holds a time-based signature, so only the prefix is compared.
    EXPECT_EQ(task->url().rfind(webPage("Agreement/rw?username=player01&"), 0), 0u) << task->url();
    // A tab's root page is not one pushed over another, so it does not go back by popping.
    EXPECT_FALSE(task->isShowSuperVc());
    EXPECT_EQ(service->name(), "客服");
    EXPECT_EQ(service->url(), VTSuTabBarVC::customerServiceURL());
}

TEST_F(UserCentreFrameTest, TaskPageIsSignedAndEscaped) {
    foundation::Settings::shared().set("channel.taskPageSalt", "testsalt1234");
    // The name holds '&', a space and non-ASCII text, so it must be percent-encoded (UTF-8 bytes)
    // in the query.
    ShareVale::sharedInstance()->setUserName("a&b 玩家");
    // MD5 of "username=a&b 玩家&appkey=testsalt1234&logintime=<t>", worked out apart.
    const std::string query = "Agreement/rw?username=a%26b%20%E7%8E%A9%E5%AE%B6&device=ios"
                              "&imel=00000000-0000-0000-0000-000000000000&gameid=88";
    // logintime is the manual clock's current second. The sign is the expected MD5 for it and the
    // salt set above.
    EXPECT_EQ(VTSuTabBarVC::taskPageURL(),
              webPage("") + query + "&logintime=1700000000&sign=5a31a2f4df710b3d0353bc2ecae9011c");
    advance(2);
    // Two seconds later both logintime and sign change, so the address is built again on each
    // call.
    EXPECT_EQ(VTSuTabBarVC::taskPageURL(),
              webPage("") + query + "&logintime=1700000002&sign=ee26c9d7b3f283255f14671200bd248a");

    foundation::Settings::shared().set("device.advertisingId", "AD-1");
    // Once an advertising id is set, it is what the imel parameter carries.
    EXPECT_NE(VTSuTabBarVC::taskPageURL().find("&imel=AD-1&"), std::string::npos);
    EXPECT_EQ(VTSuTabBarVC::customerServiceURL(),
              webPage("sdkservicesdk/sdk_kefu_index?username=a%26b%20%E7%8E%A9%E5%AE%B6&type=ios&cpsId=agent7&appid=77"));

    // A value the app does not have is sent empty.
    ShareVale::sharedInstance()->setChanelid(Value::null());
    ShareVale::sharedInstance()->setGameID(Value::null());
    EXPECT_EQ(VTSuTabBarVC::customerServiceURL(),
              webPage("sdkservicesdk/sdk_kefu_index?username=a%26b%20%E7%8E%A9%E5%AE%B6&type=ios&cpsId=&appid=77"));
    EXPECT_NE(VTSuTabBarVC::taskPageURL().find("&gameid=&"), std::string::npos);

    ShareVale::sharedInstance()->setUserName(Value());
    // With no user name there is no task page at all: the address is empty.
    EXPECT_EQ(VTSuTabBarVC::taskPageURL(), "");
}

TEST_F(UserCentreFrameTest, PageLoadsOnlyWebAddressesAndSendsBoxLinksToTheBrowser) {
    channelServer->setReply(e::agreementRw, "<html><title>任务</title><body>tasks</body></html>");
    auto tabs = openCentre();
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(VTSuTabBarVC::kTaskTab);
    auto page = tabPage(tabs, VTSuTabBarVC::kTaskTab);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->webView()->title() == "任务"; }));
    const std::string loaded = page->webView()->URL();

    struct Case {
        const char* link;
        const char* box;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"vorta://rw", "http://127.0.0.1/box/player01", {"http://127.0.0.1/box/player01"}},
        {"http://127.0.0.1/page?next=vorta://rw&x=1", "https://box.example/p", {"https://box.example/p"}},
        {"vorta://rw", "fennBox://wap", {}},
        {"vorta://rw", "", {}},
        {"javascript:alert(1)", "http://127.0.0.1/box", {}},
        {"file:///etc/passwd", "http://127.0.0.1/box", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        device::UrlOpener::shared().reset();
        ShareVale::sharedInstance()->setIosWapBoxUrl(Value(c.box));
        page->webView()->pageFollowLink(c.link);
        settle();
        // None of the links navigates the page, and the server sees no second request for it, as
        // checked after the loop.
        EXPECT_EQ(page->webView()->URL(), loaded);
        EXPECT_EQ(device::UrlOpener::shared().opened(), c.opened);
    }
    EXPECT_EQ(channelServer->count(e::agreementRw), 1);

    // The more button opens the page's own address, and only a web address.
    device::UrlOpener::shared().reset();
    page->goToSafari();
    EXPECT_EQ(device::UrlOpener::shared().opened(), std::vector<std::string>{page->url()});
    device::UrlOpener::shared().reset();
    // A non-web address must not be handed to the browser by the more button.
    page->setUrl("fennBox://wap");
    page->goToSafari();
    EXPECT_TRUE(device::UrlOpener::shared().opened().empty());
}

TEST_F(UserCentreFrameTest, BackStepsThroughHistoryThenClosesTheCentre) {
    channelServer->setReply(e::sdkservicesdkSdkKefuIndex, "<html><title>客服</title></html>");
    channelServer->setReply(e::agreementTx, "<html><title>帮助</title></html>");
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "button hidden by the player" : "button shown");
        // The player's hide setting decides whether the button comes back once the centre closes,
        // and each pass checks it.
        ShareVale::sharedInstance()->setIsHideSuspend(hidden);
        auto tabs = openCentre();
        ASSERT_TRUE(tabs);
        tabs->setSelectedIndex(VTSuTabBarVC::kServiceTab);
        auto page = tabPage(tabs, VTSuTabBarVC::kServiceTab);
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return page->webView()->title() == "客服"; }));
        page->webView()->pageFollowLink(webPage("Agreement/tx"));
        ASSERT_TRUE(waitFor([&] { return page->webView()->title() == "帮助"; }));

        // Back first steps through the web view's history, so the centre stays open.
        page->goBack();
        ASSERT_TRUE(waitFor([&] { return page->webView()->title() == "客服"; }));
        EXPECT_EQ(centre(), tabs);

        // With no history left, back closes the whole centre, and the button goes back to the
        // player's hide setting.
        page->goBack();
        advance(1);
        EXPECT_FALSE(centre());
        EXPECT_EQ(HOBHelperBtn::shared()->isHidden(), hidden);
    }
}

TEST_F(UserCentreFrameTest, PushedPageGoesBackByPopping) {
    auto tabs = openCentre();
    ASSERT_TRUE(tabs);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    ASSERT_TRUE(nav);
    // The page is made from the scene registry the same way the centre makes its pages, and then
    // pushed over the tab's root.
    auto page = std::dynamic_pointer_cast<VTSuWebVC>(VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuWebVC"));
    ASSERT_TRUE(page);
    page->setName("活动");
    page->setUrl("about:blank");
    // This is a page pushed over another, so back pops it instead of closing the centre.
    page->setIsShowSuperVc(true);
    // The more flag puts a right bar button on the navigation item.
    page->setIsShowMore(true);
    nav->pushViewController(page, true);
    advance(1);
    EXPECT_EQ(page->navigationItem().title(), "活动");
    EXPECT_TRUE(page->navigationItem().rightBarButtonItem());
    // about:blank is not a web address, so the page records no load.
    EXPECT_TRUE(ui::WebViewRecorder::shared().entries("action").empty()) << "only web addresses load";
    page->goBack();
    advance(1);
    // Popping leaves only the tab's root, and the centre stays presented.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(centre(), tabs);
}

TEST_F(UserCentreFrameTest, CentreDropsPlainDismissesAndClosesOnLogout) {
    // The home tab is replaced with FakeHomePage so the test can reach the logout block that the
    // centre hands to it.
    VTScenes::registerScene(VTScenes::kSuTabBarVC, "VTSuUserVC", [] { return ui::makeController<FakeHomePage>(); });
    channelServer->setReply(e::loginSetTime, R"({"z":1})");
    auto button = HOBHelperBtn::shared();
    std::vector<std::pair<std::string, std::string>> failures;
    button->setFailedBlock([&](const Value& message, const Value& code) {
        failures.emplace_back(message.stringValue(), code.stringValue());
    });
    button->startTimer();
    auto tabs = openCentre();
    ASSERT_TRUE(tabs);

    bool completed = false;
    // Without the dismiss flag the centre drops this request: it stays presented and the
    // completion never runs.
    tabs->dismissViewControllerAnimated(true, [&] { completed = true; });
    advance(1);
    EXPECT_EQ(centre(), tabs);
    EXPECT_FALSE(completed);

    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().front());
    ASSERT_TRUE(nav);
    auto home = std::dynamic_pointer_cast<FakeHomePage>(nav->viewControllers().front());
    ASSERT_TRUE(home);
    ASSERT_TRUE(home->logout);
    // Logout sets the dismiss flag and closes the centre. It also reports ("注销", "-9") once
    // through the failed block, clears the report timer and hides the button.
    home->logout();
    advance(1);
    EXPECT_TRUE(tabs->isShouldDismiss());
    EXPECT_FALSE(centre());
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    EXPECT_FALSE(button->timer());
    EXPECT_TRUE(button->isHidden());
    advance(2 * HOBHelperBtn::kReportInterval);
    settle();
    // startTimer ran before the centre opened, yet not one report goes out, because logout came
    // before the first interval ended and stopped it.
    EXPECT_EQ(channelServer->count(e::loginSetTime), 0);
}

}  // namespace
