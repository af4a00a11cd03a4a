// The worker pool and the main-thread queue: where work runs, where completions run, the
// drain budget on the platform clock, and what stopping drops.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/AsyncTaskSystem.h"
#include "support/ManualTime.h"

using nimbo::AsyncTaskManager;

namespace {

// The workers only need to know that a runtime exists.
int runtimeToken;
nimbo::NativeContext* fakeRuntime() { return reinterpret_cast<nimbo::NativeContext*>(&runtimeToken); }

// A gate that worker tasks wait on until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    int waiting = 0;
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
    // Waits (real time, bounded) until n tasks are waiting at the gate.
    bool waitForWaiting(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return waiting >= n; });
    }
};

std::string threadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

class AsyncTaskTest : public testsupport::ManualTimeTest {
protected:
    void TearDown() override {
        AsyncTaskManager::destroy();
        ManualTimeTest::TearDown();
    }
    void startPool(int workers) {
        ASSERT_TRUE(AsyncTaskManager::create());
        for (int i = 0; i < workers; ++i) ASSERT_TRUE(AsyncTaskManager::addWorker(fakeRuntime()));
    }
    // Drains the main-thread queue until the predicate holds (bounded in real time: the
    // workers are real threads).
    bool drainUntil(const std::function<bool()>& predicate) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            AsyncTaskManager::runMainThreadCallbacks();
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(AsyncTaskTest, WorkRunsOnANamedWorkerAndItsCompletionOnTheMainThread) {
    startPool(4);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::string workerName;
    std::thread::id workThread, completionThread;
    int state = 0;
    void* received = nullptr;
    AsyncTaskManager::postTask(
        [&](void* argument) {
            completionThread = std::this_thread::get_id();
            received = argument;
        },
        &state,
        [&] {
            workThread = std::this_thread::get_id();
            workerName = threadName();
            state = 42;
        });
    ASSERT_TRUE(drainUntil([&] { return received != nullptr; }));
    EXPECT_EQ(received, &state);
    EXPECT_EQ(state, 42);
    EXPECT_NE(workThread, mainThread);
    EXPECT_EQ(workerName, "NimboAsyncTask");
    EXPECT_EQ(completionThread, mainThread);
}

TEST_F(AsyncTaskTest, CompletionsWaitForTheDrain) {
    startPool(1);
    std::atomic<bool> worked{false};
    bool completed = false;
    AsyncTaskManager::postTask([&](void*) { completed = true; }, nullptr, [&] { worked = true; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AsyncTaskManager::pendingCallbacks() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(worked);
    EXPECT_FALSE(completed);
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_TRUE(completed);
}

TEST_F(AsyncTaskTest, LeastLoadedWorkerWithTiesToTheFirst) {
    struct Case {
        std::vector<size_t> lengths;
        size_t chosen;
    } cases[] = {
        {{0}, 0}, {{0, 0, 0, 0}, 0}, {{1, 0, 0, 0}, 1}, {{2, 1, 1, 0}, 3}, {{1, 1, 0, 0}, 2}, {{3, 2, 2, 3}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(AsyncTaskManager::leastLoaded(c.lengths), c.chosen);
}

TEST_F(AsyncTaskTest, BusyWorkersSpreadTheWorkOverAllFour) {
    startPool(4);
    Gate gate;
    std::mutex namesMutex;
    std::set<std::thread::id> threads;
    // Eight tasks that hold their worker: the first worker is busy, so later tasks must
    // go to the others until all four hold one.
    for (int i = 0; i < 8; ++i) {
        AsyncTaskManager::postTask(nullptr, nullptr, [&] {
            {
                std::lock_guard<std::mutex> lock(namesMutex);
                threads.insert(std::this_thread::get_id());
            }
            gate.wait();
        });
    }
    EXPECT_TRUE(gate.waitForWaiting(4));
    gate.release();
    AsyncTaskManager::destroy();
    EXPECT_EQ(threads.size(), 4u);
}

TEST_F(AsyncTaskTest, PostingWithoutAPoolDropsTheTask) {
    bool ran = false;
    AsyncTaskManager::postTask([&](void*) { ran = true; }, nullptr, [&] { ran = true; });
    AsyncTaskManager::runOnMainThread([&] { ran = true; });
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_FALSE(ran);

    ASSERT_TRUE(AsyncTaskManager::create());
    EXPECT_FALSE(AsyncTaskManager::addWorker(nullptr));
    AsyncTaskManager::postTask(nullptr, nullptr, [&] { ran = true; });  // no worker yet
    AsyncTaskManager::runOnMainThread(nullptr);
    EXPECT_EQ(AsyncTaskManager::pendingCallbacks(), 0u);
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_FALSE(ran);
}

TEST_F(AsyncTaskTest, StoppingDropsQueuedTasksWithoutTheirCompletions) {
    startPool(1);
    Gate gate;
    std::atomic<int> worksRun{0};
    int completionsRun = 0;
    AsyncTaskManager::postTask([&](void*) { ++completionsRun; }, nullptr, [&] {
        gate.wait();
        ++worksRun;
    });
    ASSERT_TRUE(gate.waitForWaiting(1));
    for (int i = 0; i < 3; ++i)
        AsyncTaskManager::postTask([&](void*) { ++completionsRun; }, nullptr, [&] { ++worksRun; });
    AsyncTaskManager::stopWorkers();
    AsyncTaskManager::postTask([&](void*) { ++completionsRun; }, nullptr, [&] { ++worksRun; });
    gate.release();
    AsyncTaskManager::destroy();
    // The running task finished; the queued ones and the one posted after the stop never ran.
    EXPECT_EQ(worksRun, 1);
    EXPECT_EQ(completionsRun, 0);
    EXPECT_FALSE(AsyncTaskManager::exists());
}

// A stop (a reload) loses no work that must finish and leaks no task: work posted to finish
// still runs; every completion that will not run releases its argument instead, on the
// main thread, whether its task was dropped, finished after the stop, posted after it, or
// done with its call still waiting in the main-thread queue.
TEST_F(AsyncTaskTest, AtTheStopWorkThatMustFinishRunsAndUnrunCompletionsReleaseTheirArguments) {
    startPool(1);
    Gate gate;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> worksRun, released;
    std::atomic<int> completionsRun{0};
    bool releasedOffTheMainThread = false;
    auto post = [&](const char* name, AsyncTaskManager::AtStop atStop, bool waits = false) {
        AsyncTaskManager::postTask([&](void*) { ++completionsRun; }, const_cast<char*>(name),
                                   [&, name, waits] {
                                       if (waits) gate.wait();
                                       std::lock_guard<std::mutex> lock(mutex);
                                       worksRun.push_back(name);
                                   },
                                   [&](void* argument) {
                                       releasedOffTheMainThread |= std::this_thread::get_id() != mainThread;
                                       released.push_back(static_cast<const char*>(argument));
                                   },
                                   atStop);
    };
    using AtStop = AsyncTaskManager::AtStop;
    post("done", AtStop::Drop);
    // Its completion waits in the main-thread queue, never drained.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AsyncTaskManager::pendingCallbacks() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(AsyncTaskManager::pendingCallbacks(), 1u);
    post("running", AtStop::Drop, true);
    ASSERT_TRUE(gate.waitForWaiting(1));
    post("dropped", AtStop::Drop);
    post("write", AtStop::Finish);
    AsyncTaskManager::stopWorkers();
    post("late", AtStop::Finish);
    gate.release();
    AsyncTaskManager::destroy();
    EXPECT_EQ(worksRun, (std::vector<std::string>{"done", "running", "write"}));
    EXPECT_EQ(completionsRun.load(), 0);
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::string>{"done", "dropped", "late", "running", "write"}));
    EXPECT_FALSE(releasedOffTheMainThread);
}

TEST_F(AsyncTaskTest, DestroyDropsQueuedMainThreadCallbacks) {
    ASSERT_TRUE(AsyncTaskManager::create());
    bool ran = false;
    AsyncTaskManager::runOnMainThread([&] { ran = true; });
    AsyncTaskManager::destroy();
    AsyncTaskManager::runOnMainThread([&] { ran = true; });  // no manager: dropped, no failure
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_FALSE(ran);
}

// The drain budget: a batch always runs to its end; another batch follows while at most
// 16 ms of the platform clock have passed since the drain began.
TEST_F(AsyncTaskTest, DrainBudgetEndsAfterTheBatchThatSpendsIt) {
    struct Case {
        std::vector<double> batchMillis;  // how long each chained batch takes
        int batchesInFirstDrain;
    } cases[] = {
        {{0, 0, 0}, 3},    // callbacks posted by callbacks run in the same drain
        {{10, 0}, 2},      // 10 ms spent: the next batch still runs
        {{16, 0}, 2},      // exactly the budget is still within it
        {{20, 0, 0}, 1},   // a 20 ms batch ends the drain
        {{10, 10, 0}, 2},  // the budget counts from the start of the drain
        {{5, 5, 5, 5}, 4}, // 15 ms after three batches: the fourth runs
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(AsyncTaskManager::create());
        int ran = 0;
        std::function<void(size_t)> post = [&](size_t i) {
            AsyncTaskManager::runOnMainThread([&, i] {
                ++ran;
                clock->setNow(clock->now() + c.batchMillis[i] / 1000.0);
                if (i + 1 < c.batchMillis.size()) post(i + 1);
            });
        };
        post(0);
        AsyncTaskManager::runMainThreadCallbacks();
        EXPECT_EQ(ran, c.batchesInFirstDrain) << "first batch " << c.batchMillis[0] << " ms";
        AsyncTaskManager::runMainThreadCallbacks();
        if (c.batchesInFirstDrain < static_cast<int>(c.batchMillis.size())) {
            EXPECT_GT(ran, c.batchesInFirstDrain);
        }
        AsyncTaskManager::destroy();
    }
}

// A callback for the next drain waits for it, however much of the budget is left, and goes
// first in it; it counts as pending, and a destroyed manager drops it unrun.
TEST_F(AsyncTaskTest, CallbacksForTheNextDrainWaitForIt) {
    ASSERT_TRUE(AsyncTaskManager::create());
    std::string order;
    AsyncTaskManager::runOnMainThread([&] {
        order += 'a';
        AsyncTaskManager::runOnMainThreadLater([&] { order += 'L'; });
        AsyncTaskManager::runOnMainThread([&] { order += 'b'; });
    });
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(AsyncTaskManager::pendingCallbacks(), 1u);
    AsyncTaskManager::runOnMainThread([&] { order += 'c'; });
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(order, "abLc");
    bool ran = false;
    AsyncTaskManager::runOnMainThreadLater([&] { ran = true; });
    AsyncTaskManager::destroy();
    AsyncTaskManager::runOnMainThreadLater([&] { ran = true; });  // no manager: dropped
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_FALSE(ran);
}

TEST_F(AsyncTaskTest, ABatchRunsWholeInPostingOrderEvenPastTheBudget) {
    ASSERT_TRUE(AsyncTaskManager::create());
    std::string order;
    for (char name : std::string("abcd")) {
        AsyncTaskManager::runOnMainThread([&, name] {
            order += name;
            clock->setNow(clock->now() + 0.010);
        });
    }
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(AsyncTaskManager::pendingCallbacks(), 0u);
}

TEST_F(AsyncTaskTest, CompletionPostedDuringABatchRunsInTheSameDrain) {
    startPool(2);
    Gate gate;
    bool completed = false;
    AsyncTaskManager::postTask([&](void*) { completed = true; }, nullptr, [&] { gate.wait(); });
    ASSERT_TRUE(gate.waitForWaiting(1));
    // The batch releases the worker and waits for its completion to be queued.
    AsyncTaskManager::runOnMainThread([&] {
        gate.release();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (AsyncTaskManager::pendingCallbacks() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    });
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_TRUE(completed);
}

TEST_F(AsyncTaskTest, PostsFromManyThreadsAllArrive) {
    ASSERT_TRUE(AsyncTaskManager::create());
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) AsyncTaskManager::runOnMainThread([&] { ++ran; });
        });
    for (std::thread& t : threads) t.join();
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(ran, 4000);
}

TEST_F(AsyncTaskTest, SystemStartsFourWorkersDrainsOnUpdateAndStopsOnDestruction) {
    auto system = std::make_unique<nimbo::AsyncTaskSystem>(fakeRuntime());
    ASSERT_TRUE(system->init());
    EXPECT_EQ(AsyncTaskManager::workerCount(), 4u);
    bool ran = false;
    AsyncTaskManager::runOnMainThread([&] { ran = true; });
    system->update(1.0 / 60);
    EXPECT_TRUE(ran);
    // A second init replaces the pool.
    ASSERT_TRUE(system->init());
    EXPECT_EQ(AsyncTaskManager::workerCount(), 4u);
    system.reset();
    EXPECT_FALSE(AsyncTaskManager::exists());
}

}  // namespace
