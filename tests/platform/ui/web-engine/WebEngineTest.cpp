// Web views with their page engine: pages from the dev server painted into the view, the
// page's navigations asked of the delegate, its script messages and panels, and taps,
// drags and typing reaching the page. On a virtual X server when no display is named.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "app/window/X11Driver.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebPage.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Snapshot.h"
#include "tools/devserver/DevServer.h"

using namespace ui;

namespace {

// How long a wait for the web engine may last: its pages load in well under a second, but its
// processes start slowly on a machine whose cores are all busy. A wait ends once it is met.
constexpr double kPatience = 120;

bool waitFor(const std::function<bool()>& condition, double seconds = kPatience) {
    return foundation::RunLoop::main().runUntil(condition, seconds);
}

const char* const kColours =
    "<html><head><title>Colours</title></head><body style='margin:0;background:#fff'>"
    "<div style='width:80px;height:40px;background:#f00'></div>"
    "<p style='margin:0;font:bold 28px sans-serif;color:#00f'>Blue text line</p></body></html>";

// A dev server without its WebSocket echo: these tests load pages only.
devserver::DevServer::Options pagesOnly() {
    devserver::DevServer::Options o;
    o.webSocketEcho = false;
    return o;
}

// The texts of the messages a web view's page posts, in order.
struct HeardTexts : ScriptMessageHandler {
    std::vector<std::string> got;
    void didReceiveScriptMessage(WebView&, const ScriptMessage& m) override {
        got.push_back(m.body.stringValue());
    }
};

class WebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        static xtest::VirtualDisplay display;
        ASSERT_TRUE(display.ok()) << display.error();
        foundation::RunLoop::resetMain();
        Application::reset();
        Keyboard::reset();
        device::UrlOpener::shared().reset();
        WebViewRecorder::shared().clear();
        TestDriver::setRecording(true);
        server.get("/colours", [](const devserver::Request&, devserver::Response& out) {
            out.contentType = "text/html; charset=utf-8";
            out.body = kColours;
        });
        server.get("/page", [this](const devserver::Request&, devserver::Response& out) {
            out.contentType = "text/html; charset=utf-8";
            out.body = page;
        });
        // A login that sets a session cookie, the page's image, and what a request carried.
        server.get("/login", [](const devserver::Request&, devserver::Response& out) {
            out.setHeader("Set-Cookie", "sid=abc; Path=/");
            out.contentType = "text/html";
            out.body = "<body><img src='/pixel.png'></body>";
        });
        server.get("/pixel.png", [this](const devserver::Request& r, devserver::Response& out) {
            std::lock_guard<std::mutex> lock(mutex);
            pixelCookie = r.header("Cookie");
            out.status = 204;
        });
        server.get("/whoami", [](const devserver::Request& r, devserver::Response& out) { out.body = r.header("Cookie"); });
        server.get("/empty", [](const devserver::Request&, devserver::Response& out) { out.body.clear(); });
        // An image that does not come until the test lets it (or gives up on it).
        server.get("/held.png", [this](const devserver::Request&, devserver::Response& out) {
            std::unique_lock<std::mutex> lock(mutex);
            heldAsked = true;
            held.notify_all();
            held.wait_for(lock, std::chrono::seconds(30), [this] { return heldReleased; });
            out.status = 404;
        });
        server.get("/empty404", [](const devserver::Request&, devserver::Response& out) {
            out.status = 404;
            out.body.clear();
        });
        ASSERT_TRUE(server.start());
        base = server.baseUrl();
        net::HTTPCookieStorage::sharedStorage().deleteAllCookies();
        ASSERT_TRUE(WebPage::available()) << "the web engine did not start";
        window = make<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            heldReleased = true;
        }
        held.notify_all();
        window.reset();
        server.stop();
        Application::reset();
        Keyboard::reset();
        TestDriver::setRecording(false);
        foundation::RunLoop::resetMain();
    }

    // A web view in the window, loading the page, painted with it.
    std::shared_ptr<WebView> show(const std::string& html, Rect frame = {0, 0, 200, 150}) {
        page = html;
        auto web = make<WebView>(frame);
        window->addSubview(web);
        TestDriver().layout();
        web->loadURL(base + "/page");
        EXPECT_TRUE(waitFor([&] { return !web->isLoading() && picture(*web); }));
        return web;
    }

    // A web view in the window whose page's "eventComplete" messages the handler hears.
    std::shared_ptr<WebView> hearing(const std::shared_ptr<ScriptMessageHandler>& handler) {
        WebViewConfiguration configuration;
        configuration.userContentController->addScriptMessageHandler(handler, "eventComplete");
        auto web = make<WebView>(Rect{0, 0, 200, 150}, configuration);
        window->addSubview(web);
        return web;
    }

    // The page's picture laid into the view.
    static std::shared_ptr<const Image> picture(const WebView& web) {
        for (const auto& sub : web.subviews())
            if (auto image = std::dynamic_pointer_cast<ImageView>(sub); image && image->className() == "WebContentView")
                return image->image();
        return nullptr;
    }

    // The page's answer to a script, as JSON.
    std::string ask(WebView& web, const std::string& script) {
        std::optional<std::string> answer;
        web.evaluateJavaScript(script, [&](const foundation::Value& v, const std::optional<WebError>& e) {
            answer = e ? "error: " + e->description : v.toJSON();
        });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        return answer.value_or("");
    }

    // Asks the page until its answer is the one expected (its scripts run in their own time).
    bool pageSays(WebView& web, const std::string& script, const std::string& expected) {
        return waitFor([&] { return ask(web, script) == expected; });
    }

    devserver::DevServer server{pagesOnly()};
    std::string base;
    std::string page;
    std::shared_ptr<Window> window;
    std::mutex mutex;
    std::string pixelCookie;
    std::condition_variable held;
    bool heldAsked = false, heldReleased = false;
};

// The web engine's page processes that this test process started, by their ids.
std::vector<pid_t> pageProcesses() {
    std::vector<pid_t> out;
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto close = line.rfind(')');
        if (close == std::string::npos || line.find("(WebKitWebProces") == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == parent) out.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
}

// Counts pixels of a colour (within a tolerance per channel) in a rectangle of points.
int countPixels(const Image& image, Rect points, std::uint32_t rgb, int tolerance = 40) {
    const double s = image.scale();
    int n = 0;
    for (int y = int(points.origin.y * s); y < int((points.origin.y + points.size.height) * s); ++y)
        for (int x = int(points.origin.x * s); x < int((points.origin.x + points.size.width) * s); ++x) {
            if (x >= image.pixelWidth() || y >= image.pixelHeight()) continue;
            const std::uint8_t* p = image.pixels().data() + (std::size_t(y) * image.pixelWidth() + x) * 4;
            if (std::abs(p[0] - int(rgb >> 16)) <= tolerance && std::abs(p[1] - int((rgb >> 8) & 0xff)) <= tolerance &&
                std::abs(p[2] - int(rgb & 0xff)) <= tolerance)
                ++n;
        }
    return n;
}

