// The coin recharge screen on its own (nothing in the app opens it): amounts, pay types,
// the Alipay and WeChat coin purchases and the balance refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/pay/VTSuPtbVC.h"
#include "sdk/channel/pay/VTWebPayVC.h"

using namespace channel;
using foundation::Value;

namespace {

constexpr const char* kBalance = "Ttbpay/getTTB";
constexpr const char* kAlipayCoins = "Alipay/alipay";
constexpr const char* kWxCoins = "Wxh5ptb/wxpay";

class CoinRechargeTest : public testsupport::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        showRoot();
        launchApp();
        installPaymentApp();
    }

    // Opens the screen in a navigation controller and waits for its first balance refresh.
    std::shared_ptr<VTSuPtbVC> open() {
        auto screen = ui::makeController<VTSuPtbVC>();
        screen->setDataDic(Value::dictionary({{"avatar", ""}, {"money", "120"}}));
        screen->setDoRefreshBlock([this](const Value& balance) { refreshed.push_back(balance.description()); });
        nav = ui::makeController<ui::NavigationController>(screen);
        root->presentViewController(nav, false);
        // The balance the opener gave, until the refresh (on a later turn) answers.
        EXPECT_TRUE(screen->isViewLoaded());
        if (screen->isViewLoaded()) EXPECT_EQ(screen->ptbL()->text(), "120");
        advance(1);
        driver.layout();
        waitForRequests(kBalance, ++balanceRequests);
        return screen;
    }
    std::shared_ptr<ui::Button> preset(const std::shared_ptr<VTSuPtbVC>& screen, int index) {
        return std::dynamic_pointer_cast<ui::Button>(screen->priceView()->viewWithTag(VTSuPtbVC::kFirstPriceTag + index));
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::vector<std::string> refreshed;
    int balanceRequests = 0;
};

TEST_F(CoinRechargeTest, OpeningShowsTheUserAndRefreshesTheBalance) {
    channelServer->setReply(kBalance, R"({"z":"1","b":"530"})");
    auto screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->ptbL()->text() == "530"; }));
    EXPECT_EQ(refreshed, std::vector<std::string>{"530"});
    EXPECT_EQ(screen->nameL()->text(), "player01");
    EXPECT_TRUE(driver.findByText("平台币充值"));
    auto sent = channelServer->lastRequest(kBalance);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("z"), "77");
    EXPECT_EQ(sent->field("b"), "player01");
    EXPECT_EQ(screen->money(), "10");
    EXPECT_EQ(screen->priceBtn(), preset(screen, 0));
    EXPECT_EQ(screen->priceBtn()->layer().borderColor(), ui::Color::rgb255(0x61, 0x37, 0xE7));

    // A refusal changes nothing.
    channelServer->setReply(kBalance, R"({"z":0,"b":"0"})");
    screen->paySuccess();
    waitForRequests(kBalance, ++balanceRequests);
    EXPECT_EQ(screen->ptbL()->text(), "530");
    EXPECT_EQ(refreshed.size(), 1u);
}

TEST_F(CoinRechargeTest, TypedAmountsArePaidWithOneDecimalAndCheckedFirst) {
    auto screen = open();
    ASSERT_TRUE(driver.typeInto(screen->priceF(), "25"));
    EXPECT_FALSE(screen->priceBtn()) << "typing drops the preset";
    EXPECT_EQ(preset(screen, 0)->layer().borderColor(), ui::Color::rgb255(220, 220, 220));
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    waitForRequests(kAlipayCoins);
    EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->field("b"), "25.0");
    EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->keyProblem, "");

    // A preset afterwards empties the field and is chosen again.
    ASSERT_TRUE(driver.tap(preset(screen, 3)));
    EXPECT_EQ(screen->priceF()->text(), "");
    EXPECT_EQ(screen->money(), "100");
    EXPECT_EQ(screen->priceBtn(), preset(screen, 3));

    ASSERT_TRUE(driver.typeInto(screen->priceF(), "12a"));
    ui::HUDRecorder::shared().clear();
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入有效金额"});
    EXPECT_EQ(channelServer->count(kAlipayCoins), 1) << "no request";
}

TEST_F(CoinRechargeTest, AnAlipaySuccessRefreshesTheBalanceAndACancelDoesNot) {
    auto screen = open();
    channelServer->setReply(kBalance, R"({"z":1,"b":"600"})");
    paymentStatus = "9000";
    ASSERT_TRUE(driver.tap(preset(screen, 1)));
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    waitForRequests(kAlipayCoins);
    EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->field("b"), "30");
    EXPECT_EQ(paidOrders.size(), 1u);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty() && toasts().back() == "充值成功"; }));
    waitForRequests(kBalance, ++balanceRequests);
    ASSERT_TRUE(waitFor([&] { return screen->ptbL()->text() == "600"; }));
    EXPECT_EQ(refreshed.back(), "600");

    paymentStatus = "6001";
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    ASSERT_TRUE(waitFor([&] { return toasts().back() == "取消充值"; }));
    settle();
    EXPECT_EQ(channelServer->count(kBalance), balanceRequests) << "no refresh";
}

TEST_F(CoinRechargeTest, WeChatPaysOnThePageAndRefreshesWhenItCloses) {
    auto screen = open();
    auto wx = screen->wxBtn();
    ASSERT_TRUE(driver.tap(wx));
    EXPECT_EQ(screen->nowBtn(), wx);
    EXPECT_TRUE(wx->isSelected());
    EXPECT_FALSE(screen->alipayBtn()->isSelected());
    EXPECT_EQ(screen->wxIcon()->image()->name(), "RIVID.bundle/vor_pay_btnSelectedBg.png");
    EXPECT_EQ(screen->alipayIcon()->image()->name(), "RIVID.bundle/vor_pay_btnNormalBg.png");

    ASSERT_TRUE(driver.tap(screen->payBtn()));
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<VTWebPayVC>(nav->topViewController()) != nullptr; }));
    advance(1);
    auto page = std::dynamic_pointer_cast<VTWebPayVC>(nav->topViewController());
    EXPECT_EQ(page->url(), "http://127.0.0.1/pay/h5");
    channelServer->setReply(kBalance, R"({"z":1,"b":"700"})");
    page->popAction();
    advance(1);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(driver.isVisible(*screen->payBtn()));
    waitForRequests(kBalance, ++balanceRequests);
    ASSERT_TRUE(waitFor([&] { return screen->ptbL()->text() == "700"; }));

    // Back to Alipay: the marks swap back and paying uses the Alipay purchase.
    ASSERT_TRUE(driver.tap(screen->alipayBtn()));
    EXPECT_EQ(screen->alipayIcon()->image()->name(), "RIVID.bundle/vor_pay_btnSelectedBg.png");
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    waitForRequests(kAlipayCoins);
    EXPECT_EQ(channelServer->count(kWxCoins), 1);
}

}  // namespace
