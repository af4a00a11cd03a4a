// The player draws the platform's screens over the game's frame: views in front of the GL
// view show in the presented frames where they lie over it, what lies behind it does not,
// and a change of the screens is presented even when the game drew nothing.
#include "tests/runtime/context/runtime/RuntimeFixture.h"

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/ios/NimboEAGLView.h"
#include "runtime/ios/NimboRTRootView.h"
#include "runtime/ios/NimboWXKeyboard.h"

namespace runtimetest {
namespace {

class PlayerScreensTest : public RuntimeTest {
protected:
    // A window holding the engine's root view (with the GL view) and a red square over it,
    // low enough to lie over the GL view under a cutout too.
    void showScreens(nimbo::NimboNativePlayer_ios* player) {
        window_ = ui::make<ui::Window>();
        window_->setBackgroundColor(ui::Color::rgba(0, 0, 1));
        auto root = player->rtRootView();
        root->setFrame(window_->bounds());
        root->setBackgroundColor(ui::Color::rgba(0, 0, 1));
        window_->addSubview(root);
        square_ = ui::make<ui::View>(ui::Rect{10, 60, 50, 50});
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
    // The frame is the GL view's picture: the square shows where it lies over that view.
    const ui::Point centre = square_->convertPointToView({25, 25}, player->eaglView().get());
    const int x = int(centre.x * scale), y = int(centre.y * scale);
    EXPECT_EQ(frame.pixel(x, y), 0xff0000ffu);
    // The window's and root view's blue lies behind the game: the game's cleared frame shows.
    EXPECT_EQ(frame.pixel(frame.width / 2, frame.height / 2), 0x000000ffu);

    square_->setHidden(true);
    player->update();
    EXPECT_EQ(sink->lastFrame().pixel(x, y), 0x000000ffu);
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

// On the notched phone the game's view is the safe area: beside the cutout in landscape,
// under it in portrait. The frames hold the game's view alone, so the screens go over them
// where they lie over that view: the mini-game keyboard bar shows whole, its send button
// inside the frame with its separator where the button begins and its title on it, and the
// game's picture above the bar. Once the bar was drawn a cutout's width to the right (its
// send button off the frame) or down.
struct InsetCase {
    const char* name;
    ui::InterfaceOrientation orientation;
    ui::EdgeInsets insets;
    ui::Rect game;  // the game's view on the screen
};

class InsetGameViewScreensTest : public PlayerScreensTest, public ::testing::WithParamInterface<InsetCase> {
protected:
    void TearDown() override {
        window_.reset();
        PlayerScreensTest::TearDown();
        ui::Keyboard::reset();
        ui::Screen::main().reloadProfile();
    }
};

TEST_P(InsetGameViewScreensTest, KeyboardBarShowsWholeInTheFrames) {
    ui::Keyboard::reset();
    ui::DeviceProfile profile;
    profile.screenWidth = 375;
    profile.screenHeight = 812;
    profile.scale = 2;
    profile.orientation = GetParam().orientation;
    profile.safeAreaInsets = GetParam().insets;
    ui::Screen::main().setProfile(profile);
    nimbo::ScreenGLContext::setFactory(nullptr);
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    auto sink = std::make_shared<gl::HeadlessFrameSink>();
    player->eaglLayer()->setFrameSink(sink);
    // As the headless runner shows a mini-game: the game's view in the safe area.
    window_ = ui::make<ui::Window>();
    window_->addSubview(player->createNativeView(false));
    window_->makeKeyAndVisible();
    const auto& game = player->eaglView();
    ASSERT_EQ(game->convertRectToView(game->bounds(), nullptr), GetParam().game);

    nimbo::TextInput& input = *player->getContext()->textInputObject;
    input.show(nimbo::TextInput::KeyboardBarMode, -1,
               R"({"defaultValue":"find","multiple":true,"confirmType":"search"})");
    advance(1.0);  // the bar's slide with the keyboard has ended
    player->update();
    ASSERT_GE(sink->frameCount(), 1u);
    const gl::Frame frame = sink->lastFrame();
    const double scale = player->getContentScaleFactor();
    ASSERT_EQ(frame.width, static_cast<int>(game->bounds().size.width * scale));

    const auto& bar = input.keyboardBar();
    const ui::Rect shown = bar->convertRectToView(bar->bounds(), game.get());
    const ui::Rect send = bar->sendBtn()->convertRectToView(bar->sendBtn()->bounds(), game.get());
    EXPECT_DOUBLE_EQ(shown.origin.x, 0);
    EXPECT_DOUBLE_EQ(send.maxX(), game->bounds().size.width);
    ASSERT_GE(shown.minY(), 1);
    ASSERT_LE(shown.maxY(), game->bounds().size.height);
    auto at = [&](double x, double y) {
        return frame.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    const double middle = (send.minY() + send.maxY()) / 2;
    EXPECT_EQ(at(send.minX() + 0.5, middle), 0xc2c2c2ffu) << "the separator";
    EXPECT_EQ(at(send.minX() + 2, send.minY() + 2), 0xffffffffu) << "the send button";
    EXPECT_EQ(at(shown.minX() + 2, shown.minY() - 1), 0x000000ffu) << "the game above the bar";
    // The title's letters on the button.
    int letters = 0;
    for (int y = static_cast<int>(send.minY() * scale); y < static_cast<int>(send.maxY() * scale); ++y)
        for (int x = static_cast<int>(send.minX() * scale); x < static_cast<int>(send.maxX() * scale); ++x)
            letters += (frame.pixel(x, y) >> 24) < 128;
    EXPECT_GT(letters, 20);
}

INSTANTIATE_TEST_SUITE_P(
    NotchedPhone, InsetGameViewScreensTest,
    ::testing::Values(
        InsetCase{"Portrait", ui::InterfaceOrientation::Portrait, {44, 0, 34, 0}, {0, 44, 375, 768}},
        InsetCase{
            "LandscapeRight", ui::InterfaceOrientation::LandscapeRight, {0, 44, 21, 44}, {44, 0, 768, 375}},
        // The cutout on the right: the game's view keeps the left edge.
        InsetCase{
            "LandscapeLeft", ui::InterfaceOrientation::LandscapeLeft, {0, 44, 21, 44}, {0, 0, 768, 375}}),
    [](const ::testing::TestParamInfo<InsetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runtimetest
