// The SDKs' web pages in the app: nimbo-app plays a scenario against the dev server's
// stand-ins on a virtual X server, where the web engine shows the channel's agreement page
// (opened from the login window) and the WeChat pay page; each shot holds the page's own
// pixels, laid out below the navigation bar, and the page's load has finished. Without the
// web engine the app plays the same screens with the pages blank, saying once why.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/window/X11Driver.h"
#include "demo/DemoStandIns.h"
#include "demo/DemoSupport.h"

namespace {

using namespace demotest;

// The agreement's red band and the pay page's green one, each at the top of its page.
bool agreementRed(int r, int g, int b) { return r > 200 && g < 80 && b < 80; }
bool payGreen(int r, int g, int b) { return r < 60 && g > 150 && b < 60; }
constexpr int kBandHeight = 100;
// The navigation bar's bottom edge on the app's phone (its status area is 44 points high).
constexpr int kBarBottom = 88;

// The agreement page from the login window, back, the password login with its steps and
// the boot popups, then Pay 6 with WeChat Pay (the first pay way) in the pay centre.
constexpr const char* kAgreementSteps = R"(wait 开服公告
tap [ZelFUNSDK.bundle/portrait/bg_sure]
wait 用户协议与隐私政策
tap 同意
wait 账号登录
advance 1
tap VTPhoneLoginView > 《用户协议》
advance 1
shot agreement | 用户协议
)";
constexpr const char* kPaySteps = R"(tap [RIVID.bundle/VT_nav_back.png]
wait 账号登录
advance 1
tap 账号登录
advance 0.5
type VTPwdLoginView > 请输入用户名 | demo01
type VTPwdLoginView > 请输入密码 | demo123
tap-near VTPwdLoginView > 我已阅读并同意 | -48,0
tap VTPwdLoginView > 登录
wait 稍后认证
tap 稍后认证
wait 我知道了
tap 我知道了
wait 小号1
tap 小号1
wait-log bridge sent __onLogin
wait ZelJHLimitBuyPopView > *
tap ZelJHLimitBuyPopView > [ZelFUNSDK.bundle/gifts/pop_limitbuy_closebtn]
wait ZelJHLuckyGiftView > *
tap ZelJHLuckyGiftView > [ZelFUNSDK.bundle/luck/btn_luck]
wait ZelJHLimitTimePopView > *
tap ZelJHLimitTimePopView > [ZelFUNSDK.bundle/gifts/pop_limitbuy_closebtn]
wait-gone ZelJHLimitTimePopView > *
tap-at 37.5%,62%
wait 充值中心
advance 1
tap 立即支付
wait WebView > *
advance 1
shot wechat | 微信支付
)";

// A dev server without its WebSocket echo: a second origin of pages.
devserver::DevServer::Options pagesOnly() {
    devserver::DevServer::Options o;
    o.webSocketEcho = false;
    return o;
}

// A script expression: the notice's "openurl" message for the link (a script text in
// single quotes).
std::string openurl(const std::string& link) {
    return "JSON.stringify({action:'openurl',data:JSON.stringify({link:'" + link + "'})})";
}

