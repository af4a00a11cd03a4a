#pragma once
// Timers: the runtime's JavaScript timers, on which the built-in scripts build setTimeout
// and setInterval. They fire in ticks: the frame loop's, and those the host runs between
// frames at the time the next timer falls due (nextDue). A tick calls the timers that fell
// due by the time it began, in the order they fell due (timers due at the same time in id
// order), so a timer fires in the first tick at or after its time, never before it.
//
// Time is the page's clock (performance.now(), in milliseconds): a timer counts from the
// moment it is made, wherever that is (script load, an animation frame, a timer's or a
// request's callback, however long it worked before). Without a clock (tests that step
// frames by hand) the time is the sum of the frame times given to the ticks.
//
// A timer runs at most once a tick. A repeating timer's next beat is a period after the one
// that fired, so that an interval keeps its pace where the ticks come a little late (an
// interval shorter than a frame keeps it through the ticks the host runs between frames);
// when that beat has passed already (after a stall, or a callback that costs more than its
// period), the next is a period from the moment the timer fired, as on the web: the beats
// missed are not run in a burst. A zero-delay timer made by a callback of the tick runs in
// that tick, after the timers already due; as on the web, a timer made by a callback nested
// more than five timers deep (and an interval's beats after its fifth) waits at least 4 ms,
// counted from the moment it was made, so an endless chain gives the tick back. Main thread
// only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace nimbo {

class CoreFunction;

class Timers {
public:
    // The page's clock: milliseconds.
    using Clock = std::function<double()>;

    // Timers whose time is the sum of the ticks' frame times.
    Timers() = default;
    // Timers on the page's clock.
    explicit Timers(Clock clock) : clock_(std::move(clock)) {}
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;
    ~Timers();

    bool init() { return true; }

    // A new timer with the next id (the first is 1; ids are never reused), due `delay`
    // milliseconds from now. It keeps a protecting reference of the callback.
    uint32_t addTimer(bool repeat, int delay, CoreFunction* callback);
    // Marks the timer done and releases its callback; false when no timer has the id. Finds
    // the timer in logarithmic time, however many there are.
    bool removeTimer(uint32_t id);
    // Calls the timers due by now (without a clock, the time first advances by the frame
    // time), as described above.
    void tick(float seconds);
    // Releases every callback and forgets every timer.
    void clear();
    // The time (milliseconds) at which the first timer not yet removed falls due; infinity
    // when there is none.
    double nextDue() const;

    // Timers not yet removed by a tick (done ones included).
    size_t size() const { return active_.size() + pending_.size(); }

private:
    struct Timer {
        uint32_t id;
        int interval;  // milliseconds: the delay given at creation, after the clamp
        CoreFunction* callback;
        bool repeat;
        bool done;
        bool immediate;  // made by a callback of the running tick with no wait: runs in it
        double due;      // the time (milliseconds) at which it fires next
        int nesting;     // how many timers' callbacks made it, one inside the other (1 at the top)
    };
    double now() const { return clock_ ? clock_() : frameTime_; }
    // Whether the timer is to be called in the running tick.
    bool dueInTick(const Timer& timer) const;
    static void releaseCallback(Timer& timer);
    static Timer* find(std::vector<Timer>& list, uint32_t id);
    // The next beat of a repeating timer that just fired at `callTime`.
    static double nextBeat(Timer& timer, double callTime);
    // Puts active_[index] into the tick's due list (`due`) in due order, after `from`.
    void insertDue(std::vector<size_t>& due, size_t from, size_t index);
    // Moves the timers added since the last look to the active ones; those due in this
    // tick join its due list after `from`.
    void activatePending(std::vector<size_t>& due, size_t from);

    Clock clock_;
    uint32_t lastId_ = 0;
    double frameTime_ = 0;        // without a clock: milliseconds of frame time summed over the ticks
    double tickTime_ = 0;         // the time the running (or last) tick began
    bool inTick_ = false;         // a tick is calling timers
    int callNesting_ = 0;         // the nesting of the timer whose callback runs
    uint64_t clears_ = 0;         // counts clear(), which ends a tick's visit
    std::vector<Timer> active_;   // visited by the tick, in id order
    std::vector<Timer> pending_;  // added since the last tick; ids above every active one
    std::vector<size_t> due_;     // the tick's due timers (indices into active_), kept for reuse
};

}  // namespace nimbo
