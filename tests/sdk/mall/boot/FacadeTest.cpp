// The facade: launch, the guarded openers, openMenuid, the window opener's skins and
// indexes, the nothing-configured popup, close blocks and logout.
#include "MallBootFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"

namespace malltest {
namespace {

// Every test starts after one role report whose boot reply lists menus 3, 11, 15, 12, 7 and 20,
// each with first_times 0.
class FacadeTest : public MallBootTest {
protected:
    void SetUp() override {
        MallBootTest::SetUp();
        // The reply is set before the role update so that its first /report/boot request gets
        // these menus. waitForRequests then waits until that answer is handled.
        setReply("/report/boot", bootReply({{"3", 0}, {"11", 0}, {"15", 0}, {"12", 0}, {"7", 0}, {"20", 0}}));
        sdk().props_roleUpdateWithRoleModel(role());
        waitForRequests("/report/boot", 1);
        tool().setIsopen("1");  // keep boot popups out of the way
    }
    // Runs an opener and waits for its boot request and the window (if any).
    void open(const std::function<void()>& opener) {
        // settle() never moves the clock, so a guard that resets after some time stays set inside
        // open().
        opener();
        settle();
    }
    int noSetPopups() const {
        // Counts only direct subviews of the key window.
        int n = 0;
        for (const auto& sub : window->subviews())
            if (std::dynamic_pointer_cast<mall::ZelJHNoSetPopView>(sub)) ++n;
        return n;
    }
};

// The flag refuses a second open for 2 s after the request; the window of the type still
// on the screen refuses it after that, so no second window of the type opens over it. Its
// close lets the next open through.
TEST_F(FacadeTest, ASecondOpenOfATypeOpensNothingWhileItsWindowIsShown) {
    // Member pointers let one loop body test each opener with the guard flag of its type.
    struct Case {
        const char* type;
        void (mall::ZelPropsSDK::*opener)();
        bool (mall::ZelPropsSDK::*flag)() const;
    } cases[] = {{"1", &mall::ZelPropsSDK::props_openPropsShop, &mall::ZelPropsSDK::isOpenGiftProps},
                 {"2", &mall::ZelPropsSDK::props_openResourceStore, &mall::ZelPropsSDK::isOpenHallProps},
                 {"3", &mall::ZelPropsSDK::props_openSuperDiscount, &mall::ZelPropsSDK::isOpenDiscountProps}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto opener = [&] { (sdk().*c.opener)(); };
        // Built from openWindows(), so a closed window of the type drops out of the count.
        const auto shown = [&] {
            std::vector<std::shared_ptr<RecordingWindow>> out;
            for (const auto& w : openWindows())
                if (w->windowType() == c.type) out.push_back(w);
            return out;
        };
        open(opener);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_TRUE((sdk().*c.flag)());
        // At 1 s the flag is still set, so this open is refused.
        advance(1.0);
        open(opener);
        EXPECT_EQ(shown().size(), 1u);
        advance(2.0);  // 3 s after the first call: the flag's reset has run, the window is open
        EXPECT_FALSE((sdk().*c.flag)());
        // The request count is taken before this open. It is the same afterwards, so the open
        // still on screen refuses the call before any boot request goes out.
        const int asked = standIn().count("/report/boot");
        open(opener);
        EXPECT_EQ(shown().size(), 1u);
        EXPECT_EQ(standIn().count("/report/boot"), asked);

        // The close runs the window's close block, and settle() lets its notification be handled
        // before the next open.
        shown().at(0)->close(0);
        settle();
        open(opener);
        ASSERT_EQ(shown().size(), 1u);
        shown().at(0)->close(0);
        settle();
    }
    // The types have guards of their own.
    for (const Case& c : cases) open([&] { (sdk().*c.opener)(); });
    // Every window of the loop was closed, so each type opens once and all three windows stay on
    // screen together.
    EXPECT_EQ(openWindows().size(), 3u);
    EXPECT_TRUE(sdk().isOpenGiftProps());
    EXPECT_TRUE(sdk().isOpenHallProps());
    EXPECT_TRUE(sdk().isOpenDiscountProps());
}

TEST_F(FacadeTest, OpenMenuidOpensTheWindowThatHoldsTheMenu) {
    // With the hall and discount flags already set, openMenuid still opens windows of types "2"
    // and "3".
    sdk().setIsOpenHallProps(true);
    sdk().setIsOpenDiscountProps(true);
    struct Case {
        long menu;
        const char* type;
        const char* selected;
    } cases[] = {{15, "2", "15"}, {7, "3", "7"}, {20, "3", "20"}, {19, "3", "7"}};  // 19 not listed: index 0
    for (const Case& c : cases) {
        // Clearing the list makes windows[0] this case's window; earlier windows stay on the key
        // window.
        windows.clear();
        open([&] { sdk().openMenuid(c.menu); });
        ASSERT_EQ(windows.size(), 1u) << c.menu;
        EXPECT_EQ(windows[0]->windowType(), c.type);
        EXPECT_EQ(ids(windows[0]->menus)[static_cast<std::size_t>(windows[0]->index)], c.selected);
        EXPECT_EQ(windows[0]->role->superrole_id(), "70001");
    }
}

TEST_F(FacadeTest, TheSkinFollowsTheStatusBar) {
    struct Case {
        ui::InterfaceOrientation orientation;
        bool portrait;
    } cases[] = {
        {ui::InterfaceOrientation::LandscapeLeft, false},
        {ui::InterfaceOrientation::LandscapeRight, false},
        {ui::InterfaceOrientation::PortraitUpsideDown, true},
        {ui::InterfaceOrientation::Portrait, true},
    };
    for (const Case& c : cases) {
        // The orientation is set before the open. Both portrait orientations, upside down
        // included, give the portrait window.
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        windows.clear();
        open([] { sdk().openMenuid(15); });
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->isPortraitSkin(), c.portrait);
    }
}

TEST_F(FacadeTest, AWindowWithoutMenusShowsOneNothingConfiguredPopup) {
    // The new reply lists only menu 11, so the gift centre's window has no menus after this boot.
    setReply("/report/boot", bootReply({{"11", 0}}));
    tool().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(role(), true, false, nullptr, nullptr);
    waitForRequests("/report/boot", 2);
    // mDict keeps the earlier lists: remove the gift centre's by a fresh scheduler.
    mall::ZelJHTool::resetSharedInstance();
    open([] { sdk().props_openPropsShop(); });
    // The open shows one nothing-configured popup and builds no window.
    EXPECT_EQ(noSetPopups(), 1);
    EXPECT_TRUE(windows.empty());
    advance(2.0);
    // Once the 2 s have passed the guard no longer refuses the open. Still only one popup is
    // counted, and the gift flag ends up cleared.
    open([] { sdk().props_openPropsShop(); });
    settle();
    EXPECT_EQ(noSetPopups(), 1);
    EXPECT_FALSE(sdk().isOpenGiftProps());
}

TEST_F(FacadeTest, ARoleWithABlankFieldOpensNothing) {
    auto r = role();
    r->setService_id("");
    // The role update still sends a boot request, so the count becomes 2. The opener then sends
    // none.
    sdk().props_roleUpdateWithRoleModel(r);
    waitForRequests("/report/boot", 2);
    // Cleared so that lastText("error") can only come from the opener below.
    ui::HUDRecorder::shared().clear();
    open([] { sdk().props_openResourceStore(); });
    EXPECT_EQ(standIn().count("/report/boot"), 2);
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "区服ID为空");
}

