// The player draws the platform's screens over the game's frame: views in front of the GL
// view show in the presented frames, what lies behind it does not, and a change of the
// screens is presented even when the game drew nothing.
#include "tests/runtime/context/runtime/RuntimeFixture.h"

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Window.h"
#include "runtime/ios/NimboRTRootView.h"

namespace runtimetest {
namespace {

class PlayerScreensTest : public RuntimeTest {
protected:
    // A window holding the engine's root view (with the GL view) and a red square over it.
    void showScreens(nimbo::NimboNativePlayer_ios* player) {
        window_ = ui::make<ui::Window>();
        window_->setBackgroundColor(ui::Color::rgba(0, 0, 1));
        auto root = player->rtRootView();
        root->setFrame(window_->bounds());
        root->setBackgroundColor(ui::Color::rgba(0, 0, 1));
        window_->addSubview(root);
        square_ = ui::make<ui::View>(ui::Rect{10, 10, 50, 50});
        square_->setBackgroundColor(ui::Color::rgba(1, 0, 0));
        window_->addSubview(square_);
        window_->makeKeyAndVisible();
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::View> square_;
};

TEST_F(PlayerScreensTest, ViewsInFrontOfTheGameShowInPresentedFrames) {
    nimbo::ScreenGLContext::setFactory(nullptr);
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    auto sink = std::make_shared<gl::HeadlessFrameSink>();
    player->eaglLayer()->setFrameSink(sink);
    showScreens(player);
    player->update();
    ASSERT_EQ(sink->frameCount(), 1u);
    gl::Frame frame = sink->lastFrame();
    const double scale = player->getContentScaleFactor();
    EXPECT_EQ(frame.pixel(int(30 * scale), int(30 * scale)), 0xff0000ffu);
    // The window's and root view's blue lies behind the game: the game's cleared frame shows.
    EXPECT_EQ(frame.pixel(frame.width / 2, frame.height / 2), 0x000000ffu);

    square_->setHidden(true);
    player->update();
    EXPECT_EQ(sink->lastFrame().pixel(int(30 * scale), int(30 * scale)), 0x000000ffu);
}

TEST_F(PlayerScreensTest, ChangedScreensArePresentedWhenTheGameDrewNothing) {
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    runtime->setState(nimbo::NativeContext::Running);
    FakeScreen::owner = true;
    // A frame of the screens alone shows the game's last picture again: it is no game frame.
    auto presents = [] { return std::count(calls().begin(), calls().end(), "present last"); };
    calls().clear();
    player->update();
    EXPECT_EQ(presents(), 0);  // a canvas that drew nothing, no screens
    showScreens(player);
    player->update();
    EXPECT_EQ(presents(), 1);
    player->update();
    EXPECT_EQ(presents(), 1);  // unchanged screens: nothing new to show
    square_->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    player->update();
    EXPECT_EQ(presents(), 2);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "present"), 0);
}

}  // namespace
}  // namespace runtimetest
