// The H5 pay sheet (its signed page, its navigation policy, the question after a return
// to the app and the order check) and the alt-account picker, on their own.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/login/LoginFixture.h"
#include "sdk/publisher/ui/ZelJHEnterGameView.h"
#include "sdk/publisher/ui/ZelJHPayView.h"

namespace publishertest {
namespace {

using foundation::Value;
using publisher::ZelJHPayView;

class PaySheetTest : public PublisherLoginTest {
protected:
    void SetUp() override {
        PublisherLoginTest::SetUp();
        foundation::Settings::shared().set("publisher.weChatPayHost", "wx.pay.test");
        sheet = ui::make<ZelJHPayView>();
        sheet->binGoodname("钻石礼包", "6", "SO77");
        sheet->setPayBlock([this](const std::string& result) { results.push_back(result); });
        sheet->show();
    }
    void TearDown() override {
        sheet.reset();
        foundation::NotificationCenter::defaultCenter().reset();
        PublisherLoginTest::TearDown();
    }

    // The policy's answer for a navigation to the address.
    ui::NavigationActionPolicy decide(const std::string& url, net::HTTPHeaderFields headers = {}) {
        ui::NavigationAction action;
        action.request = net::URLRequest(url);
        action.request.headers = std::move(headers);
        std::optional<ui::NavigationActionPolicy> policy;
        sheet->decidePolicyForNavigationAction(*sheet->webView(), action,
                                               [&](ui::NavigationActionPolicy p) { policy = p; });
        EXPECT_TRUE(policy.has_value()) << url;
        return policy.value_or(ui::NavigationActionPolicy::Allow);
    }
    std::string host() const { return "127.0.0.1"; }
    // Returns to the app and answers the question with the button.
    void comeBackAndAnswer(const std::string& button) {
        foundation::NotificationCenter::defaultCenter().post(ui::ApplicationWillEnterForegroundNotification);
        ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().visibleAlerts().empty(); }));
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(ui::AlertRecorder::shared().visibleAlerts().back());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "您是否成功支付?");
        EXPECT_TRUE(alert->triggerAction(button));
    }

    std::shared_ptr<ZelJHPayView> sheet;
    std::vector<std::string> results;
};

TEST_F(PaySheetTest, ShowsTheOrderAndLoadsAFreshlySignedPageForEachPayWay) {
    EXPECT_EQ(sheet->goodsLabel()->text(), "钻石礼包");
    EXPECT_EQ(sheet->moneyLabel()->text(), "6元");
    EXPECT_EQ(sheet->frame().size, ui::Size(publisher::ZelJHScale(320), publisher::ZelJHScale(280)));

    // Each page carries its own nonce and a sign the stand-in accepts.
    std::string first = ZelJHPayView::payPageURL("SO77", "2"), second = ZelJHPayView::payPageURL("SO77", "2");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(accountUrl("/pay/index?order_id=SO77&pay_type=2&random="), 0), 0u) << first;
    publishertest::Outcome page = get(first);
    ASSERT_TRUE(page.done);
    auto sent = *standIn().lastRequest("/pay/index");
    EXPECT_TRUE(sent.accepted) << sent.refusal;

    // WeChat needs its app; without it the HUD says so and nothing loads.
    device::UrlOpener::shared().setInstalledSchemes({});
    sheet->tapLeftImg();
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "您暂未安装微信");
    // Alipay without its app goes to the browser; the sheet stays.
    sheet->tapRightImg();
    ASSERT_EQ(device::UrlOpener::shared().opened().size(), 1u);
    EXPECT_NE(device::UrlOpener::shared().opened()[0].find("pay_type=1"), std::string::npos);
    EXPECT_TRUE(sheet->window());
    // With the apps, both load in the hidden web view, Alipay's at 1 x 1.
    device::UrlOpener::shared().setInstalledSchemes({"weixin", "alipay"});
    sheet->tapLeftImg();
    EXPECT_EQ(sheet->webView()->frame().size, ui::Size(0, 0));
    EXPECT_TRUE(waitFor([&] { return standIn().requests("/pay/index").size() == 2; }));
    sheet->tapRightImg();
    EXPECT_EQ(sheet->webView()->frame(), ui::Rect(0, 0, 1, 1));
    EXPECT_TRUE(waitFor([&] { return standIn().requests("/pay/index").size() == 3; }));
    for (const auto& r : standIn().requests("/pay/index")) EXPECT_TRUE(r.accepted) << r.refusal;
}

