// The publisher facade from the app's calls: start-up against the stand-ins, the consent
// gate, the login exchange, the birthday, the age badge with its notice, and logout.
#include <ctime>

#include "LoginFixture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/publisher/ZelJHChannelSDK.h"
#include "sdk/publisher/ZelJHPropsMall.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHUUID.h"
#include "sdk/publisher/ui/ZelJHInitNoticeView.h"
#include "sdk/publisher/ui/ZelJHNoticeView.h"
#include "sdk/publisher/ui/ZelUserProtocolAlerView.h"

namespace publishertest {
namespace {

using foundation::Value;
using publisher::JHLCoreEntity;

devserver::ScriptedReply json(std::string text) {
    devserver::ScriptedReply r;
    r.json = std::move(text);
    return r;
}

// With only the fixture's default "ZelJHPLIST" (game_id 100), start-up hands the mall one init of
// the device id and platform "256" and launches the channel once. The /init request goes out
// asynchronously, so it is awaited on the main loop rather than checked right away.
TEST_F(PublisherLoginTest, StartUpStartsTheMallPostsInitAndStartsTheChannel) {
    EXPECT_TRUE(entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary()));
    EXPECT_EQ(entity()->platform_id(), "256");
    ASSERT_EQ(mall->calls.size(), 1u);
    EXPECT_EQ(mall->calls[0], "init " + publisher::ZelJHUUID::uuidForDevice() + " 256");
    EXPECT_EQ(channel->launches, 1);
    ASSERT_TRUE(waitFor([&] { return standIn().requests("/init").size() == 1; }));
    auto init = *standIn().lastRequest("/init");
    EXPECT_TRUE(init.accepted) << init.refusal;
    EXPECT_EQ(init.field("platform_id"), "256");
    EXPECT_EQ(init.field("game_id"), "100");
    EXPECT_EQ(init.field("os_type"), "2");
    // Lets the /init reply arrive and be handled, so the empty check below sees its result and not
    // just an unanswered request.
    settle();
    // The stand-in's default notice is empty: nothing shows.
    EXPECT_TRUE(driver.findAllByClass("ZelJHInitNoticeView").empty());
}

// Each case is the "data" of a "200" init reply. A notice shows only when extend_status is not "1"
// (as text or number), notice_data is an object, and notice_title is a non-empty text other than
// "(null)". Types 1, 2 and 3 all show under those conditions.
TEST_F(PublisherLoginTest, InitReplyShowsItsNoticeOnlyWithATitleAndWithoutTheServersOwnPaySheet) {
    struct Case {
        const char* data;
        bool shows;
    } cases[] = {
        {R"({"extend_status":"0","notice_data":{"notice_title":"停服公告","notice_type":"1","notice_content":"今晚维护"}})", true},
        {R"({"extend_status":"1","notice_data":{"notice_title":"停服公告","notice_type":"1"}})", false},
        {R"({"extend_status":1,"notice_data":{"notice_title":"停服公告","notice_type":"1"}})", false},
        {R"({"notice_data":{"notice_title":null,"notice_type":"1"}})", false},
        {R"({"notice_data":{"notice_title":"","notice_type":"1"}})", false},
        {R"j({"notice_data":{"notice_title":"(null)","notice_type":"1"}})j", false},
        {R"({"notice_data":{"notice_type":"1"}})", false},
        {R"({"notice_data":[{"notice_title":"列表"}]})", false},
        {R"({"notice_data":{"notice_title":"网页公告","notice_type":"2","notice_url":"http://127.0.0.1:1/x"}})", true},
        {R"({"notice_data":{"notice_title":"链接公告","notice_type":"3","notice_url":"{\"content\":\"a\",\"url_content\":\"b\",\"url\":\"https://x.test\"}"}})", true},
    };
    for (const Case& c : cases) {
        standIn().reset();
        standIn().setReply("/init", std::string(R"({"code":"200","msg":"ok","data":)") + c.data + "}");
        JHLCoreEntity::resetSharedInstance();
        entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
        ASSERT_TRUE(waitFor([&] { return standIn().requests("/init").size() == 1; }));
        // A notice that should appear can be waited for. An absent one cannot, so the negative
        // branch lets a fixed stretch of real time pass before looking.
        if (c.shows) EXPECT_TRUE(waitFor([&] { return !driver.findAllByClass("ZelJHInitNoticeView").empty(); })) << c.data;
        else {
            settle();
            EXPECT_TRUE(driver.findAllByClass("ZelJHInitNoticeView").empty()) << c.data;
        }
        // Every notice left by this case is dismissed, and the short settle lets the dismissal
        // finish, so the next case starts with none on screen.
        for (auto& v : driver.findAllByClass("ZelJHInitNoticeView", false))
            std::dynamic_pointer_cast<publisher::ZelJHInitNoticeView>(v)->dissmiss();
        settle(0.05);
    }
}

// A notice whose texts hold a lone surrogate escape or a NUL shows, with U+FFFD in their
// place and the rest of its texts as sent.
TEST_F(PublisherLoginTest, ANoticeWithCharactersThatCannotShowIsShownWithReplacements) {
    // The title holds a lone high surrogate escape. The content holds a NUL and a trailing lone
    // low surrogate.
    standIn().setReply("/init", R"({"code":"200","msg":"ok","data":{"notice_data":{"notice_title":"停服\ud800公告",)"
                                R"("notice_type":"1","notice_content":"今晚\u0000维护\udc00"}}})");
    JHLCoreEntity::resetSharedInstance();
    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return !driver.findAllByClass("ZelJHInitNoticeView").empty(); }));
    auto notice =
        std::dynamic_pointer_cast<publisher::ZelJHInitNoticeView>(driver.findAllByClass("ZelJHInitNoticeView").front());
    ASSERT_TRUE(notice);
    // Each bad escape becomes exactly one replacement character: one in the title and two in the
    // content. The surrounding text is kept byte for byte.
    EXPECT_EQ(notice->titleLabel()->text(), "停服\xEF\xBF\xBD公告");
    EXPECT_EQ(notice->textView()->text(), "今晚\xEF\xBF\xBD维护\xEF\xBF\xBD");
    // A type "1" notice shows its content in the text view.
    EXPECT_FALSE(notice->textView()->isHidden());
    notice->dissmiss();
    settle(0.05);
}

