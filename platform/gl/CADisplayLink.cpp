#include "platform/gl/CADisplayLink.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace gl {

namespace {
// Timers fire a hair before the refresh so that a clock moved to a refresh time by
// adding up fractions of a second still reaches it.
constexpr double kEarly = 1e-9;
// A refresh less than this fraction of a refresh ahead counts as already passed.
constexpr double kGridSlack = 1e-6;

std::int64_t refreshAfter(double now) {
    return static_cast<std::int64_t>(std::floor(now * CADisplayLink::kRefreshRate + kGridSlack)) + 1;
}
double refreshTime(std::int64_t refresh) { return static_cast<double>(refresh) / CADisplayLink::kRefreshRate; }
bool refreshesHeld = false;
}  // namespace

void CADisplayLink::setRefreshesHeld(bool held) { refreshesHeld = held; }

std::shared_ptr<CADisplayLink> CADisplayLink::displayLink(Callback callback) {
    return std::shared_ptr<CADisplayLink>(new CADisplayLink(std::move(callback)));
}

CADisplayLink::~CADisplayLink() {
    if (loop_ && timer_) loop_->cancelTimer(timer_);
}

void CADisplayLink::addToRunLoop(foundation::RunLoop& loop) {
    if (!valid_ || loop_) return;
    loop_ = &loop;
    selfWhileScheduled_ = shared_from_this();
    schedule();
}

void CADisplayLink::invalidate() {
    if (!valid_) return;
    valid_ = false;
    unschedule();
    loop_ = nullptr;
    callback_ = nullptr;
    // May destroy this object: nothing may follow.
    auto self = std::move(selfWhileScheduled_);
}

void CADisplayLink::setFrameInterval(long interval) {
    interval_ = interval < 1 ? 1 : interval;
    sinceFire_ = 0;
}

void CADisplayLink::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    sinceFire_ = 0;
    if (paused) {
        unschedule();
    } else {
        schedule();
    }
}

void CADisplayLink::schedule() {
    if (!loop_ || paused_ || !valid_ || timer_) return;
    std::int64_t refresh = refreshAfter(foundation::now());
    std::weak_ptr<CADisplayLink> weak = weak_from_this();
    timer_ = loop_->addTimer(refreshTime(refresh) - kEarly, 0, [weak, refresh] {
        if (auto self = weak.lock()) self->onRefresh(refresh);
    });
}

void CADisplayLink::unschedule() {
    if (loop_ && timer_) loop_->cancelTimer(timer_);
    timer_ = 0;
}

void CADisplayLink::onRefresh(std::int64_t refresh) {
    timer_ = 0;
    if (!valid_ || paused_) return;
    // Keep the link alive through its callback, which may invalidate it.
    auto self = shared_from_this();
    // The next refresh; ones the loop was too late for are skipped.
    std::int64_t next = std::max(refresh + 1, refreshAfter(foundation::now()));
    std::weak_ptr<CADisplayLink> weak = self;
    timer_ = loop_->addTimer(refreshTime(next) - kEarly, 0, [weak, next] {
        if (auto link = weak.lock()) link->onRefresh(next);
    });
    if (refreshesHeld) return;
    if (++sinceFire_ < interval_) return;
    sinceFire_ = 0;
    timestamp_ = refreshTime(refresh);
    // A copy: the callback may invalidate the link, which drops callback_.
    Callback callback = callback_;
    if (callback) callback(*this);
}

}  // namespace gl
