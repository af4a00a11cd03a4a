#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/foundation/Clock.h"

namespace foundation {

namespace {
constexpr double kMinInterval = 0.0001;
// Times this close count as equal: a timer due at 1.0000000000000002 fires when the
// clock reaches 1.0.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

struct RunLoop::Impl {
    struct TimerEntry {
        double fireTime;
        double interval;
        std::shared_ptr<Task> callback;
        // A repeating timer fires at origin + n * interval, computed afresh each time
        // so that rounding never drifts its phase.
        double origin;
        std::int64_t fires = 0;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    // Ordered by (fire time, id): ties fire in creation order.
    std::set<std::pair<double, TimerId>> timerOrder;
    std::map<TimerId, TimerEntry> timers;
    std::map<SourceId, std::shared_ptr<SourcePoll>> sources;
    TimerId nextTimerId = 1;
    SourceId nextSourceId = 1;
    std::thread::id owner = std::this_thread::get_id();
    bool stopRequested = false;
    bool woken = false;
    // The shortest sleep the sources asked for at their last poll; negative: no limit.
    double sourceWaitHint = -1;
    int depth = 0;

    // Pops the earliest timer due at `now`; the caller runs it without the lock.
    std::shared_ptr<Task> takeDueTimer(double now) {
        if (timerOrder.empty()) return nullptr;
        auto first = *timerOrder.begin();
        if (first.first > now + kTimeEpsilon) return nullptr;
        timerOrder.erase(timerOrder.begin());
        auto it = timers.find(first.second);
        if (it == timers.end()) return nullptr;
        auto callback = it->second.callback;
        if (it->second.interval > 0) {
            TimerEntry& t = it->second;
            ++t.fires;
            double next = t.origin + static_cast<double>(t.fires) * t.interval;
            if (next <= now + kTimeEpsilon) {
                // Missed fires are skipped, keeping the timer's phase.
                t.fires = static_cast<std::int64_t>(std::floor((now + kTimeEpsilon - t.origin) / t.interval)) + 1;
                next = t.origin + static_cast<double>(t.fires) * t.interval;
            }
            t.fireTime = next;
            timerOrder.insert({next, first.second});
        } else {
            timers.erase(it);
        }
        return callback;
    }
};

// The main loop lives as long as the process: worker threads (network replies, pool
// tasks) may still post to it while static objects are destroyed at exit.
RunLoop& RunLoop::main() {
    static RunLoop* const loop = new RunLoop();
    return *loop;
}

void RunLoop::resetMain() {
    RunLoop& loop = main();
    std::deque<Task> dropped;
    std::map<TimerId, Impl::TimerEntry> droppedTimers;
    {
        std::lock_guard<std::mutex> lock(loop.impl_->mutex);
        dropped.swap(loop.impl_->tasks);
        droppedTimers.swap(loop.impl_->timers);
        loop.impl_->timerOrder.clear();
        loop.impl_->sources.clear();
        loop.impl_->owner = std::this_thread::get_id();
        loop.impl_->stopRequested = false;
    }
    // Destroyed outside the lock: a task's captures may post again.
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

bool RunLoop::isCurrentThread() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->owner == std::this_thread::get_id();
}

void RunLoop::post(Task task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->tasks.push_back(std::move(task));
        impl_->woken = true;
    }
    impl_->wake.notify_all();
}

TimerId RunLoop::addTimer(double fireTime, double interval, Task callback) {
    if (interval > 0 && interval < kMinInterval) interval = kMinInterval;
    TimerId id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        id = impl_->nextTimerId++;
        impl_->timers[id] = {fireTime, interval, std::make_shared<Task>(std::move(callback)), fireTime};
        impl_->timerOrder.insert({fireTime, id});
        impl_->woken = true;
    }
    impl_->wake.notify_all();
    return id;
}

void RunLoop::cancelTimer(TimerId id) {
    std::shared_ptr<Task> dropped;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    impl_->timerOrder.erase({it->second.fireTime, id});
    dropped = std::move(it->second.callback);
    impl_->timers.erase(it);
}

bool RunLoop::hasTimer(TimerId id) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->timers.count(id) != 0;
}

double RunLoop::nextTimerTime() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->timerOrder.empty() ? -1.0 : impl_->timerOrder.begin()->first;
}

SourceId RunLoop::addSource(SourcePoll poll) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    SourceId id = impl_->nextSourceId++;
    impl_->sources[id] = std::make_shared<SourcePoll>(std::move(poll));
    return id;
}

void RunLoop::removeSource(SourceId id) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->sources.erase(id);
}

bool RunLoop::hasSource(SourceId id) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->sources.count(id) > 0;
}

std::size_t RunLoop::pendingTasks() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->tasks.size();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->woken = true;
    }
    impl_->wake.notify_all();
}