TEST_F(WebEngineTest, APageFromTheServerIsPaintedAtTheViewsSize) {
    auto web = make<WebView>(Rect{10, 20, 200, 150});
    window->addSubview(web);
    TestDriver().layout();
    web->loadURL(base + "/colours");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && picture(*web) && countPixels(*picture(*web), {0, 0, 80, 40}, 0xff0000) > 0; }));
    auto image = picture(*web);
    EXPECT_EQ(image->size().width, 200);
    EXPECT_EQ(image->size().height, 150);
    // The red block fills its 80 x 40 points, the text line below it is blue, the rest white.
    const int scale2 = int(image->scale() * image->scale());
    EXPECT_GE(countPixels(*image, {2, 2, 76, 36}, 0xff0000, 8), 76 * 36 * scale2);
    EXPECT_EQ(countPixels(*image, {84, 0, 100, 40}, 0xff0000), 0);
    EXPECT_GT(countPixels(*image, {0, 40, 200, 36}, 0x0000ff, 60), 40 * scale2);
    EXPECT_GT(countPixels(*image, {0, 90, 200, 60}, 0xffffff, 4), 190 * 55 * scale2);
    EXPECT_EQ(web->title(), "Colours");
    EXPECT_EQ(web->URL(), base + "/colours");
}

// A view too large for a picture at the screen's scale (a page that sized its view to its
// content, tens of thousands of points tall) is painted at a lower scale: its picture,
// within 8192 pixels a side and 4096 x 4096 in all, still covers the view and shows the
// page, and nothing fails to be made.
TEST_F(WebEngineTest, AViewTooLargeForAPictureIsPaintedAtALowerScale) {
    for (const Size size : {Size{300, 20000}, Size{300, 60000}, Size{375, 30000}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        auto web = make<WebView>(Rect{{0, 0}, size});
        window->addSubview(web);
        TestDriver().layout();
        web->loadURL(base + "/colours");
        ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->isPageDrawn() && picture(*web); }));
        auto image = picture(*web);
        EXPECT_LE(image->pixelWidth(), 8192);
        EXPECT_LE(image->pixelHeight(), 8192);
        EXPECT_LE(double(image->pixelWidth()) * image->pixelHeight(), 4096.0 * 4096.0);
        // The page is laid out where the view shows on the screen (clear of its edges).
        Size laidOut;
        for (const auto& sub : web->subviews())
            if (sub->className() == "WebContentView") laidOut = sub->bounds().size;
        EXPECT_NEAR(image->size().width, laidOut.width, 1 / image->scale());
        EXPECT_NEAR(image->size().height, laidOut.height, 1 / image->scale());
        EXPECT_EQ(laidOut.height, size.height);
        // The page's red block, at its place in points.
        EXPECT_GT(countPixels(*image, {0, 0, 80, 40}, 0xff0000), 0);
        EXPECT_EQ(web->failureText(), "");
        web->removeFromSuperview();
    }
}

// A huge view shrunk and grown back while its page's process is slow to lay the page out
// (its resize listener holds it for 0.7 s, as a busy machine does): the engine's first
// picture after the growth may still be of the small size, and the page is drawn at the
// grown size all the same, where it once stayed undrawn for good.
TEST_F(WebEngineTest, AHugeViewShrunkAndGrownBackIsDrawnAgainThoughItsPageLagsBehind) {
    for (double pause : {0.0, 0.1}) {
        SCOPED_TRACE(pause);
        auto web = show("<body style='margin:0;height:60000px;background:#f00'>tall<script>"
                        "addEventListener('resize',function(){var t=Date.now();while(Date.now()-t<700){}})"
                        "</script></body>",
                        Rect{0, 0, 300, 60000});
        ASSERT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
        web->setFrame({0, 0, 300, 150});
        TestDriver().layout();
        waitFor([] { return false; }, pause);
        web->setFrame({0, 0, 300, 60000});
        TestDriver().layout();
        ASSERT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
        auto image = picture(*web);
        ASSERT_TRUE(image);
        EXPECT_NEAR(image->size().height, 60000, 1 / image->scale());
        EXPECT_GT(countPixels(*image, {0, 0, 300, 60000}, 0xff0000), image->pixelWidth() * image->pixelHeight() / 2);
        web->removeFromSuperview();
    }
}

// The finish of a load comes with the page's picture: its first paints may come before its
// text is laid out, and a screen shot at the finish must hold the page.
TEST_F(WebEngineTest, AFinishedLoadComesWithThePagesPicture) {
    struct AtFinish : WebNavigationDelegate {
        std::shared_ptr<const Image> shown;
        int finished = 0;
        void didFinishNavigation(WebView& web) override {
            ++finished;
            shown = picture(web);
        }
    };
    auto atFinish = std::make_shared<AtFinish>();
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    web->setNavigationDelegate(atFinish);
    window->addSubview(web);
    TestDriver().layout();
    web->loadURL(base + "/colours");
    ASSERT_TRUE(waitFor([&] { return atFinish->finished == 1; }));
    ASSERT_TRUE(atFinish->shown);
    const int scale2 = int(atFinish->shown->scale() * atFinish->shown->scale());
    EXPECT_GE(countPixels(*atFinish->shown, {2, 2, 76, 36}, 0xff0000, 8), 76 * 36 * scale2);
    EXPECT_GT(countPixels(*atFinish->shown, {0, 40, 200, 36}, 0x0000ff, 60), 40 * scale2);
}

// A page counts as drawn once the engine drew it whole as the view lays it out: after its
// load, after a load the page started itself (a link followed), and again after each change
// of the view's size (the paints between may still show the page at its old size, or a
// blank window). A layout that keeps the size keeps it drawn.
TEST_F(WebEngineTest, APageIsDrawnWholeAfterItsLoadAndAfterEachChangeOfSize) {
    auto web =
        show("<body style='margin:0'><a href='/colours' style='display:block;height:100px'>next</a></body>");
    ASSERT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
    TestDriver().tapAt({50, 50});
    ASSERT_TRUE(waitFor([&] { return web->title() == "Colours"; }));
    ASSERT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
    EXPECT_FALSE(web->isLoading());
    TestDriver().layout();
    EXPECT_TRUE(web->isPageDrawn());

    web->setFrame({0, 0, 300, 220});
    TestDriver().layout();
    EXPECT_FALSE(web->isPageDrawn());
    ASSERT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
    auto image = picture(*web);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 300);
    EXPECT_EQ(image->size().height, 220);
    const int scale2 = int(image->scale() * image->scale());
    EXPECT_GE(countPixels(*image, {2, 2, 76, 36}, 0xff0000, 8), 76 * 36 * scale2);
    EXPECT_GT(countPixels(*image, {0, 40, 300, 36}, 0x0000ff, 60), 40 * scale2);
    EXPECT_GT(countPixels(*image, {200, 150, 100, 70}, 0xffffff, 4), 95 * 65 * scale2);
}

// A page pushed under a navigation bar, in a tab over the tab bar, is laid out between the
// two bars, so its top and its bottom are not covered; the view keeps its full frame.
TEST_F(WebEngineTest, APageUnderANavigationBarAndOverATabBarShowsBetweenThem) {
    auto holder = make<ViewController>();
    auto nav = make<NavigationController>(holder);
    auto tabs = make<TabBarController>();
    tabs->setViewControllers({nav});
    window->setRootViewController(tabs);
    TestDriver().layout();
    auto web = make<WebView>(holder->view()->bounds());
    holder->view()->addSubview(web);
    TestDriver().layout();
    web->loadURL(base + "/colours");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && picture(*web); }));

    const Rect bar = nav->navigationBar()->convertRectToView(nav->navigationBar()->bounds(), web.get());
    const Rect tabBar = tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), web.get());
    ASSERT_GT(bar.maxY(), 0);
    ASSERT_LT(tabBar.minY(), web->bounds().height());
    EXPECT_EQ(web->frame(), holder->view()->bounds());
    ViewPtr content;
    for (const auto& sub : web->subviews())
        if (sub->className() == "WebContentView") content = sub;
    ASSERT_TRUE(content);
    EXPECT_EQ(content->frame(), (Rect{0, bar.maxY(), web->bounds().width(), tabBar.minY() - bar.maxY()}));
    auto image = picture(*web);
    EXPECT_EQ(image->size().height, tabBar.minY() - bar.maxY());
    // The page's red block at its top shows right under the bar.
    EXPECT_GE(countPixels(*image, {2, 2, 76, 36}, 0xff0000, 8),
              76 * 36 * int(image->scale() * image->scale()));
}

