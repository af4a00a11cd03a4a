// The start-up logo on Mesa: its alpha read back from presented frames along the timeline,
// with and without a game that draws, the corner fade after a resume, and GL failures.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Screen.h"
#include "runtime/context/NimboSplash.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "support/LogCapture.h"

namespace runtimetest {
namespace {

using nimbo::NimboSplash;
using nimbo::RuntimeOptions;

constexpr double kRefresh = 1.0 / 60.0;
// The logo's badge colour at a point inside the badge, away from the letters.
constexpr double kBadgeBlue = 178;

class SplashTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // A small screen keeps the read-backs cheap.
        ui::DeviceProfile profile;
        profile.screenWidth = 160;
        profile.screenHeight = 240;
        profile.scale = 1;
        ui::Screen::main().setProfile(profile);
        nimbo::ScreenGLContext::setFactory(nullptr);
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        ui::Screen::main().reloadProfile();
    }

    nimbo::NimboNativePlayer_ios* start(const char* logo) {
        RuntimeOptions::set("nimbo.logo", logo);
        nimbo::NimboNativePlayer_ios* player = startPlayer();
        sink = std::make_shared<gl::HeadlessFrameSink>();
        player->eaglLayer()->setFrameSink(sink);
        return player;
    }
    // Runs frames on the manual clock until `seconds` of frame time have passed.
    void runUntil(nimbo::NimboNativePlayer_ios* player, double seconds) {
        while (elapsed + kRefresh / 2 < seconds) {
            advance(kRefresh);
            player->update();
            if (frames++ > 0) elapsed += kRefresh;  // the first frame has no delta
        }
    }
    // The blue channel at a point of the badge (u = 0.04 across the logo, middle row),
    // as a fraction of the badge's blue: the logo's alpha on the black screen.
    double alphaAt(const NimboSplash& splash, double u = 0.04, double v = 0.5) const {
        gl::Frame frame = sink->lastFrame();
        double clipX = splash.quadX + u * splash.quadWidth;
        double clipY = splash.quadY + (1 - v) * splash.quadHeight;
        int x = static_cast<int>((clipX + 1) / 2 * frame.width);
        int y = frame.height - 1 - static_cast<int>((clipY + 1) / 2 * frame.height);
        return ((frame.pixel(x, y) >> 8) & 0xFF) / kBadgeBlue;
    }

    std::shared_ptr<gl::HeadlessFrameSink> sink;
    double elapsed = 0;
    int frames = 0;
};

struct AlphaCase {
    double at;
    double expected;
};

TEST_F(SplashTest, LogoFadesInHoldsAndWaitsForTheGame) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    NimboSplash& splash = *player->getContext()->splash;
    // The logo is centred, 60% of the shorter side in clip units (30% of the screen) wide.
    runUntil(player, 0.5);
    EXPECT_FLOAT_EQ(splash.quadWidth, 0.6f);
    EXPECT_NEAR(splash.quadHeight, 0.6 * 259.0 / 539.0 * 160.0 / 240.0, 1e-5);
    EXPECT_FLOAT_EQ(splash.quadX, -0.3f);
    const AlphaCase cases[] = {{0.5, 0.5}, {1.5, 1.0}, {2.5, 0.0}, {4.0, 0.0}};
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.at);
        runUntil(player, c.at);
        EXPECT_NEAR(alphaAt(splash), c.expected, 0.04);
    }
}

TEST_F(SplashTest, GameDrawingAtHalfASecondEndsTheLogoAtThreeSeconds) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    nimbo::iOSNativeContext* runtime = player->getContext();
    NimboSplash& splash = *runtime->splash;
    runtime->setState(nimbo::NativeContext::Starting);
    runUntil(player, 0.5);
    EXPECT_NEAR(alphaAt(splash), 0.5, 0.04);
    // The game's first drawn frame: the runtime runs and the logo is asked to finish.
    runtime->glContext->setDrawn(true);
    runUntil(player, 0.5 + kRefresh);
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Running);
    EXPECT_TRUE(splash.fading);
    const AlphaCase cases[] = {{1.5, 1.0}, {2.5, 0.5}, {3.5, 0.0}};
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.at);
        runUntil(player, c.at);
        EXPECT_NEAR(alphaAt(splash), c.expected, 0.04);
    }
    // Over: without bit 1 the GL objects are gone.
    EXPECT_FALSE(splash.hasResources());
}

