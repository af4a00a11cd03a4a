// The user centre's home page against the channel server's stand-in: the summary and how
// it fills the page, reloads at later appearances, refusals and malformed replies, the
// logout and the floating-button switch, copy, and the shortcuts and entries.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Settings.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/usercentre/UserCentrePages.h"
#include "sdk/channel/usercentre/VTSuSubNameVC.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"
#include "tests/sdk/channel/usercentre/UserCentreHomeFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// The message centre as it will be: it keeps the block it is given.
class FakeMessagePage : public ui::ViewController, public SuMessagePage {
public:
    // Tests for the user centre's home page, each run against scripted channel-server replies
    // through the fixture. A test sets replies per endpoint before openHome, because opening sends
    // the first summary request. It then triggers loads, taps or pushes, waits with
    // waitForRequests on the shared `summaries` counter, and checks labels, toasts, ShareVale
    // settings or the navigation stack. `summaries` already counts the opening request, so each
    // later load increments it before waiting and the wait targets the exact total.
    // FakeMessagePage is registered as the message scene, so a test can call the refresh block it
    // holds and drive the badge directly.
    UI_CONTROLLER_CLASS(FakeMessagePage, ui::ViewController)
    void setRefreshBlock(std::function<void()> block) override { refresh = std::move(block); }
    // Filled by setRefreshBlock when the home page pushes this page; the shortcut test calls it to
    // lower the badge.
    std::function<void()> refresh;
};

// An empty subclass, so these tests get their own suite name while using the fixture's openHome,
// driver, channelServer and `summaries`.
class UserCentreHomeTest : public testsupport::UserCentreHomeTest {};

// The text colour the page gives to a filled value: white at one third brightness.
const ui::Color kGrey = ui::Color::white(1.0 / 3);
// Parsed from the page class's own constant, so page and test follow the same hex value for an
// unset field.
const ui::Color kUnset = KQExtention::colorWithHexString(VTSuUserVC::kUnsetColor);

