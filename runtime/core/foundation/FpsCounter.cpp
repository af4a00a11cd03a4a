/*
 * Holds wall-clock times as whole seconds plus microseconds kept in 0..999999, and turns ticks
 * into a frame rate. tick() adds each gap between ticks to a window. Once the window reaches one
 * second, the rate is frames divided by the window's length, and the window starts again. A last_
 * seconds value of -1 marks that no tick has been seen since a reset.
 */
#include "runtime/core/foundation/FpsCounter.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace nimbo {
namespace {

// Carries whole seconds out of the microseconds, and borrows one second when they are negative:
// (5, -300000) becomes (4, 700000), and (2, 1500000) becomes (3, 500000).
TimeValue normalized(long seconds, long microseconds) {
    seconds += microseconds / 1000000;
    microseconds %= 1000000;
    if (microseconds < 0) {
        microseconds += 1000000;
        seconds -= 1;
    }
    return {seconds, microseconds};
}

}  // namespace

TimeValue TimeValue::fromSeconds(double seconds) {
    double whole = std::floor(seconds);
    // Rounding can give 1000000 (for 2.9999999 s), which normalized carries into the next second.
    long micros = static_cast<long>(std::llround((seconds - whole) * 1e6));
    return normalized(static_cast<long>(whole), micros);
}

TimeValue TimeValue::now() { return fromSeconds(foundation::Clock::current().wallTime()); }

TimeValue operator-(const TimeValue& a, const TimeValue& b) {
    return normalized(a.seconds - b.seconds, a.microseconds - b.microseconds);
}

TimeValue operator+(const TimeValue& a, const TimeValue& b) {
    return normalized(a.seconds + b.seconds, a.microseconds + b.microseconds);
}

void FpsCounter::reset() {
    last_ = {-1, 0};
    accumulated_ = {0, 0};
    frames_ = 0;
    fps_ = 0;
}

bool FpsCounter::tick(const TimeValue& now) {
    if (last_.seconds < 0) {
        last_ = now;
        return false;
    }
    delta_ = now - last_;
    last_ = now;
    if (delta_.seconds < 0) {
        // The wall clock was set back: the window starts again here rather than waiting for
        // the time it went back by (an hour set back froze the rate for an hour).
        frames_ = 0;
        accumulated_ = {0, 0};
        return false;
    }
    ++frames_;
    accumulated_ = accumulated_ + delta_;
    if (accumulated_.seconds < 1) return false;
    // Example: ticks 1/60 s apart give deltas of 16667 µs. After 60 of them the window is 1.00002
    // s and the rate is about 59.999, which rounds to 60.
    float window = static_cast<float>(accumulated_.seconds) + static_cast<float>(accumulated_.microseconds) * 1e-6f;
    float rate = static_cast<float>(frames_) / window;
    frames_ = 0;
    accumulated_ = {0, 0};
    // Compares rounded rates, so drift around the same integer reports no change.
    bool changed = static_cast<int>(fps_ + 0.5f) != static_cast<int>(rate + 0.5f);
    fps_ = rate;
    return changed;
}

}  // namespace nimbo
