#pragma once
// Timers: the runtime's JavaScript timers, on which the built-in scripts build setTimeout
// and setInterval. They have no clock of their own: the frame loop advances them once per
// frame by the frame's time, so a timer fires in the first frame in which its remaining
// time has run out, and at most once per frame. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbo {

class CoreFunction;

class Timers {
public:
    Timers() = default;
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;
    ~Timers();

    bool init() { return true; }

    // A new timer with the next id (the first is 1; ids are never reused). It keeps a
    // protecting reference of the callback and starts counting at the next tick.
    uint32_t addTimer(bool repeat, int delay, CoreFunction* callback);
    // Marks the timer done and releases its callback; false when no timer has the id.
    bool removeTimer(uint32_t id);
    // Advances every timer by the frame time and calls the ones that are due, in id order.
    // Timers added by those calls are first counted in the next tick.
    void tick(float seconds);
    // Releases every callback and forgets every timer.
    void clear();

    // Timers not yet removed by a tick (done ones included).
    size_t size() const { return active_.size() + pending_.size(); }

private:
    struct Timer {
        uint32_t id;
        int interval;  // milliseconds, the delay given at creation
        CoreFunction* callback;
        bool repeat;
        bool done;
        int remaining;  // milliseconds until it fires
    };
    static void releaseCallback(Timer& timer);
    static Timer* find(std::vector<Timer>& list, uint32_t id);

    uint32_t lastId_ = 0;
    std::vector<Timer> active_;   // visited by the tick, in id order
    std::vector<Timer> pending_;  // added since the last tick; ids above every active one
};

}  // namespace nimbo