void RunLoop::stop() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopRequested = true;
        impl_->woken = true;
    }
    impl_->wake.notify_all();
}

bool RunLoop::runOnce() {
    bool ran = false;
    // Sources first: they may post tasks (input events) that should run this turn.
    std::vector<std::shared_ptr<SourcePoll>> sources;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& [id, poll] : impl_->sources) sources.push_back(poll);
    }
    double hint = -1;
    for (auto& poll : sources) {
        double h = (*poll)();
        if (h >= 0 && (hint < 0 || h < hint)) hint = h;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->sourceWaitHint = hint;
    }

    // Tasks queued before this point run now, in order; tasks they post wait a turn.
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        batch.swap(impl_->tasks);
    }
    for (auto& task : batch) {
        task();
        ran = true;
    }

    // Due timers, earliest first; one added for "now" by a timer runs in this turn too.
    double now = Clock::current().now();
    for (;;) {
        std::shared_ptr<Task> callback;
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            callback = impl_->takeDueTimer(now);
        }
        if (!callback) break;
        (*callback)();
        ran = true;
    }
    return ran;
}

void RunLoop::advanceManualTo(double target) {
    auto* manual = dynamic_cast<ManualClock*>(&Clock::current());
    for (;;) {
        while (runOnce()) {
        }
        double next = nextTimerTime();
        if (next < 0 || next > target + kTimeEpsilon) break;
        if (manual) manual->setNow(next);
        // A timer in the past (added before the clock moved) fires on this pass.
    }
    if (manual) manual->setNow(target);
    while (runOnce()) {
    }
}

std::shared_ptr<ManualClock> RunLoop::installManualClock(double start) {
    auto clock = std::make_shared<ManualClock>(start);
    clock->setAdvanceHandler([](double target) {
        RunLoop::main().advanceManualTo(target);
    });
    Clock::install(clock);
    return clock;
}

void RunLoop::runFor(double seconds) {
    Clock& clock = Clock::current();
    if (clock.isManual()) {
        advanceManualTo(clock.now() + seconds);
        return;
    }
    double deadline = clock.now() + seconds;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopRequested = false;
    }
    for (;;) {
        runOnce();
        double now = clock.now();
        if (now >= deadline) break;
        std::unique_lock<std::mutex> lock(impl_->mutex);
        if (impl_->stopRequested) break;
        double wait = deadline - now;
        if (!impl_->timerOrder.empty()) wait = std::min(wait, impl_->timerOrder.begin()->first - now);
        if (impl_->sourceWaitHint >= 0) wait = std::min(wait, impl_->sourceWaitHint);
        if (!impl_->tasks.empty()) continue;
        if (wait > 0) {
            impl_->woken = false;
            impl_->wake.wait_for(lock, std::chrono::duration<double>(wait), [&] { return impl_->woken; });
        }
    }
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeout) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeout));
    for (;;) {
        runOnce();
        if (predicate()) return true;
        if (steady_clock::now() >= deadline) return predicate();
        std::unique_lock<std::mutex> lock(impl_->mutex);
        if (!impl_->tasks.empty()) continue;
        double wait = 0.05;
        Clock& clock = Clock::current();
        if (!clock.isManual() && !impl_->timerOrder.empty())
            wait = std::clamp(impl_->timerOrder.begin()->first - clock.now(), 0.0, 0.05);
        if (impl_->sourceWaitHint >= 0) wait = std::min(wait, impl_->sourceWaitHint);
        // Never past the deadline: a short timeout is a short wait.
        wait = std::min(wait, duration<double>(deadline - steady_clock::now()).count());
        impl_->woken = false;
        impl_->wake.wait_for(lock, duration<double>(std::max(wait, 0.0)), [&] { return impl_->woken; });
    }
}

void RunLoop::run() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopRequested = false;
    }
    Clock& clock = Clock::current();
    for (;;) {
        // With a manual clock nothing moves time here: run what is ready, wait for posts.
        runOnce();
        std::unique_lock<std::mutex> lock(impl_->mutex);
        if (impl_->stopRequested) {
            impl_->stopRequested = false;
            return;
        }
        if (!impl_->tasks.empty()) continue;
        double wait = 0.1;
        if (!clock.isManual() && !impl_->timerOrder.empty())
            wait = std::clamp(impl_->timerOrder.begin()->first - clock.now(), 0.0, 0.1);
        if (impl_->sourceWaitHint >= 0) wait = std::min(wait, impl_->sourceWaitHint);
        if (wait <= 0) continue;
        impl_->woken = false;
        impl_->wake.wait_for(lock, std::chrono::duration<double>(wait), [&] { return impl_->woken; });
    }
}

}  // namespace foundation
