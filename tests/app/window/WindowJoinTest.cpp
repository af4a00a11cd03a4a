// The app in its window, in process: the app delegate and controller on the real GL, the
// window backend on an X server, and the window host between them. Input goes through the
// X server; what the window shows is read back from it. The screens over the game show
// from the first frame, before any game runs.
#include "X11Driver.h"
#include "app/AppShellFixture.h"

#include <SDL2/SDL.h>

#include <memory>

#include "app/AppDelegate.h"
#include "app/WindowHost.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/gl/Window.h"
#include "platform/ui/Screen.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/ios/NimboScreenTicker.h"

namespace apptest {
namespace {

using State = net::NetworkPermissionMonitor::State;

// The alert panel's white and the dimmed black around it.
constexpr std::uint32_t kPanelWhite = 0xf7f7f7;

class WindowJoinTest : public AppShellTest {
protected:
    void SetUp() override {
        display_ = std::make_unique<xtest::VirtualDisplay>();
        if (!display_->ok()) GTEST_SKIP() << "no X server: " << display_->error();
        AppShellTest::SetUp();
        nimbo::ScreenGLContext::setFactory(nullptr);  // the real GL
        ui::DeviceProfile profile = ui::Screen::main().profile();
        profile.screenWidth = 320;
        profile.screenHeight = 480;
        profile.scale = 1;
        profile.safeAreaInsets = {};
        ui::Screen::main().setProfile(profile);
        gl::BackendOptions options = gl::backendOptionsFor(profile);
        options.kind = gl::BackendKind::Window;
        backend_ = &gl::DisplayBackend::start(options);
        ASSERT_NE(backend_->window(), nullptr);
        // The process's GL is EGL on the window itself.
        ASSERT_NE(backend_->window()->glSurface(), nullptr);
        host_ = std::make_unique<app::WindowHost>(*backend_, foundation::RunLoop::main());
        x_ = std::make_unique<xtest::X11Client>();
        window_ = x_->findWindow("Nimbo", 10);
        ASSERT_NE(window_, 0u);
    }

    void TearDown() override {
        host_.reset();
        ui::Application::shared().setDelegate(nullptr);
        delegate_.reset();
        if (auto* player = nimbo::NimboNativePlayer_ios::existingInstance()) player->destroy();
        if (display_ && display_->ok()) AppShellTest::TearDown();
        gl::DisplayBackend::stop();
    }

    void launch(State permission) {
        net::NetworkPermissionMonitor::shared().setSimulatedState(permission);
        delegate_ = std::make_shared<app::AppDelegate>();
        ui::Application::shared().setDelegate(delegate_);
        ui::Application::shared().launch();
        drain();
    }

    // Runs frames (1/60 s each) until the condition holds; what the X server sent the
    // window arrives on the way.
    bool framesUntil(const std::function<bool()>& condition, int frames = 120) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            advance(1.0 / 60);
        }
        return condition();
    }

    // A click at the centre of the visible view showing the text, in window coordinates.
    void clickText(const std::string& text) {
        auto view = driver.findByText(text);
        ASSERT_TRUE(view) << driver.dump();
        ui::Rect r = view->convertRectToView(view->bounds(), nullptr);
        x_->click(window_, static_cast<int>(r.midX()), static_cast<int>(r.midY()));
    }

    std::unique_ptr<xtest::VirtualDisplay> display_;
    std::unique_ptr<xtest::X11Client> x_;
    gl::DisplayBackend* backend_ = nullptr;
    std::unique_ptr<app::WindowHost> host_;
    unsigned long window_ = 0;
    std::shared_ptr<app::AppDelegate> delegate_;
};

// With the network permission refused the permission alert shows in the window before any
// game runs; a click on its cancel button, sent through the X server, runs the button's
// action: the failure screen replaces it.
TEST_F(WindowJoinTest, ClickOnTheAlertsButtonRunsItsActionInTheApp) {
    launch(State::Restricted);
    xtest::Picture shown;
    ASSERT_TRUE(framesUntil([&] { return (shown = x_->capture(window_)).count(kPanelWhite, 4) > 270 * 60; }))
        << "panel pixels " << shown.count(kPanelWhite, 4);
    EXPECT_GT(nimbo::NimboScreenTicker::presentCount(), 0u);

    clickText("取消");
    ASSERT_TRUE(framesUntil([&] { return delegate_->isPlatformFailed(); })) << driver.dump();
    auto failed = visibleLabels(app::NimboController::kFailedLabelTag);
    ASSERT_EQ(failed.size(), 1u);
    // The alert is gone from the window; the failure screen is what it shows.
    ASSERT_TRUE(framesUntil([&] { return (shown = x_->capture(window_)).count(kPanelWhite, 4) < 270 * 20; }));
}

