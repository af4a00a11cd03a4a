// The facade: launch, the guarded openers, openMenuid, the window opener's skins and
// indexes, the nothing-configured popup, close blocks and logout.
#include "MallBootFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"

namespace malltest {
namespace {

class FacadeTest : public MallBootTest {
protected:
    void SetUp() override {
        MallBootTest::SetUp();
        setReply("/report/boot", bootReply({{"3", 0}, {"11", 0}, {"15", 0}, {"12", 0}, {"7", 0}, {"20", 0}}));
        sdk().props_roleUpdateWithRoleModel(role());
        waitForRequests("/report/boot", 1);
        tool().setIsopen("1");  // keep boot popups out of the way
    }
    // Runs an opener and waits for its boot request and the window (if any).
    void open(const std::function<void()>& opener) {
        opener();
        settle();
    }
    int noSetPopups() const {
        int n = 0;
        for (const auto& sub : window->subviews())
            if (std::dynamic_pointer_cast<mall::ZelJHNoSetPopView>(sub)) ++n;
        return n;
    }
};

TEST_F(FacadeTest, ASecondOpenWithinTwoSecondsIsIgnored) {
    open([] { sdk().props_openPropsShop(); });
    ASSERT_EQ(openWindows().size(), 1u);
    EXPECT_TRUE(sdk().isOpenGiftProps());
    advance(1.0);
    open([] { sdk().props_openPropsShop(); });
    EXPECT_EQ(openWindows().size(), 1u);
    advance(2.0);  // 3 s after the first call, with the window still open
    EXPECT_FALSE(sdk().isOpenGiftProps());
    open([] { sdk().props_openPropsShop(); });
    EXPECT_EQ(openWindows().size(), 2u);
    // The other types have guards of their own.
    open([] { sdk().props_openResourceStore(); });
    open([] { sdk().props_openSuperDiscount(); });
    EXPECT_EQ(openWindows().size(), 4u);
    EXPECT_TRUE(sdk().isOpenHallProps());
    EXPECT_TRUE(sdk().isOpenDiscountProps());
}

TEST_F(FacadeTest, OpenMenuidOpensTheWindowThatHoldsTheMenu) {
    sdk().setIsOpenHallProps(true);
    sdk().setIsOpenDiscountProps(true);
    struct Case {
        long menu;
        const char* type;
        const char* selected;
    } cases[] = {{15, "2", "15"}, {7, "3", "7"}, {20, "3", "20"}, {19, "3", "7"}};  // 19 not listed: index 0
    for (const Case& c : cases) {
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
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        windows.clear();
        open([] { sdk().openMenuid(15); });
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->isPortraitSkin(), c.portrait);
    }
}

TEST_F(FacadeTest, AWindowWithoutMenusShowsOneNothingConfiguredPopup) {
    setReply("/report/boot", bootReply({{"11", 0}}));
    tool().bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(role(), true, false, nullptr, nullptr);
    waitForRequests("/report/boot", 2);
    // mDict keeps the earlier lists: remove the gift centre's by a fresh scheduler.
    mall::ZelJHTool::resetSharedInstance();
    open([] { sdk().props_openPropsShop(); });
    EXPECT_EQ(noSetPopups(), 1);
    EXPECT_TRUE(windows.empty());
    advance(2.0);
    open([] { sdk().props_openPropsShop(); });
    settle();
    EXPECT_EQ(noSetPopups(), 1);
    EXPECT_FALSE(sdk().isOpenGiftProps());
}

TEST_F(FacadeTest, ARoleWithABlankFieldOpensNothing) {
    auto r = role();
    r->setService_id("");
    sdk().props_roleUpdateWithRoleModel(r);
    waitForRequests("/report/boot", 2);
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
    windows[0]->close(1);
    windows[1]->close(0);
    EXPECT_FALSE(sdk().isOpenGiftProps());
    EXPECT_FALSE(sdk().isOpenHallProps());
    EXPECT_EQ(delegate->recharges, (std::vector<std::string>{"openChargeView"}));
    open([] { sdk().props_openPropsShop(); });
    windows[2]->close(0);
    EXPECT_EQ(delegate->recharges.size(), 1u);
}

TEST_F(FacadeTest, LogoutClosesTheWindowsAndClearsTheQueueBeforeAnnouncingIt) {
    open([] { sdk().props_openPropsShop(); });
    open([] { sdk().props_openSuperDiscount(); });
    ASSERT_EQ(openWindows().size(), 2u);
    mall::ZelJHTool::storePopQueue({"2", "7"});
    ASSERT_FALSE(mall::ZelJHCountdown::shareInstance().timerKeys().empty());
    std::optional<std::vector<std::string>> queueAtLogout;
    bool windowsGone = false, timersGone = false;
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
    sdk().postOrderNotification();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(paid, 1);
    mall::ZelJHTool::storePopQueue({"1"});
    sdk().setIsOpenGiftProps(true);
    sdk().props_initDatasWithDevicesInfoPlatformId(kDeviceId, "257");
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(sdk().isOpenGiftProps());
    EXPECT_FALSE(sdk().isStartTimer());
    EXPECT_EQ(sdk().platformId(), "257");
}

}  // namespace
}  // namespace malltest
