#pragma once
// Test fixture base: a fresh main run loop on the test's thread, a manual clock whose
// advance() runs the loop, and a clean notification centre. Time moves only when the
// test moves it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace testsupport {

class ManualTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        clock = foundation::RunLoop::installManualClock();
    }
    void TearDown() override {
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::Clock::install(nullptr);
    }
    // Moves the manual clock, running everything that falls due on the way.
    void advance(double seconds) { clock->advance(seconds); }
    double now() const { return clock->now(); }

    std::shared_ptr<foundation::ManualClock> clock;
};

}  // namespace testsupport
