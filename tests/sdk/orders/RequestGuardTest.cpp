// The shared one-request guard: a second begin while a request is out is refused, the
// controls are off until the end or the time-out, and a late end changes nothing, not even
// the request a later tap started.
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

    const auto first = guard.begin({button});
    ASSERT_TRUE(first);
    EXPECT_TRUE(guard.busy());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(guard.begin({button}));
    guard.end(first);
    EXPECT_FALSE(guard.busy());
    EXPECT_TRUE(button->isEnabled());
    guard.end(first);  // nothing out: nothing happens
    EXPECT_TRUE(button->isEnabled());

    // A reply that never comes: the time-out ends the request and says so, once.
    const auto lost = guard.begin({button});
    ASSERT_TRUE(lost);
    advance(9.9);
    EXPECT_TRUE(guard.busy());
    advance(0.2);
    EXPECT_FALSE(guard.busy());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(timeouts, 1);
    advance(30);
    EXPECT_EQ(timeouts, 1);

    // The next tap's request is out when the lost one's reply comes at last: that reply
    // ends nothing, and the next request's controls stay off until its own reply.
    const auto next = guard.begin({button});
    ASSERT_TRUE(next);
    guard.end(lost);
    guard.end(ui::RequestGuard::Ticket());
    EXPECT_TRUE(guard.busy());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(guard.begin({button}));
    guard.end(next);
    EXPECT_TRUE(button->isEnabled());

    // An ended request's time-out never fires.
    const auto quick = guard.begin();
    ASSERT_TRUE(quick);
    guard.end(quick);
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
