#pragma once
// Timers in the phone platform's style, fired by the main run loop: the run loop holds
// a scheduled timer until it is invalidated (or, for a one-shot timer, until it fired).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace foundation {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer& timer)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    ~Timer();

    void invalidate();
    bool isValid() const { return valid_; }
    // Runs the block now without changing the schedule (a one-shot timer ends).
    void fire();
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }

private:
    Timer(double interval, bool repeats, Block block);
    double interval_;
    bool repeats_;
    // Shared with a fire in progress, so a block that invalidates its own timer keeps
    // its captures until it returns.
    std::shared_ptr<Block> block_;
    TimerId id_ = 0;
    bool valid_ = true;
    std::shared_ptr<Timer> selfWhileScheduled_;
};

// "Perform after delay" with "cancel previous requests": each key has at most one
// pending request; performing again for a key replaces it. Pending requests are
// cancelled when the performer goes.
class DelayedPerformer {
public:
    DelayedPerformer() = default;
    ~DelayedPerformer();
    DelayedPerformer(const DelayedPerformer&) = delete;
    DelayedPerformer& operator=(const DelayedPerformer&) = delete;

    void performAfterDelay(const std::string& key, double delay, Task task);
    void cancelPrevious(const std::string& key);
    void cancelAll();
    bool isPending(const std::string& key) const;

private:
    std::map<std::string, TimerId> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace foundation
