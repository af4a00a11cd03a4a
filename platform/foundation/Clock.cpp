/*
 * Keeps the process-wide clock in a shared_ptr slot guarded by a mutex, with a raw atomic pointer
 * cached beside it so current() can read without locking. install() swaps the slot and refreshes
 * that pointer under the same lock. RealClock reads the steady and system clocks, and ManualClock
 * keeps its own time.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace foundation {
namespace {

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Clock>& clockSlot() {
    // Starts as a real clock, so the slot is never empty.
    static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    return clock;
}

// Read without the lock on the hot path; the slot keeps the clock alive.
std::atomic<Clock*> g_current{nullptr};

}  // namespace

Clock& Clock::current() {
    Clock* c = g_current.load(std::memory_order_acquire);
    if (c) return *c;
    std::lock_guard<std::mutex> lock(clockMutex());
    // First call caches the slot's pointer, so later calls return at the atomic load without
    // taking the lock.
    g_current = clockSlot().get();
    return *clockSlot();
}

std::shared_ptr<Clock> Clock::currentShared() {
    std::lock_guard<std::mutex> lock(clockMutex());
    return clockSlot();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(clockMutex());
    if (!clock) clock = std::make_shared<RealClock>();
    clockSlot() = std::move(clock);
    g_current = clockSlot().get();
}

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::wallTime() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double start, double wallStart) : start_(start), wallStart_(wallStart), now_(start) {}

double ManualClock::now() const { return now_; }

// Wall time moves with the monotonic time. With the defaults (start 1000, wallStart 1.7e9), a now
// of 1005 gives 1.7e9 + 5.
double ManualClock::wallTime() const { return wallStart_ + (now_ - start_); }

void ManualClock::advance(double seconds) {
    // A negative step counts as zero. When a handler is attached, advance leaves now_ unchanged
    // and only the handler can move the time.
    double target = now_ + (seconds > 0 ? seconds : 0);
    if (advanceHandler_)
        advanceHandler_(target);
    else
        now_ = target;
}

void ManualClock::setNow(double t) {
    // A t at or before the current time is ignored.
    if (t > now_) now_ = t;
}

void ManualClock::setAdvanceHandler(AdvanceHandler handler) { advanceHandler_ = std::move(handler); }

}  // namespace foundation
