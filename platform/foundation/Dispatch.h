#pragma once
// Dispatch queues in the phone platform's style: the main queue (the main run loop),
// global concurrent queues on a thread pool, serial queues, concurrent queues with
// barrier blocks, dispatch-after and timer sources on the current clock. Timed work
// waits in the main run loop's timer list, so the main run loop must be running.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace foundation::dispatch {

class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(Task task) = 0;
    // On a concurrent queue the block waits for the running blocks, runs alone, and
    // holds back the blocks queued after it. Elsewhere it is a plain async.
    virtual void barrierAsync(Task task) { async(std::move(task)); }
    // Runs the task on the queue and waits for it (inline when already on the main
    // thread for the main queue).
    virtual void sync(Task task);
    virtual bool isMain() const { return false; }
    virtual std::string label() const = 0;
};

using QueuePtr = std::shared_ptr<Queue>;

QueuePtr mainQueue();
QueuePtr globalQueue();
QueuePtr createSerialQueue(const std::string& label);
QueuePtr createConcurrentQueue(const std::string& label);

// Runs the task on the queue once `seconds` of the current clock have passed.
void after(double seconds, const QueuePtr& queue, Task task);

// Hands the memory the process freed back to the system (the allocator would otherwise
// keep the pages of a large structure freed on another thread for that thread).
void returnFreedMemory();

// Lets go of a large object on a global queue, then hands what it held back to the
// system: freeing a list of 100,000 records takes a while, and not on the main thread.
template <class T>
void releaseInBackground(std::shared_ptr<T> object) {
    if (!object) return;
    globalQueue()->async([object = std::move(object)]() mutable {
        object.reset();
        returnFreedMemory();
    });
}

// A timer source: fires its handler on its queue at start, then every interval, until
// cancelled. Destroying the last reference cancels it.
class TimerSource : public std::enable_shared_from_this<TimerSource> {
public:
    static std::shared_ptr<TimerSource> create(QueuePtr queue);
    ~TimerSource();
    // First fire after `delay` seconds; interval <= 0 fires once.
    void setTimer(double delay, double interval);
    void setEventHandler(Task handler);
    void setCancelHandler(Task handler);
    void resume();
    void cancel();
    bool isCancelled() const;

private:
    explicit TimerSource(QueuePtr queue);
    void schedule();
    QueuePtr queue_;
    mutable std::mutex mutex_;
    Task handler_;
    Task cancelHandler_;
    double delay_ = 0;
    double interval_ = 0;
    TimerId timer_ = 0;
    bool cancelled_ = false;
    bool resumed_ = false;
};

// Runs fn exactly once for the flag, whatever thread calls first.
using OnceFlag = std::once_flag;
inline void once(OnceFlag& flag, const std::function<void()>& fn) { std::call_once(flag, fn); }

// Number of threads of the global pool.
unsigned poolSize();

}  // namespace foundation::dispatch