// The settings cap the run at five sends and each wait at 3 seconds. A reply that closes the
// connection makes every send a transport failure, so the facade keeps retrying.
TEST_F(PublisherLoginTest, InitAfterTransportFailuresIsSentAgainWithGrowingDelaysUpToItsTries) {
    foundation::Settings::shared().set("publisher.initMaxTries", 5);
    foundation::Settings::shared().set("publisher.initRetryMaxDelay", 3);
    devserver::ScriptedReply broken;
    broken.closeConnection = true;
    standIn().setReply("/init", broken);
    auto sent = [&] { return standIn().requests("/init").size(); };
    // The failure of the latest send has arrived once a retry is waiting on the clock.
    auto retryWaiting = [] { return foundation::RunLoop::main().nextTimerTime() >= 0; };

    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    ASSERT_TRUE(waitFor([&] { return sent() == 1; }));
    // Delays 1, 2, then 3 (the cap), 3; five tries in all.
    for (double delay : {1.0, 2.0, 3.0, 3.0}) {
        std::size_t before = sent();
        ASSERT_TRUE(waitFor(retryWaiting)) << "after " << before;
        advance(delay - 0.01);
        settle(0.05);
        EXPECT_EQ(sent(), before) << "too early after " << before;
        advance(0.01);
        ASSERT_TRUE(waitFor([&] { return sent() == before + 1; })) << delay;
    }
    settle();
    // Ten minutes on the clock after the fifth failure must not produce a sixth send.
    advance(600);
    settle();
    EXPECT_EQ(sent(), 5u);
}

