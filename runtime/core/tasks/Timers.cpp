#include "runtime/core/tasks/Timers.h"

#include <algorithm>
#include <limits>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

namespace {

// A browser's clamp: a timer made by a callback nested more than five timers deep (and an
// interval past its fifth beat) waits at least 4 ms.
constexpr int kNestingLimit = 5, kClampedDelay = 4;

int clampedDelay(int delay, int nesting) {
    delay = std::max(delay, 0);
    return nesting > kNestingLimit + 1 ? std::max(delay, kClampedDelay) : delay;
}

}  // namespace

Timers::~Timers() { clear(); }

uint32_t Timers::addTimer(bool repeat, int delay, CoreFunction* callback) {
    if (callback) ScriptObject::retain(callback);
    const int nesting = inTick_ ? callNesting_ + 1 : 1;
    delay = clampedDelay(delay, nesting);
    // Counted from this moment; a timer made by a callback of the running tick that need
    // not wait runs in that tick (the clock has moved past the tick's time meanwhile).
    const bool immediate = inTick_ && delay == 0;
    pending_.push_back(Timer{++lastId_, delay, callback, repeat, false, immediate, now() + delay, nesting});
    return lastId_;
}

void Timers::releaseCallback(Timer& timer) {
    if (CoreFunction* callback = timer.callback) {
        timer.callback = nullptr;
        ScriptObject::release(callback);
    }
}

Timers::Timer* Timers::find(std::vector<Timer>& list, uint32_t id) {
    // Both lists are in id order.
    auto it = std::lower_bound(list.begin(), list.end(), id, [](const Timer& timer, uint32_t wanted) {
        return timer.id < wanted;
    });
    return it != list.end() && it->id == id ? &*it : nullptr;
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

bool Timers::dueInTick(const Timer& timer) const {
    // Frame times are sums of floats: a due time within a microsecond counts as reached.
    // The page's clock needs no such slack beyond its rounding.
    const double slack = clock_ ? 1e-6 : 0.001;
    return !timer.done && (timer.immediate || timer.due <= tickTime_ + slack);
}

double Timers::nextBeat(Timer& timer, double callTime) {
    // Each beat is one nesting level deeper, as the web counts an interval's beats.
    timer.nesting = std::min(timer.nesting + 1, kNestingLimit + 2);
    timer.immediate = false;
    const int period = clampedDelay(timer.interval, timer.nesting);
    // The beat after the one that fired, so that a tick a little late does not slow the
    // pace; when that beat has passed already (a stall: a long load, a collection, a return
    // from the background, or a callback slower than its period), the next one is a period
    // from now, as on the web, rather than a burst of the beats missed.
    const double next = timer.due + period;
    return next > callTime ? next : callTime + period;
}

void Timers::insertDue(std::vector<size_t>& due, size_t from, size_t index) {
    // After the timers due at the same time or earlier: a later id goes after its ties.
    auto at = std::upper_bound(due.begin() + static_cast<std::ptrdiff_t>(from), due.end(), index,
                               [this](size_t a, size_t b) { return active_[a].due < active_[b].due; });
    due.insert(at, index);
}

void Timers::activatePending(std::vector<size_t>& due, size_t from) {
    // Every pending id is above every active one: appending keeps active_ in id order.
    for (Timer& timer : pending_) {
        active_.push_back(timer);
        if (inTick_ && dueInTick(timer)) insertDue(due, from, active_.size() - 1);
    }
    pending_.clear();
}

void Timers::tick(float seconds) {
    if (!clock_ && seconds > 0) frameTime_ += static_cast<double>(seconds) * 1000.0;
    tickTime_ = now();
    std::vector<size_t>& due = due_;
    due.clear();
    activatePending(due, 0);
    if (active_.empty()) return;

    bool finished = false;
    for (size_t i = 0; i < active_.size(); ++i) {
        if (active_[i].done)
            finished = true;
        else if (dueInTick(active_[i]))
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
        callNesting_ = active_[i].nesting;
        const double callStart = now();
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
            // Its next beat is for a later tick: a timer runs at most once a tick.
            timer.due = nextBeat(timer, callStart);
        } else {
            timer.done = true;
            releaseCallback(timer);
            finished = true;
        }
        activatePending(due, position + 1);
    }
    inTick_ = false;
    if (clears_ != clears) return;
    // Timers made in the tick wait for the next one like any other.
    for (Timer& timer : active_) timer.immediate = false;
    if (finished) {
        auto end = std::remove_if(active_.begin(), active_.end(), [](Timer& timer) {
            if (!timer.done) return false;
            releaseCallback(timer);
            return true;
        });
        active_.erase(end, active_.end());
    }
}

double Timers::nextDue() const {
    double next = std::numeric_limits<double>::infinity();
    for (const std::vector<Timer>* list : {&active_, &pending_})
        for (const Timer& timer : *list)
            if (!timer.done) next = std::min(next, timer.due);
    return next;
}

void Timers::clear() {
    ++clears_;
    for (Timer& timer : pending_) releaseCallback(timer);
    for (Timer& timer : active_) releaseCallback(timer);
    pending_.clear();
    active_.clear();
    inTick_ = false;
}

}  // namespace nimbo