TEST_F(UserCentreHomeTest, SummaryFillsThePage) {
    struct Case {
        const char* name;
        std::string uinfo;
        bool vip;
        const char* badge;  // nullptr: hidden
        const char* mobileTitle;
        const char* mobile;
        const char* rz;
        const char* nick;
    };
    // The third case sends counts and truths as strings: "weidu":"3" still gives badge 3,
    // "ismobile":"true" counts as bound, and "id_card":"0" counts as not verified. The first
    // case's weidu 0 hides the badge.
    const Case cases[] = {
        {"nothing set", R"("vippic":"","weidu":0,"ismobile":"0","id_card":0,"nicename":"")", false, nullptr,
         "手机绑定", "去绑定", "未认证", "昵称"},
        {"everything set", R"("vippic":"http://127.0.0.1/vip.png","weidu":3,"ismobile":1,"mobile":"138****5678",)"
                           R"("id_card":"1","nicename":"玩家")",
         true, "3", "更换手机号", "138****5678", "已认证", "玩家"},
        {"counts and truths as texts", R"("weidu":"3","ismobile":"true","mobile":"139****0000","id_card":"0")", false,
         "3", "更换手机号", "139****0000", "未认证", "昵称"},
    };
    // Set before opening, so the first fill already shows the sub-account's name after its prefix.
    ShareVale::sharedInstance()->setXiaohao_nickName("小号A");
    // Needed before openHome, because the page asks for its summary as it opens.
    channelServer->setReply(e::sdkhomexiaoIndex, summary(cases[0].uinfo));
    auto home = openHome();
    ASSERT_TRUE(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads the same open page, so a later case also checks that the previous
        // case's values are overwritten.
        channelServer->setReply(e::sdkhomexiaoIndex, summary(c.uinfo));
        home->loadData();
        // The opening request is already counted, so the pre-increment waits for exactly this
        // reload.
        waitForRequests(e::sdkhomexiaoIndex, ++summaries);
        EXPECT_EQ(home->vipPic()->isHidden(), !c.vip);
        // The VIP icon takes 55 points: shown, the pay icon's left constant is 60 and its x is
        // 140; hidden, they are 5 and 85, the same 55 apart.
        EXPECT_EQ(home->payPicLeft()->constant(), c.vip ? 60 : 5);
        EXPECT_EQ(home->payPic()->frame().origin.x, c.vip ? 140 : 85);
        EXPECT_EQ(home->msgNumL()->isHidden(), c.badge == nullptr);
        if (c.badge) EXPECT_EQ(home->msgNumL()->text(), c.badge);
        EXPECT_EQ(home->mobileTitleL()->text(), c.mobileTitle);
        EXPECT_EQ(home->mobileL()->text(), c.mobile);
        // Only the bind prompt takes the unset colour; a masked number is grey.
        EXPECT_EQ(home->mobileL()->textColor(), std::string(c.mobile) == "去绑定" ? kUnset : kGrey);
        EXPECT_EQ(home->rzL()->text(), c.rz);
        EXPECT_EQ(home->rzL()->textColor(), std::string(c.rz) == "已认证" ? kGrey : kUnset);
        EXPECT_EQ(home->nickL()->text(), c.nick);
        // These four values are the same in every case, so they come from summary() itself and not
        // from the case's uinfo.
        EXPECT_EQ(home->nameL()->text(), "账号：player01");
        EXPECT_EQ(home->xiaohao_nickL()->text(), "小号名：小号A");
        EXPECT_EQ(home->couponMoneyL()->text(), "￥35.5");
        EXPECT_EQ(home->couponNumL()->text(), "共3张");
    }
    // Missing values make empty texts, never "(null)".
    ShareVale::sharedInstance()->setXiaohao_nickName(Value());
    // A reply whose c is an empty object: no uinfo and no coupon, yet a success.
    channelServer->setReply(e::sdkhomexiaoIndex, R"({"a":1,"c":{}})");
    home->loadData();
    waitForRequests(e::sdkhomexiaoIndex, ++summaries);
    EXPECT_EQ(home->xiaohao_nickL()->text(), "小号名：");
    EXPECT_EQ(home->nameL()->text(), "账号：");
    EXPECT_EQ(home->ptbL()->text(), "");
    // The count label keeps its prefix and suffix around an empty count.
    EXPECT_EQ(home->couponNumL()->text(), "共张");
    EXPECT_TRUE(home->msgNumL()->isHidden());
    // A voucher total that is no money shows as a figure not known.
    channelServer->setReply(e::sdkhomexiaoIndex, R"({"a":1,"c":{"coupon":{"money":"1e300","count":1}}})");
    home->loadData();
    waitForRequests(e::sdkhomexiaoIndex, ++summaries);
    EXPECT_EQ(home->couponMoneyL()->text(), "￥--");
}

TEST_F(UserCentreHomeTest, SummaryRequestCarriesTheAccountAndTheChosenSubAccount) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    auto home = openHome();
    ASSERT_TRUE(home);
    // lastRequest holds the request the page sent while opening.
    auto sent = channelServer->lastRequest(e::sdkhomexiaoIndex);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->keyProblem, "");
    // The account, game ids and agent the fixture sets up, carried as form fields.
    EXPECT_EQ(sent->field("username"), "player01");
    EXPECT_EQ(sent->field("appid"), "77");
    EXPECT_EQ(sent->field("gid"), "88");
    EXPECT_EQ(sent->field("cpsId"), "agent7");
    EXPECT_FALSE(sent->hasField("xiaohao_id")) << "no sub-account chosen: the key is left out";
    // Set only in ShareVale after the page is open: the next load must read it at send time.
    ShareVale::sharedInstance()->setXiaohao_id(Value(12));
    home->loadData();
    waitForRequests(e::sdkhomexiaoIndex, ++summaries);
    EXPECT_EQ(channelServer->lastRequest(e::sdkhomexiaoIndex)->field("xiaohao_id"), "12");
}