TEST_F(PublisherLoginTest, ConsentGateShowsTheDialogUntilThePlayerAgrees) {
    // A "privacy" of "1" in the plist switches the consent gate on for this test.
    writePlist({{"game_id", "100"}, {"privacy", "1"}});
    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    entity()->zeljh_lightLoginStart();
    // The dialog is looked up with no settle in between, so login start puts it up synchronously.
    auto dialog = driver.find<publisher::ZelUserProtocolAlerView>("ZelUserProtocolAlerView");
    ASSERT_TRUE(dialog);
    settle(0.05);
    // While the dialog is up, the channel is not asked to log in.
    EXPECT_EQ(channel->logins, 0);

    // The links open the two agreement pages of the publisher's site.
    std::string text = dialog->textView()->text();
    EXPECT_EQ(text.find("感谢您信任并选择本游戏。\n"), 0u);
    const auto& attributed = *dialog->textView()->attributedText();
    auto privacy = attributed.rangeOfString("《用户隐私政策》");
    auto agreement = attributed.rangeOfString("《用户服务协议》");
    ASSERT_TRUE(privacy && agreement);
    // One character past each match lands inside the link's range. The opened URLs below are
    // listed in tap order: privacy first, then the user agreement.
    dialog->textView()->interactWithLinkAtIndex(privacy->first + 1);
    dialog->textView()->interactWithLinkAtIndex(agreement->first + 1);
    EXPECT_EQ(device::UrlOpener::shared().opened(),
              (std::vector<std::string>{
                  "https://127.0.0.1:8600/site/gamePrivacy/index.html?gameId=100&platformId=256&type=privacy",
                  "https://127.0.0.1:8600/site/gamePrivacy/index.html?gameId=100&platformId=256&type=user"}));

    // Disagreeing ends the app with status 1.
    driver.tap(dialog->diagreeBtn());
    // The fixture's exit hook records the status instead of ending the process. That leaves the
    // dialog in place, so its agree button can still be tapped next.
    EXPECT_EQ(exits, std::vector<int>{1});

    driver.tap(dialog->agreeBtn());
    // Agreement takes effect only after time passes on the manual clock. It is then recorded as
    // "1" under kZelJHServiceShow, and only after that does the channel login follow.
    advance(0.6);
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults()->stringForKey("kZelJHServiceShow"), "1");
    settle(0.05);
    EXPECT_EQ(channel->logins, 1);

    // From then on logins go straight to the channel.
    advance(3);
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(channel->logins, 2);
    // With consent stored, no dialog reappears.
    EXPECT_TRUE(driver.findAllByClass("ZelUserProtocolAlerView").empty());
}

// The default plist has no "privacy" key, so there is no dialog and the channel is asked at once.
TEST_F(PublisherLoginTest, WithoutTheConsentSettingLoginGoesStraightToTheChannel) {
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(channel->logins, 1);
    EXPECT_TRUE(driver.findAllByClass("ZelUserProtocolAlerView", false).empty());
}

// The first start at 0 s logs in. The second at 0 s and the third at 2.9 s are dropped. The one at
// 3.0 s logs in. Had the window been counted from the dropped start at 2.9 s, the start at 3.0 s
// would have been dropped too, so it runs from the accepted start, and 3 s exactly counts as past
// it.
TEST_F(PublisherLoginTest, SecondLoginStartWithinThreeSecondsIsDropped) {
    entity()->zeljh_lightLoginStart();
    entity()->zeljh_lightLoginStart();
    advance(2.9);
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(channel->logins, 1);
    advance(0.1);
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(channel->logins, 2);
}