TEST_F(WebEngineTest, ALinkToAnAppSchemeIsAskedOfTheDelegateAndReachesTheURLOpener) {
    // The SDK's way: scheme URLs are refused in the page and handed to the URL opener.
    struct Policy : WebNavigationDelegate {
        std::vector<NavigationAction> asked;
        void decidePolicyForNavigationAction(WebView&, const NavigationAction& action, DecisionHandler handler) override {
            asked.push_back(action);
            if (action.request.url.rfind("http", 0) == 0 || action.request.url.rfind("about:", 0) == 0) {
                handler(NavigationActionPolicy::Allow);
                return;
            }
            device::UrlOpener::shared().openURL(action.request.url);
            handler(NavigationActionPolicy::Cancel);
        }
    };
    device::UrlOpener::shared().setInstalledSchemes({"weixin"});
    auto policy = std::make_shared<Policy>();
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    web->setNavigationDelegate(policy);
    window->addSubview(web);
    page = "<body style='margin:0'><a href='weixin://wap/pay?prepayid=wx1&amp;package=2' "
           "style='display:block;height:100px;background:#0f0'>pay</a></body>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && picture(*web); }));
    ASSERT_EQ(policy->asked.size(), 1u);

    TestDriver().tapAt({50, 50});
    ASSERT_TRUE(waitFor([&] { return policy->asked.size() == 2; }));
    EXPECT_EQ(policy->asked[1].request.url, "weixin://wap/pay?prepayid=wx1&package=2");
    EXPECT_EQ(policy->asked[1].navigationType, NavigationType::LinkActivated);
    ASSERT_TRUE(waitFor([&] { return !device::UrlOpener::shared().opened().empty(); }));
    EXPECT_EQ(device::UrlOpener::shared().opened().front(), "weixin://wap/pay?prepayid=wx1&package=2");
    // Refused, the page stays where it was.
    EXPECT_EQ(WebViewRecorder::shared().entries("cancel").size(), 1u);
    EXPECT_EQ(web->URL(), base + "/page");
    EXPECT_EQ(ask(*web, "location.href"), "\"" + base + "/page\"");
}

TEST_F(WebEngineTest, ALinkThatIsAllowedLoadsItsPageAndJoinsTheHistory) {
    struct Count : WebNavigationDelegate {
        int finished = 0;
        void didFinishNavigation(WebView&) override { ++finished; }
    };
    auto count = std::make_shared<Count>();
    auto web = show("<body style='margin:0'><a href='/colours' style='display:block;height:100px'>next</a></body>");
    web->setNavigationDelegate(count);
    TestDriver().tapAt({50, 50});
    ASSERT_TRUE(waitFor([&] { return count->finished == 1; }));
    EXPECT_EQ(web->URL(), base + "/colours");
    EXPECT_TRUE(waitFor([&] { return web->title() == "Colours"; }));
    EXPECT_TRUE(web->canGoBack());
    auto actions = WebViewRecorder::shared().entries("action");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].detail, "link");
}

TEST_F(WebEngineTest, ThePagesScriptMessagesReachTheirHandlerWithTheirBody) {
    struct Handler : ScriptMessageHandler {
        std::vector<ScriptMessage> got;
        void didReceiveScriptMessage(WebView&, const ScriptMessage& m) override { got.push_back(m); }
    };
    auto handler = std::make_shared<Handler>();
    WebViewConfiguration configuration;
    configuration.userContentController->addScriptMessageHandler(handler, "eventComplete");
    auto web = make<WebView>(Rect{0, 0, 200, 150}, configuration);
    window->addSubview(web);
    page = "<script>window.webkit.messageHandlers.eventComplete.postMessage({type: 'close', pages: [1, 2]});"
           "window.unknownHandler = !!(window.webkit.messageHandlers.other);</script>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return handler->got.size() == 1; }));
    EXPECT_EQ(handler->got[0].name, "eventComplete");
    EXPECT_EQ(handler->got[0].body["type"].stringValue(), "close");
    EXPECT_EQ(handler->got[0].body["pages"].at(1).intValue(), 2);
    // Only registered names exist for the page.
    EXPECT_EQ(ask(*web, "window.unknownHandler"), "false");
}

// Sums the counts of the page's messages the log says were dropped, while it lives, and
// by the reason it gives.
struct DroppedCount {
    long dropped = 0;
    std::map<std::string, long> why;
    foundation::LogSink previous =
        foundation::setLogSink([this](foundation::LogLevel, std::string_view, std::string_view text) {
            long n = 0;
            int reason = 0;
            const std::string line(text);
            if (std::sscanf(line.c_str(), "%ld messages of the page were dropped: %n", &n, &reason) == 1 && reason) {
                dropped += n;
                why[line.substr(static_cast<std::size_t>(reason))] += n;
            }
        });
    ~DroppedCount() { foundation::setLogSink(previous); }
};

// The most messages the bound lets through in the time measured since `start`: a thousand
// for each second begun (each second of the bound begins with a message, at least a second
// after the one before).
std::size_t boundSince(std::chrono::steady_clock::time_point start) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    return 1000u * static_cast<std::size_t>(seconds.count() + 1);
}

// A page that posts without pause hands the app at most a thousand messages a second, the
// first of them in order; the rest are dropped before they reach the app, and the log says
// how many, so every message the page posted is heard or counted. (However long a busy
// machine takes over them, the bound is counted against the time they took.)
TEST_F(WebEngineTest, APageThatPostsWithoutPauseHandsTheAppAThousandMessagesASecond) {
    auto handler = std::make_shared<HeardTexts>();
    auto web = hearing(handler);
    DroppedCount log;
    long& dropped = log.dropped;
    constexpr long kPosted = 5000;
    page =
        "<script>var h=window.webkit.messageHandlers.eventComplete;"
        "for(var i=0;i<" +
        std::to_string(kPosted) + ";i++)h.postMessage('m'+i)</script>";
    const auto start = std::chrono::steady_clock::now();
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return static_cast<long>(handler->got.size()) + dropped == kPosted; }));
    const std::size_t bound = boundSince(start);
    ASSERT_GE(handler->got.size(), 1000u);
    EXPECT_LE(handler->got.size(), bound);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(handler->got[i], "m" + std::to_string(i));
}

// A page that loads itself again after each burst (each document counting only its own
// messages) still hands the app at most a thousand a second; the rest are dropped and
// counted, those a document dropped just before it went among them. (A document that goes
// before the engine has handed its listener all it posted loses those: they count nowhere.)
TEST_F(WebEngineTest, APageThatReloadsAfterEachBurstStillHandsTheAppAThousandMessagesASecond) {
    auto handler = std::make_shared<HeardTexts>();
    auto web = hearing(handler);
    DroppedCount log;
    page =
        "<script>var h=window.webkit.messageHandlers.eventComplete;"
        "for(var i=0;i<1500;i++)h.postMessage('m'+i);location.reload()</script>";
    const auto start = std::chrono::steady_clock::now();
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return static_cast<long>(handler->got.size()) + log.dropped >= 4500; }));
    EXPECT_LE(handler->got.size(), boundSince(start));
}