TEST_F(SplashTest, LateGameBringsTheLogoBackAtFullAlphaForOneSecond) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    nimbo::iOSNativeContext* runtime = player->getContext();
    NimboSplash& splash = *runtime->splash;
    runtime->setState(nimbo::NativeContext::Starting);
    runUntil(player, 3.0);
    EXPECT_NEAR(alphaAt(splash), 0.0, 0.04);
    runtime->glContext->setDrawn(true);
    // The logo learns of the game's frame after drawing it; the next frame shows it again.
    runUntil(player, 3.0 + 2 * kRefresh);
    EXPECT_NEAR(alphaAt(splash), 1.0, 0.04);
    runUntil(player, 3.5);
    EXPECT_NEAR(alphaAt(splash), 0.5, 0.05);
}

TEST_F(SplashTest, ModeThreeFadesInTheCornerAfterAResume) {
    nimbo::NimboNativePlayer_ios* player = start("3");
    nimbo::iOSNativeContext* runtime = player->getContext();
    NimboSplash& splash = *runtime->splash;
    runtime->setState(nimbo::NativeContext::Starting);
    runtime->glContext->setDrawn(true);
    runUntil(player, 3.5);
    EXPECT_TRUE(splash.hasResources());  // kept by bit 1
    player->pause();
    player->resume();
    EXPECT_FALSE(splash.clearScreen);
    EXPECT_FLOAT_EQ(splash.quadX, -1.0f);
    EXPECT_FLOAT_EQ(splash.quadY, -1.0f);
    runUntil(player, 3.5 + 0.25);
    EXPECT_NEAR(alphaAt(splash), 0.75, 0.05);
    runUntil(player, 5.0);
    EXPECT_NEAR(alphaAt(splash), 0.0, 0.04);
}

TEST_F(SplashTest, LogoOptionZeroCreatesNothing) {
    nimbo::NimboNativePlayer_ios* player = start("0");
    runUntil(player, 1.0);
    const NimboSplash& splash = *player->getContext()->splash;
    EXPECT_FALSE(splash.hasResources());
    EXPECT_EQ(splash.texture, 0u);
    EXPECT_EQ(sink->lastFrame().pixel(80, 120) & 0xFFFFFF00u, 0u);
}

// A shader that does not compile: logged, nothing drawn, what was made is deleted, and the
// next frame tries again.
TEST_F(SplashTest, FailedShaderIsLoggedOnceAndTheLogoLeftOut) {
    nimbo::NimboNativePlayer_ios* player = start("3");
    const NimboSplash& splash = *player->getContext()->splash;
    testsupport::LogCapture log;
    nimbo::RecordingGL gl;
    gl.setInteger(0x8B81 /* GL_COMPILE_STATUS */, 0);
    for (int frame = 0; frame < 5; ++frame) {
        advance(kRefresh);
        player->update();
    }
    // Even a resume that would show the logo again in its corner leaves it out.
    player->pause();
    player->resume();
    advance(kRefresh);
    player->update();
    EXPECT_EQ(gl.count("glDrawArrays"), 0);
    EXPECT_EQ(gl.count("glCreateShader"), 1);  // one try for the whole run
    EXPECT_EQ(gl.count("glDeleteTextures"), 1);
    EXPECT_FALSE(splash.hasResources());
    EXPECT_EQ(splash.texture, 0u);
    EXPECT_EQ(log.count("ERROR", "NimboSplash create GL_VERTEX_SHADER failed"), 1);
    EXPECT_EQ(log.count("WARNING", "DrawingBuffer::createShader fail: "), 1);
}

}  // namespace
}  // namespace runtimetest