// A login the player has not finished (its consent dialog or the channel's login window
// still up) is the one asked for: a later login start puts no second dialog or window over
// it, and once it is finished the next login start opens the channel again.
TEST_F(PublisherLoginTest, ALoginStartWhileThePlayerHasNotFinishedTheLastOpensNothingMore) {
    writePlist({{"game_id", "100"}, {"privacy", "1"}});
    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    entity()->zeljh_lightLoginStart();
    ASSERT_EQ(driver.findAllByClass("ZelUserProtocolAlerView").size(), 1u);
    // Moving past the three-second window means the second start is dropped only because the
    // dialog is still open.
    advance(3.1);
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(driver.findAllByClass("ZelUserProtocolAlerView").size(), 1u);
    auto dialog = driver.find<publisher::ZelUserProtocolAlerView>("ZelUserProtocolAlerView");
    ASSERT_TRUE(dialog);
    driver.tap(dialog->agreeBtn());
    // The same delay before the agreement takes effect as in the consent test.
    advance(0.6);
    settle(0.05);
    EXPECT_EQ(channel->logins, 1);
    EXPECT_TRUE(driver.findAllByClass("ZelUserProtocolAlerView").empty());

    channel->loginWindowOpen = true;
    advance(3.1);
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(channel->logins, 1) << "the channel's login window is still up";
    channel->loginWindowOpen = false;
    // No clock move precedes this start, yet it logs in. A start dropped because the window was
    // open does not restart the three-second window.
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    EXPECT_EQ(channel->logins, 2);
}

// A "200" exchange logs in with an account id and a token of more than 5 characters. One
// without an account id or with a shorter token is a failed login: the game hears it, the
// player reads it in the alert where the device id can be copied, and no account is kept.
TEST_F(PublisherLoginTest, LoginExchangeLogsInOnlyWithAnAccountIdAndATokenLongerThanFiveCharacters) {
    // A token's length is counted in characters, not bytes. "令牌令牌令牌" is six characters and passes,
    // while "abcde" is five and fails. A token of six spaces fails as blank. The account id may be
    // a text or a number, but not empty, null, a space, an object or a boolean.
    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    struct Case {
        const char* data;
        bool answers;
    } cases[] = {
        {R"({"super_user_id":"u9","token":"abcdef"})", true},
        {R"({"super_user_id":9,"token":"令牌令牌令牌"})", true},
        {R"({"super_user_id":"u9","token":"abcde"})", false},
        {R"({"super_user_id":"u9"})", false},
        {R"({"super_user_id":"u9","token":null})", false},
        {R"j({"super_user_id":"u9","token":"(null)"})j", false},
        {R"({"super_user_id":"u9","token":"      "})", false},
        {R"({"token":"abcdef"})", false},
        {R"({"super_user_id":"","token":"abcdef"})", false},
        {R"({"super_user_id":null,"token":"abcdef"})", false},
        {R"({"super_user_id":" ","token":"abcdef"})", false},
        {R"({"super_user_id":{"id":9},"token":"abcdef"})", false},
        {R"({"super_user_id":true,"token":"abcdef"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        listener->logins.clear();
        listener->loginFailures.clear();
        ui::AlertRecorder::shared().clear();
        standIn().reset();
        standIn().setReply("/login/index", std::string(R"({"code":200,"msg":"ok","data":)") + c.data + "}");
        // Steps past the three-second login-start window left by the previous round.
        advance(3);
        entity()->zeljh_lightLoginStart();
        settle(0.05);
        // A numeric channel time is sent as its decimal text in "channel_code".
        answerChannelLogin("sign-1", "player1", Value(1700000000));
        ASSERT_TRUE(waitFor([&] { return standIn().requests("/login/index").size() == 1; }));
        ASSERT_TRUE(waitFor([&] { return listener->logins.size() + listener->loginFailures.size() == 1; }));
        auto sent = *standIn().lastRequest("/login/index");
        EXPECT_TRUE(sent.accepted) << sent.refusal;
        EXPECT_EQ(sent.field("token"), "sign-1");
        EXPECT_EQ(sent.field("uid"), "player1");
        EXPECT_EQ(sent.field("channel_code"), "1700000000");
        EXPECT_EQ(sent.field("platform_id"), "256");
        EXPECT_EQ(sent.field("game_id"), "100");
        // Tapping "取消" dismisses the failure alert. Otherwise the next case's wait for a visible
        // alert could be satisfied by this one.
        if (!c.answers) {
            EXPECT_TRUE(listener->logins.empty());
            EXPECT_EQ(listener->loginFailures, std::vector<std::string>{"服务器异常！"});
            EXPECT_EQ(entity()->super_user_id(), "");
            ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().visibleAlerts().empty(); }));
            auto alert =
                std::dynamic_pointer_cast<ui::AlertController>(ui::AlertRecorder::shared().visibleAlerts().back());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message(), "服务器异常！");
            EXPECT_TRUE(alert->triggerAction("取消"));
            continue;
        }
        // A successful record carries platform "256" as channel_id, auth "1", today's birthday
        // text and the server's token.
        ASSERT_EQ(listener->logins.size(), 1u);
        const Value& record = listener->logins[0];
        EXPECT_EQ(record["channel_id"].description(), "256");
        EXPECT_EQ(record["super_user_id"].description(), entity()->super_user_id());
        EXPECT_FALSE(entity()->super_user_id().empty());
        EXPECT_EQ(record["auth"].description(), "1");
        EXPECT_EQ(record["birthday"].description(), JHLCoreEntity::birthday());
        EXPECT_EQ(record["token"].description(), Value::fromJSON(c.data)["token"].description());
        settle();
        EXPECT_TRUE(ui::AlertRecorder::shared().shown().empty());
        // A reset facade does not keep its listener, so the listener is set again, and the facade
        // is launched anew with no account for the next case.
        JHLCoreEntity::resetSharedInstance();
        entity()->zeljh_setStartLoginListener(listener);
        entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    }
}

