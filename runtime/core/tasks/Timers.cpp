#include "runtime/core/tasks/Timers.h"

#include <algorithm>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

Timers::~Timers() { clear(); }

uint32_t Timers::addTimer(bool repeat, int delay, CoreFunction* callback) {
    if (callback) ScriptObject::retain(callback);
    pending_.push_back(Timer{++lastId_, delay, callback, repeat, false, delay});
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

void Timers::tick(float seconds) {
    if (!pending_.empty()) {
        active_.insert(active_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    if (active_.empty()) return;
    const int elapsed = static_cast<int>(seconds * 1000.0f);
    bool finished = false;
    // Callbacks may add timers (they go to pending_) or remove them (they are only marked),
    // so active_ keeps its size and its elements' places during the visit.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        if (active_[i].done) {
            finished = true;
            continue;
        }
        active_[i].remaining -= elapsed;
        if (active_[i].remaining > 0) continue;
        if (CoreFunction* callback = active_[i].callback) {
            // The callback may remove its own timer; it stays alive until the call returns.
            callback->addRef();
            NativeValue result = callback->call(NativeValue::Undefined, nullptr, 0, nullptr);
            NativeValue::release(result);
            callback->releaseRef();
        }
        Timer& timer = active_[i];
        if (timer.repeat) {
            timer.remaining = timer.interval;
        } else {
            timer.done = true;
            releaseCallback(timer);
            finished = true;
        }
    }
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