TEST_F(PaySheetTest, NavigationPolicyHandsThePageToThePaymentApps) {
    device::UrlOpener::shared().setInstalledSchemes({"weixin", "alipay", "alipays"});
    const std::string entry = "https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=wx1&package=9";
    const std::string tail = "redirect_url=" + host();
    using P = ui::NavigationActionPolicy;
    struct Case {
        std::string url;
        P policy;
        std::vector<std::string> opened;
    } cases[] = {
        // The loop's end: already ending with the server's host.
        {entry + "&" + tail, P::Allow, {}},
        {"weixin://wap/pay?prepayid=wx1", P::Allow, {"weixin://wap/pay?prepayid=wx1"}},
        {"alipays://platformapi/startApp?appId=2", P::Cancel, {"alipays://platformapi/startApp?appId=2"}},
        {"https://example.com/other", P::Allow, {}},
        // The payment apps by their schemes (any case), not by a text an address holds.
        {"ALIPAYS://platformapi/startApp?appId=3", P::Cancel, {"ALIPAYS://platformapi/startApp?appId=3"}},
        {"https://other.example/?x=alipay://pay", P::Allow, {}},
        {"https://other.example/?x=alipays://pay", P::Allow, {}},
        // Nothing but web pages loads.
        {"javascript:location='alipay://x'", P::Cancel, {}},
        {"data:text/html,<script>alert(1)</script>", P::Cancel, {}},
        {"file:///etc/passwd", P::Cancel, {}},
    };
    for (const Case& c : cases) {
        device::UrlOpener::shared().reset();
        device::UrlOpener::shared().setInstalledSchemes({"weixin", "alipay", "alipays"});
        EXPECT_EQ(decide(c.url), c.policy) << c.url;
        EXPECT_EQ(device::UrlOpener::shared().opened(), c.opened) << c.url;
    }

    // "alipays" with "fromAppUrlScheme": the client address with the host in its place.
    device::UrlOpener::shared().reset();
    const std::string payload = R"({"fromAppUrlScheme":"alipays","requestType":"SafePay"})";
    EXPECT_EQ(decide("alipay://alipayclient/?" + foundation::percentEncode(payload)), P::Cancel);
    ASSERT_EQ(device::UrlOpener::shared().opened().size(), 1u);
    std::string opened = device::UrlOpener::shared().opened()[0];
    ASSERT_EQ(opened.rfind("alipay://alipayclient/?", 0), 0u);
    EXPECT_EQ(foundation::percentDecode(opened.substr(23)),
              R"({"fromAppUrlScheme":")" + host() + R"(","requestType":"SafePay"})");
}

// A pay page that came over https stays on https; one from a plain http server root may
// go to http.
TEST_F(PaySheetTest, APayPageThatCameOverHttpsStaysOnHttps) {
    using P = ui::NavigationActionPolicy;
    device::UrlOpener::shared().setInstalledSchemes({"weixin"});
    sheet->tapLeftImg();
    EXPECT_EQ(decide("http://127.0.0.1/pay/back"), P::Allow);

    foundation::Settings::shared().set("publisher.accountServerRoot", "https://127.0.0.1:1/publisher");
    sheet->tapLeftImg();
    EXPECT_EQ(decide("http://127.0.0.1/pay/back"), P::Cancel);
    EXPECT_EQ(decide("HTTP://127.0.0.1/pay/back"), P::Cancel);
    EXPECT_EQ(decide("https://127.0.0.1/pay/back"), P::Allow);
    EXPECT_EQ(decide("weixin://wap/pay?prepayid=wx1"), P::Allow);
}

TEST_F(PaySheetTest, WeChatEntryIsRewrittenOnceToReturnToTheServer) {
    struct Case {
        std::string url, rewritten;
    } cases[] = {
        {"https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=wx1",
         "https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=wx1redirect_url=127.0.0.1"},
        {"https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=wx1&redirect_url=https%3A%2F%2Fgame.test%2Fback",
         "https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=wx1&redirect_url=127.0.0.1"},
    };
    for (const Case& c : cases) {
        ui::WebViewRecorder::shared().clear();
        net::HTTPHeaderFields headers;
        headers.set("X-Page", "1");
        EXPECT_EQ(decide(c.url, headers), ui::NavigationActionPolicy::Cancel);
        // The new address goes through the policy once more, which lets it pass.
        auto actions = ui::WebViewRecorder::shared().entries("action");
        ASSERT_EQ(actions.size(), 1u) << c.url;
        EXPECT_EQ(actions[0].url, c.rewritten);
        EXPECT_EQ(actions[0].headers.get("X-Page"), "1");
        EXPECT_EQ(actions[0].headers.get("Referer"), "https://127.0.0.1");
        EXPECT_EQ(ui::WebViewRecorder::shared().entries("allow").size(), 1u);
    }
}

