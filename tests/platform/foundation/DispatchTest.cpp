/*
 * Tests the dispatch layer: serial and concurrent queues, barriers, sync calls from a fully busy
 * worker pool, timer sources, delayed blocks and once flags. The timer and delay tests run on
 * manual time through the base fixture's advance. The queue tests run on real threads and wait
 * either with a trailing sync block or with RunLoop::main().runUntil and a timeout.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "support/ManualTime.h"

using namespace foundation;

namespace {

class DispatchTest : public testsupport::ManualTimeTest {};

TEST_F(DispatchTest, SerialQueueRunsOneAtATimeInOrder) {
    auto queue = dispatch::createSerialQueue("test.serial");
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> running{0}, maxRunning{0};
    for (int i = 0; i < 50; ++i) {
        // running counts blocks in progress, so a serial queue must keep its peak at 1 and append
        // the indices in submit order.
        queue->async([&, i] {
            int r = ++running;
            maxRunning = std::max(maxRunning.load(), r);
            {
                std::lock_guard<std::mutex> lock(m);
                order.push_back(i);
            }
            --running;
        });
    }
    // The empty sync block returns only after every earlier async block has run, so the checks
    // below see all 50.
    queue->sync([] {});
    EXPECT_EQ(maxRunning.load(), 1);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(DispatchTest, BarrierBlockRunsAloneOnAConcurrentQueue) {
    auto queue = dispatch::createConcurrentQueue("test.concurrent");
    std::atomic<int> running{0};
    std::atomic<bool> barrierSawOthers{false}, othersSawBarrier{false}, barrierRunning{false};
    std::atomic<int> afterBarrierStartedEarly{0};
    std::atomic<bool> barrierDone{false};
    auto work = [&] {
        ++running;
        if (barrierRunning) othersSawBarrier = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
    };
    // Eight blocks go before the barrier and eight after. The barrier must wait for the first
    // eight to finish, and must hold back the rest until it sets barrierDone.
    for (int i = 0; i < 8; ++i) queue->async(work);
    queue->barrierAsync([&] {
        barrierRunning = true;
        if (running.load() != 0) barrierSawOthers = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        barrierRunning = false;
        barrierDone = true;
    });
    for (int i = 0; i < 8; ++i)
        queue->async([&] {
            if (!barrierDone) ++afterBarrierStartedEarly;
            work();
        });
    // A second, empty barrier followed by sync waits even for the blocks queued after the first
    // barrier.
    queue->barrierAsync([] {});
    queue->sync([] {});
    EXPECT_FALSE(barrierSawOthers.load());
    EXPECT_FALSE(othersSawBarrier.load());
    EXPECT_EQ(afterBarrierStartedEarly.load(), 0);
}

TEST_F(DispatchTest, EveryPoolThreadWaitingOnOneSerialQueueAtOnceStillGetsThrough) {
    auto queue = dispatch::createSerialQueue("test.shared");
    // Twice as many callers as pool threads each spin on hold, which fills the pool before anyone
    // calls sync. sync must then get its block run with no free pool thread, or runUntil gives up
    // after 10 seconds.
    const unsigned callers = dispatch::poolSize() * 2;
    std::atomic<unsigned> done{0};
    std::atomic<int> running{0}, maxRunning{0};
    std::atomic<int> hold{1};
    for (unsigned i = 0; i < callers; ++i)
        dispatch::globalQueue()->async([&] {
            while (hold.load()) std::this_thread::yield();  // every pool thread busy first
            queue->sync([&] {
                int r = ++running;
                int m = maxRunning.load();
                // Compare-exchange raises maxRunning to r only when r is larger; a failed exchange
                // reloads m and the loop tries again.
                while (r > m && !maxRunning.compare_exchange_weak(m, r)) {
                }
                --running;
            });
            ++done;
        });
    // The 20 ms real sleep gives the pool time to take up callers before hold is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hold = 0;
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load() == callers; }, 10)) << done.load();
    EXPECT_EQ(maxRunning.load(), 1);
    // A serial queue's async blocks still wait for a sync block in progress.
    std::vector<int> order;
    std::mutex m;
    // The async block sleeps 10 ms so that a sync call that did not wait for it would append 2
    // first.
    queue->async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> lock(m);
        order.push_back(1);
    });
    queue->sync([&] {
        std::lock_guard<std::mutex> lock(m);
        order.push_back(2);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DispatchTest, ConcurrentQueueRunsBlocksSideBySide) {
    auto queue = dispatch::createConcurrentQueue("test.parallel");
    std::atomic<int> running{0}, maxRunning{0};
    // Each of the four blocks sleeps 30 ms, so a peak above 1 shows that at least two ran at the
    // same time.
    for (int i = 0; i < 4; ++i)
        queue->async([&] {
            int r = ++running;
            int m = maxRunning.load();
            while (r > m && !maxRunning.compare_exchange_weak(m, r)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --running;
        });
    queue->barrierAsync([] {});
    queue->sync([] {});
    EXPECT_GT(maxRunning.load(), 1);
}

TEST_F(DispatchTest, TimerSourceRepeatsOnItsQueueUntilCancelled) {
    auto source = dispatch::TimerSource::create(dispatch::mainQueue());
    std::vector<double> fires;
    double start = now();
    // The timer is set before resume. With resume at t=2 and time advanced to 5.5, the fires land
    // at 3, 4 and 5, with none at 2.
    source->setTimer(1.0, 1.0);
    source->setEventHandler([&] { fires.push_back(now() - start); });
    advance(2.0);
    EXPECT_TRUE(fires.empty()) << "a source fires only once resumed";
    source->resume();
    advance(3.5);
    EXPECT_EQ(fires, (std::vector<double>{3.0, 4.0, 5.0}));
    bool cancelled = false;
    source->setCancelHandler([&] { cancelled = true; });
    // After cancel, no more fires arrive during the next 3 seconds, and the cancel handler has run
    // by the time advance returns.
    source->cancel();
    advance(3.0);
    EXPECT_EQ(fires.size(), 3u);
    EXPECT_TRUE(cancelled);
}

TEST_F(DispatchTest, DispatchAfterOnAWorkerQueueRunsOffTheMainThread) {
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    auto mainId = std::this_thread::get_id();
    dispatch::after(0.25, dispatch::globalQueue(), [&] {
        ranOn = std::this_thread::get_id();
        ran = true;
    });
    // At 0.2 s the 0.25 s delay has not yet passed, and the 10 ms real sleep leaves time for any
    // early run to show up in ran.
    advance(0.2);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ran.load());
    advance(0.1);
    // Once 0.3 s have passed, the block runs on a pool thread rather than the main one; runUntil
    // waits up to 5 seconds for it.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran.load(); }, 5));
    EXPECT_NE(ranOn, mainId);
}

TEST_F(DispatchTest, OnceRunsOnceAcrossThreads) {
    // The flag is static, so all eight threads share it, and only one of them runs the block.
    static dispatch::OnceFlag flag;
    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { dispatch::once(flag, [&] { ++count; }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(count.load(), 1);
}

}  // namespace
