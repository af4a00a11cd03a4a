// The channel SDK's facade as the publisher's adapter calls it: code texts, the update
// prompt that refuses logins, role reports, logout, the URLs the app is opened with and
// the orientation mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URLCache.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/community/VTSuWelfareVC.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/facade/RAveVOR.h"
#include "sdk/channel/facade/RIVidInitUtil.h"
#include "sdk/channel/facade/VTUpdateView.h"
#include "sdk/channel/login/HelperButton.h"
#include "sdk/channel/login/VTLoginVC.h"
#include "sdk/channel/pay/VTPayPlug.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"
#include "FacadeFixture.h"
#include "support/ReplyGate.h"
#include "support/TempDir.h"

using namespace channel;
using foundation::Value;

namespace {

using testsupport::FacadeTest;

// The user centre's home tab as its page will be: it keeps the logout block.
class HomeWithLogout : public ui::ViewController, public SuHomePage {
public:
    // Lets ui::makeController build this class, which the user-centre test registers as the home
    // scene so it can reach the logout block the tab bar hands its home page.
    UI_CONTROLLER_CLASS(HomeWithLogout, ui::ViewController)
    void setLogoutBlock(std::function<void()> block) override { logout = std::move(block); }
    // Empty until the tab bar calls setLogoutBlock; the user-centre test asserts it is set, then
    // calls it to play the home tab's logout.
    std::function<void()> logout;
};

// Each case feeds a Value to integerValueOfCode and expects the integer its text starts with.
// Leading spaces and a sign are taken (" -9" gives -9, "+7" gives 7), parsing stops at the first
// non-digit ("12a" gives 12), text with no leading digits, empty text and nil give 0, and a number
// is truncated toward zero (-8.7 gives -8).
TEST(RAveVORCodes, CodeTextsBecomeTheirLeadingInteger) {
    const struct {
        Value code;
        long expected;
    } cases[] = {
        {Value("3"), 3},     {Value(" -9"), -9}, {Value("-10"), -10}, {Value("501"), 501},
        {Value("12a"), 12},  {Value("abc"), 0},  {Value(""), 0},      {Value(), 0},
        {Value(1), 1},       {Value(-8.7), -8},  {Value("+7"), 7},
    };
    // The streamed description names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(RAveVOR::integerValueOfCode(c.code), c.expected) << c.code.description();
}

TEST_F(FacadeTest, StartUpInstallsTheUrlCacheAndAsksForSdkInformation) {
    // A root window exists before start-up; the empty update url keeps any prompt out of the way.
    showRoot();
    startWith(R"({"code":1,"data":{"url":""}})");
    auto cache = net::URLCache::shared();
    ASSERT_TRUE(cache);
    // 4194304 bytes is 4 MiB in memory and 33554432 bytes is 32 MiB on disk.
    EXPECT_EQ(cache->memoryCapacity(), 4194304u);
    EXPECT_EQ(cache->diskCapacity(), 33554432u);
    // The relative path lies below the Caches folder.
    EXPECT_EQ(std::filesystem::path(cache->diskPath()), std::filesystem::path(home) / "Library/Caches/nsurlcache");
    // lastRequest yields null when no such request was recorded, so the ASSERT guards the field
    // reads below.
    auto sent = channelServer->lastRequest("Service/getkefu");
    ASSERT_TRUE(sent);
    // The server recorded no key problem for this request.
    EXPECT_EQ(sent->keyProblem, "");
    // The SDK-information request must carry these five fields with exactly these values.
    EXPECT_EQ(sent->field("z"), "77");
    EXPECT_EQ(sent->field("x"), "ios");
    EXPECT_EQ(sent->field("v"), "3");
    EXPECT_EQ(sent->field("g"), "88");
    EXPECT_EQ(sent->field("f"), "agent7");
}

// Of these replies, only the https URL under code 1 gives a prompt; an empty or missing url, the
// h2tp and my-app schemes, a URL with a space, and code 0 give none.
TEST_F(FacadeTest, OnlyAnUpdateUrlThatIsAUrlShowsThePrompt) {
    const struct {
        const char* reply;
        size_t prompts;
    } cases[] = {
        {R"({"code":1,"data":{"url":"https://example.com/sdk/update"}})", 1},
        {R"({"code":1,"data":{"url":""}})", 0},
        {R"({"code":1,"data":{}})", 0},
        {R"({"code":1,"data":{"url":"h2tp://example.com/x"}})", 0},
        {R"({"code":1,"data":{"url":"my-app://update"}})", 0},
        {R"({"code":1,"data":{"url":"https://example.com/a b"}})", 0},
        {R"({"code":0,"data":{"url":"https://example.com/sdk/update"}})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Clears the shared init state so that hasUpdate reflects only this case's reply.
        RIVidInitUtil::reset();
        showRoot();
        // Scoped to the case, so the log check below sees only this case's output.
        testsupport::SdkLogCapture log;
        startWith(c.reply);
        // A prompt may appear some time after the reply, so only the positive case waits; the
        // others are checked at once.
        if (c.prompts) EXPECT_TRUE(waitFor([&] { return !prompts().empty(); }));
        EXPECT_EQ(prompts().size(), c.prompts);
        EXPECT_EQ(RIVidInitUtil::sharedInstance()->hasUpdate(), c.prompts == 1);
        // Any reply that arrived, whatever it says, must not produce the failed-request line the
        // unplugged test expects.
        EXPECT_FALSE(log.hasPrefix("errorStr = "));
    }
}

// The answer may come before any window is key, or while a window that then closes is:
// the prompt shows either way, over the game, and the game beside it still takes touches.
TEST_F(FacadeTest, TheUpdatePromptShowsWhicheverWindowIsKeyAndOutlivesIt) {
    // No showRoot before this: the reply lands while no game window exists, so the prompt's window
    // is found through the prompt itself.
    startWith(R"({"code":1,"data":{"url":"https://example.com/sdk/update"}})");
    ASSERT_TRUE(waitFor([&] { return !prompts().empty(); }));
    ui::Window* shownIn = prompts()[0]->window();
    ASSERT_TRUE(shownIn);
    EXPECT_FALSE(shownIn->isHidden());

    // A screen opened and closed after it leaves the prompt in place, above the screen.
    showRoot();
    // The prompt's window sits at a higher level than the game window opened after it.
    EXPECT_GT(shownIn->windowLevel(), window->windowLevel());
    window->setHidden(true);
    // Hiding and dropping the game window must not take the prompt with it; prompts() still finds
    // it among the remaining windows.
    window.reset();
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_FALSE(prompts()[0]->window()->isHidden());

    // Outside the prompt, a touch reaches the window below.
    showRoot();
    driver.layout();
    const ui::Rect promptFrame = shownIn->frame();
    // Five points up and left of the prompt's frame lies outside it, so this tap must reach the
    // new game window; five points inside the frame must reach the prompt's window.
    auto besides = driver.tapAt({promptFrame.minX() - 5, promptFrame.minY() - 5});
    ASSERT_TRUE(besides);
    EXPECT_EQ(besides->window(), window.get());
    auto inside = driver.tapAt({promptFrame.minX() + 5, promptFrame.minY() + 5});
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->window(), shownIn);
}

// A game that turns the screen (or a window made wider) after the prompt came keeps the
// prompt whole in the middle, its button where the player can tap it.
TEST_F(FacadeTest, TheUpdatePromptStaysCentredWhenTheScreenTurns) {
    showRoot();
    startWith(R"({"code":1,"data":{"url":"https://example.com/sdk/update"}})");
    ASSERT_TRUE(waitFor([&] { return prompts().size() == 1; }));
    ui::Window* shownIn = prompts()[0]->window();
    ASSERT_TRUE(shownIn);
    // LandscapeRight, then back to Portrait; each turn is followed by a layout pass before the
    // frame is read.
    for (auto orientation : {ui::InterfaceOrientation::LandscapeRight, ui::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(ui::orientationName(orientation));
        ui::Application::shared().setStatusBarOrientation(orientation);
        driver.layout();
        const ui::Rect screen = ui::Screen::main().bounds();
        const ui::Rect frame = shownIn->frame();
        // Both centres must match exactly, and the whole frame must lie within the screen bounds
        // in each orientation.
        EXPECT_DOUBLE_EQ(frame.midX(), screen.midX());
        EXPECT_DOUBLE_EQ(frame.midY(), screen.midY());
        EXPECT_TRUE(screen.contains(frame)) << ui::toString(frame) << " on " << ui::toString(screen);
    }
}

// The SDK information is the run's, not a login's: a game that logs out while it is on its
// way still gets the update prompt, and its next login is refused.
TEST_F(FacadeTest, ALogoutBeforeTheSdkInformationCameKeepsItsUpdate) {
    showRoot();
    devserver::ChannelServer::Reply late;
    late.json = R"({"code":1,"data":{"url":"https://example.com/sdk/update"}})";
    // The 300 ms delay keeps the reply in flight while LoginOut runs.
    late.delayMs = 300;
    channelServer->setReply("Service/getkefu", late);
    RAveVOR::didFinishLaunching();
    // Logs out between the request and its reply; the update must still be recorded and shown.
    RAveVOR::LoginOut();
    waitForRequests("Service/getkefu");
    EXPECT_TRUE(waitFor([&] { return prompts().size() == 1; }));
    EXPECT_TRUE(RIVidInitUtil::sharedInstance()->hasUpdate());
}

TEST_F(FacadeTest, AFailedSdkInformationRequestIsLoggedAndShowsNothing) {
    showRoot();
    // The request goes to a port with no listener, so it fails instead of returning a reply.
    unplug();
    testsupport::SdkLogCapture log;
    RAveVOR::didFinishLaunching();
    ASSERT_TRUE(waitFor([&] { return log.hasPrefix("errorStr = "); }));
    // The failure is logged with the server-error text, nothing is shown and no update URL is
    // kept.
    EXPECT_TRUE(log.contains("errorStr = 服务器错误"));
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(RIVidInitUtil::sharedInstance()->updateUrl().isNil());
}

TEST_F(FacadeTest, APendingUpdateRefusesEveryLoginWithAnotherPromptAndNoWindow) {
    showRoot();
    startWith(R"({"code":1,"data":{"url":"https://example.com/sdk/update"}})");
    ASSERT_TRUE(waitFor([&] { return prompts().size() == 1; }));
    // Counted once the start-up prompt is up, so the refused logins below must add no window.
    const size_t windowsBefore = ui::Application::shared().windows().size();

    std::vector<std::pair<long, std::string>> failures;
    int successes = 0;
    // Two rounds: each call answers at once with -10 and the update text and stacks one more
    // prompt, so the count goes from 1 to 2, then 3.
    for (int i = 0; i < 2; ++i) {
        RAveVOR::loadLoginViewResultSuccess(
            [&](const Value&, const Value&, const Value&, const Value&) { ++successes; },
            [&](long code, const Value& message) { failures.emplace_back(code, message.description()); });
        // Checked right after the call with no clock advance, which shows that the refusal is
        // synchronous.
        ASSERT_EQ(failures.size(), static_cast<size_t>(i + 1)) << "answered at once";
        EXPECT_EQ(failures.back(), std::make_pair(-10L, std::string("SDK需要更新")));
        EXPECT_EQ(prompts().size(), static_cast<size_t>(i + 2));
    }
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(ui::Application::shared().windows().size(), windowsBefore);
    // The refusals leave the game window key.
    EXPECT_EQ(ui::Application::shared().keyWindow(), window);

    // The prompt's button opens the update page in the browser.
    driver.layout();
    // The first prompt is the start-up's; its button opens the update URL after a short clock
    // advance.
    ASSERT_TRUE(driver.tap(prompts()[0]->updateBtn()));
    advance(0.1);
    auto opened = device::UrlOpener::shared().opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.com/sdk/update");
}

TEST_F(FacadeTest, AnUpdateAddressThatIsNoWebPageIsNotOpened) {
    showRoot();
    // An address with a market scheme still raises the prompt, but its button must open nothing.
    startWith(R"({"code":1,"data":{"url":"market://details?id=1"}})");
    ASSERT_TRUE(waitFor([&] { return prompts().size() == 1; }));
    driver.layout();
    ASSERT_TRUE(driver.tap(prompts().back()->updateBtn()));
    advance(0.1);
    EXPECT_TRUE(device::UrlOpener::shared().opened().empty());
}

TEST_F(FacadeTest, WithoutAnUpdateTheLoginWindowOpensAndItsCodesArriveAsIntegers) {
    showRoot();
    // An empty data object means no update, so the login window opens.
    startWith(R"({"code":1,"data":{}})");
    std::vector<std::pair<long, std::string>> failures;
    RAveVOR::loadLoginViewResultSuccess(nullptr, [&](long code, const Value& message) {
        failures.emplace_back(code, message.description());
    });
    auto key = ui::Application::shared().keyWindow();
    // A key window other than the game's shows that the login window came up.
    ASSERT_NE(key, window) << "the login window is up";
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(key->rootViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<VTLoginVC>(nav->topViewController());
    ASSERT_TRUE(login);
    // The reply's z is the text "-3"; the caller's failure block must receive it as the long -3.
    channelServer->setReply("login/dologin", R"({"z":"-3","x":"密码错误"})");
    login->pwdLoginWithName("player01", "abc12345");
    ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], std::make_pair(-3L, std::string("密码错误")));

    // The floating button keeps the failure block: its user-centre logout says "-9".
    helper()->setFailedBlock(nullptr);
    login->loginFailedMessage(Value("注销"), Value("-9"));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1], std::make_pair(-9L, std::string("注销")));
}

TEST_F(FacadeTest, LoginWindowAndFloatingButtonUseTheUserCentreWhoseLogoutReachesTheCallerAsMinusNine) {
    showRoot();
    startWith(R"({"code":1,"data":{}})");
    // Registers HomeWithLogout as the user centre's home scene so the test can reach the logout
    // block the tab bar installs.
    VTScenes::registerScene(VTScenes::kSuTabBarVC, "VTSuUserVC", [] { return ui::makeController<HomeWithLogout>(); });
    std::vector<std::pair<long, std::string>> failures;
    RAveVOR::loadLoginViewResultSuccess(nullptr, [&](long code, const Value& message) {
        failures.emplace_back(code, message.description());
    });
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::Application::shared().keyWindow()->rootViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<VTLoginVC>(nav->topViewController());
    ASSERT_TRUE(login);
    // The login window's agreement pages are the user centre's web page, pushed.
    login->goToProtocalVcWithName("用户协议", channelServer->baseUrl() + "Agreement/xieyi");
    advance(1);
    auto agreement = std::dynamic_pointer_cast<VTSuWebVC>(nav->topViewController());
    ASSERT_TRUE(agreement);
    EXPECT_EQ(agreement->name(), "用户协议");
    EXPECT_TRUE(agreement->isShowSuperVc());
    agreement->goBack();
    advance(1);
    EXPECT_EQ(nav->topViewController(), login);

    // A successful login puts the floating button on the game window, visible and with its timer
    // running.
    login->loginSuccessLogintime(Value("1700000000"), Value("player01"), Value("sign"), nullptr);
    advance(0.5);
    auto button = helper();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), window.get());
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->hasTimer());

    // A tap just left of the button's centre opens the user centre, presented from the root
    // controller.
    driver.tapAt({button->center().x - 15, button->center().y});
    advance(1);
    auto centre = std::dynamic_pointer_cast<VTSuTabBarVC>(root->presentedViewController());
    ASSERT_TRUE(centre);
    auto tab = std::dynamic_pointer_cast<ui::NavigationController>(centre->viewControllers().front());
    ASSERT_TRUE(tab);
    auto home = std::dynamic_pointer_cast<HomeWithLogout>(tab->viewControllers().front());
    ASSERT_TRUE(home && home->logout);
    // The facade put the community pages in: the welfare tab is their container.
    auto welfare = std::dynamic_pointer_cast<ui::NavigationController>(centre->viewControllers().at(1));
    ASSERT_TRUE(welfare);
    EXPECT_TRUE(std::dynamic_pointer_cast<VTSuWelfareVC>(welfare->viewControllers().front()));
    // Calling the logout block dismisses the centre, reports exactly one failure, -9 with the
    // logout text, and hides the button and stops its timer.
    home->logout();
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(failures, (std::vector<std::pair<long, std::string>>{{-9, "注销"}}));
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(button->hasTimer());
}

// Results: 2 for an empty zone name, answered before any request is sent; 1 when the server's code
// is 1, here as the text "1"; 0 for code 0 and 0 for a failed request.
TEST_F(FacadeTest, RoleReportsAnswerOneZeroOrTwo) {
    std::vector<long> results;
    auto report = [&](const std::string& zoneName) {
        RAveVOR::SetUserInfoDataWithRoleId("r1", "勇者", "12", "z3", zoneName, "ext9",
                                           [&](long r) { results.push_back(r); });
    };
    report("");
    ASSERT_EQ(results, std::vector<long>{2}) << "answered at once";
    // Lets any stray request land before the count is checked.
    settle();
    EXPECT_EQ(channelServer->count("User/setRole"), 0);

    channelServer->setReply("User/setRole", R"({"code":"1"})");
    report("一区");
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1], 1);
    auto sent = channelServer->lastRequest("User/setRole");
    ASSERT_TRUE(sent);
    // c, x and h carry the first, fifth and sixth arguments.
    EXPECT_EQ(sent->field("c"), "r1");
    EXPECT_EQ(sent->field("x"), "一区");
    EXPECT_EQ(sent->field("h"), "ext9");

    channelServer->setReply("User/setRole", R"({"code":0})");
    report("一区");
    ASSERT_TRUE(waitFor([&] { return results.size() == 3; }));
    EXPECT_EQ(results[2], 0);

    unplug();
    report("一区");
    ASSERT_TRUE(waitFor([&] { return results.size() == 4; }));
    EXPECT_EQ(results[3], 0);
}

TEST_F(FacadeTest, LogoutHidesTheButtonStopsItsTimerAndEndsAutomaticLogin) {
    channelServer->setReply("login/setTime", R"({"z":1})");
    // Runs twice, with and without a started timer; logout must leave the button hidden and
    // without a timer in both states.
    for (bool withTimer : {true, false}) {
        SCOPED_TRACE(withTimer ? "with a timer" : "without a timer");
        HOBHelperBtn::reset();
        // Stores a user name and login style 1 so that logout has something to change: the style
        // becomes 2 at once, and the name is cleared later.
        ShareVale::sharedInstance()->setUserName(Value("player01"));
        ShareVale::sharedInstance()->setLoginStyle(1);
        HelperButton::show();
        if (withTimer) helper()->startTimer();
        const int before = channelServer->count("login/logout");
        RAveVOR::LoginOut();
        EXPECT_TRUE(helper()->isHidden());
        EXPECT_FALSE(helper()->hasTimer());
        EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 2u);
        waitForRequests("login/logout", before + 1);
        // The name is cleared some time after LoginOut returns, so the test waits for it.
        EXPECT_TRUE(waitFor([] { return ShareVale::sharedInstance()->userName().description().empty(); }));
        // Advances two of the button's report intervals on the manual clock and settles, giving a
        // timer left running the chance to send login/setTime; the count must stay 0.
        advance(2 * HOBHelperBtn::kReportInterval);
        settle();
        EXPECT_EQ(channelServer->count("login/setTime"), 0);
    }
}

// A logout whose reply comes only after the next login was accepted: the reply belongs to
// the session that logged out, and leaves the next one's account, which its requests name.
TEST_F(FacadeTest, ALogoutAnsweredAfterTheNextLoginLeavesThatLoginsAccount) {
    showRoot();
    startWith(R"({"code":1,"data":{}})");
    // The handler blocks on the gate, so the logout reply comes only after the next login has been
    // accepted.
    testsupport::ReplyGate gate;
    channelServer->setHandler("login/logout", [&gate](const devserver::ChannelServer::RecordedRequest&) {
        gate.wait();
        return devserver::ChannelServer::Reply{R"({"z":1})"};
    });
    channelServer->setReply("login/dologin", R"({"z":1,"b":"demo01","c":"demo123"})");
    channelServer->setReply("User/setRole", R"({"code":1})");
    ShareVale::sharedInstance()->setUserName(Value("minor01"));
    RAveVOR::LoginOut();
    ASSERT_TRUE(waitFor([&] { return channelServer->count("login/logout") == 1; }));
    // The logout names the account logged in before it.
    EXPECT_EQ(channelServer->lastRequest("login/logout")->field("z"), "minor01");

    RAveVOR::loadLoginViewResultSuccess(nullptr, nullptr);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::Application::shared().keyWindow()->rootViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<VTLoginVC>(nav->topViewController());
    ASSERT_TRUE(login);
    login->pwdLoginWithName("demo01", "demo123");
    // The accepted login stores demo01 before the logout reply is released.
    ASSERT_TRUE(waitFor([] { return ShareVale::sharedInstance()->userName().description() == "demo01"; }));

    // Opened before the gate, so the line logged for the late reply is captured.
    testsupport::SdkLogCapture log;
    gate.open();
    settle();
    EXPECT_TRUE(log.contains("logout answered after a later login; that login's account stays"));
    EXPECT_EQ(ShareVale::sharedInstance()->userName().description(), "demo01");
    long reported = -1;
    RAveVOR::SetUserInfoDataWithRoleId("r1", "hero", "3", "s1", "一区", "", [&](long result) { reported = result; });
    // A role report sent afterwards names demo01 in z, so the late logout left that account in
    // place.
    ASSERT_TRUE(waitFor([&] { return reported == RAveVOR::kRoleReported; }));
    EXPECT_EQ(channelServer->lastRequest("User/setRole")->field("z"), "demo01");
}

// Opened URLs: the own scheme's payment results reach the payment; a quick-login address
// with no login window waiting for it (a session under way, or none asked the box app)
// stores nothing, sends nothing and posts nothing, whoever opened it.
TEST_F(FacadeTest, OpenedUrlsTakeOnlyTheOwnSchemesPaymentResultsAndNoQuickLoginUnasked) {
    auto& app = ui::Application::shared();
    auto share = ShareVale::sharedInstance();
    auto plug = VTPayPlug::sharedInstance();
    std::string lastPay;
    // A payment is under way, so any result that reaches it shows up in lastPay; the opener is
    // reset so that only URLs these cases open are counted.
    plug->doPay([&](unsigned long, const std::string& message, const std::optional<PayError>&) { lastPay = message; });
    device::UrlOpener::shared().reset();
    channelServer->setReply("login/dologin", R"({"z":1,"b":"u1","c":"p1"})");

    // Each case goes through one of the facade's three entry points for opened URLs.
    enum Via { Handle, Source, Options };
    // Only the Options case with the 88 scheme and status 6001 reaches the payment, as its cancel
    // text; the 99 scheme and the lower-case 88 scheme are not taken. No VOR_QUICK or login
    // address changes anything, whoever opened it and by whichever entry.
    const struct {
        const char* url;
        Via via;
        const char* source;
        const char* payResult;
    } cases[] = {
        {"VortaAliPayScheme99://safepay/?resultStatus=9000", Handle, "", ""},
        {"vortaalipayscheme88://safepay/?resultStatus=9000", Handle, "", ""},
        {"VortaAliPayScheme88://safepay/?resultStatus=6001&memo=x", Options, "", "取消充值"},
        {"VortaAliPayScheme88://VOR_QUICK&u1&p1", Handle, "", ""},
        {"VortaAliPayScheme88://VOR_QUICK&u2&p2", Source, "com.fennbox.app", ""},
        {"VortaAliPayScheme88://VOR_QUICK&u3&p3", Options, "com.fennbox.app", ""},
        {"VortaAliPayScheme88://VOR_QUICK&u4&p4", Source, "com.other.app", ""},
        {"VortaAliPayScheme88://VOR_QUICK&u5&p5", Options, "com.other.app", ""},
        {"VortaAliPayScheme88://VOR_QUICK&Ab%41&x&P%2Fw", Handle, "", ""},
        {"VortaAliPayScheme88://VOR_QUICK", Handle, "", ""},
        {"VortaAliPayScheme88://login&u6&p6", Handle, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Every case starts from the same stored account, zero posts and no payment result.
        share->setUserName(Value("before"));
        share->setPassWord(Value("secret0"));
        posted = 0;
        lastPay.clear();
        testsupport::SdkLogCapture log;
        switch (c.via) {
            case Handle: RAveVOR::applicationHandleOpenURL(app, c.url); break;
            case Source: RAveVOR::applicationOpenURLSourceApplication(app, c.url, c.source, Value()); break;
            case Options: {
                Value options = Value::dictionary();
                // The source key is set only when the case names a source; an empty source leaves
                // the options dictionary empty.
                if (*c.source) options.set(ui::Application::kOpenURLOptionsSourceApplicationKey, c.source);
                RAveVOR::applicationOpenURLOptions(app, c.url, options);
                break;
            }
        }
        EXPECT_EQ(share->userName().description(), "before");
        EXPECT_EQ(share->passWord().description(), "secret0");
        EXPECT_EQ(posted, 0);
        EXPECT_EQ(lastPay, c.payResult);
        // No password from the URLs may appear in the log, not even in escaped form.
        for (const char* secret : {"p1", "p2", "p3", "P%2Fw"}) EXPECT_FALSE(log.mentions(secret)) << "the URL is never logged";
    }
    settle();
    // After all cases, no login request went out and no URL was opened.
    EXPECT_EQ(channelServer->count("login/dologin"), 0);
    EXPECT_TRUE(device::UrlOpener::shared().opened().empty());
}

// The box app's quick login reaches the login window that asked it: a password login the
// server accepts or refuses, the account stored only once accepted. The window takes one
// answer for each asking, none while its own login is on the way, and none once closed.
TEST_F(FacadeTest, AQuickLoginGoesOnlyToTheLoginWindowThatAskedTheBoxAppThroughARealLogin) {
    showRoot();
    startWith(R"({"code":1,"data":{}})");
    auto share = ShareVale::sharedInstance();
    share->setUserName(Value("minor01"));
    share->setPassWord(Value("minor123"));
    share->setLoginStyle(2);
    std::vector<std::pair<long, std::string>> failures;
    std::vector<std::string> logins;
    RAveVOR::loadLoginViewResultSuccess(
        [&](const Value&, const Value& user, const Value&, const Value&) { logins.push_back(user.description()); },
        [&](long code, const Value& message) { failures.emplace_back(code, message.description()); });
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::Application::shared().keyWindow()->rootViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<VTLoginVC>(nav->topViewController());
    ASSERT_TRUE(login);
    auto& app = ui::Application::shared();
    const auto open = [&](const char* url) { return RAveVOR::applicationHandleOpenURL(app, url); };

    // Not asked yet: ignored.
    EXPECT_FALSE(open("VortaAliPayScheme88://VOR_QUICK&demo01&demo123"));
    settle();
    EXPECT_EQ(channelServer->count("login/dologin"), 0);

    // Asked: the box app's answer is a login, refused for a wrong password; the account
    // stays the one stored, and the window goes on waiting for the player.
    device::UrlOpener::shared().setInstalledSchemes({"fennbox"});
    auto quick = login->quickView();
    ASSERT_TRUE(quick);
    quick->doBtnClick();
    EXPECT_TRUE(login->waitsForQuickLogin());
    channelServer->setReply("login/dologin", R"({"z":"-3","x":"用户名或密码错误"})");
    // The answer is taken and posts one quick-login notification; the window stops waiting, so a
    // second answer is refused.
    EXPECT_TRUE(open("VortaAliPayScheme88://VOR_QUICK&demo01&wrong"));
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(login->waitsForQuickLogin()) << "one answer for each asking";
    EXPECT_FALSE(open("VortaAliPayScheme88://VOR_QUICK&demo01&again"));
    waitForRequests("login/dologin");
    // Exactly one login request went out, with the URL's user in z and its password in b.
    EXPECT_EQ(channelServer->count("login/dologin"), 1);
    EXPECT_EQ(channelServer->lastRequest("login/dologin")->field("z"), "demo01");
    EXPECT_EQ(channelServer->lastRequest("login/dologin")->field("b"), "wrong");
    EXPECT_EQ(failures, (std::vector<std::pair<long, std::string>>{{-3, "用户名或密码错误"}}));
    // The refused login leaves the stored account as it was.
    EXPECT_EQ(share->userName().description(), "minor01");
    EXPECT_EQ(share->passWord().description(), "minor123");

    // Asked again: accepted, the account is the one the server accepted.
    quick->doBtnClick();
    channelServer->setReply("login/dologin", R"({"z":1,"b":"demo01","c":"demo123"})");
    EXPECT_TRUE(open("VortaAliPayScheme88://VOR_QUICK&demo01&demo123"));
    waitForRequests("login/dologin", 2);
    EXPECT_EQ(share->userName().description(), "demo01");
    EXPECT_EQ(share->passWord().description(), "demo123");

    // Its login accepted, the window asks no more: a later address changes nothing.
    quick->doBtnClick();
    // Once a login is accepted, the button no longer sets the window waiting, so later addresses
    // are refused.
    EXPECT_FALSE(login->waitsForQuickLogin());
    EXPECT_FALSE(open("VortaAliPayScheme88://VOR_QUICK&minor01&minor123"));
    settle();
    EXPECT_EQ(channelServer->count("login/dologin"), 2);
    EXPECT_EQ(share->userName().description(), "demo01");
}

// One landscape entry yields 24, and adding portrait to both landscapes yields 26; an
// upside-down-only list yields 2, and an empty or missing list falls back to 24.
TEST_F(FacadeTest, OrientationMaskFollowsTheInfoPlist) {
    const struct {
        std::vector<std::string> entries;
        bool listed;
        unsigned long mask;
    } cases[] = {
        {{"UIInterfaceOrientationLandscapeLeft"}, true, 24},
        {{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft",
          "UIInterfaceOrientationLandscapeRight"},
         true, 26},
        {{"UIInterfaceOrientationPortraitUpsideDown"}, true, 2},
        {{}, true, 24},
        {{}, false, 24},
    };
    for (const auto& c : cases) {
        // Each case writes its own Info.plist into a fresh temporary folder and points the main
        // bundle at it.
        testsupport::TempDir bundle;
        std::ofstream plist(bundle / "Info.plist");
        plist << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)";
        plist << "<key>CFBundleIdentifier</key><string>test.app</string>";
        if (c.listed) {
            plist << "<key>UISupportedInterfaceOrientations</key><array>";
            for (const auto& e : c.entries) plist << "<string>" << e << "</string>";
            plist << "</array>";
        }
        plist << "</dict></plist>";
        plist.close();
        foundation::Bundle::setMainBundlePath(bundle.path());
        // Called with a null window, so the mask comes from the plist alone.
        EXPECT_EQ(RAveVOR::applicationSupportedInterfaceOrientationsForWindow(ui::Application::shared(), nullptr),
                  c.mask)
            << c.entries.size() << " entries";
    }
}

}  // namespace
