/*
 * Measures the intervals between presents with three clocks: wall time, the calling thread's CPU
 * time and the whole process's CPU time. presented() diffs each reading against the previous one,
 * add() drops the first warmUp_ intervals and keeps the rest, and summary() reduces the kept
 * samples with a nearest-rank quantile. restart() clears the samples and the baseline, so timing
 * starts over from the next present.
 */
#include "tools/nimbo-run/FrameTimes.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nimborun {

namespace {

// Folds seconds and nanoseconds into milliseconds; for example, 2 s and 500000 ns give 2000.5 ms.
double clockMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 10 values and q 0.9, ceil(9) - 1 = 8, the ninth smallest; with 5 values
    // and q 0.5, ceil(2.5) - 1 = 2, the middle one. The clamp keeps q 0 (rank -1) at index 0.
    double rank = std::ceil(q * static_cast<double>(values.size())) - 1;
    std::size_t at = static_cast<std::size_t>(std::clamp(rank, 0.0, static_cast<double>(values.size() - 1)));
    return values[at];
}

void FrameTimes::presented() {
    Sample now{clockMs(CLOCK_MONOTONIC), clockMs(CLOCK_THREAD_CPUTIME_ID), clockMs(CLOCK_PROCESS_CPUTIME_ID)};
    // The first present only sets the baseline, so N presents yield N - 1 intervals.
    if (started_) add({now.wallMs - last_.wallMs, now.threadCpuMs - last_.threadCpuMs, now.processCpuMs - last_.processCpuMs});
    started_ = true;
    last_ = now;
}

void FrameTimes::add(const Sample& sample) {
    // The post-increment counts every interval, dropped or kept: with warmUp_ 60, intervals 0 to
    // 59 are dropped.
    if (seen_++ < warmUp_) return;
    samples_.push_back(sample);
}

void FrameTimes::restart() {
    seen_ = 0;
    // Clearing started_ makes the next present a fresh baseline, instead of an interval that spans
    // the restart.
    started_ = false;
    samples_.clear();
}

std::string FrameTimes::summary() const {
    char line[256];
    if (samples_.empty()) {
        std::snprintf(line, sizeof line, "frame times: no frames after %d of warm-up", warmUp_);
        return line;
    }
    std::vector<double> wall, thread, process;
    for (const Sample& s : samples_) {
        wall.push_back(s.wallMs);
        thread.push_back(s.threadCpuMs);
        process.push_back(s.processCpuMs);
    }
    std::snprintf(line, sizeof line,
                  "frame times: %zu frames after %d of warm-up, interval median %.2f ms, p90 %.2f ms; "
                  "main thread CPU median %.2f ms; process CPU median %.2f ms",
                  samples_.size(), warmUp_, quantile(wall, 0.5), quantile(wall, 0.9), quantile(thread, 0.5),
                  quantile(process, 0.5));
    return line;
}

}  // namespace nimborun
