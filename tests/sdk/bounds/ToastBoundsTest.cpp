// The channel SDK's toast with a server's 100 kB refusal over a screen of the pay centre's
// width: it keeps to the platform's lines and to the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "BoundsChecks.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/HOBMessage.h"
#include "support/ManualTime.h"

namespace {

class ToastBoundsTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        ui::Application::reset();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
    }
    void TearDown() override {
        ui::Application::reset();
        ui::TextMeasurer::install(nullptr);
        ManualTimeTest::TearDown();
    }
};

TEST_F(ToastBoundsTest, ARefusalOfAHundredKilobytesShowsItsFirstLinesAndGoes) {
    auto screen = ui::make<ui::Window>(ui::Rect{0, 0, 375, 667});
    screen->makeKeyAndVisible();
    channel::HOBMessage::showMessage(boundstest::longText(), screen);
    ASSERT_EQ(screen->subviews().size(), 1u);
    const auto toast = screen->subviews().front();
    // Six lines of the bold 16-point font (rounded up) and the toast's margins.
    EXPECT_EQ(toast->frame().size.height, std::ceil(ui::HUDView::kMaxTextLines * 16 * 1.2) + 20);
    EXPECT_TRUE(boundstest::inside(toast->frame(), screen->bounds()));
    advance(channel::HOBMessage::kFadeDelay + channel::HOBMessage::kFadeDuration + 0.1);
    EXPECT_TRUE(screen->subviews().empty());
}

}  // namespace