class WebPagesInAppTest : public ::testing::Test, protected DemoStandIns {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-web-pages-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        std::filesystem::create_directories(work + "/home");
        std::string error;
        ASSERT_TRUE(load(pagesOnly(), "web-publisher-key", "web-mall-key", error)) << error;
        channel->setReply("Agreement/xieyi",
                          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>用户协议</title></head>"
                          "<body style=\"margin:0;background:#fff\"><div style=\"height:" +
                              std::to_string(kBandHeight) +
                              "px;background:#e02020\"></div><p>欢迎使用本平台服务。</p></body></html>");
        server->get("/wxpay/page", [this](const devserver::Request& request, devserver::Response& out) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                payPageReferer = request.header("Referer");
            }
            out.contentType = "text/html; charset=utf-8";
            out.body = "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\"><div style=\"height:" +
                       std::to_string(kBandHeight) +
                       "px;background:#20b020\"></div><p>微信支付</p></body></html>";
        });
        ASSERT_TRUE(server->start());
        const std::string base = server->baseUrl();
        channel->setReply("Wxh5Billion/h5pay",
                          R"({"code":1,"msg":"ok","data":")" + base + R"(/wxpay/page"})");
        std::ofstream(work + "/home/settings.json")
            << R"({"device":{"screen":{"scale":1}},)"
            << R"("publisher":{"accountServerRoot":")" << base
            << R"(/publisher","signKey":"web-publisher-key",)"
            << R"("requestTimeout":15},"mall":{"serverRoot":")" << base
            << R"(/mall","signKey":"web-mall-key","requestTimeout":15},"channel":{"baseURL":")" << base
            << R"(/sdkapicoupon2/"}})";
    }
    void TearDown() override {
        if (server) server->stop();
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }

    // The start-up notice (titled "网页公告") shows the web page at the path of the server.
    void showNoticePage(const std::string& path) {
        account->setReply("/init", R"({"code":200,"msg":"success","data":{"extend_status":"0","notice_data":)"
                                   R"({"notice_title":"网页公告","notice_type":"2","notice_url":")" +
                                       server->baseUrl() + path + R"("}}})");
    }

    // Plays the steps in nimbo-app with the environment given (a display, or none).
    RunResult play(const std::string& environment, const std::string& steps) {
        std::ofstream(work + "/web.scenario") << steps;
        return runCommand(environment + " ALSOFT_DRIVERS=null '" + NIMBO_APP_PROGRAM + "' --home '" + work +
                          "/home' --service-root '" + server->baseUrl() + "' --scenario '" + work +
                          "/web.scenario' --shots '" + work + "/shots'");
    }

    // Plays the steps as play() does, noting nimbo-app's peak resident memory (in kB) as it
    // runs: the last look at it before it ended.
    RunResult playMeasuring(const std::string& environment, const std::string& steps, long& peakKB) {
        std::ofstream(work + "/web.scenario") << steps;
        std::ofstream(work + "/measure.sh")
            << "\"$@\" &\napp=$!\n"
               "while peak=$(sed -n 's/^VmHWM:[^0-9]*\\([0-9]*\\).*/\\1/p' /proc/$app/status 2>/dev/null) && "
               "[ -n \"$peak\" ]; do echo \"$peak\" > \"$PEAK\"; sleep 0.05; done\nwait $app\n";
        std::filesystem::remove(work + "/peak");
        RunResult run = runCommand(environment + " ALSOFT_DRIVERS=null PEAK='" + work + "/peak' sh '" + work +
                                   "/measure.sh' '" + NIMBO_APP_PROGRAM + "' --home '" + work +
                                   "/home' --service-root '" + server->baseUrl() + "' --scenario '" + work +
                                   "/web.scenario' --shots '" + work + "/shots'");
        peakKB = std::atol(readFile(work + "/peak").c_str());
        return run;
    }

    // Pixels of the shot that pass the test, above the bar's bottom and in the band under it.
    std::pair<int, int> band(const std::string& shot, const PixelTest& test) {
        const std::string png = work + "/shots/" + shot + ".png";
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 4);
        if (!pixels) return {-1, -1};
        int above = 0, under = 0;
        for (int y = 0; y < std::min(height, kBarBottom + kBandHeight); ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
                if (test(p[0], p[1], p[2])) ++(y < kBarBottom ? above : under);
            }
        stbi_image_free(pixels);
        return {above, under};
    }

    std::string work;
    std::mutex mutex;
    std::string payPageReferer;
};