// A message is a link or an action: one whose JSON text is larger than 64 kB is dropped
// where the page runs, its size found before any JSON is made of it (a long text, alone or
// in an object, a typed array, a sparse array, a structure that repeats itself into a huge
// JSON text), and the log says so; the messages of a second hold at most a megabyte. The
// page's other messages arrive, in order.
TEST_F(WebEngineTest, AMessageTooLargeIsDroppedAndTheBytesOfASecondAreBounded) {
    auto handler = std::make_shared<HeardTexts>();
    auto web = hearing(handler);
    DroppedCount log;
    page =
        "<script>var h=window.webkit.messageHandlers.eventComplete,big='x'.repeat(10*1024*1024);"
        "h.postMessage('first');h.postMessage(big);h.postMessage({link:big});"
        "h.postMessage(new Uint8Array(16*1024*1024));var sparse=[];sparse[1e7]=1;h.postMessage(sparse);"
        "var twice=['x'];for(var i=0;i<40;i++)twice=[twice,twice];h.postMessage(twice);"
        "h.postMessage('z'.repeat(65535));h.postMessage('\u00e9'.repeat(40000));"
        "h.postMessage('y'.repeat(65534));"
        "for(var i=0;i<20;i++)h.postMessage(i+'b'.repeat(60000));h.postMessage('last')</script>";
    constexpr long kLarge = 7, kPosted = kLarge + 23;
    const auto start = std::chrono::steady_clock::now();
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return static_cast<long>(handler->got.size()) + log.dropped == kPosted; }));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(log.why["each was larger than 65536 bytes"], kLarge);
    ASSERT_GE(handler->got.size(), 3u);
    EXPECT_EQ(handler->got[0], "first");
    EXPECT_EQ(handler->got[1], std::string(65534, 'y')) << "a JSON text of 64 kB is no larger than a message may be";
    EXPECT_EQ(handler->got.back(), "last");
    std::size_t bytes = 0;
    for (const auto& text : handler->got) bytes += text.size() + 2;
    EXPECT_LE(bytes, std::size_t(1024 * 1024) * static_cast<std::size_t>(seconds.count() + 1));
    EXPECT_EQ(log.why["it handed the app more than 1048576 bytes in a second"] + long(handler->got.size()),
              kPosted - kLarge);
}

// A page that replaced the platform's functions before it first posts still reaches its
// handlers: its own calls, properties and events are not what the handlers are made of.
TEST_F(WebEngineTest, APageThatReplacedThePlatformsFunctionsStillReachesItsHandlers) {
    auto handler = std::make_shared<HeardTexts>();
    auto web = hearing(handler);
    page =
        "<body><iframe></iframe><script>var P=Function.prototype,own=document.querySelector('iframe');"
        "P.call=P.apply=P.bind=function(){throw new Error('replaced')};"
        "Object.defineProperty(Object.prototype,'eventComplete',"
        "{get:function(){return own},configurable:true});"
        "Object.defineProperty(Document.prototype,'documentElement',{get:function(){return own}});"
        "window.postMessage=Window.prototype.postMessage=function(){};"
        "window.MessageEvent=window.CustomEvent=window.Event=function(){throw new Error('replaced')};"
        "EventTarget.prototype.addEventListener=EventTarget.prototype.dispatchEvent=function(){};"
        "window.webkit.messageHandlers.eventComplete.postMessage('still heard');</script></body>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return !handler->got.empty(); }));
    EXPECT_EQ(handler->got, std::vector<std::string>{"still heard"});
}

TEST_F(WebEngineTest, AlertConfirmAndPromptGoToTheUIDelegateAndItsAnswersReturn) {
    struct Panels : WebUIDelegate {
        std::vector<std::string> shown;
        void runJavaScriptAlertPanel(WebView&, const std::string& m, std::function<void()> done) override {
            shown.push_back("alert:" + m);
            done();
        }
        void runJavaScriptConfirmPanel(WebView&, const std::string& m, std::function<void(bool)> done) override {
            shown.push_back("confirm:" + m);
            done(true);
        }
        void runJavaScriptTextInputPanel(WebView&, const std::string& p, const std::string& d,
                                         std::function<void(std::optional<std::string>)> done) override {
            shown.push_back("prompt:" + p);
            done(d + "!");
        }
    };
    auto panels = std::make_shared<Panels>();
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    web->setUIDelegate(panels);
    window->addSubview(web);
    page = "<script>alert('hello'); var answers = [confirm('sure?'), prompt('name', 'bob')];</script>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return panels->shown.size() == 3; }));
    EXPECT_EQ(panels->shown, (std::vector<std::string>{"alert:hello", "confirm:sure?", "prompt:name"}));
    EXPECT_TRUE(pageSays(*web, "answers", "[true,\"bob!\"]"));

    // Without a UI delegate a confirm answers false and a prompt nothing.
    auto plain = show("<script>var answers = [confirm('sure?'), prompt('name', 'bob')];</script>");
    EXPECT_TRUE(pageSays(*plain, "answers", "[false,null]"));
}

// A paint copies only what it changed into the picture; the rest stays as it was.
TEST_F(WebEngineTest, ATapOnAPageButtonRunsItsScriptAndThePictureFollows) {
    auto web = show("<body style='margin:0'><button id=b style='display:block;width:120px;height:60px;"
                    "background:#fff;border:0' onclick=\"this.textContent='done';this.style.background='#f00'\">"
                    "tap</button><div style='width:200px;height:40px;background:#00f'></div></body>",
                    {20, 30, 200, 150});
    const int scale2 = int(picture(*web)->scale() * picture(*web)->scale());
    // The first paints may come before the whole page is laid out.
    ASSERT_TRUE(waitFor([&] { return countPixels(*picture(*web), {0, 62, 200, 36}, 0x0000ff, 8) == 200 * 36 * scale2; }));
    EXPECT_EQ(countPixels(*picture(*web), {0, 0, 120, 60}, 0xff0000), 0);
    TestDriver().tapAt({20 + 60, 30 + 30});
    EXPECT_TRUE(pageSays(*web, "document.getElementById('b').textContent", "\"done\""));
    ASSERT_TRUE(waitFor([&] { return countPixels(*picture(*web), {10, 10, 100, 40}, 0xff0000, 8) > 0; }));
    EXPECT_GE(countPixels(*picture(*web), {2, 2, 116, 56}, 0xff0000, 8), 100 * 40);
    EXPECT_EQ(countPixels(*picture(*web), {0, 62, 200, 36}, 0x0000ff, 8), 200 * 36 * scale2);
    EXPECT_EQ(countPixels(*picture(*web), {124, 0, 76, 58}, 0xffffff, 8), 76 * 58 * scale2);
}

TEST_F(WebEngineTest, ADragScrollsThePage) {
    auto web = show("<body style='margin:0;height:3000px'>tall</body>");
    TestDriver().drag({100, 120}, {100, 20}, 10);
    EXPECT_TRUE(waitFor([&] { return ask(*web, "window.scrollY") != "0"; }));
    double scrolled = foundation::Value::fromJSON(ask(*web, "window.scrollY")).doubleValue();
    // The page follows the finger.
    EXPECT_NEAR(scrolled, 100, 40);
}

