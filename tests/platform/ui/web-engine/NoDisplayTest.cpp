// Without a display the web engine cannot start: one clear log line, and web views that
// load their pages (delegates, title, history) without showing them, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebPage.h"
#include "platform/ui/WebView.h"
#include "tools/devserver/DevServer.h"

namespace {

TEST(WebEngineWithoutDisplay, SaysWhyOnceAndWebViewsLoadTheirPagesBlank) {
    // This program runs alone: the engine starts once per process.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
    foundation::RunLoop::resetMain();
    ui::Application::reset();
    std::vector<std::string> warnings;
    auto previous = foundation::setLogSink([&](foundation::LogLevel level, std::string_view, std::string_view text) {
        if (level >= foundation::LogLevel::Warning) warnings.emplace_back(text);
    });
    devserver::DevServer::Options options;
    options.webSocketEcho = false;
    devserver::DevServer server(options);
    server.get("/page", [](const devserver::Request&, devserver::Response& out) {
        out.contentType = "text/html";
        out.body = "<title>Notice</title><p>text</p>";
    });
    ASSERT_TRUE(server.start());

    EXPECT_FALSE(ui::WebPage::available());
    EXPECT_FALSE(ui::WebPage::available());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("web views cannot show pages"), std::string::npos) << warnings[0];

    auto web = ui::make<ui::WebView>(ui::Rect{0, 0, 200, 150});
    web->loadURL(server.baseUrl() + "/page");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10));
    EXPECT_EQ(web->title(), "Notice");
    EXPECT_EQ(web->URL(), server.baseUrl() + "/page");
    for (const auto& sub : web->subviews()) EXPECT_NE(sub->className(), "WebContentView");
    EXPECT_EQ(warnings.size(), 1u);

    web.reset();
    server.stop();
    foundation::setLogSink(std::move(previous));
    ui::Application::reset();
    foundation::RunLoop::resetMain();
}

}  // namespace