TEST_F(WebPagesInAppTest, TheAgreementAndTheWeChatPayPageShowTheirPagesOnADisplay) {
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    RunResult run = play("DISPLAY='" + display.name() + "'", std::string(kAgreementSteps) + kPaySteps);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "scenario passed")) << run.output;
    EXPECT_EQ(occurrences(run.output, "web views: pages shown by the web engine"), 1u) << run.output;

    // The agreement page: its band fills the page's top under the bar, and its load ended.
    const std::string agreement = readFile(work + "/shots/agreement.txt");
    EXPECT_TRUE(contains(agreement, "url=" + server->baseUrl() + "/sdkapicoupon2/Agreement/xieyi"))
        << agreement;
    EXPECT_FALSE(contains(agreement, "loading=true")) << agreement;
    auto [redAbove, redUnder] = band("agreement", agreementRed);
    EXPECT_EQ(redAbove, 0);
    EXPECT_GE(redUnder, 375 * kBandHeight * 9 / 10);

    // The WeChat pay page, asked for with the channel's Referer: its band shows, and the
    // page heard of the finish (its activity indicator stopped).
    const std::string wechat = readFile(work + "/shots/wechat.txt");
    EXPECT_TRUE(contains(wechat, "url=" + server->baseUrl() + "/wxpay/page")) << wechat;
    EXPECT_FALSE(contains(wechat, "loading=true")) << wechat;
    EXPECT_TRUE(contains(wechat, "ActivityIndicatorView")) << wechat;
    EXPECT_FALSE(contains(wechat, "animating=true")) << wechat;
    auto [greenAbove, greenUnder] = band("wechat", payGreen);
    EXPECT_EQ(greenAbove, 0);
    EXPECT_GE(greenUnder, 375 * kBandHeight * 9 / 10);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(payPageReferer.empty());
}

// The channel's agreement page, once loaded, asks for another page and stops in the same
// turn (location = url; window.stop()): the agreement stays, as on the web, and the back
// arrow leaves it for the login window, where the next page showed and the arrow led back
// to the agreement, which went on to the next page again.
TEST_F(WebPagesInAppTest, AnAgreementPageThatStopsItsOwnNavigationStaysAndTheBackArrowLeavesIt) {
    int nextAsked = 0;
    server->get("/agreement/next", [&](const devserver::Request&, devserver::Response& out) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++nextAsked;
        }
        out.contentType = "text/html; charset=utf-8";
        out.body = "<!DOCTYPE html><html><head><title>下一页</title></head><body style=\"margin:0;background:#20b020\">"
                   "</body></html>";
    });
    channel->setReply("Agreement/xieyi",
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>用户协议</title></head>"
                      "<body style=\"margin:0;background:#fff\"><div style=\"height:" +
                          std::to_string(kBandHeight) +
                          "px;background:#e02020\"></div><p>欢迎使用本平台服务。</p><script>"
                          "addEventListener('load',function(){setTimeout(function(){location='" +
                          server->baseUrl() + "/agreement/next';window.stop();},0)});</script></body></html>");
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    RunResult run = play("DISPLAY='" + display.name() + "'",
                         std::string(kAgreementSteps) + "tap [RIVID.bundle/VT_nav_back.png]\nwait 账号登录\n");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "scenario passed")) << run.output;
    const std::string agreement = readFile(work + "/shots/agreement.txt");
    EXPECT_TRUE(contains(agreement, "url=" + server->baseUrl() + "/sdkapicoupon2/Agreement/xieyi")) << agreement;
    EXPECT_FALSE(contains(agreement, "loading=true")) << agreement;
    EXPECT_GE(band("agreement", agreementRed).second, 375 * kBandHeight * 9 / 10);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(nextAsked, 0);
}

