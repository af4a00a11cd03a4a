// The app's main job end to end: nimbo-app asks the dev server for the game configuration
// and runs the sample game headless, and pages built on real engines run in nimbo-run. The
// frames the programs write are probed for what the game drew.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/DemoSupport.h"
#include "tools/devserver/DevServer.h"

namespace {

using namespace demotest;

// The sample game's title colour (#ffd84a) and its paddle's (#4dccff).
bool titleYellow(int r, int g, int b) { return r > 230 && g > 190 && g < 235 && b > 40 && b < 110; }
bool paddleBlue(int r, int g, int b) { return r > 50 && r < 110 && g > 180 && g < 225 && b > 235; }

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-demo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        std::filesystem::create_directories(work + "/home");
        std::filesystem::create_directories(work + "/frames");
    }
    void TearDown() override {
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }

    // Runs nimbo-app headless against the dev server until `until` (an --until-log or
    // --until-shown option), and `linger` seconds after it; every presented frame is
    // written to work/frames. The screen is a phone's at scale 1, so that writing the
    // frames keeps pace with the game. A busy machine may take long to get there: the wait
    // is bounded by two minutes of the app's frames (a start that holds them does not use
    // that up), and by ten minutes of the clock.
    RunResult runApp(const std::string& until, double linger) {
        std::ofstream(work + "/home/settings.json") << R"({"device":{"screen":{"scale":1}}})";
        return runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_APP_PROGRAM + "' --home '" + work +
                          "/home' --service-root '" + server.baseUrl() + "' --gl-backend=headless --gl-frames='" +
                          work + "/frames' --game-seconds 120 --seconds 600 " + until + " --linger " +
                          std::to_string(linger));
    }

    // Runs nimbo-run on `entry` on the real clock until the page logs `until` (at most a
    // minute of frames, so a busy machine's slower load still finishes); the last presented
    // frame goes to work/shot.png.
    RunResult runPage(const std::string& entry, const std::string& until) {
        return runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + work +
                          "/home' --entry '" + entry + "' --frames 3600 --until '" + until + "' --screenshot last:'" +
                          work + "/shot.png'");
    }

    // Plays the scenario's steps in nimbo-app headless against the dev server, its shots
    // going to work/shots.
    RunResult playScenario(const std::string& steps) {
        std::ofstream(work + "/play.scenario") << steps;
        return runCommand(std::string("ALSOFT_DRIVERS=null '") + NIMBO_APP_PROGRAM + "' --home '" + work +
                          "/home' --service-root '" + server.baseUrl() + "' --scenario '" + work +
                          "/play.scenario' --shots '" + work + "/shots'");
    }

    void serveSampleGame(const std::string& page) {
        ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
        ASSERT_TRUE(server.addStaticRoot("/fixtures", NIMBO_FIXTURES_DIR "/demo"));
        server.setGameConfig("qm4zr8k", "100", "{base}" + page);
        ASSERT_TRUE(server.start());
    }

    std::string work;
    devserver::DevServer server;
};

// The game configuration names the sample game; the app shows its launch screen first,
// runs the game behind it, and the game's "__login" fades the launch screen away and
// starts the publisher's login, which first asks a new player to accept the agreements.
// The game's WebGL context starts the shader compile helper program, which the app finds.
TEST_F(DemoTest, AppRunsTheSampleGameAndItsLoginAsksForConsentOverIt) {
    serveSampleGame("/game/index.html");
    // The consent dialog's title, and time for its cover to fade in.
    RunResult run = runApp("--until-shown 用户协议与隐私政策", 2);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "gameRunnerUrl:" + server.baseUrl() + "/game/index.html")) << run.output;
    EXPECT_TRUE(contains(run.output, "JS:INFO:sample game started 375x812")) << run.output;
    EXPECT_FALSE(contains(run.output, "onJSError")) << run.output;
    // The helper that meets each new shader first starts once the game makes its WebGL
    // context, and runs on the app's GL.
    const std::size_t runtime = run.output.find(":NimboNative:thread_attached");
    ASSERT_NE(runtime, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" runs on EGL ", runtime), std::string::npos) << run.output;

    // The first frame is the launch screen: not blank, and none of the game yet.
    std::string first = framePath(work + "/frames", 1);
    EXPECT_GT(countPixels(first, [](int r, int g, int b) { return r + g + b > 30; }), 375 * 812 * 9 / 10);
    EXPECT_EQ(countPixels(first, titleYellow), 0);

    // The last one is the game, dimmed by the consent dialog's cover (its title and
    // paddle darker: the cover's black at 0.3 and its dark blur's tint at half strength),
    // with the dialog's white panel over it.
    std::string last = lastFrame(work + "/frames");
    ASSERT_NE(last, first);
    auto dimmedTitle = [](int r, int g, int b) { return r > 105 && r < 145 && g > 88 && g < 125 && b > 25 && b < 65; };
    auto dimmedPaddle = [](int r, int g, int b) { return r > 28 && r < 62 && g > 82 && g < 120 && b > 104 && b < 145; };
    EXPECT_GT(countPixels(last, dimmedTitle), 1000) << last;
    EXPECT_GT(countPixels(last, dimmedPaddle), 2000) << last;
    EXPECT_GT(countPixels(last, [](int r, int g, int b) { return r > 235 && g > 235 && b > 235; }), 50000) << last;
    EXPECT_EQ(countPixels(last, titleYellow), 0) << last;
}

