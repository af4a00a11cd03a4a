// The shared one-request guard: a second begin while a request is out is refused, the
// controls are off until the end or the time-out, and a late end changes nothing.
#include "platform/ui/RequestGuard.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "support/ManualTime.h"

namespace {

class RequestGuardTest : public testsupport::ManualTimeTest {};

TEST_F(RequestGuardTest, OneRequestAtATimeWithItsControlsOffUntilTheEndOrTheTimeOut) {
    auto button = ui::make<ui::Button>();
    int timeouts = 0;
    ui::RequestGuard guard(10);
    guard.setTimeoutHandler([&] { ++timeouts; });

    ASSERT_TRUE(guard.begin({button}));
    EXPECT_TRUE(guard.busy());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(guard.begin({button}));
    guard.end();
    EXPECT_FALSE(guard.busy());
    EXPECT_TRUE(button->isEnabled());
    guard.end();  // nothing out: nothing happens
    EXPECT_TRUE(button->isEnabled());

    // A reply that never comes: the time-out ends the request and says so, once.
    ASSERT_TRUE(guard.begin({button}));
    advance(9.9);
    EXPECT_TRUE(guard.busy());
    advance(0.2);
    EXPECT_FALSE(guard.busy());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(timeouts, 1);
    advance(30);
    EXPECT_EQ(timeouts, 1);

    // An ended request's time-out never fires.
    ASSERT_TRUE(guard.begin());
    guard.end();
    advance(30);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(RequestGuardTest, AGuardGoneWithItsScreenLeavesNothingBehind) {
    auto button = ui::make<ui::Button>();
    {
        ui::RequestGuard guard;
        ASSERT_TRUE(guard.begin({button}));
    }
    advance(ui::RequestGuard::kDefaultTimeout + 1);
    // The screen is gone; its control stays as the guard left it, and nothing ran.
    EXPECT_FALSE(button->isEnabled());
}

}  // namespace
