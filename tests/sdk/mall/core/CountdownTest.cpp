// Keyed second-by-second countdowns on the manual clock: progress, finish, restart,
// cancel, a finish that restarts its own key, the key list read while other threads
// change the table, and the time texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <thread>

#include "sdk/mall/core/ZelJHCountdown.h"
#include "support/ManualTime.h"

namespace mall {
namespace {

// Each test starts and ends with the shared registry reset, so no timer from one test can tick or
// finish in another; time moves only when the test calls advance.
class CountdownTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ZelJHCountdown::resetShareInstance();
        ManualTimeTest::SetUp();
        // Taken after the base SetUp, so finish times count from the manual clock's reading at the
        // test's start.
        start = now();
    }
    void TearDown() override {
        ZelJHCountdown::resetShareInstance();
        ManualTimeTest::TearDown();
    }

    // Starts the key, recording its progress values and its finish times (seconds since
    // the test began).
    void run(const std::string& key, double seconds) {
        registry().countdown(
            seconds, [this](double remaining) { progress.push_back(remaining); },
            [this](const std::string& k) {
                // Finish callbacks are required to run on the main run loop's thread, whichever
                // thread started the key.
                EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
                finishes.push_back({k, now() - start});
            },
            key);
    }
    // All tests drive the one shared instance that SetUp and TearDown reset.
    static ZelJHCountdown& registry() { return ZelJHCountdown::shareInstance(); }

    double start = 0;
    std::vector<double> progress;
    std::vector<std::pair<std::string, double>> finishes;
};

// A count of 3 shows 3 at once, then 2 and 1 a second apart, and finishes at exactly 3 s, not at
// 2.99. Nothing more comes after the finish, even 5 s later.
TEST_F(CountdownTest, WholeSecondsCountDownThenFinishOnce) {
    run("11-7礼包", 3);
    // The first progress value is checked only after advance(0) has run the work already due.
    advance(0);
    EXPECT_EQ(progress, (std::vector<double>{3}));
    advance(2);
    EXPECT_EQ(progress, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(registry().timerKeys(), std::vector<std::string>{"11-7礼包"});
    advance(0.99);
    EXPECT_TRUE(finishes.empty());
    advance(0.01);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].first, "11-7礼包");
    EXPECT_DOUBLE_EQ(finishes[0].second, 3);
    EXPECT_TRUE(registry().timerKeys().empty());
    advance(5);
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(finishes.size(), 1u);
}

// The 2.5 count still ticks on whole seconds from its start: 2.5, 1.5, 0.5, then it finishes at 3
// s. A count of 0 finishes on the first advance and reports no progress.
TEST_F(CountdownTest, FractionalAndNonPositiveCounts) {
    run("a", 2.5);
    run("z", 0);
    advance(0);
    ASSERT_EQ(finishes.size(), 1u);  // "z" at once
    EXPECT_EQ(finishes[0].first, "z");
    advance(3);
    EXPECT_EQ(progress, (std::vector<double>{2.5, 1.5, 0.5}));
    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_DOUBLE_EQ(finishes[1].second, 3);
}

// Keys toward one end show the seconds begun before it and tick on its whole seconds,
// whenever each started: rows of offers that end together read alike.
TEST_F(CountdownTest, KeysTowardOneEndTickTogetherHoweverLateTheyStart) {
    // Each key's progress values are kept apart by key, so the two rows can be compared.
    std::map<std::string, std::vector<double>> shown;
    auto toward = [&](const std::string& key, double end) {
        registry().countdownTo(
            end, [&shown, key](double remaining) { shown[key].push_back(remaining); },
            [this](const std::string& k) { finishes.push_back({k, now() - start}); }, key);
    };
    const double end = start + 5;
    toward("early", end);
    advance(1.5);
    toward("late", end);
    advance(0);
    EXPECT_EQ(shown["early"], (std::vector<double>{5, 4}));
    // "late" starts at 1.5 s with 3.5 s left, so it shows 4 and then ticks at 2 s together with
    // "early".
    EXPECT_EQ(shown["late"], (std::vector<double>{4}));  // 3.5 s left: the fourth second begun
    advance(0.5);
    EXPECT_EQ(shown["early"], (std::vector<double>{5, 4, 3}));
    EXPECT_EQ(shown["late"], (std::vector<double>{4, 3}));
    advance(2.99);
    EXPECT_TRUE(finishes.empty());
    advance(0.01);
    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_DOUBLE_EQ(finishes[0].second, 5);
    EXPECT_DOUBLE_EQ(finishes[1].second, 5);
    EXPECT_EQ(shown["late"], (std::vector<double>{4, 3, 2, 1}));

    // An end already past, or no time at all, finishes at once without a progress.
    finishes.clear();
    // The end is one second before now, so the key finishes at once.
    toward("past", now() - 1);
    toward("nan", std::nan(""));
    advance(0);
    EXPECT_EQ(finishes.size(), 2u);
    EXPECT_FALSE(shown.count("past") || shown.count("nan"));
}