// The publisher's start-up notice as a web page, with a frame of another origin in it:
// the page's own "openurl" opens its link, the frame's reach nothing (it finds no handler,
// and none through its parent), and nimbo-app ends cleanly run after run (the web view
// goes down with the window before the process exits).
TEST_F(WebPagesInAppTest, AWebNoticeHearsOnlyItsOwnPageAndTheAppEndsCleanlyEveryRun) {
    devserver::DevServer other{pagesOnly()};
    other.get("/notice/frame", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body = "<script>var m=" + openurl("https://frame.example/") +
                   ";try{window.webkit.messageHandlers.eventComplete.postMessage(m)}catch(e){}"
                   "try{parent.webkit.messageHandlers.eventComplete.postMessage(m)}catch(e){}"
                   "parent.postMessage('tried','*');</script>";
    });
    ASSERT_TRUE(other.start());
    const std::string frame = other.baseUrl() + "/notice/frame";
    server->get("/notice/page", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body =
            "<!DOCTYPE html><html><body style=\"margin:0;background:#e02020\"><p>开服活动</p>"
            "<iframe src=\"" +
            frame +
            "\" style=\"border:0;width:10px;height:10px\"></iframe><script>"
            "addEventListener('message',function(e){if(e.data==='tried')"
            "window.webkit.messageHandlers.eventComplete.postMessage(" +
            openurl("https://notice.example/") + ")});</script></body></html>";
    });
    showNoticePage("/notice/page");
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    // The exit went wrong in about one run in four.
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        std::error_code ec;
        std::filesystem::remove_all(work + "/shots", ec);
        RunResult result = play("DISPLAY='" + display.name() + "'",
                                "wait 网页公告\nshot notice | 网页公告\nwait-log open URL (opened)\n");
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_TRUE(contains(result.output, "scenario passed")) << result.output;
        EXPECT_EQ(occurrences(result.output, "device: open URL ("), 1u) << result.output;
        // The page shows in the notice.
        EXPECT_GT(countPixels(work + "/shots/notice.png", agreementRed), 200 * 100) << run;
    }
}