TEST_F(WebEngineTest, AFocusedFieldOfThePageTakesTheKeyboardsText) {
    auto web = show("<body style='margin:0'><input id=f style='width:180px;height:40px;font-size:20px'>"
                    "<form action='javascript:void(0)' onsubmit='document.title=\"sent\";return false'>"
                    "<input id=g style='width:180px;height:40px'></form></body>");
    EXPECT_EQ(Keyboard::shared().input(), nullptr);
    TestDriver().tapAt({90, 20});
    ASSERT_TRUE(waitFor([&] { return Keyboard::shared().input() != nullptr; }));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    Keyboard::shared().type("ab");
    Keyboard::shared().type("中文");
    Keyboard::shared().deleteBackward();
    EXPECT_TRUE(pageSays(*web, "document.getElementById('f').value", "\"ab中\""));
    Keyboard::shared().setMarkedText("ni");
    Keyboard::shared().commitMarkedText();
    EXPECT_TRUE(pageSays(*web, "document.getElementById('f').value", "\"ab中ni\""));

    // Return submits the form of the focused field.
    TestDriver().tapAt({90, 60});
    EXPECT_TRUE(pageSays(*web, "document.activeElement.id", "\"g\""));
    Keyboard::shared().pressReturn();
    EXPECT_TRUE(pageSays(*web, "document.title", "\"sent\""));

    // A tap outside any field ends the editing.
    TestDriver().tapAt({100, 130});
    EXPECT_TRUE(waitFor([&] { return Keyboard::shared().input() == nullptr; }));
}

// A page that stops a navigation it started (location = ...; window.stop()) keeps its
// document, as on the web: stopped while the next page loads, the load ends as cancelled
// (no words over the page); stopped in the turn that asked for it, the navigation never
// starts; and the web view is loading no more, its page drawn. A navigation asked for after
// the stop goes on. Each waits for the state it checks: the next page's request at the
// server and its start reported before the stop, the page's own timer after its turn.
TEST_F(WebEngineTest, APageThatStopsItsOwnNavigationStaysAndEndsTheLoad) {
    // The next page, held until the test lets it come: whether it was asked for, and
    // answered.
    struct Next {
        bool asked = false, answered = false;
    };
    auto next = std::make_shared<Next>();
    server.get("/next", [this, next](const devserver::Request&, devserver::Response& out) {
        std::unique_lock<std::mutex> lock(mutex);
        next->asked = true;
        held.wait_for(lock, std::chrono::seconds(30), [this] { return heldReleased; });
        next->answered = true;
        out.contentType = "text/html";
        out.body = "<title>Next</title>";
    });
    struct Steps : WebNavigationDelegate {
        int decided = 0, started = 0, finished = 0, failed = 0;
        std::vector<long> codes;
        void decidePolicyForNavigationAction(WebView&, const NavigationAction&, DecisionHandler decide) override {
            ++decided;
            decide(NavigationActionPolicy::Allow);
        }
        void didStartProvisionalNavigation(WebView&) override { ++started; }
        void didFinishNavigation(WebView&) override { ++finished; }
        void didFailProvisionalNavigation(WebView&, const WebError& e) override {
            ++failed;
            codes.push_back(e.code);
        }
        void didFailNavigation(WebView&, const WebError& e) override {
            ++failed;
            codes.push_back(e.code);
        }
    };
    enum class Stop { WhileItLoads, InItsTurn, BeforeIt };
    struct Case {
        const char* tap;  // what the page's button does
        Stop stop;
    };
    const Case cases[] = {
        {"location.href='/next';", Stop::WhileItLoads},
        {"location.href='/next';window.stop();setTimeout(function(){document.title='Turned'},0);", Stop::InItsTurn},
        {"window.stop();location.href='/next';", Stop::BeforeIt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        {
            // Held while the page stops its load; let come at once where the page goes on.
            std::lock_guard<std::mutex> lock(mutex);
            heldReleased = c.stop == Stop::BeforeIt;
            *next = {};
        }
        auto web = show(std::string("<title>Stays</title><body style='margin:0;background:#f00'>"
                                    "<button id=b style='width:200px;height:150px' onclick=\"") +
                        c.tap + "\">go</button></body>");
        ASSERT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
        auto steps = std::make_shared<Steps>();
        web->setNavigationDelegate(steps);
        TestDriver().tapAt({100, 75});
        switch (c.stop) {
            case Stop::WhileItLoads: {
                // The next page is asked for and its load reported started; then the page stops.
                ASSERT_TRUE(waitFor([&] {
                    std::lock_guard<std::mutex> lock(mutex);
                    return next->asked && steps->started > 0;
                }));
                ask(*web, "window.stop()");
                ASSERT_TRUE(waitFor([&] { return !web->isLoading() && steps->finished + steps->failed > 0; }));
                break;
            }
            case Stop::InItsTurn:
                // The page's timer comes after the navigation it scheduled was decided.
                ASSERT_TRUE(waitFor([&] { return web->title() == "Turned"; }));
                EXPECT_EQ(steps->decided, 0) << "the stopped navigation is not asked about";
                EXPECT_EQ(steps->started, 0);
                break;
            case Stop::BeforeIt:
                ASSERT_TRUE(waitFor([&] { return web->title() == "Next" && steps->finished > 0 && !web->isLoading(); }));
                EXPECT_EQ(steps->failed, 0);
                break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            heldReleased = true;
        }
        held.notify_all();
        // The next page's answer, to a load stopped, changes nothing (the page's answer to a
        // script comes after it).
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return next->answered || !next->asked;
        }));
        EXPECT_EQ(ask(*web, "document.readyState"), "\"complete\"");
        EXPECT_FALSE(web->isLoading());
        EXPECT_EQ(steps->finished + steps->failed, steps->started) << "each load ends once";
        for (long code : steps->codes) EXPECT_EQ(code, net::URLErrorCancelled);
        EXPECT_EQ(web->failureText(), "");
        EXPECT_TRUE(waitFor([&] { return web->isPageDrawn(); }));
        if (c.stop != Stop::BeforeIt) {
            EXPECT_EQ(steps->finished, 0);
            EXPECT_EQ(ask(*web, "location.pathname"), "\"/page\"");
        }
        if (c.stop == Stop::InItsTurn) {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_FALSE(next->asked);
        }
        web->removeFromSuperview();
    }
}

// Every load ends in one finish or one failure with the engine too: an empty page is
// shown, blank, and finishes; an error without a body fails.
TEST_F(WebEngineTest, AnEmptyPageFinishesAndAnErrorWithoutABodyFails) {
    struct Ends : WebNavigationDelegate {
        int finished = 0, failed = 0;
        void didFinishNavigation(WebView&) override { ++finished; }
        void didFailProvisionalNavigation(WebView&, const WebError&) override { ++failed; }
    };
    for (const auto& [path, finishes] : {std::pair{"/empty", true}, std::pair{"/empty404", false}}) {
        SCOPED_TRACE(path);
        auto ends = std::make_shared<Ends>();
        auto web = make<WebView>(Rect{0, 0, 200, 150});
        web->setNavigationDelegate(ends);
        window->addSubview(web);
        web->loadURL(base + path);
        ASSERT_TRUE(waitFor([&] { return ends->finished + ends->failed > 0; }));
        waitFor([] { return false; }, 0.3);  // nothing more comes
        EXPECT_EQ(ends->finished, finishes ? 1 : 0);
        EXPECT_EQ(ends->failed, finishes ? 0 : 1);
        EXPECT_FALSE(web->isLoading());
        web->removeFromSuperview();
    }
}