TEST_F(FacadeTest, CloseBlocksClearTheGuardsAndAskForTheRechargePage) {
    open([] { sdk().props_openPropsShop(); });
    open([] { sdk().props_openResourceStore(); });
    ASSERT_EQ(windows.size(), 2u);
    // Only close type 1 asks the delegate for the recharge page; type 0 only clears the guard.
    windows[0]->close(1);
    windows[1]->close(0);
    EXPECT_FALSE(sdk().isOpenGiftProps());
    EXPECT_FALSE(sdk().isOpenHallProps());
    EXPECT_EQ(delegate->recharges, (std::vector<std::string>{"openChargeView"}));
    open([] { sdk().props_openPropsShop(); });
    // windows[2] is the reopened gift centre. Closing it with type 0 adds no recharge.
    windows[2]->close(0);
    EXPECT_EQ(delegate->recharges.size(), 1u);
}

TEST_F(FacadeTest, LogoutClosesTheWindowsAndClearsTheQueueBeforeAnnouncingIt) {
    open([] { sdk().props_openPropsShop(); });
    open([] { sdk().props_openSuperDiscount(); });
    ASSERT_EQ(openWindows().size(), 2u);
    mall::ZelJHTool::storePopQueue({"2", "7"});
    // Timers exist at this point because of the role update in SetUp.
    ASSERT_FALSE(mall::ZelJHCountdown::shareInstance().timerKeys().empty());
    std::optional<std::vector<std::string>> queueAtLogout;
    bool windowsGone = false, timersGone = false;
    // The observer records the state at the moment the logout is announced. This shows that the
    // queue is emptied, the windows are closed and the timers are stopped before the notification
    // is posted.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        mall::kZelPropsLogoutNotification, nullptr, [&](const foundation::Notification& n) {
            queueAtLogout = queue();
            windowsGone = openWindows().empty();
            timersGone = mall::ZelJHCountdown::shareInstance().timerKeys().empty();
            EXPECT_EQ(n.userInfo["islogout"].description(), "1");
        });
    sdk().props_logout();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(queueAtLogout);
    EXPECT_TRUE(queueAtLogout->empty());
    EXPECT_TRUE(windowsGone);
    EXPECT_TRUE(timersGone);
    EXPECT_FALSE(sdk().isStartTimer());
    // Each window is dismissed exactly once by the logout.
    EXPECT_EQ(windows[0]->dismissals + windows[1]->dismissals, 2);
    // No online report after the logout.
    advance(120);
    settle();
    EXPECT_EQ(standIn().count("/report/online"), 0);
}

TEST_F(FacadeTest, PaymentsAndLaunchAreAnnouncedAndReset) {
    int paid = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        mall::kZelPropsPaySuccessNotification, nullptr, [&](const foundation::Notification&) { ++paid; });
    // One call posts the pay-success notification once.
    sdk().postOrderNotification();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(paid, 1);
    mall::ZelJHTool::storePopQueue({"1"});
    sdk().setIsOpenGiftProps(true);
    // Starting the facade again, with platform "257", empties the queue, clears the gift flag and
    // the timer flag, and keeps the new platform id.
    sdk().props_initDatasWithDevicesInfoPlatformId(kDeviceId, "257");
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(sdk().isOpenGiftProps());
    EXPECT_FALSE(sdk().isStartTimer());
    EXPECT_EQ(sdk().platformId(), "257");
}

}  // namespace
}  // namespace malltest
