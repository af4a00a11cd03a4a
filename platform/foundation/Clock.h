#pragma once
// All time in the program goes through the current clock: the real one, or a manual
// one that tests move forward. Times are seconds as doubles.
#include <functional>
#include <memory>

namespace foundation {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds; only differences matter.
    virtual double now() const = 0;
    // Seconds since the Unix epoch.
    virtual double wallTime() const = 0;
    virtual bool isManual() const { return false; }

    // The clock in force for the process (the real clock unless a test installed another).
    static Clock& current();
    static std::shared_ptr<Clock> currentShared();
    static void install(std::shared_ptr<Clock> clock);  // null restores the real clock
};

class RealClock final : public Clock {
public:
    double now() const override;
    double wallTime() const override;
};

// A clock that stands still until moved. advance() hands the move to the main run loop
// (when one has attached itself), which runs everything that falls due in time order.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1000.0, double wallStart = 1.7e9);
    double now() const override;
    double wallTime() const override;
    bool isManual() const override { return true; }

    // Moves the time forward by seconds, running what falls due on the way.
    void advance(double seconds);
    // Moves the time to t (never backwards) without running anything.
    void setNow(double t);

    using AdvanceHandler = std::function<void(double target)>;
    void setAdvanceHandler(AdvanceHandler handler);

private:
    double start_;
    double wallStart_;
    double now_;
    AdvanceHandler advanceHandler_;
};

// Seconds of the current clock; shorthand for Clock::current().now().
inline double now() { return Clock::current().now(); }

}  // namespace foundation
