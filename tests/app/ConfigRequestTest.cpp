// The game-configuration request against the dev server: every kind of reply ends in its
// alert, its log line or the game's start.
#include <algorithm>

#include "AppShellFixture.h"

namespace apptest {
namespace {

struct ReplyCase {
    const char* name;
    int status;
    const char* body;  // "{url}" stands for the game URL; null: the server is gone
    const char* alertTitle;
    const char* alertMessage;
    const char* logLine;
    bool starts;
};

std::string fill(std::string body, const std::string& url) {
    auto at = body.find("{url}");
    if (at != std::string::npos) body.replace(at, 5, url);
    return body;
}

TEST_F(AppShellTest, ConfigurationRepliesEndInTheirAlertLogOrStart) {
    const ReplyCase cases[] = {
        {"failure", 0, nullptr, "网络错误", "Could not connect to the server.", nullptr, false},
        {"unreadable", 200, "<html>busy</html>", "数据错误", "数据异常", nullptr, false},
        {"not an object", 200, R"(["{url}"])", "数据错误", "数据异常", nullptr, false},
        {"no code", 200, R"({"data":{"game_url":"{url}"}})", "游戏地址错误", "地址异常", nullptr, false},
        // Without a game nothing can start: the player sees the data alert.
        {"no data", 200, R"({"code":0})", "数据错误", "数据异常", "GetGameMainUrl data error", false},
        {"data not an object", 200, R"({"code":0,"data":"{url}"})", "数据错误", "数据异常", "GetGameMainUrl data error", false},
        {"no game_url", 200, R"({"code":0,"data":{}})", "数据错误", "数据异常", nullptr, false},
        {"empty game_url", 200, R"({"code":0,"data":{"game_url":""}})", "数据错误", "数据异常", nullptr, false},
        {"good", 200, R"({"code":0,"data":{"game_url":"{url}"}})", nullptr, nullptr, nullptr, true},
        // The value of "code" is not examined, nor the HTTP status.
        {"good with an error code", 500, R"({"code":500,"data":{"game_url":"{url}"}})", nullptr, nullptr, nullptr, true},
    };
    std::string liveRoot = server.baseUrl();
    devserver::DevServer gone;
    ASSERT_TRUE(gone.start());
    std::string goneRoot = gone.baseUrl();
    gone.stop();

    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = gameUrl() + "?case=" + std::to_string(&c - cases);
        foundation::Settings::shared().set("gameConfig.serviceRoot", c.body ? liveRoot : goneRoot);
        if (c.body) setReply(c.status, fill(c.body, url));
        ui::AlertRecorder::shared().clear();
        nimbo::RuntimeOptions::clear();

        // Only this case's lines count: an earlier case logs the same ones.
        size_t firstLine = logLines().size();
        auto loggedHere = [&](const char* line) {
            std::vector<std::string> lines = logLines();
            return std::find(lines.begin() + std::min(firstLine, lines.size()), lines.end(), line) != lines.end();
        };
        auto& controller = app::NimboController::shareInstance();
        controller.setupNimbo();
        controller.start();
        ASSERT_TRUE(waitFor([&] {
            return !ui::AlertRecorder::shared().shown().empty() || (c.logLine && loggedHere(c.logLine)) ||
                   gameStartedOn(url);
        })) << logDump();
        drain();
        if (c.logLine) EXPECT_TRUE(loggedHere(c.logLine)) << logDump();

        const auto& alerts = ui::AlertRecorder::shared().shown();
        if (c.alertTitle) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, c.alertTitle);
            if (std::string(c.name) == "failure") EXPECT_FALSE(alerts[0].message.empty());
            else EXPECT_EQ(alerts[0].message, c.alertMessage);
            // An alert without buttons: nothing can close it.
            EXPECT_TRUE(alerts[0].buttons.empty());
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        EXPECT_EQ(gameStartedOn(url), c.starts) << logDump();
        if (c.starts) EXPECT_EQ(app::Platform::shareInstance()->getGameRunnerUrl(), url);
        // The launch screen stays up with its loading text until the game asks it away.
        EXPECT_EQ(visibleLabels(app::NimboController::kLoadingLabelTag).size(), 1u);

        app::NimboController::resetShareInstance();
        ui::Application::reset();
    }
}

TEST_F(AppShellTest, RequestUrlComesFromTheSettings) {
    foundation::Settings::shared().set("gameConfig.serviceRoot", "https://config.example.test");
    auto bridge = publisherBridge();
    EXPECT_EQ(bridge->getPlatformReqeustURL(), "https://config.example.test/v1/qm4zr8k/appConfig?appid=100");
    EXPECT_EQ(bridge->getMethodRequest(), "GET");
}

}  // namespace
}  // namespace apptest
