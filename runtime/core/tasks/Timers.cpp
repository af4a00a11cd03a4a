#include "runtime/core/tasks/Timers.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

Timers::~Timers() { clear(); }

uint32_t Timers::addTimer(bool repeat, int delay, CoreFunction* callback) {
    // A browser's clamp: a timer made by a callback nested more than five timers deep waits
    // at least 4 ms.
    constexpr int kNestingLimit = 5, kClampedDelay = 4;
    if (callback) ScriptObject::retain(callback);
    const bool immediate = delay <= 0;
    delay = std::max(delay, 0);
    const int nesting = inTick_ ? callNesting_ + 1 : 1;
    if (nesting > kNestingLimit + 1) delay = std::max(delay, kClampedDelay);
    // Made by a timer's callback: a zero delay counts from the time that timer fell due, so
    // that a chain runs on in this tick; another delay counts from the tick's time. Made
    // elsewhere: in the frame that the next tick runs (or between frames), it counts from
    // that tick.
    const double from = inTick_ && immediate ? callTime_ : now_;
    pending_.push_back(Timer{++lastId_, delay, callback, repeat, false, inTick_, from + delay, nesting});
    return lastId_;
}

void Timers::releaseCallback(Timer& timer) {
    if (CoreFunction* callback = timer.callback) {
        timer.callback = nullptr;
        ScriptObject::release(callback);
    }
}

Timers::Timer* Timers::find(std::vector<Timer>& list, uint32_t id) {
    for (Timer& timer : list)
        if (timer.id == id) return &timer;
    return nullptr;
}

bool Timers::removeTimer(uint32_t id) {
    // Every pending id is above every active one, so the id tells which list to search.
    bool inPending = active_.empty() || id > active_.back().id;
    Timer* timer = find(inPending ? pending_ : active_, id);
    if (!timer) return false;
    timer->done = true;
    releaseCallback(*timer);
    return true;
}

double Timers::nextBeat(const Timer& timer, double now) {
    if (timer.interval <= 0) return now;
    // The beat after the one that fired, so that a late tick does not slow the pace; beats
    // that passed while the timer waited are skipped rather than fired one per frame.
    double next = timer.due + timer.interval;
    if (next <= now) next += (std::floor((now - next) / timer.interval) + 1) * timer.interval;
    return next;
}

// Frame times are sums of floats: a due time within a microsecond counts as reached.
constexpr double kDueSlack = 0.001;

void Timers::activatePending(std::vector<size_t>& due, size_t from) {
    // Every pending id is above every active one: appending keeps active_ in id order.
    for (Timer& timer : pending_) {
        if (!timer.counting) timer.due = now_ + timer.interval;
        timer.counting = true;
        active_.push_back(timer);
        if (timer.done || timer.due > now_ + kDueSlack) continue;
        // In due order after the timers already called; a later id goes after its ties.
        const size_t index = active_.size() - 1;
        auto at = std::upper_bound(due.begin() + static_cast<std::ptrdiff_t>(from), due.end(), index,
                                   [this](size_t a, size_t b) { return active_[a].due < active_[b].due; });
        due.insert(at, index);
    }
    pending_.clear();
}

void Timers::tick(float seconds) {
    if (seconds > 0) now_ += static_cast<double>(seconds) * 1000.0;
    std::vector<size_t>& due = due_;
    due.clear();
    activatePending(due, 0);
    if (active_.empty()) return;

    bool finished = false;
    due.clear();
    for (size_t i = 0; i < active_.size(); ++i) {
        if (active_[i].done)
            finished = true;
        else if (active_[i].due <= now_ + kDueSlack)
            due.push_back(i);
    }
    // In the order they fall due; the indices are in id order, which breaks ties.
    std::stable_sort(due.begin(), due.end(),
                     [this](size_t a, size_t b) { return active_[a].due < active_[b].due; });

    // Callbacks may add timers (they go to pending_ and join active_ after the call) or
    // remove them (they are only marked), so active_ keeps its elements' places during the
    // visit; one that clears every timer ends it.
    const uint64_t clears = clears_;
    inTick_ = true;
    for (size_t position = 0; position < due.size(); ++position) {
        const size_t i = due[position];
        if (active_[i].done) continue;
        callTime_ = active_[i].due;
        callNesting_ = active_[i].nesting;
        if (CoreFunction* callback = active_[i].callback) {
            // The callback may remove its own timer; it stays alive until the call returns.
            callback->addRef();
            NativeValue result = callback->call(NativeValue::Undefined, nullptr, 0, nullptr);
            NativeValue::release(result);
            callback->releaseRef();
        }
        if (clears_ != clears) break;
        Timer& timer = active_[i];
        if (timer.done) {
            finished = true;
        } else if (timer.repeat) {
            timer.due = nextBeat(timer, now_);
        } else {
            timer.done = true;
            releaseCallback(timer);
            finished = true;
        }
        activatePending(due, position + 1);
    }
    inTick_ = false;
    if (finished && clears_ == clears) {
        auto end = std::remove_if(active_.begin(), active_.end(), [](Timer& timer) {
            if (!timer.done) return false;
            releaseCallback(timer);
            return true;
        });
        active_.erase(end, active_.end());
    }
}

void Timers::clear() {
    ++clears_;
    for (Timer& timer : pending_) releaseCallback(timer);
    for (Timer& timer : active_) releaseCallback(timer);
    pending_.clear();
    active_.clear();
}

}  // namespace nimbo