// The start-up notice's page on its last edges, each in nimbo-app: a frame of the page's own
// origin nested in a frame of another (which chose it and its query) reaches the top's
// handlers and is not heard, posting or handing a handler a message event it made that
// names the top as its sender, while the page's own message is, once; a notice address
// the server redirects to another origin shows that page without the handlers; and a page
// that posts 300 "openurl" without a tap opens one link, the rest dropped and logged.
TEST_F(WebPagesInAppTest, AWebNoticeHearsItsOwnScriptAtItsOwnOriginAndOpensOneLinkOfABurst) {
    devserver::DevServer other{pagesOnly()};
    const std::string red = "<body style=\"margin:0;background:#e02020\"><p>开服活动</p>";
    other.get("/notice/outer", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body =
            "<iframe src=\"" + server->baseUrl() + "/notice/inner?link=https://chosen.example/\"></iframe>";
    });
    // Green without the handlers, red with them.
    other.get("/notice/landing", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body =
            "<body style=\"margin:0\"><script>"
            "document.body.style.background=window.webkit?'#e02020':'#20b020';"
            "try{window.webkit.messageHandlers.eventComplete.postMessage(" +
            openurl("https://landing.example/") + ")}catch(e){}</script></body>";
    });
    ASSERT_TRUE(other.start());
    server->get("/notice/nested", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body = red + "<iframe src=\"" + other.baseUrl() + "/notice/outer\"></iframe>" +
                   "<script>addEventListener('message',function(e){if(e.data==='tried')"
                   "window.webkit.messageHandlers.eventComplete.postMessage(" +
                   openurl("https://notice.example/") + ")});</script></body>";
    });
    server->get("/notice/inner", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body =
            "<script>var link=location.search.slice(6),message=" + openurl("'+link+'") +
            ",handler=top.webkit.messageHandlers.eventComplete;handler.postMessage(message);"
            "handler.dispatchEvent(new MessageEvent('message',{data:message,source:top,origin:top.origin}));"
            "handler.frameElement.getRootNode().host.dispatchEvent("
            "new top.CustomEvent('nimbo-bridge-frame',{detail:'eventComplete'}));"
            "top.postMessage('tried','*');</script>";
    });
    server->get("/notice/away", [&](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", other.baseUrl() + "/notice/landing");
    });
    // The burst page's load ends only once it has posted them all (its image is held till
    // then), so the shot that waits for the page holds the clock over the whole burst.
    struct Held {
        std::mutex mutex;
        std::condition_variable let;
        bool released = false;
        void release() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                released = true;
            }
            let.notify_all();
        }
    };
    auto held = std::make_shared<Held>();
    // However the test ends, the image is let go.
    std::unique_ptr<Held, std::function<void(Held*)>> letGo(held.get(), [](Held* h) { h->release(); });
    server->get("/notice/burst", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body =
            red +
            "<img src=\"/notice/held.png\"><script>"
            "for(var i=0;i<300;i++)window.webkit.messageHandlers.eventComplete.postMessage(" +
            openurl("https://burst.example/'+i+'") +
            ");addEventListener('message',function(e){if(e.data==='sent')new Image().src='/notice/release'});"
            "postMessage('sent','*');</script></body>";
    });
    server->get("/notice/held.png", [held](const devserver::Request&, devserver::Response& out) {
        std::unique_lock<std::mutex> lock(held->mutex);
        held->let.wait_for(lock, std::chrono::seconds(60), [&] { return held->released; });
        out.status = 404;
    });
    server->get("/notice/release", [held](const devserver::Request&, devserver::Response& out) {
        held->release();
        out.status = 204;
    });
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    // What is not heard says so in the log: a frame's message, and each openurl of a burst
    // after the first.
    struct Case {
        const char* path;
        std::size_t opened, framesDropped, burstDropped;
        PixelTest colour;
    } cases[] = {{"/notice/nested", 1, 1, 0, agreementRed},
                 {"/notice/away", 0, 0, 0, payGreen},
                 {"/notice/burst", 1, 0, 299, agreementRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::error_code ec;
        std::filesystem::remove_all(work + "/shots", ec);
        showNoticePage(c.path);
        const std::string steps = std::string("wait 网页公告\nshot notice | 网页公告\n") +
                                  (c.opened ? "wait-log open URL (opened)\n" : "");
        RunResult run = play("DISPLAY='" + display.name() + "'", steps);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, "scenario passed")) << run.output;
        EXPECT_EQ(occurrences(run.output, "device: open URL ("), c.opened) << run.output;
        EXPECT_EQ(occurrences(run.output, "not of the page itself, is dropped"), c.framesDropped)
            << run.output;
        EXPECT_EQ(occurrences(run.output, "openurl is dropped"), c.burstDropped) << run.output;
        EXPECT_GT(countPixels(work + "/shots/notice.png", c.colour), 200 * 100);
    }
    other.stop();
}

