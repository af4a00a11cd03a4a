// The sample game's SDK road in nimbo-run, against a page that plays the host's side of the
// bridge: the game logs in, checks its server, reports its role, and its buttons pay, open
// the gift centre and log out; each reply shows on its panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoSupport.h"
#include "tools/devserver/DevServer.h"

namespace {

using namespace demotest;

class SdkRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-sdk-road-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        std::filesystem::create_directories(work + "/home");
        ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
        // The host's page beside the game, so the game finds its sound.
        ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_FIXTURES_DIR "/demo"));
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }

    std::string work;
    devserver::DevServer server;
};

// Positions of the panel's buttons on the 375-point-wide stage: pay, gifts, logout.
constexpr const char* kPayButton = "62,365";
constexpr const char* kGiftsButton = "187,365";
constexpr const char* kLogoutButton = "312,365";

TEST_F(SdkRoadTest, GameWalksLoginServerRolePayGiftsAndLogoutInOrder) {
    RunResult run = runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + work +
                               "/home' --entry '" + server.baseUrl() + "/game/sample-sdk-host.html'" +
                               " --frames 3600 --tap '" + kPayButton + ":bridge sent __onLogin'" + " --tap '" +
                               kGiftsButton + ":bridge reply __pay'" + " --tap '" + kLogoutButton +
                               ":bridge reply __openGmShop'" + " --until 'host got __logout'" +
                               " --screenshot last:'" + work + "/shot.png'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "sample game started 375x")) << run.output;
    EXPECT_FALSE(contains(run.output, "JS:ERROR")) << run.output;

    // What the host heard, in order: the role goes out only after the server said open, and
    // the order carries the fields the bridge reads.
    const std::vector<std::string> steps = {
        "host got __login",
        "host got __checkServer {\"serverId\":\"s1\",\"serverName\":\"Server 1\"}",
        "host got __onLogin {\"userId\":\"r1\"",
        "host got __pay {\"itemId\":\"star-pack\",\"itemName\":\"Star pack\",\"billNo\":\"sample-",
        "host got __openGmShop",
        "host got __logout",
    };
    std::size_t at = 0;
    for (const auto& step : steps) {
        std::size_t found = run.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after the step before: " << step << "\n" << run.output;
        at = found + step.size();
    }
    // One tap, one message: the pay button sent exactly one order.
    std::size_t pays = 0;
    for (std::size_t p = run.output.find("host got __pay"); p != std::string::npos;
         p = run.output.find("host got __pay", p + 1))
        ++pays;
    EXPECT_EQ(pays, 1u);
    EXPECT_TRUE(contains(run.output, "bridge reply __pay: {\"code\":0}")) << run.output;

    // The panel with its three blue buttons is on the last frame.
    int blue = countPixels(work + "/shot.png", [](int r, int g, int b) { return r < 60 && g > 95 && g < 130 && b > 200; });
    EXPECT_GT(blue, 3000);
}

// A server that refuses entry keeps the role to itself.
TEST_F(SdkRoadTest, ClosedServerSendsNoRoleReport) {
    RunResult run = runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + work +
                               "/home' --entry '" + server.baseUrl() +
                               "/game/sample-sdk-host.html?closed' --frames 600 --until 'bridge reply __checkServer'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "bridge reply __checkServer: {\"code\":0}")) << run.output;
    EXPECT_FALSE(contains(run.output, "host got __onLogin")) << run.output;
}

}  // namespace
