// Credentials stay with the origin they were given for: a redirect to another host or
// port arrives without Authorization, Cookie and token headers, one within the origin
// keeps them; for URL sessions and for web views alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLSession.h"
#include "platform/ui/WebView.h"
#include "tools/devserver/DevServer.h"

namespace {

using devserver::Request;
using devserver::Response;

// What the request carried, one header a line.
void showHeaders(const Request& req, Response& res) {
    for (const char* name : {"Authorization", "Cookie", "X-Auth-Token", "X-Custom"})
        res.body += std::string(name) + "=" + req.header(name) + "\n";
}

class RedirectCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::resetMain();
        for (auto* server : {&first, &second}) server->get("/show", showHeaders);
        // Redirects to the path named by the query, on this server or elsewhere.
        first.get("/go", [](const Request& req, Response& res) {
            res.status = 302;
            res.setHeader("Location", req.param("to"));
        });
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(second.start());
    }
    void TearDown() override {
        first.stop();
        second.stop();
        foundation::RunLoop::resetMain();
    }

    static net::URLRequest withCredentials(const std::string& url) {
        net::URLRequest request(url, 5);
        request.headers.set("Authorization", "Bearer s3cret");
        request.headers.set("Cookie", "sid=42");
        request.headers.set("X-Auth-Token", "t0ken");
        request.headers.set("X-Custom", "kept");
        return request;
    }

    // The redirect targets: within the origin, to another host name of the same server,
    // to another port.
    struct Case {
        std::string name;
        std::string target;
        bool sameOrigin;
    };
    std::vector<Case> cases() const {
        std::string port = first.baseUrl().substr(first.baseUrl().rfind(':') + 1);
        return {{"same origin", first.baseUrl() + "/show", true},
                {"other host", "http://localhost:" + port + "/show", false},
                {"other port", second.baseUrl() + "/show", false}};
    }

    static void expectHeaders(const std::string& body, bool credentials, const std::string& name) {
        EXPECT_NE(body.find("X-Custom=kept"), std::string::npos) << name << "\n" << body;
        for (const char* line : {"Authorization=Bearer s3cret", "Cookie=sid=42", "X-Auth-Token=t0ken"})
            EXPECT_EQ(body.find(line) != std::string::npos, credentials) << name << ": " << line << "\n" << body;
    }

    devserver::DevServer first, second;
};

TEST_F(RedirectCredentialsTest, SessionDropsCredentialsWhenARedirectLeavesTheOrigin) {
    auto session = net::URLSession::create({}, nullptr, foundation::dispatch::mainQueue());
    for (const Case& c : cases()) {
        std::string body;
        bool done = false;
        auto task = session->dataTask(withCredentials(first.baseUrl() + "/go?to=" + c.target),
                                      [&](const std::string& data, auto, const net::URLError&) {
                                          body = data;
                                          done = true;
                                      });
        task->resume();
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 10)) << c.name;
        expectHeaders(body, c.sameOrigin, c.name);
    }
}

TEST_F(RedirectCredentialsTest, WebViewDropsCredentialsWhenARedirectLeavesTheOrigin) {
    for (const Case& c : cases()) {
        auto web = ui::make<ui::WebView>(ui::Rect{0, 0, 100, 100});
        web->loadRequest(withCredentials(first.baseUrl() + "/go?to=" + c.target));
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !web->isLoading() && !web->pageContent().empty(); },
                                                         10))
            << c.name;
        expectHeaders(web->pageContent(), c.sameOrigin, c.name);
    }
}

}  // namespace