// The same game with its "__login" held back: the game runs, but the launch screen stays
// over it.
TEST_F(DemoTest, WithoutLoginTheLaunchScreenStays) {
    serveSampleGame("/fixtures/sample-without-login.html");
    // And a while after it, time enough for a fade, had anything but the login started one.
    RunResult run = runApp("--until-log 'login held back'", 5);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "JS:INFO:login held back")) << run.output;
    std::string last = lastFrame(work + "/frames");
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(countPixels(last, titleYellow), 0) << last;
    EXPECT_EQ(countPixels(last, paddleBlue), 0) << last;
}

// The game's alerts show with the platform's alert over the game, one at a time: the
// second of two alerts in a row shows once the first one's button closed it.
TEST_F(DemoTest, GameAlertsShowOneAtATime) {
    serveSampleGame("/fixtures/alerts.html");
    RunResult run = playScenario(
        "wait-log alerts sent\n"
        "wait 存档已保存\n"
        "shot first | 存档已保存\n"
        "tap 取消\n"
        "wait second alert\n"
        "shot second | second alert\n"
        "tap 取消\n"
        "wait-gone second alert\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "scenario passed")) << run.output;
    // Each alert alone on screen, with its one button, over the game's view.
    std::string first = readFile(work + "/shots/first.txt"), second = readFile(work + "/shots/second.txt");
    EXPECT_TRUE(contains(first, "AlertController")) << first;
    EXPECT_FALSE(contains(first, "second alert")) << first;
    EXPECT_EQ(occurrences(first, "取消"), 1u) << first;
    EXPECT_TRUE(contains(first, "NimboEAGLView")) << first;
    EXPECT_FALSE(contains(second, "存档已保存")) << second;
    EXPECT_EQ(occurrences(second, "取消"), 1u) << second;
    // The alert's light panel (270 x 100 points at the phone's scale 3), and around it the
    // game's dark stage under the alert's dimming cover.
    const std::string shot = work + "/shots/first.png";
    EXPECT_GT(countPixels(shot, [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; }), 200000)
        << shot;
    EXPECT_GT(
        countPixels(shot, [](int r, int g, int b) { return r < 15 && g > 10 && g < 25 && b > 20 && b < 35; }),
        2000000)
        << shot;
}

// A still title screen: the game draws once when its page loads, asks for the login and
// never draws again. A shot of the publisher's consent over it is presented all the same,
// with the game's picture under the dialog's dimming cover.
TEST_F(DemoTest, AStillGameIsShotUnderTheSdksWindows) {
    serveSampleGame("/fixtures/still-title/index.html");
    RunResult run = playScenario(
        "wait-log title drawn\n"
        "wait 用户协议与隐私政策\n"
        "advance 0.6\n"
        "shot consent | 用户协议与隐私政策\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "scenario passed")) << run.output;
    // The title bar (375 x 60 points at the phone's scale 3) gold under the cover, the
    // game's dark ground around the dialog's white panel.
    const std::string shot = work + "/shots/consent.png";
    auto dimmedGold = [](int r, int g, int b) {
        return r > 105 && r < 145 && g > 88 && g < 125 && b > 25 && b < 65;
    };
    EXPECT_GT(countPixels(shot, dimmedGold), 150000) << shot;
    EXPECT_GT(countPixels(shot, [](int r, int g, int b) { return r < 30 && g < 35 && b > 20 && b < 45; }),
              1000000)
        << shot;
}

// Pages built on real engines (npm packages installed by scripts/setup) load, draw their
// scene into the presented frames and report no script error. Each page clears to
// #1b3a5c, fills a 300 x 200 yellow box, moves 50 blue dots and writes a white label;
// `drew` is logged by the page after 5 frames of its engine's loop.
class EnginePageTest : public DemoTest {
protected:
    void checkPage(const std::string& page, const std::string& drew) {
        ASSERT_TRUE(server.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines"));
        ASSERT_TRUE(server.addStaticRoot("/node_modules", NIMBO_SOURCE_DIR "/node_modules"));
        ASSERT_TRUE(server.start());
        RunResult run = runPage(server.baseUrl() + "/engines/" + page, drew);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, drew)) << run.output;
        EXPECT_FALSE(contains(run.output, "JS Error")) << run.output;
        EXPECT_FALSE(contains(run.output, "@onJSError")) << run.output;
        std::string shot = work + "/shot.png";
        ASSERT_TRUE(std::filesystem::exists(shot));
        // At the runner's scale 3: the background, the box (540,000 pixels less the dots
        // over it), the dots and the label.
        EXPECT_GT(countPixels(shot, [](int r, int g, int b) { return r == 27 && g == 58 && b == 92; }), 1000000);
        EXPECT_GT(countPixels(shot, [](int r, int g, int b) { return r > 245 && g > 205 && g < 225 && b > 60 && b < 90; }),
                  300000);
        EXPECT_GT(countPixels(shot, [](int r, int g, int b) { return r > 50 && r < 80 && g > 195 && b > 245; }), 50000);
        EXPECT_GT(countPixels(shot, [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; }), 2000);
    }
};

TEST_F(EnginePageTest, PixiPageDraws) { checkPage("pixi.html", "pixi page drew 5 frames with 7."); }

// The page's stage context comes first; the engine's 1 x 1 probe canvas made after it must
// not take over the screen's size.
TEST_F(EnginePageTest, PhaserPageDraws) {
    checkPage("phaser.html", "phaser page drew 5 frames with 3.");
}

// Engines make their built-in textures from data URLs: an Image loads from one.
TEST_F(DemoTest, ImageLoadsFromADataUrl) {
    ASSERT_TRUE(server.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines"));
    ASSERT_TRUE(server.start());
    RunResult run = runPage(server.baseUrl() + "/engines/data-image.html", "data image loaded");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "JS:INFO:data image loaded 2x1")) << run.output;
}

