// nimbo-app and scripts/demo as a user runs them: in a window on an X server, clicked,
// read back and closed through the server; and headless, with the screens in the frames
// written from the start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "Process.h"
#include "X11Driver.h"

namespace {

namespace fs = std::filesystem;

// The sample game's title colour (#ffd84a) and its paddle's (#4dccff).
constexpr std::uint32_t kTitleYellow = 0xffd84a;
constexpr std::uint32_t kPaddleBlue = 0x4dccff;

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

    std::string work;
};

// scripts/demo with a display: the app opens its window, the sample game draws into it
// through the process's one GL (no GL context of the window system's library), a click
// reaches the game, whose clipboard request lands on the X clipboard, and closing the
// window ends the app and the script with status 0.
TEST_F(AppWindowTest, DemoRunsInAWindowTakesATapAndClosesCleanly) {
    xtest::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no X server: " << display.error();
    xtest::X11Client x;
    ASSERT_TRUE(x.ok());

    xtest::Process demo({"bash", NIMBO_SOURCE_DIR "/scripts/demo"},
                        {"BUILD_DIR=" NIMBO_BINARY_DIR, "DEMO_SKIP_BUILD=1", "ALSOFT_DRIVERS=null",
                         "DISPLAY=" + display.name()},
                        work + "/demo.log");
    unsigned long window = x.findWindow("Nimbo", 30);
    ASSERT_NE(window, 0u) << demo.output();
    ASSERT_TRUE(demo.waitForOutput("JS:INFO:sample game started", 30)) << demo.output();

    // The launch screen fades once the game logs in; then the game's own picture shows.
    xtest::Picture shown;
    bool gameShows = demo.waitFor(
        [&] {
            shown = x.capture(window);
            return shown.count(kTitleYellow) > 300 && shown.count(kPaddleBlue) > 500;
        },
        30);
    ASSERT_TRUE(gameShows) << "yellow " << shown.count(kTitleYellow) << " blue " << shown.count(kPaddleBlue) << "\n"
                           << demo.output();

    // The game's bottom-right corner asks the host to copy its best score.
    auto [width, height] = x.size(window);
    x.click(window, width - 10, height - 10);
    ASSERT_TRUE(demo.waitForOutput("bridge reply __clipboard_rs", 15)) << demo.output();
    std::optional<std::string> copied;
    demo.waitFor([&] { return (copied = x.clipboard(1.0)).has_value(); }, 10);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->rfind("best ", 0), 0u) << *copied;

    x.close(window);
    EXPECT_EQ(demo.wait(20), 0) << demo.output();
    EXPECT_TRUE(demo.printed("window closed")) << demo.output();
    EXPECT_FALSE(demo.printed("GLX")) << demo.output();
    EXPECT_FALSE(demo.printed("BadAccess")) << demo.output();
}

}  // namespace
