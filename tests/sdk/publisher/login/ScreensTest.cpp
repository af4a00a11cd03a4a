// The publisher's screens on their own: the design scale, the consent dialog and the two
// notice popups.
#include "LoginFixture.h"
#include "platform/foundation/Log.h"
#include "platform/ui/GestureRecognizer.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/ui/ZelJHInitNoticeView.h"
#include "sdk/publisher/ui/ZelJHNoticeView.h"
#include "sdk/publisher/ui/ZelUserProtocolAlerView.h"

namespace publishertest {
namespace {

using foundation::Value;
using publisher::ZelJHInitNoticeView;
using publisher::ZelUserProtocolAlerView;

// Starts from the main screen's current profile so that only the size and orientation change.
// Width and height are always given in portrait terms, and the orientation alone decides which
// side the code under test treats as the long one.
void setScreen(double portraitWidth, double portraitHeight, ui::InterfaceOrientation orientation) {
    ui::DeviceProfile profile = ui::Screen::main().profile();
    profile.screenWidth = portraitWidth;
    profile.screenHeight = portraitHeight;
    profile.orientation = orientation;
    ui::Screen::main().setProfile(profile);
}

TEST_F(PublisherLoginTest, DesignScaleFollowsTheScreensShapeInEachOrientation) {
    using O = ui::InterfaceOrientation;
    // Each case gives the expected ZelJHScale(100). Trace 768 x 1024 in landscape: the screen is
    // 1024 x 768, with an aspect of 1.33. The 667 x 375 canvas has an aspect of 1.78, so the
    // screen is squarer and scales by its width: 1024/667 x 100 ≈ 153.52. For 414 x 896 the aspect
    // is 2.16, so it is elongated and scales by its short side: 414/375 x 100 = 110.4.
    struct Case {
        double width, height;
        O orientation;
        double scaleOf100;
    } cases[] = {
        {375, 667, O::LandscapeRight, 100},         // 667 x 375 is the design canvas
        {375, 812, O::LandscapeLeft, 100},          // elongated: by the height (375)
        {768, 1024, O::LandscapeRight, 1024.0 / 6.67},  // squarer: by the width
        {375, 812, O::Portrait, 100},               // elongated: by the width (375)
        {768, 1024, O::Portrait, 1024.0 / 6.67},    // squarer: by the height
        {414, 896, O::PortraitUpsideDown, 110.4},
    };
    for (const Case& c : cases) {
        setScreen(c.width, c.height, c.orientation);
        // The tolerance of 1e-9 asks for the exact formula, not a rounded look-up. The streamed
        // size names the failing case.
        EXPECT_NEAR(publisher::ZelJHScale(100), c.scaleOf100, 1e-9) << c.width << "x" << c.height;
        EXPECT_EQ(publisher::ZelJHIsLandscape(), ui::isLandscape(c.orientation));
    }
    // In portrait, ZelJHLandscapeScale for 768 x 1024 gives 768/6.67 ≈ 115.14. For the same
    // screen, ZelJHScale gives 1024/6.67, so the two functions are expected to differ.
    setScreen(768, 1024, O::Portrait);
    EXPECT_NEAR(publisher::ZelJHLandscapeScale(100), 768.0 / 6.67, 1e-9);
}

// A point of the text view over a character whose UTF-16 index satisfies the test.
std::optional<ui::Point> pointOver(const ui::TextView& tv, const std::function<bool(std::size_t)>& wanted) {
    // Samples the bounds every 2 points from (1, 1), row by row from the top, so the first match
    // is the top-left-most sampled point. The returned point is in the view's coordinates. The
    // result is nullopt when no sampled point lies over a wanted character.
    ui::Rect b = tv.bounds();
    for (double y = 1; y < b.height(); y += 2)
        for (double x = 1; x < b.width(); x += 2)
            if (auto i = tv.characterIndexAtPoint({b.x() + x, b.y() + y}); i && wanted(*i)) return ui::Point{x, y};
    return std::nullopt;
}

// Converts to a null target view, which gives the coordinates that driver.tapAt takes.
ui::Point toScreen(const ui::View& view, ui::Point p) { return view.convertPointToView(p, nullptr); }

// 《用户隐私政策》 appears twice and 《用户服务协议》 once, so the link checks below can tell the first occurrence
// from a later one.
const char* kConsent =
    "感谢您信任并选择本游戏。\n我们非常重视您的个人信息和隐私保护。请务必审慎阅读《用户服务协议》和《用户隐私政策》的各条款。"
    "《用户隐私政策》\n如您已详细阅读并接受全部条款，请点击“同意”开始使用我们的服务。";

TEST_F(PublisherLoginTest, ConsentDialogLinksTheFirstOccurrenceOfEachNameAndReportsEachAnswer) {
    auto dialog = ui::make<ZelUserProtocolAlerView>();
    dialog->setStrContent(kConsent);
    int agreed = 0, disagreed = 0, privacy = 0, agreement = 0;
    // The blocks are passed in the order agree, disagree, privacy, agreement. Each one only counts
    // its calls, so the test can check how often each ran.
    dialog->showAlertSureAction([&] { ++agreed; }, [&] { ++disagreed; }, [&] { ++privacy; }, [&] { ++agreement; });
    // Layout gives the text view real glyph positions; without it, pointOver could find nothing to
    // hit.
    driver.layout();

    // Links only over the first occurrence of each name.
    const ui::AttributedString& text = *dialog->textView()->attributedText();
    // rangeOfString gives (start, length) of the first occurrence, in the same UTF-16 indices that
    // linkAt takes.
    auto privacyRange = text.rangeOfString(ZelUserProtocolAlerView::kPrivacyName);
    auto agreementRange = text.rangeOfString(ZelUserProtocolAlerView::kAgreementName);
    ASSERT_TRUE(privacyRange && agreementRange);
    // Every index is checked, so the second 《用户隐私政策》 and all plain text must carry no link at all.
    for (std::size_t i = 0; i < text.length(); ++i) {
        std::optional<std::string> expected;
        if (i >= privacyRange->first && i < privacyRange->first + privacyRange->second) expected = "privacy://";
        if (i >= agreementRange->first && i < agreementRange->first + agreementRange->second) expected = "delegate://";
        EXPECT_EQ(text.linkAt(i), expected) << i;
    }

    // Taps on the links run their blocks, every time, and leave the dialog up.
    auto inRange = [](std::pair<std::size_t, std::size_t> r) {
        // Keeps only the strict interior of a range, so a tap never lands on a link's edge. For a
        // range (10, 8), indices 11 to 16 qualify.
        return [r](std::size_t i) { return i > r.first && i + 1 < r.first + r.second; };
    };
    auto overPrivacy = pointOver(*dialog->textView(), inRange(*privacyRange));
    auto overAgreement = pointOver(*dialog->textView(), inRange(*agreementRange));
    ASSERT_TRUE(overPrivacy && overAgreement);
    // The privacy link is tapped twice so the test can check that its block runs on every tap, not
    // just the first.
    driver.tapAt(toScreen(*dialog->textView(), *overPrivacy));
    driver.tapAt(toScreen(*dialog->textView(), *overPrivacy));
    driver.tapAt(toScreen(*dialog->textView(), *overAgreement));
    // Indices below 5 lie in the opening sentence, before either name, so this tap must run no
    // block.
    auto plain = pointOver(*dialog->textView(), [](std::size_t i) { return i < 5; });
    driver.tapAt(toScreen(*dialog->textView(), *plain));
    EXPECT_EQ(privacy, 2);
    EXPECT_EQ(agreement, 1);
    // A non-null window means the dialog is still on screen.
    EXPECT_TRUE(dialog->window());

    // The cover takes taps beside the dialog and does nothing.
    driver.tapAt({3, 3});
    // Disagree runs at once and leaves the dialog up.
    driver.tap(dialog->diagreeBtn());
    EXPECT_EQ(disagreed, 1);
    EXPECT_TRUE(dialog->window());

    // Agree fades it out over 0.5 s; taps during the fade do nothing; then it goes with
    // its cover and the block runs once.
    driver.tap(dialog->agreeBtn());
    // The first tap starts the 0.5 s fade. A second tap 0.2 s in must not run the block again. At
    // 0.6 s, past the fade's end, the block has run exactly once and the dialog and its cover are
    // gone.
    advance(0.2);
    driver.tap(dialog->agreeBtn());
    EXPECT_EQ(agreed, 0);
    advance(0.4);
    EXPECT_EQ(agreed, 1);
    EXPECT_FALSE(dialog->window());
    EXPECT_FALSE(dialog->cover()->window());
    EXPECT_EQ(disagreed, 1);
}

TEST_F(PublisherLoginTest, ConsentDialogWithoutOneNameLinksOnlyTheOther) {
    auto dialog = ui::make<ZelUserProtocolAlerView>();
    // Only the agreement name is present. 请阅读 fills indices 0–2 and 《用户服务协议》 fills 3–10, so index
    // 3 shows that the link includes the brackets. Index 11 (。) shows that the link stops after 》.
    dialog->setStrContent("请阅读《用户服务协议》。");
    const ui::AttributedString& text = *dialog->textView()->attributedText();
    EXPECT_EQ(text.string(), "请阅读《用户服务协议》。");
    EXPECT_EQ(text.linkAt(0), std::nullopt);
    EXPECT_EQ(text.linkAt(3), "delegate://");
    EXPECT_EQ(text.linkAt(11), std::nullopt);
}

TEST_F(PublisherLoginTest, ConsentDialogKeepsItsLayoutInBothOrientations) {
    for (auto orientation : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::LandscapeRight}) {
        setScreen(768, 1024, orientation);
        // For 768 x 1024 both orientations give 1024/667 ≈ 1.535, as in the scale test above. Only
        // the window's bounds, and with them the centre, differ between the two rounds.
        const double s = publisher::ZelJHScale(1);
        auto dialog = ui::make<ZelUserProtocolAlerView>();
        dialog->showAlertSureAction(nullptr, nullptr, nullptr, nullptr);
        ui::Rect w = ui::Application::shared().keyWindow()->bounds();
        // The design values are width 320, agree button x 185, disagree button y 276 and text view
        // height 220. Each is multiplied by the scale.
        EXPECT_DOUBLE_EQ(dialog->frame().width(), 320 * s);
        EXPECT_DOUBLE_EQ(dialog->center().x, w.width() / 2);
        EXPECT_DOUBLE_EQ(dialog->center().y, w.height() / 2);
        EXPECT_DOUBLE_EQ(dialog->agreeBtn()->frame().x(), 185 * s);
        EXPECT_DOUBLE_EQ(dialog->diagreeBtn()->frame().y(), 276 * s);
        EXPECT_DOUBLE_EQ(dialog->textView()->frame().height(), 220 * s);
        EXPECT_EQ(dialog->cover()->frame(), w);
        // The dialog and cover are removed so that the next orientation's dialog is the only one
        // in the window.
        dialog->cover()->removeFromSuperview();
        dialog->removeFromSuperview();
    }
}

// Builds the start-up notice reply: code 200, and data holding extend_status "0" and notice_data
// with title, type, content and URL. The title defaults to 公告.
Value initReply(const std::string& type, const std::string& content, const std::string& url,
                const Value& title = Value("公告")) {
    return Value::dictionary(
        {{"code", 200},
         {"data", Value::dictionary({{"extend_status", "0"},
                                     {"notice_data", Value::dictionary({{"notice_title", title},
                                                                        {"notice_type", type},
                                                                        {"notice_content", content},
                                                                        {"notice_url", url}})}})}});
}

TEST_F(PublisherLoginTest, StartUpNoticeShowsTheViewOfItsType) {
    struct Case {
        std::string type;
        bool text, web, link;
    } cases[] = {{"1", true, false, false}, {"2", false, true, false}, {"3", false, false, true}, {"4", false, false, false}};
    for (const Case& c : cases) {
        auto notice = ui::make<ZelJHInitNoticeView>();
        notice->binData(initReply(c.type, "维护公告正文", accountUrl("/notice-page.html")));
        notice->show();
        EXPECT_EQ(notice->titleLabel()->text(), "公告");
        EXPECT_EQ(!notice->textView()->isHidden(), c.text) << c.type;
        EXPECT_EQ(!notice->webView()->isHidden(), c.web) << c.type;
        EXPECT_EQ(!notice->linkTextView()->isHidden(), c.link) << c.type;
        if (c.text) EXPECT_EQ(notice->textView()->text(), "维护公告正文");
        // Portrait: the content area of every type is 20, 42, 320, 255 (design points).
        double s = publisher::ZelJHScale(1);
        // The web view's frame is checked for every type, including those that hide it, so the
        // layout does not depend on the type.
        EXPECT_EQ(notice->webView()->frame(), ui::Rect(20 * s, 42 * s, 320 * s, 255 * s));
        EXPECT_EQ(notice->frame().size, ui::Size(360 * s, 360 * s));
        // Removal happens on the next turn of the run loop, so settle lets it finish before the
        // next case and before the final check that no notice is left.
        notice->dissmiss();
        settle(0.05);
    }
    EXPECT_TRUE(driver.findAllByClass("ZelJHInitNoticeView").empty());
}

TEST_F(PublisherLoginTest, LinkNoticeOpensItsUrlOnlyOnATapOnTheLinkText) {
    auto notice = ui::make<ZelJHInitNoticeView>();
    // notice_url holds JSON. The link text 点此下载 follows content 请更新到最新版本，, which has 9 characters
    // (indices 0–8), so the link covers indices 9–12.
    notice->binData(initReply("3", "", R"({"content":"请更新到最新版本，","url_content":"点此下载","url":"https://example.com/dl"})"));
    notice->show();
    driver.layout();
    auto tv = notice->linkTextView();
    EXPECT_EQ(tv->text(), "请更新到最新版本，点此下载");
    EXPECT_EQ(notice->contentStr(), "点此下载");
    const ui::AttributedString& text = *tv->attributedText();
    EXPECT_EQ(text.linkAt(9), ZelJHInitNoticeView::kLinkMarker);
    EXPECT_TRUE(text.attributesAt(9).underline);
    EXPECT_EQ(text.linkAt(8), std::nullopt);

    // Indices 10–11 are the inside of the link and 1–3 are inside the plain text, which keeps both
    // taps off the boundary at 8/9.
    auto onLink = pointOver(*tv, [](std::size_t i) { return i >= 10 && i <= 11; });
    auto onPlain = pointOver(*tv, [](std::size_t i) { return i >= 1 && i <= 3; });
    ASSERT_TRUE(onLink && onPlain);
    driver.tapAt(toScreen(*tv, *onPlain));
    // Below the text, under the link's end, is beside the link.
    driver.tapAt(toScreen(*tv, {onLink->x, tv->bounds().height() - 4}));
    EXPECT_TRUE(device::UrlOpener::shared().opened().empty());
    driver.tapAt(toScreen(*tv, *onLink));
    EXPECT_EQ(device::UrlOpener::shared().opened(), std::vector<std::string>{"https://example.com/dl"});

    // The close button still closes it, on the next turn.
    driver.tap(notice->closeButton());
    // The close tap takes effect on the next turn, so the notice is still up until settle runs.
    EXPECT_TRUE(notice->window());
    settle(0.05);
    EXPECT_FALSE(notice->window());
    EXPECT_FALSE(notice->cover()->window());
}

TEST_F(PublisherLoginTest, LinkNoticeWithContentHoldingTheLinkTextOrABadUrl) {
    auto notice = ui::make<ZelJHInitNoticeView>();
    // The link falls on the first occurrence, inside the content; a non-web URL opens nothing.
    notice->binData(initReply("3", "", R"j({"content":"下载","url_content":"下载","url":"javascript:alert(1)"})j"));
    const ui::AttributedString& text = *notice->linkTextView()->attributedText();
    EXPECT_EQ(text.linkAt(0), ZelJHInitNoticeView::kLinkMarker);
    EXPECT_EQ(text.linkAt(2), std::nullopt);
    EXPECT_TRUE(notice->textViewShouldInteractWithURL(*notice->linkTextView(), notice->contentUrl(), {}));
    EXPECT_TRUE(device::UrlOpener::shared().opened().empty());

    // A notice_url that is not JSON: no text, no link, never "(null)".
    auto broken = ui::make<ZelJHInitNoticeView>();
    // A notice_url that does not parse as JSON leaves the link text empty, with no link and no
    // URL.
    broken->binData(initReply("3", "", "not json"));
    EXPECT_EQ(broken->linkTextView()->text(), "");
    EXPECT_EQ(broken->linkTextView()->attributedText()->linkAt(0), std::nullopt);
    EXPECT_TRUE(broken->contentUrl().empty());
}

TEST_F(PublisherLoginTest, WebNoticeAnswersItsPageAndOpensOnlyWellFormedWebLinks) {
    auto notice = ui::make<ZelJHInitNoticeView>();
    notice->binData(initReply("2", "", accountUrl("/notice-page.html")));
    auto web = notice->webView();
    struct Case {
        Value body;
        bool opens;
    } cases[] = {
        {Value(R"({"action":"openurl","data":"{\"link\":\"https://example.com/a\"}"})"), true},
        {Value(R"({"action":"openurl","data":{"link":"https://example.com/b"}})"), false},  // nested object
        {Value(R"({"action":"close","data":"{\"link\":\"https://example.com/c\"}"})"), false},
        {Value(R"({"action":"openurl","data":"{\"link\":\"file:///etc/passwd\"}"})"), false},
        {Value("not json"), false},
        {Value::dictionary({{"action", "openurl"}, {"data", R"({"link":"https://example.com/d"})"}}), false},
    };
    for (const Case& c : cases) {
        device::UrlOpener::shared().reset();
        // pagePostMessage returns true for every body, including those it ignores.
        EXPECT_TRUE(web->pagePostMessage("eventComplete", c.body));
        EXPECT_EQ(device::UrlOpener::shared().opened().size(), c.opens ? 1u : 0u) << c.body.description();
    }
    // The page's panels are answered without showing anything.
    bool confirmed = false, alerted = false, prompted = false;
    // confirmed is set from the answer, so the check below also asserts that the confirm panel
    // answers yes.
    web->pageConfirm("ok?", [&](bool yes) { confirmed = yes; });
    web->pageAlert("hi", [&] { alerted = true; });
    web->pagePrompt("name?", "x", [&](std::optional<std::string>) { prompted = true; });
    EXPECT_TRUE(confirmed && alerted && prompted);
}

// The page asks to open links without a tap: of a burst the first opens, then nothing until
// two seconds have passed, each dropped one logged. A link that is not opened (no web
// address) holds nothing up.
TEST_F(PublisherLoginTest, WebNoticeOpensOneLinkOfABurstInTwoSeconds) {
    // One notice takes the whole burst, so the two-second wait starts with its first opened link.
    auto notice = ui::make<ZelJHInitNoticeView>();
    notice->binData(initReply("2", "", accountUrl("/notice-page.html")));
    auto openurl = [&](const std::string& link) {
        Value data = Value::dictionary({{"link", link}});
        Value body = Value::dictionary({{"action", "openurl"}, {"data", data.toJSON()}});
        EXPECT_TRUE(notice->webView()->pagePostMessage("eventComplete", Value(body.toJSON())));
    };
    int dropped = 0;
    // Counts the log lines about dropped links. The previous sink is kept and restored at the end;
    // EXPECT-only checks leave that restore reachable.
    auto previous =
        foundation::setLogSink([&](foundation::LogLevel, std::string_view, std::string_view text) {
            if (text.find("openurl is dropped") != std::string::npos) ++dropped;
        });
    auto opened = [] { return device::UrlOpener::shared().opened(); };
    // The file URL is not opened and does not start the two-second wait, so the first https link
    // right after it still opens.
    openurl("file:///etc/passwd");
    EXPECT_TRUE(opened().empty());
    // In one instant, link 0 opens and links 1–299 are dropped, giving a dropped count of 299.
    for (int i = 0; i < 300; ++i) openurl("https://example.com/" + std::to_string(i));
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/0"});
    EXPECT_EQ(dropped, 299);
    // At 1.9 s the late link is dropped (count 300). At 2.0 s the next link opens.
    advance(1.9);
    openurl("https://example.com/late");
    EXPECT_EQ(opened().size(), 1u);
    advance(0.1);
    openurl("https://example.com/again");
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://example.com/0", "https://example.com/again"}));
    EXPECT_EQ(dropped, 300);
    foundation::setLogSink(previous);
}

// The web notice loads its page only from a web address, and a page that came over https
// is not redirected to plain http.
TEST_F(PublisherLoginTest, WebNoticeLoadsOnlyAWebAddressAndKeepsHttps) {
    struct Case {
        std::string url;
        bool loads;
    } cases[] = {
        {accountUrl("/notice-page.html"), true},
        {"data:text/html,<script>alert(1)</script>", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https:///no-host", false},
    };
    for (const Case& c : cases) {
        ui::WebViewRecorder::shared().clear();
        auto notice = ui::make<ZelJHInitNoticeView>();
        notice->binData(initReply("2", "", c.url));
        EXPECT_FALSE(notice->webView()->isHidden()) << c.url;
        EXPECT_EQ(ui::WebViewRecorder::shared().entries("action").size(), c.loads ? 1u : 0u) << c.url;
    }

    using P = ui::NavigationActionPolicy;
    // Returns the policy the notice passes to its handler, or Allow when the handler is never
    // called.
    auto decide = [](ZelJHInitNoticeView& notice, const std::string& url, bool redirect) {
        ui::NavigationAction action;
        action.request = net::URLRequest(url);
        action.isRedirect = redirect;
        std::optional<P> policy;
        notice.decidePolicyForNavigationAction(*notice.webView(), action, [&](P p) { policy = p; });
        return policy.value_or(P::Allow);
    };
    auto secure = ui::make<ZelJHInitNoticeView>();
    secure->binData(initReply("2", "", "https://127.0.0.1:1/notice"));
    // After an https page, a redirect to http is cancelled. An https redirect, or an http link
    // that is not a redirect, is allowed.
    EXPECT_EQ(decide(*secure, "http://127.0.0.1/notice", true), P::Cancel);
    EXPECT_EQ(decide(*secure, "https://127.0.0.1/other", true), P::Allow);
    EXPECT_EQ(decide(*secure, "http://127.0.0.1/linked", false), P::Allow);
    auto plain = ui::make<ZelJHInitNoticeView>();
    plain->binData(initReply("2", "", accountUrl("/notice-page.html")));
    // A page that came over http may be redirected to http.
    EXPECT_EQ(decide(*plain, "http://127.0.0.1/notice", true), P::Allow);
}

TEST_F(PublisherLoginTest, GameNoticeShowsTitleAndTextInTheFrameOfTheOrientation) {
    for (auto orientation : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::LandscapeLeft}) {
        // 375 x 812 is elongated, and the sizes below are expected unscaled. In both orientations
        // the close button sits 70 points from the right edge: 435 − 365 and 360 − 290.
        setScreen(375, 812, orientation);
        auto notice = ui::make<publisher::ZelJHNoticeView>();
        // No text key is given, so the text view must be empty.
        notice->binData(Value::dictionary({{"title", "适龄提示"}}));
        notice->show();
        EXPECT_EQ(notice->titleLabel()->text(), "适龄提示");
        EXPECT_EQ(notice->textView()->text(), "") << "a missing text shows nothing, not \"(null)\"";
        bool landscape = ui::isLandscape(orientation);
        EXPECT_EQ(notice->frame().size, landscape ? ui::Size(435, 360) : ui::Size(360, 520));
        EXPECT_EQ(notice->closeButton()->frame(), landscape ? ui::Rect(365, 0, 65, 65) : ui::Rect(290, 0, 65, 65));
        EXPECT_TRUE(notice->background()->image());
        driver.tap(notice->closeButton());
        settle(0.05);
        EXPECT_FALSE(notice->window());
    }
}

}  // namespace
}  // namespace publishertest