// The window turned to landscape: the screen takes the new bounds, the windows are laid out
// again and the alert on screen shows centred in the landscape window.
TEST_F(WindowJoinTest, ResizeToLandscapeLaysOutThePresentedScreen) {
    launch(State::Restricted);
    ASSERT_TRUE(framesUntil([&] { return x_->capture(window_).count(kPanelWhite, 4) > 270 * 60; }));

    x_->resize(window_, 480, 320);
    ASSERT_TRUE(framesUntil([&] { return ui::Screen::main().bounds().size.width == 480; }));
    EXPECT_EQ(ui::Screen::main().bounds().size.height, 320);
    EXPECT_TRUE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    auto cancel = driver.findByText("取消");
    ASSERT_TRUE(cancel);
    ui::Rect button = cancel->convertRectToView(cancel->bounds(), nullptr);
    // The alert's panel is 270 points wide, centred: its right button ends at 240 + 135.
    EXPECT_NEAR(button.maxX(), 240 + 135, 1);

    // What the window shows: the panel's white centred across the wider window.
    xtest::Picture shown;
    ASSERT_TRUE(framesUntil([&] {
        shown = x_->capture(window_);
        return shown.width == 480 && shown.at(240, 160) == kPanelWhite && shown.at(100, 160) != kPanelWhite;
    })) << std::hex << shown.at(240, 160) << " " << shown.at(100, 160);
}

// Focus is the app's foreground: a window that loses it sends the app to the background,
// where the game pauses; one that regains it brings the game back.
TEST_F(WindowJoinTest, FocusLostPausesTheGameAndFocusRegainedResumesIt) {
    launch(State::Accessible);
    ASSERT_TRUE(waitFor([&] { return gameStartedOn(gameUrl()); })) << logDump();
    nimbo::iOSNativeContext* runtime = nimbo::NimboNativePlayer_ios::existingInstance()->getContext();
    ASSERT_NE(runtime, nullptr);
    ASSERT_TRUE(runtime->running);
    auto focus = [&](Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = backend_->window()->windowId();
        e.window.event = kind;
        SDL_PushEvent(&e);
    };
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(framesUntil([&] { return !runtime->running; }));
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Background);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(framesUntil([&] { return runtime->running; }));
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Active);
}

// Without a display the same screens go to the headless screen's frames: the failure screen
// after the permission alert was cancelled.
class HeadlessJoinTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        nimbo::ScreenGLContext::setFactory(nullptr);
        ui::DeviceProfile profile = ui::Screen::main().profile();
        profile.scale = 1;
        ui::Screen::main().setProfile(profile);
        gl::BackendOptions options = gl::backendOptionsFor(profile);
        options.kind = gl::BackendKind::Headless;
        backend_ = &gl::DisplayBackend::start(options);
        host_ = std::make_unique<app::WindowHost>(*backend_, foundation::RunLoop::main());
    }
    void TearDown() override {
        host_.reset();
        ui::Application::shared().setDelegate(nullptr);
        if (auto* player = nimbo::NimboNativePlayer_ios::existingInstance()) player->destroy();
        AppShellTest::TearDown();
        gl::DisplayBackend::stop();
    }
    gl::DisplayBackend* backend_ = nullptr;
    std::unique_ptr<app::WindowHost> host_;
};

// A refused game-configuration service: its alert is in the frames of the app's first
// second (on its clock), with no game running.
TEST_F(HeadlessJoinTest, RefusedServiceRootShowsItsAlertInTheFirstSecond) {
    foundation::Settings::shared().set("gameConfig.serviceRoot", "http://127.0.0.1:9");
    net::NetworkPermissionMonitor::shared().setSimulatedState(State::Accessible);
    auto delegate = std::make_shared<app::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch();
    auto screen = backend_->headlessSink();
    int frame = 0;
    auto alertShows = [&] {
        gl::Frame last = screen->lastFrame();
        int panel = 0;
        for (int y = 0; y < last.height && !last.rgba.empty(); ++y)
            for (int x = 0; x < last.width; ++x) panel += (last.pixel(x, y) >> 8) == 0xf7f7f7;
        return panel > 270 * 60;
    };
    // Every frame of the first second is read back.
    screen->capture(60);
    for (; frame < 60 && !alertShows(); ++frame) {
        advance(1.0 / 60);
        // The refused request's answer comes from the network's thread, in real time: each
        // frame gives it up to a second (a busy machine), and none once the alert is up.
        waitFor([&] { return !ui::AlertRecorder::shared().shown().empty(); }, 1.0);
    }
    EXPECT_TRUE(alertShows()) << logDump() << driver.dump();
    EXPECT_LT(frame, 60);
}

TEST_F(HeadlessJoinTest, FailureScreenShowsInTheFrames) {
    net::NetworkPermissionMonitor::shared().setSimulatedState(State::Restricted);
    auto delegate = std::make_shared<app::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch();
    drain();
    ASSERT_TRUE(driver.tapText("取消")) << driver.dump();
    drain();
    ASSERT_TRUE(delegate->isPlatformFailed());
    auto screen = backend_->headlessSink();
    screen->capture(2);
    const auto before = screen->frameCount();
    advance(2.0 / 60);
    ASSERT_GT(screen->frameCount(), before);
    gl::Frame frame = screen->lastFrame();
    ASSERT_FALSE(frame.rgba.empty());
    // The launch screen's dark blue, and the failure text in its light red.
    int background = 0, text = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            std::uint32_t p = frame.pixel(x, y) >> 8;
            background += p == 0x0b1a2b;
            int r = p >> 16, g = (p >> 8) & 0xff, b = p & 0xff;
            text += r > 200 && g > 110 && g < 160 && b > 100 && b < 150;
        }
    }
    EXPECT_GT(background, frame.width * frame.height / 2);
    EXPECT_GT(text, 20);
}

}  // namespace
}  // namespace apptest
