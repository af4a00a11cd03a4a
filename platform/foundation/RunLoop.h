#pragma once
// The main thread's run loop: a FIFO main queue fed from any thread, timers on the
// current clock, and polled sources (window events, the display link's backend).
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace foundation {

using Task = std::function<void()>;
using TimerId = std::uint64_t;
using SourceId = std::uint64_t;

class RunLoop {
public:
    // The run loop of the main thread: the thread that first asked for it, or the
    // thread that last called resetMain().
    static RunLoop& main();
    // Tests: drops every task, timer and source, and makes the calling thread the main one.
    static void resetMain();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    bool isCurrentThread() const;

    // Queues a task; it runs on a later turn of the loop, never inside this call.
    void post(Task task);

    // A timer that fires at fireTime (clock seconds); interval > 0 repeats it. Callable
    // from any thread. A repeating timer keeps its phase and skips the fires it missed.
    TimerId addTimer(double fireTime, double interval, Task callback);
    void cancelTimer(TimerId id);
    bool hasTimer(TimerId id) const;
    // Fire time of the next timer, or a negative number when there is none.
    double nextTimerTime() const;

    // A source is polled once per turn of the loop. Its poll may return how long the
    // loop may sleep before the next poll (seconds); a negative value means "no limit".
    using SourcePoll = std::function<double()>;
    SourceId addSource(SourcePoll poll);
    void removeSource(SourceId id);
    bool hasSource(SourceId id) const;

    // Runs until stop().
    void run();
    void stop();
    // Runs for the given seconds of the current clock. With the manual clock time is
    // moved from timer to timer, running everything that falls due in order, with no
    // real waiting.
    void runFor(double seconds);
    // Runs until predicate() holds or the timeout (real seconds) passes; returns the
    // predicate's last value. It never moves a manual clock.
    bool runUntil(const std::function<bool()>& predicate, double timeout);
    // One turn without waiting: sources, queued tasks, due timers. Returns whether
    // anything ran.
    bool runOnce();

    // Pending task count (for tests and diagnostics).
    std::size_t pendingTasks() const;

    // Wakes a loop that waits for work (called by post and addTimer already).
    void wakeUp();

    // Installs a manual clock whose advance() runs this process's main run loop up to
    // the new time (tests, and headless runs with a manual clock).
    static std::shared_ptr<class ManualClock> installManualClock(double start = 1000.0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    void advanceManualTo(double target);
};

}  // namespace foundation
