// What the player presents on the real GL: a frame in which only the screens over the game
// change, or one a screenshot asks for, shows the game's last picture under them; the
// headless screen reads pixels back only when they are asked for; the screens show before
// the game's frame loop runs.
#include "tests/runtime/context/runtime/RuntimeFixture.h"

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Window.h"
#include "runtime/ios/NimboRTRootView.h"
#include "runtime/ios/NimboScreenTicker.h"

namespace runtimetest {
namespace {

constexpr std::uint32_t kRed = 0xff0000ffu;

class PlayerPresentTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        nimbo::ScreenGLContext::setFactory(nullptr);
    }
    void TearDown() override {
        nimbo::NimboScreenTicker::stop();
        square_.reset();
        window_.reset();
        RuntimeTest::TearDown();
        gl::DisplayBackend::stop();
    }

    // The engine's views in a window, with a blue square in front of the game.
    void showSquare(nimbo::NimboNativePlayer_ios* player) {
        window_ = ui::make<ui::Window>();
        auto root = player->rtRootView();
        root->setFrame(window_->bounds());
        window_->addSubview(root);
        square_ = ui::make<ui::View>(ui::Rect{10, 10, 40, 40});
        square_->setBackgroundColor(ui::Color::rgba(0, 0, 1));
        window_->addSubview(square_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
    }
    // The game: a WebGL canvas cleared to red in the next frame, or a next frame in which
    // its animation-frame callback draws nothing.
    static void drawRedNextFrame(nimbo::iOSNativeContext* runtime) {
        setFrameCallback(runtime, "function () { gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); }");
    }
    static void drawNothingNextFrame(nimbo::iOSNativeContext* runtime) { setFrameCallback(runtime, "function () {}"); }
    static void makeScreenCanvas(nimbo::iOSNativeContext* runtime) {
        // With no main canvas yet, the first WebGL context draws on the screen.
        run(runtime, "var gl = document.createElement('canvas').getContext('webgl');");
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::View> square_;
};

TEST_F(PlayerPresentTest, AScreenChangeAloneKeepsTheGamesLastPictureUnderIt) {
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    auto sink = std::make_shared<gl::HeadlessFrameSink>();
    player->eaglLayer()->setFrameSink(sink);
    nimbo::iOSNativeContext* runtime = player->getContext();
    // A running game (no page here to take it there) with its WebGL canvas on the screen.
    runtime->setState(nimbo::NativeContext::Running);
    makeScreenCanvas(runtime);
    drawRedNextFrame(runtime);
    player->update();
    ASSERT_EQ(sink->frameCount(), 1u);
    const gl::Frame first = sink->lastFrame();
    // The middle of the canvas (300 x 150 at the screen's top left).
    const int cx = int(150 * player->getContentScaleFactor()), cy = int(75 * player->getContentScaleFactor());
    ASSERT_EQ(first.pixel(cx, cy), kRed);

    // The game draws nothing; a screen comes up: red stays under and around it.
    showSquare(player);
    const double scale = player->getContentScaleFactor();
    const int sx = int(30 * scale), sy = int(30 * scale);
    drawNothingNextFrame(runtime);
    player->update();
    ASSERT_EQ(sink->frameCount(), 2u);
    EXPECT_EQ(sink->lastFrame().pixel(cx, cy), kRed);
    EXPECT_EQ(sink->lastFrame().pixel(sx, sy), 0x0000ffffu);
    // It goes again: the game's picture shows where it was.
    square_->setHidden(true);
    drawNothingNextFrame(runtime);
    player->update();
    ASSERT_EQ(sink->frameCount(), 3u);
    EXPECT_EQ(sink->lastFrame().pixel(sx, sy), kRed);

    // Nothing drawn, nothing changed: nothing presented.
    drawNothingNextFrame(runtime);
    player->update();
    EXPECT_EQ(sink->frameCount(), 3u);
    // Unless a screenshot asks for frames: a still game is shot as it stands, its last
    // picture under the screens, for as many frames as asked.
    square_->setHidden(false);
    drawNothingNextFrame(runtime);
    player->update();
    ASSERT_EQ(sink->frameCount(), 4u);
    sink->capture(2);
    for (int i = 0; i < 3; ++i) {
        drawNothingNextFrame(runtime);
        player->update();
    }
    ASSERT_EQ(sink->frameCount(), 6u);
    EXPECT_EQ(sink->lastFrame().pixel(cx, cy), kRed);
    EXPECT_EQ(sink->lastFrame().pixel(sx, sy), 0x0000ffffu);
    // The game's next frame starts on a cleared screen, as every frame after a present.
    run(runtime, "gl.clearColor(0, 1, 0, 1);");
    setFrameCallback(runtime, "function () { gl.enable(gl.SCISSOR_TEST); gl.scissor(0, 0, 1, 1);"
                              " gl.clear(gl.COLOR_BUFFER_BIT); gl.disable(gl.SCISSOR_TEST); }");
    player->update();
    ASSERT_EQ(sink->frameCount(), 7u);
    EXPECT_EQ(sink->lastFrame().pixel(cx, cy) & 0xffffff00u, 0u);
}

// The app's headless screen: a present reads nothing back until a capture asks for the
// pixels, and then that frame is whole.
TEST_F(PlayerPresentTest, HeadlessScreenReadsPixelsOnlyWhenAsked) {
    gl::BackendOptions options;
    options.kind = gl::BackendKind::Headless;
    gl::DisplayBackend& backend = gl::DisplayBackend::start(options);
    auto screen = backend.headlessSink();
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    makeScreenCanvas(runtime);
    drawRedNextFrame(runtime);
    player->update();
    ASSERT_EQ(screen->frameCount(), 1u);
    EXPECT_TRUE(screen->lastFrame().rgba.empty());
    EXPECT_EQ(screen->lastFrame().width, player->eaglLayer()->pixelWidth());

    screen->capture();
    drawRedNextFrame(runtime);
    player->update();
    ASSERT_EQ(screen->frameCount(), 2u);
    gl::Frame frame = screen->lastFrame();
    ASSERT_FALSE(frame.rgba.empty());
    const double scale = player->getContentScaleFactor();
    EXPECT_EQ(frame.pixel(int(150 * scale), int(75 * scale)), kRed);  // the canvas's middle
    // The capture was for one frame.
    drawRedNextFrame(runtime);
    player->update();
    EXPECT_TRUE(screen->lastFrame().rgba.empty());
}

// Before the game's frame loop runs, the screen ticker presents the screens when they
// change, and nothing while they stay as they are.
TEST_F(PlayerPresentTest, ScreensShowBeforeTheGameRuns) {
    nimbo::NimboNativePlayer_ios* player = nimbo::NimboNativePlayer_ios::getInstance();
    auto sink = std::make_shared<gl::HeadlessFrameSink>();
    player->eaglLayer()->setFrameSink(sink);
    ui::Application::shared().launch();
    nimbo::NimboScreenTicker::start();
    advance(1.0 / 60);
    EXPECT_EQ(sink->frameCount(), 1u);  // the first picture, with nothing over it
    showSquare(player);
    advance(1.0 / 60);
    ASSERT_EQ(sink->frameCount(), 2u);
    const double scale = player->getContentScaleFactor();
    EXPECT_EQ(sink->lastFrame().pixel(int(30 * scale), int(30 * scale)), 0x0000ffffu);
    advance(10.0 / 60);
    EXPECT_EQ(sink->frameCount(), 2u);
    // A screenshot asked for is presented all the same.
    sink->capture();
    advance(3.0 / 60);
    EXPECT_EQ(sink->frameCount(), 3u);
    player->destroy();
}

}  // namespace
}  // namespace runtimetest