// A frame of another origin in the notice's page moves the top to its own address and
// reloads itself while its server holds the top's answer: the answer, when it comes, is
// refused, and the notice keeps showing its own page.
TEST_F(WebPagesInAppTest, AWebNoticeKeepsItsPageFromAFrameThatReloadsWhileItsServerAnswersLate) {
    devserver::DevServer other{pagesOnly()};
    std::string otherBase;
    struct Held {
        std::mutex mutex;
        std::condition_variable let;
        bool ending = false, topAnswered = false;
    };
    auto held = std::make_shared<Held>();
    // The top's document asked for is answered 3 s late, long after the frame has reloaded.
    other.get("/notice/frame", [held](const devserver::Request& r, devserver::Response& out) {
        out.contentType = "text/html";
        std::unique_lock<std::mutex> lock(held->mutex);
        if (r.header("Sec-Fetch-Dest") == "document") {
            held->let.wait_for(lock, std::chrono::seconds(3), [&] { return held->ending; });
            held->topAnswered = true;
            out.body = "<body style=\"margin:0;background:#20b020\"><p>taken</p></body>";
            return;
        }
        out.body = "<script>if(!sessionStorage.moved){sessionStorage.moved=1;top.location=location.href;"
                   "location.reload()}</script>";
    });
    ASSERT_TRUE(other.start());
    otherBase = other.baseUrl();
    // However the test ends, the held answer is let go before the server stops.
    std::shared_ptr<void> letGo(nullptr, [held](void*) {
        {
            std::lock_guard<std::mutex> lock(held->mutex);
            held->ending = true;
        }
        held->let.notify_all();
    });
    server->get("/notice/framed", [&](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body = "<body style=\"margin:0;background:#e02020\"><p>开服活动</p><iframe src=\"" + otherBase +
                   "/notice/frame\" style=\"border:0;width:10px;height:10px\"></iframe></body>";
    });
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    showNoticePage("/notice/framed");
    RunResult run =
        play("DISPLAY='" + display.name() + "'",
             "wait 网页公告\nwait-log the page is not taken to another origin\nshot notice | 网页公告\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "scenario passed")) << run.output;
    {
        std::lock_guard<std::mutex> lock(held->mutex);
        EXPECT_TRUE(held->topAnswered);
    }
    // The notice's web view shows its own page, with no failure over it (the login window
    // that comes up meanwhile hides its pixels).
    const std::string notice = readFile(work + "/shots/notice.txt");
    EXPECT_TRUE(contains(notice, "WebView frame=(20,42,320,255) url=" + server->baseUrl() + "/notice/framed\n"))
        << notice;
    EXPECT_FALSE(contains(notice, otherBase)) << notice;
    EXPECT_FALSE(contains(notice, "网页加载失败")) << notice;
}

// The notice's page posts a link of 10 MB, a message of 10 MB and one of 100 MB, then an
// ordinary link: the large ones are dropped where the page runs and logged, the ordinary
// link opens, and the app's memory stays where a notice without them keeps it.
TEST_F(WebPagesInAppTest, AWebNoticePostingHugeMessagesStillOpensItsLinkAndKeepsItsMemory) {
    server->get("/notice/plain", [](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body = "<body style=\"margin:0;background:#e02020\"><p>开服活动</p><script>"
                   "window.webkit.messageHandlers.eventComplete.postMessage(" +
                   openurl("https://notice.example/") + ")</script></body>";
    });
    server->get("/notice/huge", [](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body = "<body style=\"margin:0;background:#e02020\"><p>开服活动</p><script>"
                   "var h=window.webkit.messageHandlers.eventComplete,ten='x'.repeat(10*1024*1024);"
                   "h.postMessage(" +
                   openurl("https://huge.example/'+ten+'") +
                   ");h.postMessage(ten+'!');h.postMessage('y'.repeat(100*1024*1024));"
                   "h.postMessage(" +
                   openurl("https://notice.example/") + ")</script></body>";
    });
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string environment = "DISPLAY='" + display.name() + "'";
    long plainPeak = 0, hugePeak = 0;
    showNoticePage("/notice/plain");
    RunResult plain = playMeasuring(environment, "wait 网页公告\nwait-log open URL (opened)\nadvance 1\n", plainPeak);
    ASSERT_EQ(plain.status, 0) << plain.output;
    showNoticePage("/notice/huge");
    RunResult huge = playMeasuring(environment,
                                   "wait 网页公告\nwait-log open URL (opened)\n"
                                   "wait-log messages of the page were dropped: each was larger\nadvance 1\n",
                                   hugePeak);
    ASSERT_EQ(huge.status, 0) << huge.output;
    EXPECT_TRUE(contains(huge.output, "scenario passed")) << huge.output;
    EXPECT_EQ(occurrences(huge.output, "device: open URL ("), 1u) << huge.output;
    // Each says so in the log (all of them once their second is over).
    long large = 0;
    const std::string said = " messages of the page were dropped: each was larger than 65536 bytes";
    for (std::size_t at = huge.output.find(said); at != std::string::npos; at = huge.output.find(said, at + 1)) {
        const std::size_t start = huge.output.find_last_not_of("0123456789", at - 1) + 1;
        large += std::atol(huge.output.substr(start, at - start).c_str());
    }
    EXPECT_GE(large, 1) << huge.output;
    EXPECT_LE(large, 3) << huge.output;
    ASSERT_GT(plainPeak, 0);
    ASSERT_GT(hugePeak, 0);
    // Not one of the large messages came into the app.
    EXPECT_LT(hugePeak, plainPeak + 50 * 1024) << "peak " << hugePeak << " kB against " << plainPeak << " kB";
}

// A notice whose page posts "openurl" without pause: the app keeps playing (the page hands
// it a bounded number a second), opens the first link, closes the notice with its button
// while posts are on their way, and opens nothing more once the notice is gone. The user
// agreed to the terms in a run before (without a notice), so their dialog does not cover
// the notice. The shot waits for the page with the clock held: however slowly a busy
// machine starts the page, the clock does not run on meanwhile to where the login window
// comes up over the notice and takes the tap meant for its button.
TEST_F(WebPagesInAppTest, AWebNoticePostingWithoutPauseClosesAndOpensNothingMore) {
    server->get("/notice/flood", [](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html; charset=utf-8";
        out.body =
            "<body style=\"margin:0;background:#e02020\"><script>"
            "var handler=window.webkit.messageHandlers.eventComplete;setInterval(function(){"
            "for(var i=0;i<100;i++)handler.postMessage(" +
            openurl("https://flood.example/") + ")},1);</script></body>";
    });
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string environment = "DISPLAY='" + display.name() + "'";
    account->setReply("/init", R"({"code":200,"msg":"success","data":{"extend_status":"0","notice_data":{}}})");
    RunResult agreed = play(environment, "wait 用户协议与隐私政策\ntap 同意\nwait 账号登录\n");
    ASSERT_TRUE(contains(agreed.output, "scenario passed")) << agreed.output;
    showNoticePage("/notice/flood");
    RunResult run = play(environment,
                         "wait 网页公告\nshot notice | 网页公告\nwait-log open URL (opened)\n"
                         "tap [ZelFUNSDK.bundle/portrait/bg_sure]\n"
                         "wait-gone 网页公告\nadvance 5\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "scenario passed")) << run.output;
    EXPECT_EQ(occurrences(run.output, "device: open URL ("), 1u) << run.output;
}

// Switched off, or without a display, the engine shows nothing: the page loads and ends,
// its area stays blank, and the log says once why.
TEST_F(WebPagesInAppTest, WithoutTheWebEngineThePageLoadsBlankAndTheLogSaysWhyOnce) {
    struct Case {
        const char* environment;
        const char* why;
    };
    const Case cases[] = {
        {"NIMBO_WEB_ENGINE=none", "web views: the web engine is off (NIMBO_WEB_ENGINE=none)"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY", "the web engine needs a display and none answers"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        std::error_code ec;
        std::filesystem::remove_all(work + "/shots", ec);
        for (const char* kept : {"/home/Library", "/home/Documents"})
            std::filesystem::remove_all(work + kept, ec);
        RunResult run = play(c.environment, kAgreementSteps);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, "scenario passed")) << run.output;
        EXPECT_EQ(occurrences(run.output, c.why), 1u) << run.output;
        EXPECT_FALSE(contains(run.output, "pages shown by the web engine")) << run.output;
        const std::string agreement = readFile(work + "/shots/agreement.txt");
        EXPECT_TRUE(contains(agreement, "Agreement/xieyi")) << agreement;
        EXPECT_FALSE(contains(agreement, "loading=true")) << agreement;
        EXPECT_EQ(band("agreement", agreementRed).second, 0);
    }
}

}  // namespace