// A null channel time still sends the field, as empty text.
TEST_F(PublisherLoginTest, BlankChannelCodeIsSentEmpty) {
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    answerChannelLogin("sign-2", "player2", Value());
    ASSERT_TRUE(waitFor([&] { return standIn().requests("/login/index").size() == 1; }));
    auto sent = *standIn().lastRequest("/login/index");
    EXPECT_TRUE(sent.hasField("channel_code"));
    EXPECT_EQ(sent.field("channel_code"), "");
}

// A "403" refusal: the alert has no title, shows the server's message, and offers two actions. The
// second is the cancel action "取消", and the other, "复制设备码", puts the device id on the pasteboard.
TEST_F(PublisherLoginTest, RefusedLoginShowsTheServersMessageWithTheDeviceIdToCopy) {
    standIn().setReply("/login/index", R"({"code":"403","msg":"账号已被封禁","data":[]})");
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    answerChannelLogin();
    ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().visibleAlerts().empty(); }));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(ui::AlertRecorder::shared().visibleAlerts().back());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "账号已被封禁");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[1].title, "取消");
    EXPECT_EQ(alert->actions()[1].style, ui::AlertAction::Style::Cancel);
    EXPECT_TRUE(alert->triggerAction("复制设备码"));
    EXPECT_EQ(device::Pasteboard::general().string(), publisher::ZelJHUUID::uuidForDevice());
    settle();
    EXPECT_TRUE(listener->logins.empty());
    // The facade keeps the refusing reply, so its code is still readable after the failure.
    EXPECT_EQ(entity()->loginResponse()["code"].description(), "403");
}

// Today's birthday text with the wall clock at local noon of the date.
std::string birthdayOn(int year, int month, int day) {
    // tm_isdst of -1 lets mktime decide daylight saving for that date. Noon keeps the local date
    // clear of midnight. The installed clock stays until the caller uninstalls it.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    foundation::Clock::install(std::make_shared<foundation::ManualClock>(1000.0, static_cast<double>(std::mktime(&t))));
    return JHLCoreEntity::birthday();
}

