// The engine's views: the root view's container in the safe area per device profile and
// orientation, the GL view's resize rules, renderbuffers rebuilt on layout, touch batches to
// the touch system with the text input's hide, and the root view's host helpers.
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/context/input/TouchSystem.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/ios/EAGLContextScope.h"
#include "runtime/ios/FPSBoardIos.h"
#include "runtime/ios/NimboEAGLView.h"
#include "runtime/ios/NimboRTRootView.h"

namespace runtimetest {
namespace {

using nimbo::CanvasLayout;
using nimbo::NimboRTRootView;
using ui::InterfaceOrientation;

ui::DeviceProfile phone(double width, double height, ui::EdgeInsets insets, InterfaceOrientation orientation) {
    ui::DeviceProfile profile;
    profile.screenWidth = width;
    profile.screenHeight = height;
    profile.scale = 2;
    profile.safeAreaInsets = insets;
    profile.orientation = orientation;
    return profile;
}

class EngineViewsTest : public RuntimeTest {
protected:
    void TearDown() override {
        nimbo::FPSBoardIos::destroy();
        RuntimeTest::TearDown();
        ui::Screen::main().reloadProfile();
    }
    void useProfile(const ui::DeviceProfile& profile) {
        ui::Application::reset();
        ui::Screen::main().setProfile(profile);
    }
};

struct ProfileCase {
    const char* name;
    ui::DeviceProfile profile;
    bool useNotch;
    ui::Rect container;
    int notch;
    double notchInset;
};

TEST_F(EngineViewsTest, ContainerFitsTheSafeAreaPerDeviceProfile) {
    // A phone with a cutout: 44 points at the top and the home indicator (34) in portrait.
    const ui::EdgeInsets cutout{44, 0, 34, 0};
    const ProfileCase cases[] = {
        {"portrait with a cutout: the top inset only", phone(375, 812, cutout, InterfaceOrientation::Portrait), false,
         ui::Rect(0, 44, 375, 768), 0, 0},
        {"landscape right: the left inset only", phone(375, 812, {0, 44, 21, 44}, InterfaceOrientation::LandscapeRight),
         false, ui::Rect(44, 0, 768, 375), 0, 0},
        {"landscape left: the right inset only", phone(375, 812, {0, 44, 21, 44}, InterfaceOrientation::LandscapeLeft),
         false, ui::Rect(0, 0, 768, 375), 0, 0},
        {"cutout covered", phone(375, 812, cutout, InterfaceOrientation::Portrait), true, ui::Rect(0, 0, 375, 812), 1,
         44},
        {"no cutout", phone(375, 667, {20, 0, 0, 0}, InterfaceOrientation::Portrait), false, ui::Rect(0, 0, 375, 667), 0,
         0},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(c.profile);
        auto root = ui::make<NimboRTRootView>();
        root->setNotch(c.useNotch);
        EXPECT_EQ(root->containerView()->frame(), c.container);
        EXPECT_EQ(root->getGLView()->frame(), ui::Rect(0, 0, c.container.size.width, c.container.size.height));
        EXPECT_EQ(root->adapter().notch, c.notch);
        EXPECT_EQ(root->adapter().notchInset, c.notchInset);
        // The screen size as in portrait, whatever the orientation.
        EXPECT_EQ(root->adapter().portraitWidth, c.profile.screenWidth);
        EXPECT_EQ(root->adapter().portraitHeight, c.profile.screenHeight);
        EXPECT_EQ(root->getGLView()->getWidth(), static_cast<int>(c.container.size.width) * 2);
        // What the system information reports.
        EXPECT_EQ(nimbo::PlatformFiles::screenWidth(), c.profile.screenWidth);
        EXPECT_EQ(nimbo::PlatformFiles::screenHeight(), c.profile.screenHeight);
        if (c.notch) {
            EXPECT_EQ(nimbo::PlatformFiles::hasCutout(), 1);
            EXPECT_EQ(nimbo::PlatformFiles::cutoutWidth(), 0);
            EXPECT_EQ(nimbo::PlatformFiles::cutoutHeight(), c.notchInset);
        }
        root->destroy();
    }
}

TEST_F(EngineViewsTest, RotationRefitsTheRootViewAndTheContainer) {
    useProfile(phone(375, 812, {44, 0, 34, 0}, InterfaceOrientation::Portrait));
    auto window = ui::make<ui::Window>();
    auto root = ui::make<NimboRTRootView>();
    window->addSubview(root);
    window->makeKeyAndVisible();
    EXPECT_TRUE(root->fullScreen());
    ui::Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(root->frame(), ui::Rect(0, 0, 812, 375));
    EXPECT_EQ(root->containerView()->frame(), ui::Rect(44, 0, 768, 375));
    root->destroy();
}

TEST_F(EngineViewsTest, GLViewResizeNeedsBothSidesToChange) {
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    run(runtime, "nimbo_native.onResize = function(w, h) { record('resize ' + w + 'x' + h); };");
    setFrameCallback(runtime, "function() {}");
    calls().clear();
    auto view = player->eaglView();
    ui::Rect start = view->frame();
    float ratio = CanvasLayout::devicePixelRatio();

    // One side only (a keyboard shift or a status bar): no resize, metrics kept.
    view->setFrame(ui::Rect(0, 0, start.size.width, start.size.height - 100));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(CanvasLayout::viewHeight(), static_cast<int>(start.size.height));
    // Both sides (a rotation): the metrics follow in whole points and `onResize` runs.
    view->setFrame(ui::Rect(0, 0, 500.7, 300.2));
    EXPECT_EQ(calls(), std::vector<std::string>{"resize 500x300"});
    EXPECT_EQ(CanvasLayout::viewWidth(), 500);
    EXPECT_EQ(CanvasLayout::viewHeight(), 300);
    EXPECT_EQ(CanvasLayout::drawableWidth(), static_cast<int>(500 * ratio));
    EXPECT_EQ(CanvasLayout::drawableHeight(), static_cast<int>(300 * ratio));
    // The same frame again does nothing; a detached view changes no metrics.
    view->setFrame(ui::Rect(0, 0, 500.7, 300.2));
    EXPECT_EQ(calls().size(), 1u);
    view->setCtx(nullptr);
    view->setFrame(ui::Rect(0, 0, 200, 100));
    EXPECT_EQ(CanvasLayout::viewWidth(), 500);
    EXPECT_EQ(calls().size(), 1u);
}

// A window made shorter or narrower on the desktop is a new screen size: the game hears
// the size its view now has, as a page does when its browser window is resized.
TEST_F(EngineViewsTest, AScreenResizedOnOneSideResizesTheGame) {
    useProfile(phone(375, 812, {}, InterfaceOrientation::Portrait));
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    run(runtime, "nimbo_native.onResize = function(w, h) { record('resize ' + w + 'x' + h); };");
    setFrameCallback(runtime, "function() {}");
    calls().clear();

    ui::Application::shared().setScreenSize(375, 600);
    EXPECT_EQ(player->eaglView()->frame(), ui::Rect(0, 0, 375, 600));
    EXPECT_EQ(calls(), std::vector<std::string>{"resize 375x600"});
    EXPECT_EQ(CanvasLayout::viewHeight(), 600);
    ui::Application::shared().setScreenSize(300, 600);
    EXPECT_EQ(calls(), (std::vector<std::string>{"resize 375x600", "resize 300x600"}));
    EXPECT_EQ(CanvasLayout::viewWidth(), 300);
}

TEST_F(EngineViewsTest, LayoutRebuildsTheRenderbuffersAtTheViewSize) {
    ui::DeviceProfile profile = phone(160, 240, {}, InterfaceOrientation::Portrait);
    profile.scale = 1;
    useProfile(profile);
    nimbo::ScreenGLContext::setFactory(nullptr);
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    auto* context = static_cast<nimbo::GLContextIOS*>(player->getContext()->glContext->context());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->renderbufferWidth(), 160);
    EXPECT_EQ(context->renderbufferHeight(), 240);