// Restarting "k" at 3.5 s replaces its timer. The old count shows 10, 9, 8, 7 at 0–3 s, the new
// one shows 5 down to 1, and the one finish comes at 3.5 + 5 = 8.5 s.
TEST_F(CountdownTest, RestartKeepsOneTimerAndOnlyTheLastFinish) {
    run("k", 10);
    advance(3.5);
    run("k", 5);
    advance(0);
    advance(4.99);
    EXPECT_TRUE(finishes.empty());
    advance(0.01);
    EXPECT_EQ(progress, (std::vector<double>{10, 9, 8, 7, 5, 4, 3, 2, 1}));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_DOUBLE_EQ(finishes[0].second, 8.5);
    advance(10);
    EXPECT_EQ(finishes.size(), 1u);
}

// Cancelling at 1.5 s leaves progress 3, 2 and no finish. Cancelling a key that never started
// changes nothing.
TEST_F(CountdownTest, CancelStopsWithoutFinish) {
    run("k", 3);
    advance(1.5);
    registry().cancelTimer("k");
    registry().cancelTimer("never started");
    advance(10);
    EXPECT_EQ(progress, (std::vector<double>{3, 2}));
    EXPECT_TRUE(finishes.empty());
    EXPECT_TRUE(registry().timerKeys().empty());
}

TEST_F(CountdownTest, FinishThatRestartsItsKeyRunsAgain) {
    int reports = 0;
    // The callback captures itself by reference to restart its own key. The key finishes at 60,
    // 120 and 180 s; on the third finish reports is 3, so the key is not restarted.
    std::function<void(const std::string&)> report = [&](const std::string& key) {
        ++reports;
        finishes.push_back({key, now() - start});
        if (reports < 3) registry().countdown(60, nullptr, report, key);
    };
    registry().countdown(60, nullptr, report, "online_time_report");
    advance(200);
    ASSERT_EQ(finishes.size(), 3u);
    EXPECT_DOUBLE_EQ(finishes[0].second, 60);
    EXPECT_DOUBLE_EQ(finishes[1].second, 120);
    EXPECT_DOUBLE_EQ(finishes[2].second, 180);
    EXPECT_TRUE(registry().timerKeys().empty());
}

// The answer must come off the main thread, so the test blocks on a future for up to 10 s instead
// of advancing the clock.
TEST_F(CountdownTest, CheckExistTimerAnswersOnTheRegistryQueue) {
    run("k", 5);
    auto ask = [](const std::string& key) {
        // std::promise is move-only; holding it in a shared_ptr keeps the capturing lambda
        // copyable.
        auto answer = std::make_shared<std::promise<std::pair<bool, bool>>>();
        auto future = answer->get_future();
        registry().checkExistTimer(key, [answer](bool exists) {
            answer->set_value({exists, foundation::RunLoop::main().isCurrentThread()});
        });
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    };
    EXPECT_EQ(ask("k"), std::make_pair(true, false));
    EXPECT_EQ(ask("other"), std::make_pair(false, false));
}

// Four threads each reuse 7 keys, so at most 28 keys can exist. Every read must be sorted, without
// duplicates, and within that bound.
TEST_F(CountdownTest, KeyListStaysConsistentWhileOtherThreadsStartAndCancel) {
    constexpr int kThreads = 4, kRounds = 300;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &go] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                std::string key = std::to_string(t) + "-" + std::to_string(i % 7);
                registry().countdown(30, nullptr, nullptr, key);
                // Rounds 0, 3, 6… cancel the key they just started.
                if (i % 3 == 0) registry().cancelTimer(key);
            }
        });
    }
    go = true;
    for (int reads = 0; reads < 200; ++reads) {
        std::vector<std::string> keys = registry().timerKeys();
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
        EXPECT_LE(keys.size(), std::size_t(kThreads * 7));
        for (const std::string& key : keys) registry().cancelTimer(key);  // the windows' way
    }
    for (auto& thread : threads) thread.join();
    // What the threads left running ticks on the main thread and finishes.
    advance(31);
    EXPECT_TRUE(registry().timerKeys().empty());
}

// 3725 s is 1 h 2 min 5 s, which gives "01:02:05", while the minutes form carries hours into 62
// minutes. 360000 s widens the hours to "100". Negative values read as zero, and 59.9 drops its
// fraction to 59.
TEST(CountdownTextTest, TimeTexts) {
    struct Case {
        double seconds;
        const char* hms;
        const char* ms;
    };
    const Case cases[] = {
        {3725, "01:02:05", "62:05"},   {359999, "99:59:59", "5999:59"}, {360000, "100:00:00", "6000:00"},
        {-1, "00:00:00", "00:00"},     {65, "00:01:05", "01:05"},       {59.9, "00:00:59", "00:59"},
        {0, "00:00:00", "00:00"},      {600, "00:10:00", "10:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZelJHCountdown::createTimeStingWithTime(c.seconds), c.hms) << c.seconds;
        EXPECT_EQ(ZelJHCountdown::createMMSS(c.seconds), c.ms) << c.seconds;
    }
}

}  // namespace
}  // namespace mall
