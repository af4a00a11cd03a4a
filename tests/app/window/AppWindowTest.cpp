// nimbo-app and scripts/demo as a user runs them: in a window on an X server, clicked,
// read back and closed through the server; and headless, with the screens in the frames
// written from the start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "Process.h"
#include "X11Driver.h"

namespace {

namespace fs = std::filesystem;

// The sample game's title colour (#ffd84a) and its paddle's (#4dccff).
// How long a wait for the app to get somewhere may last: the app starts in seconds, but a
// machine whose cores are all busy may take minutes. A wait ends as soon as it is met.
constexpr double kPatience = 120;

constexpr std::uint32_t kTitleYellow = 0xffd84a;
constexpr std::uint32_t kPaddleBlue = 0x4dccff;
// The start-up notice's paper.
constexpr std::uint32_t kNoticeCream = 0xfdf3e2;

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nimbo-window-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        fs::create_directories(work + "/home");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(work, ec);
    }

    // scripts/demo in a window on the display, its output in work/demo.log and its frames in
    // work/demo-frames (not the build tree's, where a user's own demo run keeps them).
    std::unique_ptr<xtest::Process> startDemo(const xtest::VirtualDisplay& display) {
        return std::make_unique<xtest::Process>(
            std::vector<std::string>{"bash", NIMBO_SOURCE_DIR "/scripts/demo"},
            std::vector<std::string>{"BUILD_DIR=" NIMBO_BINARY_DIR, "DEMO_SKIP_BUILD=1", "DEMO_OUT=" + work + "/demo-frames",
                                     "ALSOFT_DRIVERS=null", "DISPLAY=" + display.name()},
            work + "/demo.log");
    }

    std::string work;
};

// scripts/demo with a display: the app opens its window, the player closes the start-up
// notice, the sample game draws into it through the process's one GL (no GL context of
// the window system's library), a click reaches the game, whose clipboard request lands
// on the X clipboard, and closing the window ends the app and the script with status 0.
TEST_F(AppWindowTest, DemoRunsInAWindowTakesATapAndClosesCleanly) {
    xtest::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no X server: " << display.error();
    xtest::X11Client x;
    ASSERT_TRUE(x.ok());

    auto started = startDemo(display);
    xtest::Process& demo = *started;
    unsigned long window = x.findWindow("Nimbo", kPatience);
    ASSERT_NE(window, 0u) << demo.output();
    ASSERT_TRUE(demo.waitForOutput("JS:INFO:sample game started", kPatience)) << demo.output();

    // The demo opens with the publisher's start-up notice over the launch screen; the
    // player closes it with its button (centred, 543.5 of the screen's 812 points down).
    xtest::Picture shown;
    ASSERT_TRUE(demo.waitFor(
        [&] {
            shown = x.capture(window);
            return shown.count(kNoticeCream) > 20000;
        },
        kPatience))
        << demo.output();
    {
        auto [noticeWidth, noticeHeight] = x.size(window);
        x.click(window, noticeWidth / 2, static_cast<int>(noticeHeight * 543.5 / 812));
    }

    // The launch screen fades once the game logs in; then the game's own picture shows.
    bool gameShows = demo.waitFor(
        [&] {
            shown = x.capture(window);
            return shown.count(kTitleYellow) > 300 && shown.count(kPaddleBlue) > 500;
        },
        kPatience);
    ASSERT_TRUE(gameShows) << "yellow " << shown.count(kTitleYellow) << " blue " << shown.count(kPaddleBlue) << "\n"
                           << demo.output();

    // The game's bottom-right corner asks the host to copy its best score.
    auto [width, height] = x.size(window);
    x.click(window, width - 10, height - 10);
    ASSERT_TRUE(demo.waitForOutput("bridge reply __clipboard_rs", kPatience)) << demo.output();
    std::optional<std::string> copied;
    demo.waitFor([&] { return (copied = x.clipboard(1.0)).has_value(); }, kPatience);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->rfind("best ", 0), 0u) << *copied;

    x.close(window);
    EXPECT_EQ(demo.wait(kPatience), 0) << demo.output();
    EXPECT_TRUE(demo.printed("window closed")) << demo.output();
    EXPECT_FALSE(demo.printed("GLX")) << demo.output();
    EXPECT_FALSE(demo.printed("BadAccess")) << demo.output();
}

