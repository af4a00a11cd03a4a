// The coin recharge screen on its own (nothing in the app opens it): amounts, pay types,
// the Alipay and WeChat coin purchases, the server's word on an Alipay purchase and the
// balance refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "platform/device/PaymentClient.h"
#include "platform/device/UrlOpener.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/pay/VTSuPtbVC.h"
#include "sdk/channel/pay/VTWebPayVC.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;

namespace {

constexpr const char* kBalance = "Ttbpay/getTTB";
constexpr const char* kAlipayCoins = "Alipay/alipay";
constexpr const char* kWxCoins = "Wxh5ptb/wxpay";
constexpr const char* kResultPoll = "Pay/getUserSuccess";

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
    // The purchase is refused, so that no payment is waited for over the screen.
    channelServer->setReply(kAlipayCoins, R"({"z":0,"b":"下单失败"})");
    ASSERT_TRUE(driver.typeInto(screen->priceF(), "25"));
    EXPECT_FALSE(screen->priceBtn()) << "typing drops the preset";
    EXPECT_EQ(preset(screen, 0)->layer().borderColor(), ui::Color::rgb255(220, 220, 220));
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    waitForRequests(kAlipayCoins);
    EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->field("b"), "25.0");
    EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->keyProblem, "");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); })) << "the answer came";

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

// A typed amount goes out as the player typed it, counted in fen and never through a
// float, or not at all: a refusal says so and sends nothing.
TEST_F(CoinRechargeTest, ATypedAmountIsSentExactlyOrRefused) {
    auto screen = open();
    // The server refuses each purchase, so that every tap ends at once.
    channelServer->setReply(kAlipayCoins, R"({"z":0,"b":"下单失败"})");
    const std::string fortyNines(40, '9');
    const struct {
        std::string typed;
        const char* sent;  // null: refused
    } cases[] = {
        {"25", "25.0"},           {"10.25", "10.25"},       {"0.05", "0.05"},    {"16777217", "16777217.0"},
        {"99999999.99", "99999999.99"}, {"007.50", "7.50"}, {"6.", "6.0"},       {".5", "0.5"},
        {"0", nullptr},           {".", nullptr},           {"1.2.3", nullptr},  {"0.00", nullptr},
        {"10.255", nullptr},      {"-5", nullptr},          {" 5", nullptr},     {"1e3", nullptr},
        {fortyNines, nullptr},    {"100000000", nullptr},   {"", nullptr},
    };
    int purchases = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        screen->priceF()->setText("");
        ASSERT_TRUE(driver.typeInto(screen->priceF(), c.typed));
        ui::HUDRecorder::shared().clear();
        ASSERT_TRUE(driver.tap(screen->payBtn()));
        if (!c.sent) {
            settle();
            EXPECT_EQ(toasts(), std::vector<std::string>{VTSuPtbVC::kBadAmountText});
            EXPECT_EQ(channelServer->count(kAlipayCoins), purchases) << "nothing sent";
            continue;
        }
        waitForRequests(kAlipayCoins, ++purchases);
        EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->field("b"), c.sent);
        ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
        EXPECT_EQ(toasts(), std::vector<std::string>{"下单失败"});
    }
}

// The payment app's "paid" is told only once the server confirms it: the screen waits
// ("支付中...") for the result poll, then says "充值成功" and shows the server's balance.
// A "paid" the server never confirms is not known ("支付结果未知…"); a cancel is told as the payment app
// says and asks nobody; a result the app delivers again, or another app opens the return
// scheme with, finds no purchase out.
TEST_F(CoinRechargeTest, AnAlipayPurchaseIsPaidOnlyWhenTheServerConfirmsIt) {
    auto screen = open();
    channelServer->setReply(kBalance, R"({"z":1,"b":"600"})");
    ChannelServer::Reply notYet;
    notYet.json = R"({"z":0})";
    channelServer->queueReply(kResultPoll, notYet);
    channelServer->setReply(kResultPoll, R"({"z":1})");
    paymentStatus = "9000";
    ASSERT_TRUE(driver.tap(preset(screen, 1)));
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    waitForRequests(kAlipayCoins);
    EXPECT_EQ(channelServer->lastRequest(kAlipayCoins)->field("b"), "30");
    EXPECT_EQ(paidOrders.size(), 1u);
    waitForRequests(kResultPoll, 1);
    EXPECT_EQ(channelServer->lastRequest(kResultPoll)->field("z"), "player01");
    EXPECT_TRUE(screen->isConfirming());
    EXPECT_TRUE(driver.findByText(VTSuPtbVC::kConfirmingText));
    EXPECT_TRUE(toasts().empty()) << "nothing is told before the server confirms";
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    settle();
    EXPECT_EQ(channelServer->count(kAlipayCoins), 1) << "no second purchase while one is confirmed";
    advance(2);
    waitForRequests(kResultPoll, 2);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"充值成功"});
    EXPECT_FALSE(screen->isConfirming());
    waitForRequests(kBalance, ++balanceRequests);
    ASSERT_TRUE(waitFor([&] { return screen->ptbL()->text() == "600"; }));
    EXPECT_EQ(refreshed.back(), "600");

    // The same result delivered again finds no purchase out: nobody is asked, nothing told.
    ASSERT_EQ(returnSchemes.size(), 1u);
    device::UrlOpener::shared().deliverIncoming(
        device::PaymentClient::makeResultURL(returnSchemes[0], "9000", ""));
    advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), 2);
    EXPECT_EQ(toasts().size(), 1u);

    // Paid by the payment app's word, never by the server's: 31 polls, then the result is
    // not known (the money may still arrive), never "支付失败".
    ui::HUDRecorder::shared().clear();
    channelServer->setReply(kResultPoll, R"({"z":0})");
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    waitForRequests(kAlipayCoins, 2);
    for (int sent = 1; sent <= 31; ++sent) {
        waitForRequests(kResultPoll, 2 + sent);
        EXPECT_TRUE(toasts().empty());
        advance(2);
    }
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{VTSuPtbVC::kNotConfirmedText});
    EXPECT_EQ(channelServer->count(kResultPoll), 2 + 31);
    EXPECT_FALSE(screen->isConfirming());
    waitForRequests(kBalance, ++balanceRequests);

    // A cancel is told at once; the server is not asked and the balance stays.
    ui::HUDRecorder::shared().clear();
    paymentStatus = "6001";
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"取消充值"});
    advance(2);
    settle();
    EXPECT_EQ(channelServer->count(kResultPoll), 2 + 31);
    EXPECT_EQ(channelServer->count(kBalance), balanceRequests) << "no refresh";

    // Every poll's answer cut: the screen says the server could not be reached.
    ui::HUDRecorder::shared().clear();
    paymentStatus = "9000";
    ChannelServer::Reply cut;
    cut.json = R"({"z":1})";
    cut.closeConnection = true;
    channelServer->setReply(kResultPoll, cut);
    ASSERT_TRUE(driver.tap(screen->payBtn()));
    for (int sent = 1; sent <= 31; ++sent) {
        waitForRequests(kResultPoll, 2 + 31 + sent);
        advance(2);
    }
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{VTSuPtbVC::kCannotReachServer});
    EXPECT_FALSE(screen->isConfirming());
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