TEST_F(UserCentreHomeTest, RefusedMalformedOrFailedSummaryKeepsThePage) {
    // A known filled state; every case below must leave these two labels as they are.
    channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("nicename":"玩家","money":"100")"));
    auto home = openHome();
    ASSERT_TRUE(home);
    ASSERT_EQ(home->nickL()->text(), "玩家");
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        std::vector<std::string> toasts;
    };
    // closeConnection makes the server drop the connection without an answer, which is the "no
    // answer" case.
    devserver::ScriptedReply cut;
    cut.closeConnection = true;
    // A refusal shows its b text. A malformed c shows b when there is one and the server-error
    // text when not. A uinfo that is a list raises no toast.
    const Case cases[] = {
        {"refused", {R"({"a":0,"b":"账号异常","c":{"uinfo":{"nicename":"x"}}})"}, {"账号异常"}},
        {"c a list, without a message", {R"({"a":1,"c":[1,2]})"}, {"服务器错误"}},
        {"c a text, with a message", {R"({"a":1,"b":"稍后再试","c":"oops"})"}, {"稍后再试"}},
        {"uinfo a list", {R"({"a":1,"c":{"uinfo":[1]}})"}, {}},
        {"no answer", cut, {"服务器错误"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so toasts() holds only what this reload raised.
        ui::HUDRecorder::shared().clear();
        channelServer->setReply(e::sdkhomexiaoIndex, c.reply);
        home->loadData();
        waitForRequests(e::sdkhomexiaoIndex, ++summaries);
        EXPECT_EQ(toasts(), c.toasts);
        // This case does empty the page, so it reloads the good summary to restore the state the
        // shared checks below expect.
        if (std::string(c.name) == "uinfo a list") {
            // An object c with a broken uinfo is a summary without values.
            EXPECT_EQ(home->nickL()->text(), "昵称");
            channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("nicename":"玩家","money":"100")"));
            home->loadData();
            waitForRequests(e::sdkhomexiaoIndex, ++summaries);
        }
        EXPECT_EQ(home->nickL()->text(), "玩家");
        EXPECT_EQ(home->ptbL()->text(), "100");
        // No failure moves the tab bar away from the home tab.
        EXPECT_EQ(centre()->selectedIndex(), VTSuTabBarVC::kHomeTab);
    }
}

// A slow summary answered after a later one leaves the page as the later one filled it.
TEST_F(UserCentreHomeTest, AnOlderSummaryLandingLastChangesNothing) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("nicename":"玩家")"));
    auto home = openHome();
    ASSERT_TRUE(home);
    // queueReply answers requests in queue order, so the first load gets this 500 ms reply and the
    // second gets the fast one.
    devserver::ScriptedReply slow;
    slow.json = summary(R"("nicename":"旧名","money":"1")");
    slow.delayMs = 500;
    channelServer->queueReply(e::sdkhomexiaoIndex, slow);
    channelServer->queueReply(e::sdkhomexiaoIndex, {summary(R"("nicename":"新名","money":"2")")});
    home->loadData();
    // The slow summary is at the server before the next one is asked, so it is the one held.
    ASSERT_TRUE(waitFor([&] { return channelServer->count(e::sdkhomexiaoIndex) >= summaries + 1; }));
    home->loadData();
    // Both loads are added to the counter at once; the checks below expect the fast, later reply's
    // values to stand.
    summaries += 2;
    waitForRequests(e::sdkhomexiaoIndex, summaries);
    EXPECT_EQ(home->nickL()->text(), "新名");
    EXPECT_EQ(home->ptbL()->text(), "2");
}

TEST_F(UserCentreHomeTest, SummaryReloadsAtEveryLaterAppearanceOnly) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    // The sub-account page asks its own list when pushed, so that list gets an empty answer.
    channelServer->setReply(e::sdkhomeMyxiaohao, R"({"a":1,"c":[]})");
    auto home = openHome();
    ASSERT_TRUE(home);
    // Lets any second load the first appearance might cause reach the server before counting.
    settle();
    EXPECT_EQ(channelServer->count(e::sdkhomexiaoIndex), 1) << "the first appearance does not load twice";
    // Pushing and then popping the sub-account page makes the home page appear again, which must
    // send the second summary.
    home->goToSubNameVC();
    advance(1);
    ASSERT_EQ(homeNav()->viewControllers().size(), 2u);
    homeNav()->popViewControllerAnimated(true);
    advance(1);
    waitForRequests(e::sdkhomexiaoIndex, 2);
    EXPECT_EQ(channelServer->count(e::sdkhomexiaoIndex), 2);
}