// A client of the dev server's WebSocket echo that names a frame larger than it takes (a
// length of 2^62 bytes) has its connection dropped; the server, which serves the demo's
// stand-ins in the same process, goes on serving.
TEST_F(DemoTest, TheDevServersWebSocketEchoDropsAFrameTooLargeAndServesOn) {
    ASSERT_TRUE(server.start());
    // A scripted connection's handshake; the socket, its answer's first line in `status`.
    auto open = [&](std::string& status) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(server.webSocketPort()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval bound{60, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fd;
        const std::string hello =
            "GET /late HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        (void)!::write(fd, hello.data(), hello.size());
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::read(fd, &c, 1) == 1) head += c;
        status = head.substr(0, head.find("\r\n"));
        return fd;
    };
    std::string status;
    const int fd = open(status);
    ASSERT_EQ(status, "HTTP/1.1 101 Switching Protocols");
    std::vector<unsigned char> frame = {0x81, 0x80 | 127, 0x40, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 'a', 'b', 'c'};
    (void)!::write(fd, frame.data(), frame.size());
    char byte;
    EXPECT_EQ(::read(fd, &byte, 1), 0) << "the connection is dropped";
    ::close(fd);
    const std::vector<std::string> log = server.webSocketLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "dropped"), log.end());
    const int again = open(status);
    EXPECT_EQ(status, "HTTP/1.1 101 Switching Protocols");
    ::close(again);
}

}  // namespace
