#include "runtime/core/tasks/Timers.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

Timers::~Timers() { clear(); }

uint32_t Timers::addTimer(bool repeat, int delay, CoreFunction* callback) {
    if (callback) ScriptObject::retain(callback);
    delay = std::max(delay, 0);
    // Made by a timer's callback: the frame is the tick's. Otherwise the timer was made in
    // the frame that the next tick runs (or between frames), and counts from that tick.
    pending_.push_back(Timer{++lastId_, delay, callback, repeat, false, inTick_, now_ + delay});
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

void Timers::tick(float seconds) {
    // Frame times are sums of floats: a due time within a microsecond counts as reached.
    constexpr double kSlack = 0.001;
    if (seconds > 0) now_ += static_cast<double>(seconds) * 1000.0;
    for (Timer& timer : pending_) {
        if (!timer.counting) timer.due = now_ + timer.interval;
        timer.counting = true;
    }
    if (!pending_.empty()) {
        active_.insert(active_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    if (active_.empty()) return;

    bool finished = false;
    std::vector<size_t>& due = due_;
    due.clear();
    for (size_t i = 0; i < active_.size(); ++i) {
        if (active_[i].done)
            finished = true;
        else if (active_[i].due <= now_ + kSlack)
            due.push_back(i);
    }
    // In the order they fall due; the indices are in id order, which breaks ties.
    std::stable_sort(due.begin(), due.end(),
                     [this](size_t a, size_t b) { return active_[a].due < active_[b].due; });

    // Callbacks may add timers (they go to pending_) or remove them (they are only marked),
    // so active_ keeps its size and its elements' places during the visit; one that clears
    // every timer ends it.
    const size_t count = active_.size();
    inTick_ = true;
    for (size_t i : due) {
        if (active_.size() != count) break;
        if (active_[i].done) continue;
        if (CoreFunction* callback = active_[i].callback) {
            // The callback may remove its own timer; it stays alive until the call returns.
            callback->addRef();
            NativeValue result = callback->call(NativeValue::Undefined, nullptr, 0, nullptr);
            NativeValue::release(result);
            callback->releaseRef();
        }
        if (active_.size() != count) break;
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
    }
    inTick_ = false;
    if (finished) {
        auto end = std::remove_if(active_.begin(), active_.end(), [](Timer& timer) {
            if (!timer.done) return false;
            releaseCallback(timer);
            return true;
        });
        active_.erase(end, active_.end());
    }
}

void Timers::clear() {
    for (Timer& timer : pending_) releaseCallback(timer);
    for (Timer& timer : active_) releaseCallback(timer);
    pending_.clear();
    active_.clear();
}

}  // namespace nimbo