TEST_F(UserCentreHomeTest, LogoutFromHomeOrSubAccountPageReachesTheGameOnce) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    channelServer->setReply(e::sdkhomeMyxiaohao, R"({"a":1,"c":[]})");
    channelServer->setReply(e::loginSetTime, R"({"z":1})");
    for (bool fromSubPage : {false, true}) {
        SCOPED_TRACE(fromSubPage ? "sub-account page" : "home");
        // The button is shared across both passes, so each pass installs a new failed block and
        // restarts the timer before opening the page.
        auto button = HOBHelperBtn::shared();
        std::vector<std::pair<std::string, std::string>> failures;
        // The game learns of the logout through this block; the test expects exactly one call with
        // ("注销", "-9").
        button->setFailedBlock([&](const Value& message, const Value& code) {
            failures.emplace_back(message.stringValue(), code.stringValue());
        });
        button->startTimer();
        auto home = openHome();
        ASSERT_TRUE(home);
        if (fromSubPage) {
            home->goToSubNameVC();
            advance(1);
            auto page = std::dynamic_pointer_cast<VTSuSubNameVC>(homeNav()->topViewController());
            ASSERT_TRUE(page);
        } else {
            // The logout button lies below the first screen of the page.
            home->scrollView()->setContentOffset({0, home->scrollView()->contentSize().height - 667});
        }
        // The same text button is found on the home page and on the sub-account page.
        ASSERT_TRUE(driver.tapText("退出登录"));
        advance(1);
        // After the logout the centre is closed, the button's timer is cleared and the button is
        // hidden.
        EXPECT_FALSE(centre());
        EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
        EXPECT_FALSE(button->timer());
        EXPECT_TRUE(button->isHidden());
    }
}

TEST_F(UserCentreHomeTest, SwitchesKeepTheirSettings) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    auto share = ShareVale::sharedInstance();
    auto home = openHome();
    ASSERT_TRUE(home);
    // The settings lie at the page's foot, above the tab bar once the page is scrolled down.
    auto scroll = home->scrollView();
    // Scrolls to the maximum offset, then lays out, so the switch buttons are on screen and
    // tappable.
    scroll->setContentOffset(scroll->maximumContentOffset());
    driver.layout();

    // Auto-login: on while the player did not turn it off; persisted.
    ASSERT_TRUE(home->autoLoginBtn()->isSelected());
    // Selected means auto-login is on; the setting stores the inverse, isNotAutoLogin, so each tap
    // flips it.
    driver.tap(home->autoLoginBtn());
    EXPECT_TRUE(share->isNotAutoLogin());
    driver.tap(home->autoLoginBtn());
    EXPECT_FALSE(share->isNotAutoLogin());

    // Floating button: off after the confirmation; on again changes nothing until a restart.
    ASSERT_TRUE(home->suspendStatusBtn()->isSelected());
    driver.tap(home->suspendStatusBtn());
    auto alert = alertOnScreen();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    // Cancelling leaves both the button and the stored setting untouched.
    alert->triggerAction("取消");
    EXPECT_TRUE(home->suspendStatusBtn()->isSelected());
    EXPECT_FALSE(share->isHideSuspend());
    driver.tap(home->suspendStatusBtn());
    ASSERT_TRUE(alertOnScreen());
    // Only the confirm action both deselects the button and stores isHideSuspend.
    alertOnScreen()->triggerAction("确定");
    EXPECT_FALSE(home->suspendStatusBtn()->isSelected());
    EXPECT_TRUE(share->isHideSuspend());
    // Turning it back on needs no confirmation.
    driver.tap(home->suspendStatusBtn());
    EXPECT_TRUE(home->suspendStatusBtn()->isSelected());
    EXPECT_FALSE(alertOnScreen());

    // Once hiding is stored, leaving the centre keeps the floating button hidden, unlike a plain
    // back in the next test.
    home->goBack();
    advance(1);
    EXPECT_FALSE(centre());
    EXPECT_TRUE(HOBHelperBtn::shared()->isHidden());
}

TEST_F(UserCentreHomeTest, BackClosesTheCentreAndShowsTheButton) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    auto home = openHome();
    ASSERT_TRUE(home);
    // The home page hides the navigation bar, so back is the page's own "返回" button.
    EXPECT_TRUE(homeNav()->isNavigationBarHidden());
    ASSERT_TRUE(driver.tapText("返回"));
    advance(1);
    EXPECT_FALSE(centre());
    EXPECT_FALSE(HOBHelperBtn::shared()->isHidden());
}

TEST_F(UserCentreHomeTest, CopyPutsTheAccountOnThePasteboard) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    ShareVale::sharedInstance()->setXiaohao_nickName("小号A");
    auto home = openHome();
    ASSERT_TRUE(home);
    ASSERT_TRUE(driver.tapText("复制"));
    // The pasteboard gets the account line, a newline, then the sub-account's nickname.
    EXPECT_EQ(device::Pasteboard::general().string(), std::optional<std::string>("账号：player01\n小号A"));
    EXPECT_TRUE(toasts().empty()) << "the toast follows a tenth of a second later";
    advance(0.1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"账号复制成功"});
}

