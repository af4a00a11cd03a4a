// The channel SDK's toast and the window it draws on.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/HOBWindowManager.h"
#include "support/ManualTime.h"

using channel::HOBMessage;
using channel::HOBWindowManager;

namespace {

// The fixed-width measurer: a Chinese character is as wide as the font size, a line 1.2
// times as high.
class ToastTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        ui::Application::reset();
        ui::HUDRecorder::shared().clear();
        ui::HUDRecorder::shared().setRecording(true);
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
    }
    void TearDown() override {
        ui::HUDRecorder::shared().setRecording(false);
        ui::Application::reset();
        ui::TextMeasurer::install(nullptr);
        ManualTimeTest::TearDown();
    }
    static std::shared_ptr<ui::Window> visibleWindow(bool key) {
        auto w = ui::make<ui::Window>();
        if (key) w->makeKeyAndVisible();
        else w->setHidden(false);
        return w;
    }
};

TEST_F(ToastTest, LongTextWrapsInsideTheViewShortTextFitsItsWidth) {
    auto host = ui::make<ui::View>(ui::Rect{0, 0, 375, 667});
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "错";
    struct Case {
        std::string text;
        ui::Rect label;
        int lines;
    };
    const Case cases[] = {
        // 30 characters of 16 points are wider than 335: 20 a line, on two lines (of the
        // platform's toast lines at most).
        {longText, {10, 10, 320, 39}, ui::HUDView::kMaxTextLines},
        {"网络错误", {10, 10, 64, 20}, 1},
    };
    for (const Case& c : cases) {
        HOBMessage::showMessage(c.text, host);
        auto toast = host->subviews().back();
        ASSERT_EQ(toast->subviews().size(), 1u);
        auto label = std::dynamic_pointer_cast<ui::Label>(toast->subviews()[0]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame(), c.label) << c.text;
        EXPECT_EQ(label->numberOfLines(), c.lines);
        EXPECT_EQ(label->font(), ui::Font::boldSystemFont(16));
        ui::Size s = c.label.size;
        EXPECT_EQ(toast->frame(), (ui::Rect{(375 - s.width - 20) / 2, (667 - s.height - 20) / 3 * 2, s.width + 20,
                                             s.height + 20}));
        EXPECT_EQ(toast->backgroundColor(), ui::Color::black());
        EXPECT_EQ(toast->layer().cornerRadius(), 5);
    }
    EXPECT_EQ(ui::HUDRecorder::shared().count("toast"), 2u);
}

// Held in landscape, the phone's cutout lies at a side: a long toast, on the top window or
// on a screen's view, keeps within the safe area, its lines as many as toasts show.
TEST_F(ToastTest, ALongToastInLandscapeStaysClearOfTheCutout) {
    ui::DeviceProfile profile = ui::Screen::main().profile();
    profile.screenWidth = 375;
    profile.screenHeight = 812;
    profile.orientation = ui::InterfaceOrientation::LandscapeRight;
    profile.safeAreaInsets = {0, 44, 21, 44};
    ui::Screen::main().setProfile(profile);
    const ui::EdgeInsets safe = ui::Screen::main().safeAreaInsets();
    ASSERT_EQ(safe.left, 44);
    auto window = visibleWindow(true);
    auto screenView = ui::make<ui::View>(window->bounds());
    window->addSubview(screenView);
    std::string text;
    while (text.size() < 400 * 3) text += "该小号因违反平台规则已被限制登录，";
    const ui::Rect b = window->bounds();
    const ui::Rect inside{safe.left, safe.top, b.size.width - safe.left - safe.right,
                          b.size.height - safe.top - safe.bottom};
    for (const auto& host : {std::static_pointer_cast<ui::View>(window), screenView}) {
        HOBMessage::showMessage(text, host);
        auto toast = host->subviews().back();
        const ui::Rect shown = toast->convertRectToView(toast->bounds(), nullptr);
        EXPECT_GE(shown.minX(), inside.minX()) << host->className();
        EXPECT_LE(shown.maxX(), inside.maxX()) << host->className();
        EXPECT_GE(shown.minY(), inside.minY()) << host->className();
        EXPECT_LE(shown.maxY(), inside.maxY()) << host->className();
        auto label = std::dynamic_pointer_cast<ui::Label>(toast->subviews()[0]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->numberOfLines(), ui::HUDView::kMaxTextLines);
    }
}

TEST_F(ToastTest, ToastsFadeOutAndGoAwayEachOnItsOwn) {
    auto host = ui::make<ui::View>(ui::Rect{0, 0, 375, 667});
    HOBMessage::showMessage("一", host);
    advance(1.0);
    HOBMessage::showMessage("二", host);
    EXPECT_EQ(host->subviews().size(), 2u);
    advance(1.4);  // 2.4 s: the first has faded out
    EXPECT_EQ(host->subviews().size(), 1u);
    advance(1.0);
    EXPECT_TRUE(host->subviews().empty());

    HOBMessage::showMessage("", host);
    EXPECT_TRUE(host->subviews().empty());
    EXPECT_EQ(HOBMessage::getWidthWithText("", 20, 0), 13);
    EXPECT_EQ(HOBMessage::getWidthWithText("ab", 20, 16), 16);
}

TEST_F(ToastTest, TopWindowPrefersTheFullScreenKeyWindow) {
    auto back = visibleWindow(false);
    auto key = visibleWindow(true);
    EXPECT_EQ(HOBWindowManager::topWindow(), key);

    key->setOpaque(false);
    EXPECT_EQ(HOBWindowManager::topWindow(), back);

    back->setHidden(true);
    EXPECT_EQ(HOBWindowManager::topWindow(), key);  // none qualifies: the key window

    key->setOpaque(true);
    HOBMessage::showMessage(foundation::Value(404));
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("toast"), "404");
    EXPECT_EQ(key->subviews().size(), 1u);
}

}  // namespace