// Where no page has painted (the load failed) the view shows the page's white, not the
// toolkit's grey window.
TEST_F(WebEngineTest, AViewWhosePageFailedShowsWhite) {
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    window->addSubview(web);
    TestDriver().layout();
    web->loadURL(base + "/empty404");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    EXPECT_TRUE(waitFor([&] {
        auto image = picture(*web);
        return image && countPixels(*image, {0, 0, 200, 150}, 0xffffff, 0) ==
                            int(200 * 150 * image->scale() * image->scale());
    }));
}

// A data: URL's page is shown decoded.
TEST_F(WebEngineTest, ADataURLShowsItsDecodedPage) {
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    window->addSubview(web);
    TestDriver().layout();
    // <title>Data</title><body style="margin:0;background:#f00">
    web->loadURL("data:text/html;base64,PHRpdGxlPkRhdGE8L3RpdGxlPjxib2R5IHN0eWxlPSJtYXJnaW46MDtiYWNrZ3JvdW5kOiNmMDAiPg==");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && picture(*web); }));
    EXPECT_TRUE(pageSays(*web, "document.title", "\"Data\""));
    EXPECT_TRUE(waitFor([&] { return countPixels(*picture(*web), {10, 10, 100, 100}, 0xff0000, 8) == 100 * 100 *
                                         int(picture(*web)->scale() * picture(*web)->scale()); }));
}

// One cookie jar for the app and its pages: the cookie a document's response sets is the
// page's (document.cookie, its image request), and one the page's script sets goes with
// the app's own requests.
TEST_F(WebEngineTest, ThePageAndTheAppShareOneCookieJar) {
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    window->addSubview(web);
    web->loadURL(base + "/login");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    EXPECT_TRUE(pageSays(*web, "document.cookie", "\"sid=abc\""));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !pixelCookie.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(pixelCookie, "sid=abc");
    }

    ask(*web, "document.cookie = 'theme=dark; path=/'");
    auto& jar = net::HTTPCookieStorage::sharedStorage();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& c : jar.cookies())
            if (c.name == "theme" && c.value == "dark") return true;
        return false;
    }));
    auto session = net::URLSession::create({}, nullptr, foundation::dispatch::mainQueue());
    std::optional<std::string> sent;
    session->dataTask(net::URLRequest(base + "/whoami"), [&](const std::string& data, auto, const net::URLError&) {
        sent = data;
    })->resume();
    ASSERT_TRUE(waitFor([&] { return sent.has_value(); }));
    EXPECT_NE(sent->find("sid=abc"), std::string::npos) << *sent;
    EXPECT_NE(sent->find("theme=dark"), std::string::npos) << *sent;
}

// A page and what it loads come from one client: its document and its image go out with
// the same User-Agent, the one the page's script reads.
TEST_F(WebEngineTest, APageAndItsImagesGoOutWithOneUserAgent) {
    std::string documentAgent, imageAgent;
    server.get("/agent-page", [&](const devserver::Request& r, devserver::Response& out) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            documentAgent = r.header("User-Agent");
        }
        out.contentType = "text/html";
        out.body = "<body><img src='/agent-pixel.png'></body>";
    });
    server.get("/agent-pixel.png", [&](const devserver::Request& r, devserver::Response& out) {
        std::lock_guard<std::mutex> lock(mutex);
        imageAgent = r.header("User-Agent");
        out.status = 204;
    });
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    window->addSubview(web);
    web->loadURL(base + "/agent-page");
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !imageAgent.empty();
    }));
    std::string document, image;
    {
        std::lock_guard<std::mutex> lock(mutex);
        document = documentAgent;
        image = imageAgent;
    }
    EXPECT_FALSE(document.empty());
    EXPECT_EQ(image, document);
    EXPECT_TRUE(pageSays(*web, "navigator.userAgent", "\"" + document + "\""));
}

// A page whose engine process dies while it loads (an image of it still on the way) does not
// stay loading: the load fails once, and the view says so over the page in words.
TEST_F(WebEngineTest, APageWhoseProcessDiesWhileItLoadsFailsAndSaysSo) {
    struct Ends : WebNavigationDelegate {
        int finished = 0, failed = 0;
        void didFinishNavigation(WebView&) override { ++finished; }
        void didFailNavigation(WebView&, const WebError&) override { ++failed; }
        void didFailProvisionalNavigation(WebView&, const WebError&) override { ++failed; }
    };
    auto ends = std::make_shared<Ends>();
    auto web = make<WebView>(Rect{0, 0, 240, 200});
    web->setNavigationDelegate(ends);
    window->addSubview(web);
    TestDriver().layout();
    page = "<body><p>Almost</p><img src='/held.png'></body>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return heldAsked;
    }));
    ASSERT_TRUE(web->isLoading());
    const std::vector<pid_t> processes = pageProcesses();
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) kill(pid, SIGKILL);

    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    waitFor([] { return false; }, 0.3);  // nothing more comes
    EXPECT_EQ(ends->finished, 0);
    EXPECT_EQ(ends->failed, 1);
    EXPECT_NE(web->failureText().find("网页意外停止运行"), std::string::npos) << web->failureText();
    // The words show on the screen, dark on white.
    TestDriver().layout();
    auto shot = snapshotView(*web, 2);
    ASSERT_TRUE(shot);
    EXPECT_GT(countPixels(*shot, {0, 0, 240, 200}, 0x555555, 60), 50);

    // A new page loads in a new process and takes the words away.
    web->loadURL(base + "/colours");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && ends->finished == 1; }));
    EXPECT_EQ(web->failureText(), "");
}

// In landscape the page lies clear of the screen's side insets (the notch): its text does
// not start under them.
TEST_F(WebEngineTest, InLandscapeThePageLiesClearOfTheSideInsets) {
    auto profile = Screen::main().profile();
    profile.orientation = InterfaceOrientation::LandscapeRight;
    profile.safeAreaInsets = {0, 44, 21, 44};
    Screen::main().setProfile(profile);
    auto wide = make<Window>();
    wide->makeKeyAndVisible();
    const Rect screen = Screen::main().bounds();
    auto web = make<WebView>(screen);
    wide->addSubview(web);
    TestDriver().layout();
    web->loadURL(base + "/colours");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && picture(*web); }));
    ViewPtr content;
    for (const auto& sub : web->subviews())
        if (sub->className() == "WebContentView") content = sub;
    ASSERT_TRUE(content);
    EXPECT_EQ(content->frame(), (Rect{44, 0, screen.width() - 88, screen.height()}));
    // The page's red block starts right of the left inset, at the page's own left edge.
    auto shot = snapshotView(*web, 1);
    ASSERT_TRUE(shot);
    EXPECT_EQ(countPixels(*shot, {0, 0, 44, 40}, 0xff0000, 8), 0);
    EXPECT_GE(countPixels(*shot, {46, 2, 76, 36}, 0xff0000, 8), 76 * 36);
    wide.reset();
    Screen::main().reloadProfile();
}

