// The runner's frame timing: which intervals count and how they are summed up.
#include "tools/nimbo-run/FrameTimes.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

using nimborun::FrameTimes;

TEST(FrameTimesTest, QuantilesAreNearestRanks) {
    struct Case {
        std::vector<double> values;
        double q;
        double expected;
    } cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.5, 7},
        {{7}, 0.9, 7},
        {{4, 1, 3, 2}, 0.5, 2},  // unsorted in, the lower middle of an even count
        {{5, 1, 4, 2, 3}, 0.5, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1.0, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(nimborun::quantile(c.values, c.q), c.expected) << c.q;
}

TEST(FrameTimesTest, WarmUpIntervalsAreLeftOutOfTheSummary) {
    FrameTimes times(2);
    EXPECT_EQ(times.summary(), "frame times: no frames after 2 of warm-up");
    // Two slow warm-up frames, then three timed ones.
    for (double ms : {500.0, 400.0, 10.0, 30.0, 20.0}) times.add({ms, ms / 10, ms * 2});
    ASSERT_EQ(times.samples().size(), 3u);
    EXPECT_EQ(times.summary(),
              "frame times: 3 frames after 2 of warm-up, interval median 20.00 ms, p90 30.00 ms; "
              "main thread CPU median 2.00 ms; process CPU median 40.00 ms");
}

TEST(FrameTimesTest, ARestartDropsTheFramesSoFarAndWarmsUpAgain) {
    FrameTimes times(1);
    for (double ms : {0.1, 0.1, 0.1}) times.add({ms, ms, ms});
    ASSERT_EQ(times.samples().size(), 2u);
    times.restart();
    EXPECT_TRUE(times.samples().empty());
    for (double ms : {90.0, 20.0}) times.add({ms, ms, ms});
    ASSERT_EQ(times.samples().size(), 1u);
    EXPECT_EQ(times.samples()[0].wallMs, 20.0);
    // The first present after a restart only starts the clock.
    times.restart();
    times.presented();
    EXPECT_TRUE(times.samples().empty());
}

// Spends `ms` of this thread's CPU time (however long a busy machine takes to give it).
void burnThreadCpu(double ms) {
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    };
    volatile unsigned sink = 0;
    for (double start = cpuMs(); cpuMs() - start < ms;)
        for (int i = 0; i < 10000; ++i) sink = sink + i;
}

TEST(FrameTimesTest, PresentsAreTimedFromTheSecondOn) {
    FrameTimes times(0);
    times.presented();
    EXPECT_TRUE(times.samples().empty());
    burnThreadCpu(30);
    times.presented();
    burnThreadCpu(30);
    times.presented();
    ASSERT_EQ(times.samples().size(), 2u);
    for (const FrameTimes::Sample& s : times.samples()) {
        EXPECT_GE(s.threadCpuMs, 30);
        EXPECT_GE(s.wallMs + 1.0, s.threadCpuMs);  // the clocks are read a moment apart
        // The process's time holds the thread's. The kernel adds a running thread's latest
        // slice to the process's clock only at its next tick (at most 10 ms later), while the
        // thread's own clock has it at once: the two agree to within a tick.
        EXPECT_GE(s.processCpuMs + 10.0, s.threadCpuMs);
    }
}

}  // namespace
