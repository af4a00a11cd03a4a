/*
 * Drives a WebView against real HTTP servers on the loopback address, running the main run loop
 * until a delegate callback shows that a load has ended. The fixture starts a DevServer with fixed
 * routes: a page that echoes its Referer, a second page, redirects to that page, to a non-http
 * scheme and to itself, and empty or 404 replies. Before each test it resets the run loop, the
 * Application and the recorder, and it undoes that global state afterwards. Delegates record each
 * policy question and count finishes, failures and redirects. Tests then check the URL, title,
 * content, history, the recorder's entries and the failure text laid over the page.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "support/Patience.h"
#include "support/ScriptedServer.h"
#include "tools/devserver/DevServer.h"

using namespace ui;

namespace {

// Spins the main run loop until condition returns true or the time runs out, and returns whether
// the condition was met; view callbacks arrive only while the loop runs, so every asynchronous
// expectation goes through here.
bool waitFor(const std::function<bool()>& condition, double seconds = testsupport::kPatienceSeconds) {
    return foundation::RunLoop::main().runUntil(condition, seconds);
}

// Real HTTP on 127.0.0.1: a page, a redirect chain, a redirect into a payment app.
class WebViewTest : public ::testing::Test {
protected:
    // The run loop and Application are reset before routes are registered, and recording is
    // switched on so WebViewRecorder captures what the test's views do.
    void SetUp() override {
        foundation::RunLoop::resetMain();
        Application::reset();
        WebViewRecorder::shared().clear();
        TestDriver::setRecording(true);
        // The body carries the request's Referer so a test can see which header reached the
        // server; the title has padding spaces, yet the first test expects "Pay centre", so the
        // view trims it.
        server.get("/page", [](const devserver::Request& r, devserver::Response& out) {
            out.contentType = "text/html";
            out.body = "<html><head><title> Pay centre </title></head><body>" + r.header("Referer") + "</body></html>";
        });
        server.get("/second", [](const devserver::Request&, devserver::Response& out) {
            out.contentType = "text/html";
            out.body = "<title>Second</title>";
        });
        // A load of /hop produces two policy questions, the second marked as a redirect to /page.
        server.get("/hop", [](const devserver::Request&, devserver::Response& out) {
            out.status = 302;
            out.setHeader("Location", "/page");
        });
        server.get("/pay", [](const devserver::Request&, devserver::Response& out) {
            out.status = 302;
            out.setHeader("Location", "weixin://wap/pay?prepayid=wx1&package=2");
        });
        // Redirects to itself, so a load never settles on a page; used to check that a redirect
        // chain ends in a failure.
        server.get("/loop", [](const devserver::Request&, devserver::Response& out) {
            out.status = 302;
            out.setHeader("Location", "/loop");
        });
        // A 200 with no body finishes, a 404 with no body fails, and a 404 with an HTML body
        // finishes, as the failure test's cases expect.
        server.get("/empty", [](const devserver::Request&, devserver::Response& out) { out.body.clear(); });
        server.get("/missing-empty", [](const devserver::Request&, devserver::Response& out) {
            out.status = 404;
            out.body.clear();
        });
        server.get("/missing-page", [](const devserver::Request&, devserver::Response& out) {
            out.status = 404;
            out.contentType = "text/html";
            out.body = "<title>Gone</title>";
        });
        // ASSERT here stops the test if the server cannot start; base is the prefix that every
        // route path is appended to.
        ASSERT_TRUE(server.start());
        base = server.baseUrl();
    }
    // The server stops first, then the global page loader is cleared so one set in a test does not
    // carry into the next.
    void TearDown() override {
        server.stop();
        WebView::setPageLoader(nullptr);
        Application::reset();
        TestDriver::setRecording(false);
        foundation::RunLoop::resetMain();
    }
    // Options are built in an immediately called lambda so the member can be initialised in place,
    // with the WebSocket echo off.
    devserver::DevServer server{[] {
        devserver::DevServer::Options o;
        o.webSocketEcho = false;
        return o;
    }()};
    std::string base;
};

// Cancels anything outside http(s) and remembers what it was asked.
class Policy : public WebNavigationDelegate {
public:
    // asked keeps every action in arrival order, so indexes match the order of navigations and
    // redirects.
    std::vector<NavigationAction> asked;
    int finished = 0, failed = 0, redirects = 0;
    WebError lastError;
    void decidePolicyForNavigationAction(WebView&, const NavigationAction& action, DecisionHandler handler) override {
        asked.push_back(action);
        // rfind with position 0 is a prefix test: any URL beginning with "http" is allowed, and
        // every other scheme is cancelled.
        bool web = action.request.url.rfind("http", 0) == 0;
        handler(web ? NavigationActionPolicy::Allow : NavigationActionPolicy::Cancel);
    }
    void didReceiveServerRedirectForProvisionalNavigation(WebView&) override { ++redirects; }
    void didFinishNavigation(WebView&) override { ++finished; }
    void didFailProvisionalNavigation(WebView&, const WebError& e) override {
        ++failed;
        lastError = e;
    }
};

TEST_F(WebViewTest, LoadsFollowsRedirectsAsksBeforeEachAndKeepsHistory) {
    auto web = make<WebView>(Rect{0, 0, 1, 1});
    auto policy = std::make_shared<Policy>();
    web->setNavigationDelegate(policy);
    net::URLRequest req(base + "/hop");
    req.setValue("https://account.example", "Referer");
    // loadRequest returns at once; the navigation runs on the main loop and is seen only through
    // the delegate.
    web->loadRequest(req);
    ASSERT_TRUE(waitFor([&] { return policy->finished == 1; }));
    // One question for /hop and one for the redirect to /page; the redirect is asked about too,
    // not followed silently.
    ASSERT_EQ(policy->asked.size(), 2u);
    EXPECT_FALSE(policy->asked[0].isRedirect);
    EXPECT_TRUE(policy->asked[1].isRedirect);
    EXPECT_EQ(policy->asked[1].request.url, base + "/page");
    EXPECT_EQ(policy->asked[1].request.valueForHTTPHeaderField("Referer"), "https://account.example");
    EXPECT_EQ(policy->redirects, 1);
    EXPECT_EQ(web->URL(), base + "/page");
    EXPECT_EQ(web->title(), "Pay centre");
    EXPECT_NE(web->pageContent().find("https://account.example"), std::string::npos);  // the header reached the server
    // After a redirect the history holds a single entry, so the redirect replaced the entry
    // instead of adding one.
    EXPECT_FALSE(web->canGoBack());

    web->loadURL(base + "/second");
    ASSERT_TRUE(waitFor([&] { return policy->finished == 2; }));
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(waitFor([&] { return policy->finished == 3; }));
    EXPECT_EQ(policy->asked.back().navigationType, NavigationType::BackForward);
    EXPECT_EQ(web->title(), "Pay centre");
    EXPECT_TRUE(web->canGoForward());
    // Two entries, /page and /second, so goBack moves within the list without dropping the forward
    // entry.
    EXPECT_EQ(web->backForwardURLs().size(), 2u);
}

TEST_F(WebViewTest, DelegateCancelsAPaymentAppNavigationAndTheRecorderShowsIt) {
    auto web = make<WebView>();
    auto policy = std::make_shared<Policy>();
    web->setNavigationDelegate(policy);
    web->loadURL(base + "/pay");
    // Cancelling the redirect target ends the load as a provisional failure; finished stays 0.
    ASSERT_TRUE(waitFor([&] { return policy->failed == 1; }));
    ASSERT_EQ(policy->asked.size(), 2u);
    EXPECT_EQ(policy->asked[1].request.url, "weixin://wap/pay?prepayid=wx1&package=2");
    auto cancels = WebViewRecorder::shared().entries("cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].url, "weixin://wap/pay?prepayid=wx1&package=2");
    EXPECT_EQ(policy->finished, 0);
    // The delegate turned the navigation away on purpose (the payment app opens): no words.
    EXPECT_EQ(web->failureText(), "");

    // Loaded directly, the cancelled navigation never starts.
    WebViewRecorder::shared().clear();
    // Checked without waiting: for a URL the delegate cancels, the policy question and the cancel
    // entry happen inside loadURL, and no start entry is recorded.
    web->loadURL("weixin://wap/pay?x=1");
    EXPECT_EQ(WebViewRecorder::shared().entries("cancel").size(), 1u);
    EXPECT_TRUE(WebViewRecorder::shared().entries("start").empty());

    // Allowed, a scheme the view cannot load fails as unsupported.
    auto web2 = make<WebView>();
    // The count lives outside the delegate and is reached through a pointer, so the test reads it
    // directly after each load.
    int failed = 0;
    struct Fail : WebNavigationDelegate {
        int* count;
        long code = 0;
        void didFailProvisionalNavigation(WebView&, const WebError& e) override {
            ++*count;
            code = e.code;
        }
    };
    auto f = std::make_shared<Fail>();
    f->count = &failed;
    web2->setNavigationDelegate(f);
    // Fail does not override the decision method, so this load proceeds, and the failure arrives
    // inside loadURL, checked with no wait.
    web2->loadURL("alipays://platformapi/startapp");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(f->code, -1002);

    // Endless redirects end in a failure.
    web2->loadURL(base + "/loop");
    // A redirect chain that never ends must still finish as one failure, reported on the same
    // delegate.
    ASSERT_TRUE(waitFor([&] { return failed == 2; }));
    EXPECT_EQ(f->code, -1007);
}

// The pay sheet's rewrite: cancel a navigation and load a new request in its place, with
// the cancelled request's header fields and a Referer of its own.
TEST_F(WebViewTest, DelegateReplacesANavigationWithARewrittenRequest) {
    // Replaces a navigation to any URL containing "/hop" with a fresh request for /page, and lets
    // every other navigation through.
    class Rewrite : public WebNavigationDelegate {
    public:
        std::string base;
        int finished = 0, failed = 0;
        void decidePolicyForNavigationAction(WebView& web, const NavigationAction& a, DecisionHandler handler) override {
            if (a.request.url.find("/hop") != std::string::npos) {
                // The second argument is the request timeout, the same argument Case::timeout
                // feeds below.
                net::URLRequest next(base + "/page", 30);
                // Every header of the cancelled request is copied first, and Referer is set after
                // it, so the copied value cannot overwrite it.
                for (auto& [k, v] : a.request.headers.all()) next.setValue(v, k);
                next.setValue("https://account.example", "Referer");
                // The new load starts from inside the decision, before the cancel is handed back;
                // the test expects no failure callback from the replaced navigation.
                web.loadRequest(next);
                handler(NavigationActionPolicy::Cancel);
                return;
            }
            handler(NavigationActionPolicy::Allow);
        }
        void didFinishNavigation(WebView&) override { ++finished; }
        void didFailProvisionalNavigation(WebView&, const WebError&) override { ++failed; }
    };
    auto web = make<WebView>();
    auto d = std::make_shared<Rewrite>();
    d->base = base;
    web->setNavigationDelegate(d);
    // The query string keeps the URL matching "/hop", and the cancel entry records the URL with
    // that query intact.
    net::URLRequest first(base + "/hop?redirect_url=");
    first.setValue("yes", "X-Test");
    web->loadRequest(first);
    ASSERT_TRUE(waitFor([&] { return d->finished == 1; }));
    EXPECT_EQ(d->failed, 0);
    EXPECT_EQ(web->URL(), base + "/page");
    EXPECT_NE(web->pageContent().find("https://account.example"), std::string::npos);
    auto actions = WebViewRecorder::shared().entries("action");
    ASSERT_EQ(actions.size(), 2u);
    // The second action is the rewritten /page load, carrying the X-Test header copied from the
    // cancelled request.
    EXPECT_EQ(actions[1].headers.get("X-Test"), "yes");
    auto cancels = WebViewRecorder::shared().entries("cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].url, base + "/hop?redirect_url=");
}

// Every load ends in one finish or one failure, whatever comes back: an empty page and an
// error page of the server's finish; an error without a body (nothing to show), a
// connection that cannot be made, a page cut off mid-body and a server that never answers
// fail, and the view says why in words (a part of a page is never shown as the page).
TEST_F(WebViewTest, EveryLoadEndsInOneFinishOrOneFailureAndAFailureIsSaidInWords) {
    // Answers a /cut request with headers that promise a longer body than it sends; any other
    // request gets no answer until the client closes.
    testsupport::ScriptedServer faulty([](int, const std::string& request, int fd,
                                          testsupport::ScriptedServer& self) {
        if (request.find("/cut") != std::string::npos)
            testsupport::ScriptedServer::send(fd,
                                              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                              "1000\r\n\r\n<title>Half</title><p>");
        else
            self.waitForPeerClose(fd);  // never answers
    });
    // A code of 0 means the error code is not checked; words is a fragment expected inside the
    // failure text.
    struct Case {
        std::string url;
        bool finishes;
        long code;
        std::string words;
        // The silent case uses 0.3 so its timeout fires well within the waiting time, instead of
        // the 60 second default.
        double timeout = 60;
    } cases[] = {
        {base + "/empty", true, 0, ""},
        {base + "/missing-page", true, 0, ""},
        {base + "/missing-empty", false, -1011, "服务器出错了，请稍后重试（HTTP 404）"},
        {"http://127.0.0.1:1/refused", false, 0, "无法连接到服务器"},
        {faulty.url("/cut"), false, -1005, "连接中断，网页没有完整收到"},
        {faulty.url("/silent"), false, -1001, "服务器没有响应", 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto web = make<WebView>(Rect{0, 0, 320, 480});
        auto policy = std::make_shared<Policy>();
        web->setNavigationDelegate(policy);
        web->loadRequest(net::URLRequest(c.url, c.timeout));
        // Waits for either end, because each case must produce exactly one of the two.
        ASSERT_TRUE(waitFor([&] { return policy->finished + policy->failed > 0; }));
        // A condition that never holds keeps the loop running for 0.2 seconds, so a late second
        // callback would be counted before the checks.
        waitFor([] { return false; }, 0.2);  // nothing more comes
        EXPECT_EQ(policy->finished, c.finishes ? 1 : 0);
        EXPECT_EQ(policy->failed, c.finishes ? 0 : 1);
        EXPECT_FALSE(web->isLoading());
        if (c.code) EXPECT_EQ(policy->lastError.code, c.code);
        if (c.finishes) {
            EXPECT_EQ(web->failureText(), "");
            continue;
        }
        // Every failure text begins with the same first line and a newline, then the case's own
        // words.
        EXPECT_EQ(web->failureText().rfind("网页加载失败\n", 0), 0u) << web->failureText();
        EXPECT_NE(web->failureText().find(c.words), std::string::npos) << web->failureText();
        // Content and title are empty after a failure, so the truncated /cut body is not kept as
        // the page.
        EXPECT_EQ(web->pageContent(), "");
        EXPECT_EQ(web->title(), "");
        // The words lie over the page, inside the view, on top.
        ViewPtr words;
        // The words view is found by matching its text, so exactly how it is added does not
        // matter.
        for (const auto& sub : web->subviews())
            if (sub->displayText() == web->failureText()) words = sub;
        ASSERT_NE(words, nullptr);
        // Layout runs before the frame is checked, since the words view gets its size only from
        // layout.
        web->layoutIfNeeded();
        EXPECT_FALSE(words->frame().isEmpty());
        // The last subview is drawn on top, so the words cover the page.
        EXPECT_EQ(web->subviews().back(), words);

        // The next load that shows a page takes the words away.
        web->loadURL(base + "/second");
        ASSERT_TRUE(waitFor([&] { return policy->finished == 1; }));
        EXPECT_EQ(web->failureText(), "");
    }
}

// A data: URL shows its content decoded, as browsers do: escapes and Base64 undone, the
// media type kept. One without a comma is a bad URL.
TEST_F(WebViewTest, DataURLsShowTheirDecodedContent) {
    struct Ends : WebNavigationDelegate {
        int finished = 0, failed = 0;
        long code = 0;
        void didFinishNavigation(WebView&) override { ++finished; }
        void didFailProvisionalNavigation(WebView&, const WebError& e) override {
            ++failed;
            code = e.code;
        }
    };
    // Expected content and title per URL; a title is expected only for text/html, so the plain and
    // untyped cases expect none.
    struct Case {
        std::string url, content, title;
    } cases[] = {
        {"data:text/html,%3Ctitle%3EHi%20there%3C%2Ftitle%3E", "<title>Hi there</title>", "Hi there"},
        {"data:text/html;charset=utf-8;base64,PHRpdGxlPkI2NDwvdGl0bGU+", "<title>B64</title>", "B64"},
        {"data:text/plain;base64,SGk%3D#part", "Hi", ""},
        {"data:,%3Ctitle%3Eplain%3C/title%3E", "<title>plain</title>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto web = make<WebView>();
        auto ends = std::make_shared<Ends>();
        web->setNavigationDelegate(ends);
        web->loadURL(c.url);
        ASSERT_TRUE(waitFor([&] { return ends->finished == 1; }));
        EXPECT_EQ(web->pageContent(), c.content);
        EXPECT_EQ(web->title(), c.title);
    }
    auto web = make<WebView>();
    auto ends = std::make_shared<Ends>();
    web->setNavigationDelegate(ends);
    // A data URL without a comma fails instead of finishing, with the code checked below.
    web->loadURL("data:text/html");
    ASSERT_TRUE(waitFor([&] { return ends->failed == 1; }));
    EXPECT_EQ(ends->code, -1000);
}

TEST_F(WebViewTest, PanelsMessagesAndScriptsFromThePageSide) {
    struct Panels : WebUIDelegate {
        std::vector<std::string> shown;
        // Each panel records its message and calls done at once, so the page-side calls below
        // complete without waiting.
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
            // The answer is the default with "!" appended, so "bob" comes back as "bob!".
            done(d + "!");
        }
    };
    struct Handler : ScriptMessageHandler {
        std::vector<ScriptMessage> got;
        void didReceiveScriptMessage(WebView&, const ScriptMessage& m) override { got.push_back(m); }
    };
    auto web = make<WebView>();
    auto panels = std::make_shared<Panels>();
    auto handler = std::make_shared<Handler>();
    web->setUIDelegate(panels);
    // Messages reach the handler only under the name "payResult".
    web->configuration().userContentController->addScriptMessageHandler(handler, "payResult");

    // The HTML string loads with a base URL and finishes on the run loop, so the test waits for
    // isLoading to clear.
    web->loadHTMLString("<title>Local</title>", "https://local.example/");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->title(), "Local");

    bool alerted = false, confirmed = false;
    std::optional<std::string> typed;
    web->pageAlert("hello", [&] { alerted = true; });
    web->pageConfirm("sure?", [&](bool b) { confirmed = b; });
    web->pagePrompt("name", "bob", [&](std::optional<std::string> s) { typed = s; });
    EXPECT_TRUE(alerted);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(typed, "bob!");
    EXPECT_EQ(panels->shown, (std::vector<std::string>{"alert:hello", "confirm:sure?", "prompt:name"}));

    // pagePostMessage returns true only when a handler is registered under that name; "other" has
    // none.
    EXPECT_TRUE(web->pagePostMessage("payResult", foundation::Value::dictionary({{"code", 1}})));
    EXPECT_FALSE(web->pagePostMessage("other", foundation::Value()));
    ASSERT_EQ(handler->got.size(), 1u);
    EXPECT_EQ(handler->got[0].body["code"].intValue(), 1);
    web->configuration().userContentController->removeScriptMessageHandlerForName("payResult");
    // After removal the same name no longer delivers a message.
    EXPECT_FALSE(web->pagePostMessage("payResult", foundation::Value()));

    bool answered = false;
    // answered is set only when the value is nil and an error is present; that is the result the
    // test expects here.
    web->evaluateJavaScript("1+1", [&](const foundation::Value& v, const std::optional<WebError>& e) {
        answered = v.isNil() && e.has_value();
    });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_EQ(WebViewRecorder::shared().entries("alert").size(), 1u);
    // Three message entries, one per pagePostMessage call, whether or not a handler took the
    // message.
    EXPECT_EQ(WebViewRecorder::shared().entries("message").size(), 3u);
}

// The page side's messages follow the engine's rule: a page a redirect took to another
// origin than the address the app gave has no handlers, also when it is loaded again; a
// redirect within that origin keeps them.
TEST_F(WebViewTest, APageRedirectedToAnotherOriginPostsToNoHandler) {
    struct Handler : ScriptMessageHandler {
        int got = 0;
        void didReceiveScriptMessage(WebView&, const ScriptMessage&) override { ++got; }
    };
    // A second server on its own port gives a different origin from base.
    devserver::DevServer other{[] {
        devserver::DevServer::Options o;
        o.webSocketEcho = false;
        return o;
    }()};
    other.get("/page",
              [](const devserver::Request&, devserver::Response& out) { out.body = "<title>Other</title>"; });
    ASSERT_TRUE(other.start());
    // Registered after SetUp and capturing other by reference; other stays alive until it is
    // stopped after the loop.
    server.get("/away", [&other](const devserver::Request&, devserver::Response& out) {
        out.status = 302;
        out.setHeader("Location", other.baseUrl() + "/page");
    });
    // /away redirects to the other origin and its page must not reach the handler; /hop stays on
    // the same origin and must.
    for (const auto& [path, heard] : {std::pair{"/away", false}, std::pair{"/hop", true}}) {
        SCOPED_TRACE(path);
        auto handler = std::make_shared<Handler>();
        auto web = make<WebView>();
        web->configuration().userContentController->addScriptMessageHandler(handler, "eventComplete");
        web->loadURL(base + path);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        EXPECT_EQ(web->pagePostMessage("eventComplete", foundation::Value("first")), heard);
        // Reloading must give the same answer as the first load, including for the page on the
        // other origin.
        web->reload();
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        EXPECT_EQ(web->pagePostMessage("eventComplete", foundation::Value("again")), heard);
        // Two messages when heard, one per load, and none when not.
        EXPECT_EQ(handler->got, heard ? 2 : 0);
    }
    other.stop();
}

}  // namespace