// scripts/demo's window with the web engine: past the start-up notice and the consent, the
// channel login window's 《用户协议》 opens the agreement page, and the page's text shows
// below the navigation bar.
TEST_F(AppWindowTest, DemoWindowShowsTheAgreementPageOfTheLoginWindow) {
    xtest::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no X server: " << display.error();
    xtest::X11Client x;
    ASSERT_TRUE(x.ok());
    auto started = startDemo(display);
    xtest::Process& demo = *started;
    unsigned long window = x.findWindow("Nimbo", kPatience);
    ASSERT_NE(window, 0u) << demo.output();
    ASSERT_TRUE(demo.waitForOutput("web views: pages shown by the web engine", kPatience)) << demo.output();
    // Points of the 375 x 812 screen, in the window's pixels.
    const double s = x.size(window).first / 375.0;
    auto click = [&](double px, double py) { x.click(window, int(px * s), int(py * s)); };
    // The page's dark text in the page's area, below the bar's bottom (88 points).
    auto pageText = [&] {
        const xtest::Picture shown = x.capture(window);
        int dark = 0;
        for (int y = int(90 * s); y < int(300 * s); ++y)
            for (int px = 0; px < shown.width; ++px) dark += (shown.at(px, y) & 0xe0e0e0) <= 0x606060;
        return dark;
    };
    xtest::Picture shown;
    ASSERT_TRUE(demo.waitFor([&] { return (shown = x.capture(window)).count(kNoticeCream) > 20000; }, kPatience))
        << demo.output();
    click(187.5, 543.5);
    // The consent's 同意, then the phone page's 《用户协议》 (a tap there on the consent's text
    // does nothing), until the page starts loading.
    ASSERT_TRUE(demo.waitForOutput("bridge sent __login", kPatience)) << demo.output();
    bool opened = false;
    for (int tries = 0; tries < 40 && !opened; ++tries) {
        click(260, 539.5);
        click(195.5, 500);
        opened = demo.waitForOutput("开始加载", 3);
    }
    ASSERT_TRUE(opened) << demo.output();
    int dark = 0;
    EXPECT_TRUE(demo.waitFor([&] { return (dark = pageText()) > 400 * s * s; }, kPatience)) << dark << "\n"
                                                                                     << demo.output();

    x.close(window);
    EXPECT_EQ(demo.wait(kPatience), 0) << demo.output();
}

// The pixels of a PNG frame as 0xRRGGBB, row 0 at the top; empty when unreadable.
xtest::Picture readFrame(const std::string& path) {
    xtest::Picture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (!pixels) return picture;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i)
        picture.rgb[i] = (std::uint32_t(pixels[i * 4]) << 16) | (std::uint32_t(pixels[i * 4 + 1]) << 8) | pixels[i * 4 + 2];
    stbi_image_free(pixels);
    return picture;
}

// Headless, the screens show in the frames from the start, with no game running: the
// alert of a refused game-configuration service, the alert of a refused network
// permission. (Each run, side by side, lasts until its alert's title shows and a second
// after it, however long a busy machine takes to start the app; the first second is
// checked in process, on the app's own clock.)
TEST_F(AppWindowTest, HeadlessFramesShowTheAlerts) {
    // Port 9 (discard) has nothing listening: the request is refused at once.
    struct Case {
        std::string name;
        std::string settings;
        std::string title;
    } cases[] = {
        {"refused service root", R"({"device":{"screen":{"scale":1}}})", "网络错误"},
        {"restricted permission", R"({"device":{"screen":{"scale":1}},"network":{"permission":"restricted"}})",
         "网络权限受限"},
    };
    std::vector<std::unique_ptr<xtest::Process>> apps;
    for (const Case& c : cases) {
        std::string dir = work + "/" + std::to_string(&c - cases);
        fs::create_directories(dir + "/home");
        std::ofstream(dir + "/home/settings.json") << c.settings;
        apps.push_back(std::make_unique<xtest::Process>(
            std::vector<std::string>{NIMBO_APP_PROGRAM, "--home", dir + "/home", "--service-root", "http://127.0.0.1:9",
                                     "--gl-backend=headless", "--gl-frames=" + dir + "/frames", "--game-seconds",
                                     "120", "--seconds", "600", "--until-shown", c.title},
            std::vector<std::string>{"ALSOFT_DRIVERS=null"}, dir + "/app.log"));
    }
    for (const Case& c : cases) {
        auto& app = *apps[&c - cases];
        ASSERT_EQ(app.wait(660), 0) << c.name << "\n" << app.output();
        int withAlert = 0, written = 0;
        for (const auto& entry : fs::directory_iterator(work + "/" + std::to_string(&c - cases) + "/frames")) {
            ++written;
            // The alert's panel: a 270-point wide white box.
            if (readFrame(entry.path().string()).count(0xf7f7f7, 4) > 270 * 60) ++withAlert;
        }
        EXPECT_GT(withAlert, 0) << c.name << ": " << written << " frames\n" << app.output();
    }
}

}  // namespace
