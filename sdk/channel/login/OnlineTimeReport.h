#pragma once
// The online-time report of a logged-in player: every 120 s the account is reported to the
// channel server; when the server answers that the day's play time is used up, the report
// stops for good and the anti-addiction lock covers the top window. The first tick, at the
// start, only counts, so the first report goes out 120 s after start().
#include <memory>

#include "platform/foundation/Dispatch.h"

namespace channel {

class OnlineTimeReport {
public:
    static constexpr double kInterval = 120;

    OnlineTimeReport() = default;
    ~OnlineTimeReport() { cancel(); }
    OnlineTimeReport(const OnlineTimeReport&) = delete;
    OnlineTimeReport& operator=(const OnlineTimeReport&) = delete;

    // Starts reporting; a report already running is stopped first, so one login never
    // reports twice over.
    void start();
    void cancel();
    // Started and neither cancelled nor stopped by the lock.
    bool isRunning() const { return timer_ && !timer_->isCancelled(); }

private:
    std::shared_ptr<foundation::dispatch::TimerSource> timer_;
};

}  // namespace channel