TEST_F(UserCentreHomeTest, ShortcutsOpenTheBoxChatAndMessages) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("weidu":3)"));
    // Registering by name replaces the message page's factory, so the message shortcut pushes
    // FakeMessagePage.
    VTScenes::registerScene(VTScenes::kSuTabBarVC, "VTUserMsgVC", [] { return ui::makeController<FakeMessagePage>(); });
    // The chat shortcut reads its URL from this setting.
    foundation::Settings::shared().set(VTSuUserVC::kChatSetting, "https://chat.example/bot?sysNum=1&sourceId=2&lang=zh_CN");
    auto home = openHome();
    ASSERT_TRUE(home);
    // Taps the shortcut with the given tag in btnsView, then advances one second for any push.
    auto shortcut = [&](long tag) { driver.tap(home->btnsView()->viewWithTag(tag)); advance(1); };

    // Only a URL that starts with "https" is opened; a custom scheme and an empty string open
    // nothing and push nothing.
    for (const char* box : {"https://box.example/p", "fennBox://wap", ""}) {
        SCOPED_TRACE(box);
        device::UrlOpener::shared().reset();
        ShareVale::sharedInstance()->setIosWapBoxUrl(Value(box));
        shortcut(VTSuUserVC::kBoxTag);
        EXPECT_EQ(device::UrlOpener::shared().opened(),
                  std::string(box).rfind("https", 0) == 0 ? std::vector<std::string>{box} : std::vector<std::string>{});
        EXPECT_EQ(homeNav()->viewControllers().size(), 1u);
    }

    shortcut(VTSuUserVC::kChatTag);
    auto chat = std::dynamic_pointer_cast<VTSuWebVC>(homeNav()->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->name(), "智能客服");
    EXPECT_EQ(chat->url(), "https://chat.example/bot?sysNum=1&sourceId=2&lang=zh_CN");
    EXPECT_TRUE(chat->isShowSuperVc());
    // Popping the chat page makes home appear again, which sends the second summary.
    homeNav()->popViewControllerAnimated(false);
    advance(1);
    waitForRequests(e::sdkhomexiaoIndex, 2);

    shortcut(VTSuUserVC::kMessageTag);
    auto messages = std::dynamic_pointer_cast<FakeMessagePage>(homeNav()->topViewController());
    ASSERT_TRUE(messages);
    ASSERT_TRUE(messages->refresh);
    // The summary set weidu to 3, and each refresh lowers the badge by one: 3 to 2 (shown), to 1
    // (shown), to 0 (hidden), and a fourth call stays at 0.
    messages->refresh();
    EXPECT_EQ(home->msgNumL()->text(), "2");
    messages->refresh();
    EXPECT_FALSE(home->msgNumL()->isHidden());
    messages->refresh();
    EXPECT_TRUE(home->msgNumL()->isHidden());
    messages->refresh();
    EXPECT_EQ(home->msgNumL()->text(), "0") << "the badge never goes below 0";
    EXPECT_TRUE(home->msgNumL()->isHidden());
}

TEST_F(UserCentreHomeTest, AnEntryTappedTwiceOpensOnePage) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(""));
    channelServer->setReply(e::sdkhomeMyxiaohao, R"({"a":1,"c":[]})");
    auto home = openHome();
    ASSERT_TRUE(home);
    // The second tap lands while the first one's page slides in.
    for (const char* entry : {"平台币", "代金券", "星币", "我的代金券", "小号管理", "消息中心", "智能客服", "我的预约"}) {
        SCOPED_TRACE(entry);
        auto target = driver.findByText(entry);
        ASSERT_TRUE(target);
        // Two taps before any time passes; only one push must result.
        driver.tap(target);
        driver.tap(target);
        advance(1);
        EXPECT_EQ(homeNav()->viewControllers().size(), 2u);
        // Back at the root, home appears again and reloads its summary, so the counter rises each
        // pass.
        homeNav()->popToRootViewControllerAnimated(false);
        advance(1);
        waitForRequests(e::sdkhomexiaoIndex, ++summaries);
    }
}

}  // namespace