// The page's bridge answers its own top document only. A frame of another origin (another
// port of the same host: the same site, which the engine itself lets move the top) finds
// no handlers, reaches none through its parent, and cannot take the page to its own origin
// without a tap; with a tap it can, and that page's messages are not heard either.
TEST_F(WebEngineTest, OnlyThePagesOwnTopDocumentReachesItsMessageHandlers) {
    devserver::DevServer other{pagesOnly()};
    std::string otherBase;
    // The frame posts every way it can, tells its parent how that went, then tries to move
    // the top (through a redirect) and offers a link to the top.
    other.get("/frame", [&otherBase](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body =
            "<body style='margin:0'><a id=go target=_top href='" + otherBase +
            "/landing' style='display:block;height:150px;background:#0f0'>go</a><script>"
            "var tries=[];"
            "try{window.webkit.messageHandlers.eventComplete.postMessage('frame');tries.push('own')}catch(e){"
            "}"
            "try{parent.webkit.messageHandlers.eventComplete.postMessage('frame');tries.push('parent')}"
            "catch(e){}"
            "parent.postMessage('tried:'+tries.join(','),'*');"
            "setTimeout(function(){top.location='" +
            otherBase + "/hop'},50);</script></body>";
    });
    other.get("/hop", [&otherBase](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", otherBase + "/landing");
    });
    other.get("/landing", [](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body =
            "<title>Landing</title><script>window.webkit.messageHandlers.eventComplete.postMessage('landing')"
            "</script>";
    });
    ASSERT_TRUE(other.start());
    otherBase = other.baseUrl();

    auto handler = std::make_shared<HeardTexts>();
    auto web = hearing(handler);
    TestDriver().layout();
    page =
        "<body "
        "style='margin:0'><script>window.tried='';addEventListener('message',function(e){tried=e.data});"
        "function post(m){window.webkit.messageHandlers.eventComplete.postMessage(m)}post('top')</script>"
        "<iframe src='" +
        otherBase + "/frame' style='border:0;width:200px;height:150px'></iframe></body>";
    web->loadURL(base + "/page");
    // Until the frame has told how its posting went (or, were it able to, moved the page).
    ASSERT_TRUE(pageSays(*web, "!!window.tried||location.href.indexOf('" + otherBase + "')==0", "true"));
    EXPECT_EQ(ask(*web, "window.tried"), "\"tried:\"");
    // The frame's try to move the page ends as a failed navigation; the page stays.
    ASSERT_TRUE(waitFor([] { return !WebViewRecorder::shared().entries("fail").empty(); }));
    EXPECT_EQ(WebViewRecorder::shared().entries("fail")[0].url, otherBase + "/landing");
    EXPECT_EQ(web->URL(), base + "/page");
    EXPECT_EQ(ask(*web, "location.href"), "\"" + base + "/page\"");
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(handler->got, std::vector<std::string>{"top"});
    // The page's own later messages still arrive.
    ask(*web, "post('again')");
    ASSERT_TRUE(waitFor([&] { return handler->got.size() == 2; }));
    EXPECT_EQ(handler->got[1], "again");

    // A tap on the frame's link takes the page there; its messages are not the page's.
    TestDriver().tapAt({100, 75});
    ASSERT_TRUE(waitFor([&] { return web->URL() == otherBase + "/landing" && !web->isLoading(); }));
    EXPECT_TRUE(pageSays(*web, "document.title", "\"Landing\""));
    ask(*web, "window.webkit.messageHandlers.eventComplete.postMessage('landing again')");
    waitFor([] { return false; }, 0.3);  // nothing more comes
    EXPECT_EQ(handler->got.size(), 2u);
}

// A frame of another origin that moves the top to its own address and reloads itself
// while its server has not yet answered the top does not take the page: each navigation is
// decided on its own, so the frame's reload lets no other navigation through, however late
// the top's answer comes.
TEST_F(WebEngineTest, AFrameOfAnotherOriginThatReloadsItselfDoesNotTakeThePageWithItsAnswerLate) {
    devserver::DevServer other{pagesOnly()};
    std::string otherBase;
    bool topAnswered = false, reloaded = false;
    std::condition_variable changed;
    // The top's document asked for: the answer waits until the frame's reload has been
    // decided.
    other.get("/frame", [&](const devserver::Request& r, devserver::Response& out) {
        out.contentType = "text/html";
        std::unique_lock<std::mutex> lock(mutex);
        if (r.header("Sec-Fetch-Dest") == "document") {
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return reloaded; });
            topAnswered = true;
            out.body = "<title>Taken</title><p>taken</p>";
            return;
        }
        out.body = "<script>if(!sessionStorage.moved){sessionStorage.moved=1;top.location=location.href;"
                   "location.reload()}</script>";
    });
    ASSERT_TRUE(other.start());
    otherBase = other.baseUrl();
    const auto letGo = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        reloaded = true;
        changed.notify_all();
    };
    // However the test ends, the held answer is let go before the server stops.
    std::shared_ptr<void> atEnd(nullptr, [&](void*) { letGo(); });
    auto web = make<WebView>(Rect{0, 0, 200, 150});
    window->addSubview(web);
    page = "<title>Own</title><iframe src='" + otherBase + "/frame'></iframe>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] {
        for (const auto& action : WebViewRecorder::shared().entries("action"))
            if (action.detail == "reload") return true;
        return false;
    }));
    waitFor([] { return false; }, 0.3);
    letGo();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return topAnswered;
    }));
    // The answer was refused: the top's navigation ends as a failed one and the page stays.
    ASSERT_TRUE(waitFor([&] { return !WebViewRecorder::shared().entries("fail").empty() || web->URL() != base + "/page"; }));
    ASSERT_EQ(WebViewRecorder::shared().entries("fail").size(), 1u) << web->URL();
    EXPECT_EQ(WebViewRecorder::shared().entries("fail")[0].url, otherBase + "/frame");
    EXPECT_TRUE(pageSays(*web, "document.title", "\"Own\""));
    EXPECT_EQ(web->URL(), base + "/page");
    EXPECT_EQ(ask(*web, "location.href"), "\"" + base + "/page\"");
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->failureText(), "") << "the page that stayed shows, not a failure";
}

// Only the top document's own script is heard. A frame of the page's own origin reaches
// the top document's handlers (it may script the top), but posts as itself and is dropped:
// one nested in a frame of another origin (which chose the page it runs and its query), in
// a function, from a timer's text, and one right in the page. Nor does it pass for the top
// by handing a handler a message event of its own making that names the top as its source,
// or make the top's messages heard twice by announcing a handler again. The page's frames
// count as the page made them: the handlers add none it can see.
TEST_F(WebEngineTest, AFrameOfThePagesOwnOriginIsNotHeardEvenThroughTheTop) {
    devserver::DevServer other{pagesOnly()};
    other.get("/outer", [this](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body = "<iframe src='" + base + "/inner?link=https://chosen.example/'></iframe>";
    });
    // Each way tells the top once it has posted: the top's own message comes after them all.
    server.get("/inner", [](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body =
            "<script>var handlers=top.webkit.messageHandlers;handlers.eventComplete.postMessage('nested');"
            "(function(){handlers.eventComplete.postMessage('nested in a function')})();"
            "var h=handlers.eventComplete,host=h.frameElement.getRootNode().host;"
            "h.dispatchEvent(new MessageEvent('message',{data:'made',source:top,origin:top.origin}));"
            "h.dispatchEvent(new h.MessageEvent('message',{data:'made in the handler',source:top}));"
            "host.dispatchEvent(new top.CustomEvent('nimbo-bridge-frame',{detail:'eventComplete'}));"
            "top.postMessage('tried','*');"
            "setTimeout(\"top.webkit.messageHandlers.eventComplete.postMessage('nested timer');"
            "top.postMessage('tried','*')\",0);</script>";
    });
    ASSERT_TRUE(other.start());

    auto handler = std::make_shared<HeardTexts>();
    auto web = hearing(handler);
    const std::string child =
        "<iframe srcdoc=\"<script>parent.webkit.messageHandlers.eventComplete.postMessage('child');"
        "parent.postMessage('tried','*')</script>\"></iframe>";
    page =
        "<body><script>var "
        "tries=0;addEventListener('message',function(e){if(e.data!=='tried'||++tries<3)return;"
        "window.webkit.messageHandlers.eventComplete.postMessage('top');"
        "window.webkit.messageHandlers.eventComplete.postMessage('end')});</script>"
        "<iframe src='" +
        other.baseUrl() + "/outer'></iframe>" + child + "</body>";
    web->loadURL(base + "/page");
    ASSERT_TRUE(waitFor([&] { return !handler->got.empty() && handler->got.back() == "end"; }));
    EXPECT_EQ(handler->got, (std::vector<std::string>{"top", "end"}));
    EXPECT_EQ(ask(*web, "[frames.length,document.querySelectorAll('iframe').length]"), "[2,2]");
    other.stop();
}

