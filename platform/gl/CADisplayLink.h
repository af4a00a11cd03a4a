#pragma once
// A timer tied to the screen's refresh: fires on its run loop at every `frameInterval`-th
// refresh of a 60 Hz screen. Refreshes fall on the clock's 1/60 s grid, so every link of
// the process fires at the same refreshes, and with the manual clock advancing time by
// N/60 s passes N refreshes.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace gl {

class CADisplayLink : public std::enable_shared_from_this<CADisplayLink> {
public:
    using Callback = std::function<void(CADisplayLink& link)>;

    static constexpr double kRefreshRate = 60.0;

    static std::shared_ptr<CADisplayLink> displayLink(Callback callback);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Starts firing on the run loop (one run loop at a time). The link stays alive while
    // it is on a run loop, until invalidate().
    void addToRunLoop(foundation::RunLoop& loop);
    // Stops firing and leaves the run loop for good; the callback is dropped.
    void invalidate();
    bool isValid() const { return valid_; }

    // Refreshes per fire, at least 1. A change starts counting anew from the next refresh.
    void setFrameInterval(long interval);
    long frameInterval() const { return interval_; }

    // A paused link keeps its run loop but does not fire.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }

    // While held, every link of the process lets its refreshes pass without firing (a
    // scripted session lets a long stretch of time pass without drawing it). Main thread.
    static void setRefreshesHeld(bool held);

    // Clock time of the refresh that fired last (0 before the first fire), the time
    // between refreshes, and the time of the next fire.
    double timestamp() const { return timestamp_; }
    double duration() const { return 1.0 / kRefreshRate; }
    double targetTimestamp() const { return timestamp_ + duration() * interval_; }

private:
    explicit CADisplayLink(Callback callback) : callback_(std::move(callback)) {}
    void schedule();
    void unschedule();
    void onRefresh(std::int64_t refresh);

    Callback callback_;
    foundation::RunLoop* loop_ = nullptr;
    foundation::TimerId timer_ = 0;
    std::shared_ptr<CADisplayLink> selfWhileScheduled_;
    long interval_ = 1;
    long sinceFire_ = 0;
    bool paused_ = false;
    bool valid_ = true;
    double timestamp_ = 0;
};

}  // namespace gl
