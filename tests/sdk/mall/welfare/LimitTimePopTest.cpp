// The time-limited gift's boot popup on the manual clock: its seconds, the auto-close,
// go and close with the queue "kPopViewMenu", and the scheduler showing it.
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHLimitTimePopView.h"
#include "sdk/mall/welfare/ZelWelfare.h"

namespace malltest {
namespace {

using mall::ZelJHLimitTimePopView;

class LimitTimePopTest : public WelfareTest {
protected:
    std::shared_ptr<ZelJHLimitTimePopView> showPopup() {
        auto popup = ui::make<ZelJHLimitTimePopView>();
        popup->setViewBlock([this] { log.push_back("view"); });
        popup->setCloseBlock([this] { log.push_back("close"); });
        popup->show();
        settle();
        return popup;
    }
    // The popup the boot-popup scheduler shows for a queued "2", after the role's boot report.
    std::shared_ptr<ZelJHLimitTimePopView> scheduledPopup() {
        mall::registerWelfare();
        setReply("/report/boot", bootReply({{"2", 0}}));
        sdk().props_roleUpdateWithRoleModel(role());
        waitForRequests("/report/boot", 1);
        mall::ZelJHTool::storePopQueue({"2"});
        tool().popLogic();
        settle();
        return driver.find<ZelJHLimitTimePopView>("ZelJHLimitTimePopView");
    }
    std::vector<std::string> log;
};

TEST_F(LimitTimePopTest, CountsDownFiveSecondsThenClosesAndTakesEveryTwoOffTheQueue) {
    mall::ZelJHTool::storePopQueue({"2", "18", "2", "7"});
    auto popup = showPopup();
    EXPECT_EQ(popup->superview(), window.get());
    EXPECT_EQ(popup->coverView()->superview(), window.get());
    for (const char* label : {"5秒后关闭", "4秒后关闭", "3秒后关闭", "2秒后关闭", "1秒后关闭"}) {
        EXPECT_EQ(popup->countLabel()->text(), label);
        EXPECT_TRUE(log.empty());
        advance(1.0);
        settle();
    }
    EXPECT_EQ(log, std::vector<std::string>{"close"});
    EXPECT_EQ(queue(), (std::vector<std::string>{"18", "7"}));
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(popup->coverView()->superview());
    // The close button of a popup that has ended does nothing more.
    popup->dissmiss();
    settle();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(LimitTimePopTest, GoRunsTheViewBlockOnlyAndTheCountdownEndsWithoutAClose) {
    mall::ZelJHTool::storePopQueue({"7", "2"});
    auto popup = showPopup();
    advance(2.0);
    settle();
    driver.tap(popup->toLimitTimeBtn());
    EXPECT_EQ(queue(), std::vector<std::string>{"7"});  // at once
    EXPECT_TRUE(log.empty());                           // the block waits for the next turn
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"view"});
    EXPECT_FALSE(popup->superview());
    advance(4.0);
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"view"});

    // With an empty queue the popup still closes and runs its block.
    mall::ZelJHTool::storePopQueue({});
    log.clear();
    auto closing = showPopup();
    driver.tapAt({2, 2});  // the cover does nothing
    settle();
    EXPECT_EQ(closing->superview(), window.get());
    driver.tap(closing->closeBtn());
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"close"});
    EXPECT_TRUE(queue().empty());
}

TEST_F(LimitTimePopTest, TheSchedulerShowsItForTheQueuedTimeLimitedGift) {
    auto popup = scheduledPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(tool().isopen(), "1");
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_EQ(tool().isopen(), "0");
    EXPECT_TRUE(queue().empty());
}

TEST_F(LimitTimePopTest, ALogoutClosesItAndItsGoOpensNothingForTheAccountThatLeft) {
    auto popup = scheduledPopup();
    ASSERT_TRUE(popup);

    sdk().props_logout();
    settle();
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(popup->coverView()->superview());
    // A go that still reached it asks for no window of the account that left.
    popup->toLimitTimeBtnClick();
    settle();
    advance(2.0);
    settle();
    EXPECT_EQ(standIn().count("/report/boot"), 1);
    EXPECT_TRUE(openWindows().empty());
}

}  // namespace
}  // namespace malltest
