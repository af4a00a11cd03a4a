#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/foundation/Timer.h"
#include "support/ManualTime.h"

using namespace foundation;

namespace {

class RunLoopTest : public testsupport::ManualTimeTest {};

TEST_F(RunLoopTest, MainQueueRunsInPostOrderAndNeverInsideThePostersCall) {
    RunLoop& loop = RunLoop::main();
    std::vector<int> order;
    bool insidePost = false;
    loop.post([&] {
        order.push_back(1);
        insidePost = true;
        loop.post([&] { order.push_back(3); });
        // The nested task must not have run during post().
        EXPECT_EQ(order.size(), 1u);
        insidePost = false;
    });
    loop.post([&] { order.push_back(2); });
    std::thread worker([&] {
        for (int i = 4; i < 8; ++i) loop.post([&, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    advance(0);
    EXPECT_FALSE(insidePost);
    // 1 and 2 were queued first; 3 was queued by 1 after the worker's posts.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 5, 6, 7, 3}));
}

TEST_F(RunLoopTest, TimersAndDispatchAfterFireAtTheirTimesInOrder) {
    std::vector<std::pair<std::string, double>> fired;
    double start = now();
    auto record = [&](const char* name) { fired.push_back({name, now() - start}); };
    dispatch::after(0.5, dispatch::mainQueue(), [&] { record("after0.5"); });
    auto t = Timer::scheduledTimer(0.2, false, [&](Timer&) { record("timer0.2"); });
    dispatch::after(0.2, dispatch::mainQueue(), [&] { record("after0.2"); });
    auto repeating = Timer::scheduledTimer(0.3, true, [&](Timer& timer) {
        record("repeat");
        if (now() - start > 0.85) timer.invalidate();
    });
    advance(0.1);
    EXPECT_TRUE(fired.empty());
    advance(2.0);
    std::vector<std::pair<std::string, double>> want = {
        {"timer0.2", 0.2}, {"after0.2", 0.2}, {"repeat", 0.3}, {"after0.5", 0.5}, {"repeat", 0.6}, {"repeat", 0.9}};
    ASSERT_EQ(fired.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(fired[i].first, want[i].first) << i;
        EXPECT_NEAR(fired[i].second, want[i].second, 1e-9) << i;
    }
    EXPECT_FALSE(repeating->isValid());
    EXPECT_FALSE(t->isValid());
}

TEST_F(RunLoopTest, TimerAddedByATimerForTheSameInstantRunsInTheSameAdvance) {
    int count = 0;
    dispatch::after(1.0, dispatch::mainQueue(), [&] {
        ++count;
        dispatch::after(0, dispatch::mainQueue(), [&] { ++count; });
    });
    advance(1.0);
    EXPECT_EQ(count, 2);
}

TEST_F(RunLoopTest, DelayedPerformReplacesThePreviousRequestForItsKey) {
    std::vector<std::string> ran;
    {
        DelayedPerformer performer;
        performer.performAfterDelay("hide", 1.0, [&] { ran.push_back("first"); });
        advance(0.5);
        performer.performAfterDelay("hide", 1.0, [&] { ran.push_back("second"); });
        performer.performAfterDelay("other", 3.0, [&] { ran.push_back("other"); });
        advance(0.7);
        EXPECT_TRUE(ran.empty());
        advance(0.4);
        EXPECT_EQ(ran, std::vector<std::string>{"second"});
    }
    // The performer is gone: its pending request never runs.
    advance(5);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST_F(RunLoopTest, RunUntilReturnsWhenThePredicateHolds) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RunLoop::main().post([&] { done = true; });
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, 5.0));
    worker.join();
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.05));

    // On the manual clock a short timeout is a short wait, not the loop's 50 ms idle step:
    // of twenty 1 ms waits, the quickest (the one a busy machine delayed least) ends well
    // within that step.
    double quickest = 1.0;
    for (int i = 0; i < 20; ++i) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.001));
        quickest = std::min(quickest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    EXPECT_LT(quickest, 0.025);
}

// A countdown that stops itself at zero and then still updates its owner through what
// its block captured.
TEST_F(RunLoopTest, ATimerBlockThatInvalidatesItsTimerKeepsItsCapturesUntilItReturns) {
    struct Owner {
        int shown = 3;
        bool* gone;
        explicit Owner(bool* g) : gone(g) {}
        ~Owner() { *gone = true; }
    };
    bool ownerGone = false;
    bool goneWhileRunning = true;
    int lastShown = -1;
    {
        auto owner = std::make_shared<Owner>(&ownerGone);
        Timer::scheduledTimer(1.0, true, [owner, &goneWhileRunning, &lastShown, &ownerGone](Timer& timer) {
            if (--owner->shown > 0) return;
            timer.invalidate();
            goneWhileRunning = ownerGone;
            lastShown = owner->shown;  // the capture is still alive here
        });
    }
    EXPECT_FALSE(ownerGone);  // the scheduled timer holds its block
    advance(5);
    EXPECT_FALSE(goneWhileRunning);
    EXPECT_EQ(lastShown, 0);
    EXPECT_TRUE(ownerGone);  // let go once the block returned
}

TEST(RealClockRunLoop, RunForWaitsForTimersInRealTime) {
    RunLoop::resetMain();
    double start = Clock::current().now();
    double firedAt = -1;
    dispatch::after(0.03, dispatch::mainQueue(), [&] { firedAt = Clock::current().now() - start; });
    RunLoop::main().runFor(0.08);
    EXPECT_GE(firedAt, 0.03);
    EXPECT_LT(firedAt, 0.08);
    RunLoop::resetMain();
}

}  // namespace