TEST_F(PaySheetTest, ReturningAsksAndTheOrderCheckReportsItsResult) {
    // A transport failure says so and leaves the sheet and its order open: nothing is
    // reported yet, so the order's one answer is still to come.
    devserver::ScriptedReply broken;
    broken.closeConnection = true;
    standIn().queueReply("/checkorder/index", broken);
    comeBackAndAnswer("已支付");
    ASSERT_TRUE(waitFor([&] {
        return ui::HUDRecorder::shared().lastText("error") == "连接丢失，请稍后重试！";
    })) << "the sheet says why";
    settle(0.05);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(sheet->window());

    // "未支付" asks nothing of the server and reports nothing.
    comeBackAndAnswer("未支付");
    settle(0.1);
    EXPECT_EQ(standIn().requests("/checkorder/index").size(), 1u);

    // A paid order: "1", and the sheet closes.
    standIn().setReply("/checkorder/index", R"({"code":"200","msg":"已支付"})");
    comeBackAndAnswer("已支付");
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results, std::vector<std::string>{"1"}) << "answered once, paid";
    EXPECT_EQ(standIn().lastRequest("/checkorder/index")->field("order_id"), "SO77");
    settle(0.05);
    EXPECT_FALSE(sheet->window());
    EXPECT_FALSE(sheet->cover()->window());

    // Once closed it no longer asks.
    ui::AlertRecorder::shared().clear();
    foundation::NotificationCenter::defaultCenter().post(ui::ApplicationWillEnterForegroundNotification);
    settle(0.1);
    EXPECT_TRUE(ui::AlertRecorder::shared().visibleAlerts().empty());
}

// The player comes back to the app twice before answering: two questions stand. "已支付"
// on both sends one check while it is out, and once the server's reply settled the order,
// a question left over asks nothing and no new one comes: the order is reported once.
TEST_F(PaySheetTest, AnOrderIsCheckedOnceAtATimeAndReportedOnce) {
    for (const char* code : {"200", "500"}) {
        SCOPED_TRACE(code);
        results.clear();
        ui::AlertRecorder::shared().clear();
        const std::size_t before = standIn().requests("/checkorder/index").size();
        if (code != std::string("200")) {
            sheet = ui::make<ZelJHPayView>();
            sheet->binGoodname("钻石礼包", "6", "SO78");
            sheet->setPayBlock([this](const std::string& result) { results.push_back(result); });
            sheet->show();
        }
        devserver::ScriptedReply slow;
        slow.json = std::string(R"({"code":")") + code + R"(","msg":"x"})";
        slow.delayMs = 300;
        standIn().setReply("/checkorder/index", slow);
        for (int i = 0; i < 2; ++i) {
            foundation::NotificationCenter::defaultCenter().post(
                ui::ApplicationWillEnterForegroundNotification);
            ASSERT_TRUE(waitFor(
                [&] { return ui::AlertRecorder::shared().visibleAlerts().size() == std::size_t(i + 1); }));
        }
        auto questions = ui::AlertRecorder::shared().visibleAlerts();
        auto first = std::dynamic_pointer_cast<ui::AlertController>(questions[0]);
        auto second = std::dynamic_pointer_cast<ui::AlertController>(questions[1]);
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(first->triggerAction("已支付"));
        EXPECT_TRUE(second->triggerAction("已支付"));  // while the check is out
        ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
        settle(0.5);
        EXPECT_EQ(results, std::vector<std::string>{code == std::string("200") ? "1" : "0"});
        EXPECT_EQ(standIn().requests("/checkorder/index").size(), before + 1);

        // Settled: a question that was left over asks nothing; a return asks nothing more.
        foundation::NotificationCenter::defaultCenter().post(ui::ApplicationWillEnterForegroundNotification);
        sheet->checkOrderWithOrderID(sheet->order_id());
        settle(0.5);
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(standIn().requests("/checkorder/index").size(), before + 1);
    }
}

// The close button answers an order nothing has answered yet, once, as not paid: the
// player walked away from it. A check under way answers with its own result instead; a
// check that failed on the way answered nothing, so the close answers.
TEST_F(PaySheetTest, TheCloseButtonAnswersAnUnansweredOrderOnceAsNotPaid) {
    standIn().setReply("/checkorder/index", R"({"code":"500","msg":"未支付"})");
    sheet->checkOrderWithOrderID("SO77");
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], "0") << "an unpaid order";

    enum class Before { Nothing, CheckOut, CheckFailed };
    struct Case {
        const char* name;
        Before before;
        std::vector<std::string> heard;
    } cases[] = {
        {"nothing asked", Before::Nothing, {"0"}},
        {"a check out when closed", Before::CheckOut, {"1"}},
        {"a check that failed", Before::CheckFailed, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        auto other = ui::make<ZelJHPayView>();
        other->binGoodname("钻石礼包", "6", "SO79");
        other->setPayBlock([&](const std::string& result) { heard.push_back(result); });
        other->show();
        if (c.before == Before::CheckOut) {
            devserver::ScriptedReply slow;
            slow.json = R"({"code":"200","msg":"已支付"})";
            slow.delayMs = 300;
            standIn().setReply("/checkorder/index", slow);
            other->checkOrderWithOrderID("SO79");
        } else if (c.before == Before::CheckFailed) {
            devserver::ScriptedReply broken;
            broken.closeConnection = true;
            standIn().queueReply("/checkorder/index", broken);
            ui::HUDRecorder::shared().clear();
            other->checkOrderWithOrderID("SO79");
            ASSERT_TRUE(waitFor(
                [&] { return ui::HUDRecorder::shared().lastText("error") == "连接丢失，请稍后重试！"; }));
            EXPECT_TRUE(heard.empty()) << "a failed check answers nothing";
        }
        driver.tap(other->closeButton());
        other->close();  // a second tap that came before the sheet went
        ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
        settle(0.5);
        EXPECT_EQ(heard, c.heard);
        EXPECT_FALSE(other->window());
        // Gone, it asks nothing on a return and checks nothing.
        ui::AlertRecorder::shared().clear();
        const std::size_t checks = standIn().requests("/checkorder/index").size();
        foundation::NotificationCenter::defaultCenter().post(ui::ApplicationWillEnterForegroundNotification);
        other->checkOrderWithOrderID("SO79");
        settle(0.1);
        EXPECT_TRUE(ui::AlertRecorder::shared().visibleAlerts().empty());
        EXPECT_EQ(standIn().requests("/checkorder/index").size(), checks);
    }
}

