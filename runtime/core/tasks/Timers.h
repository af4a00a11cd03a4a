#pragma once
// Timers: the runtime's JavaScript timers, on which the built-in scripts build setTimeout
// and setInterval. They have no clock of their own: the frame loop advances them once per
// frame by the frame's time. A timer counts from the frame in which it was made (all script
// runs inside frames) and fires in the first frame at least its delay later, never earlier;
// a repeating timer keeps its pace (a tick that comes late brings the next one closer,
// beats missed altogether are skipped) and fires at most once per frame. Timers due in one
// frame fire in the order they fall due.
//
// Inside a tick, a timer's callback runs at the time the timer fell due. A zero-delay
// timer that a callback makes falls due at that time too, so a chain of them runs on in
// the same frame as a browser runs it between frames, each link after the one that made
// it; past the fifth link a delay below 4 ms counts as 4 ms (as on the web), so a chain
// that never ends advances about four links a frame instead of holding the frame. Main
// thread only.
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
    // protecting reference of the callback; it is first visited by the next tick.
    uint32_t addTimer(bool repeat, int delay, CoreFunction* callback);
    // Marks the timer done and releases its callback; false when no timer has the id.
    bool removeTimer(uint32_t id);
    // Advances the timers' time by the frame time and calls the ones that are due, in the
    // order they fall due (timers due at the same time in id order). A timer added by one
    // of those calls that falls due by the frame's time (a zero delay) is called in the same
    // tick; the others are first visited in the next tick.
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
        bool counting;  // whether `due` is set: from the frame the timer was made in
        double due;     // the timers' time (milliseconds) at which it fires
        int nesting;    // how many timers' callbacks made it, one inside the other (1 at the top)
    };
    static void releaseCallback(Timer& timer);
    static Timer* find(std::vector<Timer>& list, uint32_t id);
    // The next time a repeating timer that fired at `now` is due.
    static double nextBeat(const Timer& timer, double now);
    // Moves the timers added since the last look to the active ones; those due by the
    // frame's time join the tick's due list (`due`, sorted from `from` on).
    void activatePending(std::vector<size_t>& due, size_t from);

    uint32_t lastId_ = 0;
    double now_ = 0;              // milliseconds of frame time summed over the ticks
    bool inTick_ = false;         // a tick is calling timers: new ones count from its time
    double callTime_ = 0;         // the due time of the timer whose callback runs
    int callNesting_ = 0;         // that timer's nesting
    uint64_t clears_ = 0;         // counts clear(), which ends a tick's visit
    std::vector<Timer> active_;   // visited by the tick, in id order
    std::vector<Timer> pending_;  // added since the last tick; ids above every active one
    std::vector<size_t> due_;     // the tick's due timers (indices into active_), kept for reuse
};

}  // namespace nimbo