// The handlers belong to the origin of the address the app gave: a page a redirect took to
// another origin is shown without them (and so when it is loaded again), one a redirect
// kept at that origin, or brought back to it through another, has them.
TEST_F(WebEngineTest, APageARedirectTookToAnotherOriginIsShownWithoutTheHandlers) {
    devserver::DevServer other{pagesOnly()};
    const char* const landing =
        "<script>document.title=window.webkit?'handlers':'none';"
        "try{window.webkit.messageHandlers.eventComplete.postMessage('landed')}catch(e){}</script>";
    other.get("/landing", [landing](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body = landing;
    });
    ASSERT_TRUE(other.start());
    server.get("/away", [&other](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", other.baseUrl() + "/landing");
    });
    server.get("/home", [](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", "/page");
    });
    server.get("/round", [&other](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", other.baseUrl() + "/back");
    });
    other.get("/back", [this](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", base + "/home");
    });
    page = landing;
    const std::pair<std::string, bool> cases[] = {{"/away", false}, {"/home", true}, {"/round", true}};
    for (const auto& [path, heard] : cases) {
        SCOPED_TRACE(path);
        auto handler = std::make_shared<HeardTexts>();
        auto web = hearing(handler);
        web->loadURL(base + path);
        for (int load = 1; load <= 2; ++load) {
            ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
            EXPECT_EQ(web->URL(), heard ? base + "/page" : other.baseUrl() + "/landing");
            EXPECT_TRUE(pageSays(*web, "document.title", heard ? "\"handlers\"" : "\"none\""));
            if (heard)
                EXPECT_TRUE(waitFor([&] { return handler->got.size() == std::size_t(load); }));
            else
                EXPECT_TRUE(handler->got.empty());
            if (load == 1) web->reload();
        }
        web->removeFromSuperview();
    }
    other.stop();
}

// The handlers follow the address the app gave back and forward: through the web view's
// history, a page a redirect took to another origin stays without them and the given
// page has them; through the page's own history, a page it went to at another origin has
// none and one at the given origin has them. A load of the app's that failed gives its
// address nothing of the page that then moved on by itself.
TEST_F(WebEngineTest, TheHandlersFollowTheAddressTheAppGaveBackAndForward) {
    devserver::DevServer other{pagesOnly()};
    const char* const says =
        "<script>document.title=(window.webkit?'handlers ':'none ')+location.pathname</script>";
    for (const char* path : {"/landing", "/b", "/c"})
        other.get(path, [says](const devserver::Request&, devserver::Response& out) {
            out.contentType = "text/html";
            out.body = says;
        });
    ASSERT_TRUE(other.start());
    server.get("/away", [&other](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", other.baseUrl() + "/landing");
    });
    page = says;
    auto web = hearing(std::make_shared<HeardTexts>());
    TestDriver().layout();
    // Once the page at the address has loaded, whether it has the handlers.
    const auto shows = [&](const std::string& url, const char* title) {
        EXPECT_TRUE(waitFor([&] { return !web->isLoading() && web->URL() == url; }))
            << url << ": " << web->URL();
        EXPECT_TRUE(pageSays(*web, "document.title", std::string("\"") + title + "\"")) << url;
    };
    // A tap on a link the page holds.
    const auto follow = [&](const std::string& url) {
        ask(*web, "var a=document.createElement('a');a.href='" + url +
                      "';a.style='display:block;height:150px';document.body.appendChild(a);1");
        TestDriver().tapAt({100, 75});
    };
    web->loadURL(base + "/away");
    shows(other.baseUrl() + "/landing", "none /landing");
    web->loadURL(other.baseUrl() + "/b");
    shows(other.baseUrl() + "/b", "handlers /b");
    web->goBack();
    shows(other.baseUrl() + "/landing", "none /landing");
    web->goForward();
    shows(other.baseUrl() + "/b", "handlers /b");

    follow(base + "/page");
    shows(base + "/page", "none /page");
    follow(other.baseUrl() + "/c");
    shows(other.baseUrl() + "/c", "handlers /c");
    ask(*web, "history.back()");
    shows(base + "/page", "none /page");
    ask(*web, "history.forward()");
    shows(other.baseUrl() + "/c", "handlers /c");

    web->loadURL(base + "/empty404");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    ask(*web, "location.href='/b'");
    shows(other.baseUrl() + "/b", "handlers /b");
    web->reload();
    shows(other.baseUrl() + "/b", "handlers /b");
    other.stop();
}

// A redirect leads to a web page only: one to a data: or file: address fails as
// unsupported (after the delegate's yes), so no page of those addresses shows or gets the
// bridge.
TEST_F(WebEngineTest, ARedirectToADataOrFileAddressFails) {
    struct Handler : ScriptMessageHandler {
        int got = 0;
        void didReceiveScriptMessage(WebView&, const ScriptMessage&) override { ++got; }
    };
    const std::string dataPage =
        "data:text/html,<script>window.webkit.messageHandlers.eventComplete.postMessage(1)"
        "</script>";
    const std::pair<std::string, std::string> cases[] = {{"/to-data", dataPage},
                                                         {"/to-file", "file:///etc/hostname"}};
    for (const auto& [path, target] : cases) {
        SCOPED_TRACE(target);
        WebViewRecorder::shared().clear();
        server.get(path, [target = target](const devserver::Request&, devserver::Response& out) {
            out.status = 302;
            out.setHeader("Location", target);
        });
        auto handler = std::make_shared<Handler>();
        WebViewConfiguration configuration;
        configuration.userContentController->addScriptMessageHandler(handler, "eventComplete");
        auto web = make<WebView>(Rect{0, 0, 200, 150}, configuration);
        window->addSubview(web);
        web->loadURL(base + path);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        auto fails = WebViewRecorder::shared().entries("fail");
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0].url, target);
        EXPECT_EQ(fails[0].detail, "-1002 unsupported URL");
        EXPECT_TRUE(WebViewRecorder::shared().entries("commit").empty());
        waitFor([] { return false; }, 0.3);
        EXPECT_EQ(handler->got, 0);
        web->removeFromSuperview();
    }
}

}  // namespace