TEST_F(PaySheetTest, PayWaysShowTheBundlesIconsWhenTheHostFailsAndTheirCaptionsChooseToo) {
    ui::Image::addSearchPath(NIMBO_SOURCE_DIR "/resources");
    foundation::Settings::shared().set("publisher.imageHost", "http://127.0.0.1:1");
    sheet->dissmiss();
    settle(0.05);
    auto other = ui::make<ZelJHPayView>();
    other->binGoodname("钻石礼包", "6", "SO78");
    other->show();
    settle(0.2);
    ASSERT_TRUE(other->leftImage()->image());
    ASSERT_TRUE(other->rightImage()->image());
    EXPECT_EQ(other->leftImage()->image()->name(), "ZelFUNSDK.bundle/pay_wechat");
    EXPECT_EQ(other->rightImage()->image()->name(), "ZelFUNSDK.bundle/pay_alipay");

    // Without the apps, WeChat says so and Alipay goes to the browser: each by its caption.
    device::UrlOpener::shared().setInstalledSchemes({});
    EXPECT_EQ(driver.tap(other->leftLabel()), other->leftLabel());
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "您暂未安装微信");
    EXPECT_EQ(driver.tap(other->rightLabel()), other->rightLabel());
    ASSERT_EQ(device::UrlOpener::shared().opened().size(), 1u);
    EXPECT_NE(device::UrlOpener::shared().opened()[0].find("order_id=SO78&pay_type=1"), std::string::npos);
}

TEST_F(PaySheetTest, PickerListsTheAccountsAndAChoiceClosesIt) {
    sheet->dissmiss();
    standIn().setReply("/usertrumpet/index", R"({"code":200,"data":[
        {"role_name":"小号一","service_name":"一区","super_user_id":"20001","token":"tk-alt-1"},
        {"role_name":"小号二","service_name":"二区","super_user_id":20002,"token":"tk-alt-2"}]})");
    auto picker = ui::make<publisher::ZelJHEnterGameView>();
    picker->showWithPlamId("256");
    ASSERT_TRUE(waitFor([&] { return picker->listArray().size() == 2; }));
    auto sent = *standIn().lastRequest("/usertrumpet/index");
    EXPECT_EQ(sent.field("game_id"), "100");
    EXPECT_EQ(sent.field("plat_id"), "256");
    driver.layout();
    auto cell = std::dynamic_pointer_cast<publisher::ZelJHEnterGameCell>(
        picker->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->acountLabel()->text(), "2.小号二 区服：二区");
    // No enter block: the choice still closes the picker.
    driver.tap(cell->enterBtn());
    settle(0.05);
    EXPECT_FALSE(picker->window());
    EXPECT_FALSE(picker->cover()->window());

    // A refused list leaves the picker on screen, empty.
    standIn().setReply("/usertrumpet/index", R"({"code":500,"data":[]})");
    auto empty = ui::make<publisher::ZelJHEnterGameView>();
    std::vector<std::string> chosen;
    empty->setEnterBlock([&](const std::string& token, const std::string& id) { chosen.push_back(token + " " + id); });
    empty->showWithPlamId("256");
    ASSERT_TRUE(waitFor([&] { return standIn().requests("/usertrumpet/index").size() == 2; }));
    settle();
    EXPECT_TRUE(empty->listArray().empty());
    EXPECT_TRUE(empty->window());
}

}  // namespace
}  // namespace publishertest