// From each case, 19 years and 2 months back, with the day clamped to the month's end, then one
// day back. For example, 2024-04-30 goes to 2005-04-30, then to February 30, clamped to
// 2005-02-28, and finally to 2005-02-27. Likewise 2025-01-01 goes to 2006-01-01, then 2005-11-01,
// then 2005-10-31.
TEST(PublisherBirthday, NineteenYearsTwoMonthsAndADayBackOnTheLocalCalendar) {
    struct Case {
        int y, m, d;
        const char* birthday;
    } cases[] = {
        {2024, 3, 2, "2005-01-01"},   {2024, 2, 29, "2004-12-28"}, {2024, 4, 30, "2005-02-27"},
        {2025, 1, 1, "2005-10-31"},   {2024, 12, 31, "2005-10-30"}, {2024, 1, 1, "2004-10-31"},
        {2023, 5, 31, "2004-03-30"},
    };
    for (const Case& c : cases) EXPECT_EQ(birthdayOn(c.y, c.m, c.d), c.birthday) << c.y << "-" << c.m << "-" << c.d;
    // Restores the real clock for later tests.
    foundation::Clock::install(nullptr);
}

void setLandscape() {
    ui::DeviceProfile profile = ui::Screen::main().profile();
    profile.orientation = ui::InterfaceOrientation::LandscapeRight;
    profile.safeAreaInsets = {0, 44, 21, 44};
    ui::Screen::main().setProfile(profile);
}

// "position" is "side,top". Side 0 puts the badge at the left safe inset (44). Side 1 puts it at
// 812 - 35 - 44 - 2 = 731. Top and size are scaled by ZelJHScale(1). Age "18" shows the age16
// image. A position with one or three parts places no badge.
TEST_F(PublisherLoginTest, AgeBadgeStandsWherePositionSaysWithTheImageOfTheAge) {
    setLandscape();  // a phone with a cutout: 44-point insets on both sides
    window = ui::make<ui::Window>();
    window->makeKeyAndVisible();
    ASSERT_EQ(window->safeAreaInsets().left, 44);
    struct Case {
        const char* position;
        const char* age;
        bool shown;
        double left, top;
        const char* image;
    } cases[] = {
        {"0,20", "12", true, 44, 20, "ZelFUNSDK.bundle/age12"},
        {"1,30", "8", true, 812 - 35 - 44 - 2, 30, "ZelFUNSDK.bundle/age8"},
        {"0,20", "18", true, 44, 20, "ZelFUNSDK.bundle/age16"},
        {"20", "12", false, 0, 0, nullptr},
        {"0,20,5", "12", false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh facade and plist.
        JHLCoreEntity::resetSharedInstance();
        writePlist({{"game_id", "100"}, {"position", c.position}, {"age", c.age}});
        entity()->setAgeButton();
        auto badge = driver.findByAccessibilityId("ZelJHAgeBadge");
        EXPECT_EQ(bool(badge), c.shown) << c.position;
        if (!badge) continue;
        double s = publisher::ZelJHScale(1);
        EXPECT_EQ(badge->frame(), ui::Rect(c.left, c.top * s, 35 * s, 55 * s));
        auto button = std::dynamic_pointer_cast<ui::Button>(badge);
        EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), ui::Image::named(c.image));
        // The badge is removed so the next case's lookup finds only its own.
        badge->removeFromSuperview();
    }

    // Systems before 11 have no safe area: the left edge is 0.
    ui::DeviceProfile old = ui::Screen::main().profile();
    // On system 10.3 the same "0,20" position starts at x 0.
    old.systemVersion = "10.3";
    ui::Screen::main().setProfile(old);
    JHLCoreEntity::resetSharedInstance();
    writePlist({{"position", "0,20"}});
    entity()->setAgeButton();
    auto badge = driver.findByAccessibilityId("ZelJHAgeBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->frame().x(), 0);
}

