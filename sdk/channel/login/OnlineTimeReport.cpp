/*
 * Runs a repeating main-queue timer that posts the online-time report on each tick after the
 * first; when the server reports the day's play time used up, the callback cancels the timer and
 * locks the top window.
 */
#include "sdk/channel/login/OnlineTimeReport.h"

#include "sdk/channel/login/VTGameOverView.h"
#include "sdk/channel/login/VTLoginAPI.h"

namespace channel {

void OnlineTimeReport::start() {
    cancel();
    namespace dispatch = foundation::dispatch;
    timer_ = dispatch::TimerSource::create(dispatch::mainQueue());
    // The handler holds the timer only weakly, so the timer and its own handler don't keep each
    // other alive.
    std::weak_ptr<dispatch::TimerSource> weakTimer = timer_;
    auto ticks = std::make_shared<int>(0);
    timer_->setEventHandler([weakTimer, ticks] {
        if (*ticks >= 1) {
            VTLoginAPI::doUploadUserOlineTimeBlock([weakTimer](const foundation::Value&) {
                // The server's message is not shown: the lock has fixed texts.
                if (auto timer = weakTimer.lock()) timer->cancel();
                VTGameOverView::lockTopWindow();
            });
        }
        ++*ticks;
    });
    timer_->setTimer(0, kInterval);
    timer_->resume();
}

void OnlineTimeReport::cancel() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

}  // namespace channel
