#pragma once
// The millisecond clock behind the script's performance.now(): time since the runtime
// started, on the platform's monotonic clock.
namespace nimbo {

class Performance {
public:
    // Takes the clock's time now as the start and enables the clock.
    void start();
    // Milliseconds since start(); 0 before it.
    double now() const;
    bool enabled() const { return enabled_; }

private:
    double start_ = 0;  // monotonic seconds
    bool enabled_ = false;
};

}  // namespace nimbo