TEST_F(PublisherLoginTest, LoginStartPlacesTheBadgeAndATapShowsTheAgeNotice) {
    // Login start places the badge. Tapping it posts /notice/index with game and platform, and the
    // reply's notice is titled "适龄提示".
    writePlist({{"game_id", "100"}, {"position", "0,20"}, {"age", "12"}});
    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    entity()->zeljh_lightLoginStart();
    auto badge = driver.findByAccessibilityId("ZelJHAgeBadge");
    ASSERT_TRUE(badge);
    driver.tap(badge);
    ASSERT_TRUE(waitFor([&] { return standIn().requests("/notice/index").size() == 1; }));
    auto sent = *standIn().lastRequest("/notice/index");
    EXPECT_TRUE(sent.accepted) << sent.refusal;
    EXPECT_EQ(sent.field("game_id"), "100");
    EXPECT_EQ(sent.field("platform_id"), "256");
    ASSERT_TRUE(waitFor([&] { return bool(driver.findByClass("ZelJHNoticeView")); }));
    auto notice = driver.find<publisher::ZelJHNoticeView>("ZelJHNoticeView");
    EXPECT_EQ(notice->titleLabel()->text(), "适龄提示");

    // A refusal shows nothing more.
    standIn().setReply("/notice/index", R"({"code":500,"msg":"x"})");
    // The first notice is closed first, so the emptiness check below reflects only the refused
    // second request.
    driver.tap(notice->closeButton());
    settle(0.05);
    driver.tap(badge);
    ASSERT_TRUE(waitFor([&] { return standIn().requests("/notice/index").size() == 2; }));
    settle();
    EXPECT_TRUE(driver.findAllByClass("ZelJHNoticeView").empty());
}

TEST_F(PublisherLoginTest, LogoutClearsTheAccountTellsTheGameAndLogsTheMallOut) {
    entity()->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    entity()->zeljh_lightLoginStart();
    settle(0.05);
    answerChannelLogin();
    ASSERT_TRUE(waitFor([&] { return listener->logins.size() == 1; }));
    EXPECT_FALSE(entity()->super_user_id().empty());
    // A role model is set so the check after logout shows that logout drops it.
    entity()->setRoleModel(std::make_shared<publisher::ZelJSuperRoleModel>());

    // Logout tells the channel, clears the account and role, reports "success" to the listener,
    // and logs the mall out.
    entity()->zeljh_logout();
    EXPECT_EQ(channel->logouts, 1);
    EXPECT_TRUE(entity()->super_user_id().empty());
    EXPECT_FALSE(entity()->roleModel());
    ASSERT_TRUE(waitFor([&] { return listener->logouts.size() == 1; }));
    EXPECT_EQ(listener->logouts[0], "success");
    EXPECT_EQ(mall->calls.back(), "logout");

    // A logout in the channel's user centre (-9) comes the same way; other failures do not.
    channel->loginFailure(-10, "update");
    channel->loginFailure(-9, "logout");
    ASSERT_TRUE(waitFor([&] { return listener->logouts.size() == 2; }));
    settle();
    EXPECT_EQ(listener->logouts.size(), 2u);

    // Each of the three open calls is passed to the mall in order.
    entity()->zeljh_openGmShop();
    entity()->zeljh_openResourceStore();
    entity()->zeljh_openSuperDiscount();
    EXPECT_EQ(std::vector<std::string>(mall->calls.end() - 3, mall->calls.end()),
              (std::vector<std::string>{"shop", "store", "discount"}));
}

TEST_F(PublisherLoginTest, AppCallsReachTheChannel) {
    // All three URL entry points return true and reach the channel in call order.
    EXPECT_TRUE(entity()->applicationOpenURLOptions("VortaAliPayScheme100://safepay?x=1", Value::dictionary()));
    EXPECT_TRUE(entity()->applicationHandleOpenURL("a://b"));
    EXPECT_TRUE(entity()->applicationOpenURLSourceApplicationAnnotation("c://d", "app", Value()));
    EXPECT_EQ(channel->urls, (std::vector<std::string>{"VortaAliPayScheme100://safepay?x=1", "a://b", "c://d"}));
    EXPECT_EQ(entity()->applicationSupportedInterfaceOrientationsForWindow(), 24u);
}

