#pragma once
// Frame-rate counter: counts ticks and measures the rate over windows of at least one
// second of wall-clock time.
namespace nimbo {

// A wall-clock time in seconds and microseconds (0 to 999999).
struct TimeValue {
    long seconds = 0;
    long microseconds = 0;

    // The platform clock's wall time.
    static TimeValue now();
    static TimeValue fromSeconds(double seconds);
};

TimeValue operator-(const TimeValue& a, const TimeValue& b);
TimeValue operator+(const TimeValue& a, const TimeValue& b);

class FpsCounter {
public:
    FpsCounter() = default;
    virtual ~FpsCounter() = default;

    void reset();
    // Counts one frame at `now`; true when the rounded rate changed. The first tick after
    // a reset only marks the start.
    bool tick(const TimeValue& now);
    // The rate rounded to the nearest integer.
    unsigned fps() const { return static_cast<unsigned>(static_cast<int>(fps_ + 0.5f)); }
    float rate() const { return fps_; }
    // The time between the last two ticks; a reset keeps it.
    TimeValue delta() const { return delta_; }

private:
    TimeValue last_{-1, 0};
    TimeValue accumulated_{0, 0};
    int frames_ = 0;
    float fps_ = 0;
    TimeValue delta_{0, 0};
};

}  // namespace nimbo