    auto view = player->eaglView();
    view->setFrame(ui::Rect(0, 0, 240, 160));
    view->layoutIfNeeded();
    EXPECT_EQ(context->renderbufferWidth(), 240);
    EXPECT_EQ(context->renderbufferHeight(), 160);
    // A frame of zero size, or a destroyed view, keeps the renderbuffers.
    view->setFrame(ui::Rect(0, 0, 0, 160));
    view->layoutIfNeeded();
    EXPECT_EQ(context->renderbufferWidth(), 240);
}

// The runtime's touch system and text input as the tests see them.
struct RecordingTouches : nimbo::TouchSystem {
    void began(nimbo::TouchEventArray& t) override { record("began", t); }
    void moved(nimbo::TouchEventArray& t) override { record("moved", t); }
    void ended(nimbo::TouchEventArray& t) override { record("ended", t); }
    void cancelled(nimbo::TouchEventArray& t) override { record("cancelled", t); }
    void record(const char* name, const nimbo::TouchEventArray& t) {
        std::string line = name;
        for (int i = 0; i < t.count; ++i)
            line += " " + std::to_string(static_cast<int>(t.xs[i])) + "," + std::to_string(static_cast<int>(t.ys[i]));
        calls().push_back(line);
    }
};
struct RecordingTextInput : nimbo::TextInput {
    int inputMode = 0;
    int mode() const override { return inputMode; }
    void hide() override { calls().push_back("hide"); }
};

TEST_F(EngineViewsTest, TouchBatchesReachTheTouchSystemAndABeginClosesTheEditor) {
    useProfile(phone(375, 812, {44, 0, 34, 0}, InterfaceOrientation::Portrait));
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    runtime->touchSystem = std::make_unique<RecordingTouches>();
    auto* input = new RecordingTextInput();
    runtime->textInputObject = nimbo::ObjectRef<nimbo::TextInput>::adopt(input);
    auto window = ui::make<ui::Window>();
    window->addSubview(player->createNativeView(false));
    window->makeKeyAndVisible();
    calls().clear();

    // Screen points (100, 144) are (100, 100) in the GL view, 2 pixels a point.
    ui::Application::shared().sendTouch({1, ui::TouchPhase::Began, {100, 144}});
    ui::Application::shared().sendTouch({1, ui::TouchPhase::Moved, {110, 154}});
    ui::Application::shared().sendTouch({1, ui::TouchPhase::Ended, {110, 154}});
    EXPECT_EQ(calls(), (std::vector<std::string>{"hide", "began 200,200", "moved 220,220", "ended 220,220"}));

    // The mini-game keyboard bar stays open.
    input->inputMode = nimbo::TextInput::KeyboardBarMode;
    calls().clear();
    ui::Application::shared().sendTouch({2, ui::TouchPhase::Began, {10, 54}});
    ui::Application::shared().sendTouch({2, ui::TouchPhase::Cancelled, {10, 54}});
    EXPECT_EQ(calls(), (std::vector<std::string>{"began 20,20", "cancelled 20,20"}));

    // A stopped player's view is detached: touches go nowhere.
    player->stop(false);
    calls().clear();
    ui::Application::shared().sendTouch({3, ui::TouchPhase::Began, {10, 54}});
    EXPECT_TRUE(calls().empty());
}

TEST_F(EngineViewsTest, HostViewsKeyboardShiftConsoleButtonAndBoard) {
    useProfile(phone(375, 812, {44, 0, 34, 0}, InterfaceOrientation::Portrait));
    auto window = ui::make<ui::Window>();
    auto root = ui::make<NimboRTRootView>();
    window->addSubview(root);
    window->makeKeyAndVisible();

    auto extra = ui::make<ui::View>();
    root->addChildView(extra);
    EXPECT_EQ(extra->frame(), ui::Rect(0, 0, 375, 768));
    EXPECT_EQ(extra->superview(), root->containerView().get());

    // The keyboard's top at 500 (window coordinates) is below the container's top: no shift
    // beyond it; a top above the container moves the container up to it.
    root->offsetForKeyBoard(20);
    EXPECT_EQ(root->containerView()->frame(), ui::Rect(0, 20, 375, 768));
    root->offsetForKeyBoard(500);
    EXPECT_EQ(root->containerView()->frame(), ui::Rect(0, 44, 375, 768));

    auto console = ui::make<ui::View>();
    root->jsConsoleCreateButton(console);
    auto button = root->jsConsoleButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(console->isHidden());
    EXPECT_EQ(console->frame(), root->bounds());
    EXPECT_EQ(button->titleLabel()->text(), "JSConsole");
    // In the lower right corner, 25 and 15 points from the edges.
    ui::Rect b = button->frame();
    EXPECT_DOUBLE_EQ(b.origin.x + b.size.width, 375 - 25);
    EXPECT_DOUBLE_EQ(b.origin.y + b.size.height, 812 - 15);
    root->onJsConsoleButton();
    EXPECT_FALSE(console->isHidden());
    root->onJsConsoleButton();
    EXPECT_TRUE(console->isHidden());
    // Dragging the button moves it with the finger.
    ui::Point center = button->center();
    auto& app = ui::Application::shared();
    app.sendTouch({7, ui::TouchPhase::Began, center});
    app.sendTouch({7, ui::TouchPhase::Moved, {center.x - 20, center.y - 10}});
    app.sendTouch({7, ui::TouchPhase::Moved, {center.x - 60, center.y - 40}});
    app.sendTouch({7, ui::TouchPhase::Ended, {center.x - 60, center.y - 40}});
    EXPECT_EQ(button->center(), (ui::Point{center.x - 60, center.y - 40}));
    EXPECT_TRUE(console->isHidden());  // a drag is no tap
    root->jsConsoleCreateButton(ui::make<ui::View>());  // once only
    EXPECT_EQ(root->jsConsoleButton(), button);

    root->setFPSBoardEnable(true);
    ASSERT_NE(nimbo::FPSBoardIos::instance(), nullptr);
    EXPECT_EQ(nimbo::FPSBoardIos::instance()->fpsLabel()->superview(), root->containerView().get());
    root->destroy();
}

// The GL view's layout runs inside the player's start: only the outermost scope switches
// between the host's context and the engine's, so the host gets its own context back.
TEST(EAGLContextScopeNesting, InnerPairsLeaveTheOuterSwitchAlone) {
    auto host = gl::EAGLContext::create(2);
    auto engine = gl::EAGLContext::create(2);
    ASSERT_TRUE(host && engine);
    gl::EAGLContext::setCurrentContext(nullptr);
    nimbo::EAGLContextScope scope;
    scope.enterNativeContext();
    gl::EAGLContext::setCurrentContext(engine);  // the engine makes its context
    scope.exitNativeContext();

    gl::EAGLContext::setCurrentContext(host);
    scope.enterNativeContext();
    EXPECT_EQ(gl::EAGLContext::currentContext(), engine);
    scope.enterNativeContext();
    scope.exitNativeContext();
    EXPECT_EQ(gl::EAGLContext::currentContext(), engine);
    scope.exitNativeContext();
    EXPECT_EQ(gl::EAGLContext::currentContext(), host);
    gl::EAGLContext::setCurrentContext(nullptr);
}

}  // namespace
}  // namespace runtimetest