TEST_F(PublisherLoginTest, TheChannelSdkAndThePropsMallStandBehindTheFacadeByDefault) {
    // With the facade, both setters and the mall SDK reset, the next facade falls back to
    // ZelJHChannelSDK and ZelJHPropsMall.
    JHLCoreEntity::resetSharedInstance();
    JHLCoreEntity::setPropsMall(nullptr);
    publisher::libZelJHLightChannel::setChannelFacade(nullptr);
    mall::ZelPropsSDK::resetSharedInstance();
    auto facade = entity();
    EXPECT_TRUE(std::dynamic_pointer_cast<publisher::ZelJHChannelSDK>(publisher::libZelJHLightChannel::channelFacade()));
    EXPECT_TRUE(std::dynamic_pointer_cast<publisher::ZelJHPropsMall>(JHLCoreEntity::propsMall()));
    // Start-up reaches the mall's own facade (the channel's stand-in takes the channel's part).
    publisher::libZelJHLightChannel::setChannelFacade(channel);
    facade->applicationDidFinishLaunchingWithOptions(Value::dictionary());
    EXPECT_EQ(mall::ZelPropsSDK::sharedInstance().devicesInfo(), publisher::ZelJHUUID::uuidForDevice());
    EXPECT_EQ(mall::ZelPropsSDK::sharedInstance().platformId(), "256");
    EXPECT_EQ(channel->launches, 1);
    // The resource hall is the window the mall opens for type "2", in both skins.
    for (bool portrait : {false, true}) {
        // Type "2" builds a mall view of a different class for each skin.
        auto hall = mall::ZelPropsClasses::makeWindow("2", portrait);
        ASSERT_TRUE(hall);
        EXPECT_EQ(hall->windowView().className(), portrait ? "ZelPorPropsMallView" : "ZelJHPropsMallView");
    }
    // The welfare features' cells are what the gift-centre content tables make.
    auto lucky = mall::ZelFeatureCellClasses::makerFor("ZelJHPorLuckyCardCell", true)("ZelJHPorLuckyCardCell");
    ASSERT_TRUE(lucky);
    EXPECT_EQ(lucky->className(), "ZelJHPorLuckyCardCell");
    // The boot popup of the time-limited gift is the welfare folder's.
    auto limitTime = mall::ZelPropsClasses::makeLimitTimePopup();
    ASSERT_TRUE(limitTime);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::View>(limitTime));
    // The portrait online-time and holiday pages are the welfare folder's too.
    for (const char* page : {"ZelPorOnlineWelfareCell", "ZelPorHolidayWelfareCell"}) {
        auto cell = mall::ZelFeatureCellClasses::makerFor(page, true)(page);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->className(), page);
    }
    // A role report reaches the mall's boot report, and a payment its pay notification.
    auto role = publisher::ZelJSuperRoleModel::modelWithDictionary(Value::dictionary(
        {{"super_user_id", "9001"}, {"role_id", "r1"}, {"superrole_id", "70001"}, {"service_id", "3"}}));
    JHLCoreEntity::propsMall()->props_roleUpdateWithRoleModel(role);
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/report/boot") == 1; }, 10.0));
    auto boot = standIn().lastRequest("/report/boot");
    EXPECT_TRUE(boot->accepted) << boot->refusal;
    EXPECT_EQ(boot->field("role_id"), "70001");
    EXPECT_EQ(boot->field("player_id"), "r1");
    int paid = 0;
    // The count is checked right after the observer is removed, so postOrderNotification must post
    // synchronously, and exactly once.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        mall::kZelPropsPaySuccessNotification, nullptr, [&](const foundation::Notification&) { ++paid; });
    JHLCoreEntity::propsMall()->postOrderNotification();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(paid, 1);
    // These shared singletons were filled by the real mall, so they are reset to keep this state
    // out of later tests.
    mall::ZelPropsSDK::resetSharedInstance();
    mall::ZelJHTool::resetSharedInstance();
    mall::ZelJHCountdown::resetShareInstance();
    mall::ZelPropsClasses::reset();
}

}  // namespace
}  // namespace publishertest
