/*
 * Runs every queue on one of two executors. The main queue and all timed work go to the main run
 * loop; everything else goes to one process-wide pool of detached worker threads. PoolQueue orders
 * its own items and hands the ready ones to the pool; each finished item frees its slot and pumps
 * the queue again. after() and TimerSource both park work in the main run loop's timer list and
 * forward it to their queue when it falls due. TimerSource reaches itself through a weak pointer,
 * so a destroyed source stops firing.
 */
#include "platform/foundation/Dispatch.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"

namespace foundation::dispatch {
namespace {

// The worker threads behind every queue except the main one. Started on first use
// and left running for the life of the process.
class ThreadPool {
public:
    static ThreadPool& shared() {
        // Uses at least four threads, even when hardware_concurrency reports fewer or 0. The pool
        // is created with new and never deleted, so the detached threads never outlive it.
        static ThreadPool* pool = new ThreadPool(std::max(4u, std::thread::hardware_concurrency()));
        return *pool;
    }

    void submit(Task task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        // Notifies after unlocking, so the woken worker does not block on the mutex.
        cv_.notify_one();
    }

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }

private:
    explicit ThreadPool(unsigned n) {
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
        // Detached because the workers loop forever and are never joined.
        for (auto& t : threads_) t.detach();
    }

    void work() {
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // The predicate makes a spurious wakeup go back to waiting.
                cv_.wait(lock, [&] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Runs outside the lock, so other workers can take tasks meanwhile.
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    std::vector<std::thread> threads_;
};

class MainQueue final : public Queue {
public:
    void async(Task task) override { RunLoop::main().post(std::move(task)); }
    void sync(Task task) override {
        // On the main thread the task runs inline. Posting it and waiting would block the very
        // loop that has to run it.
        if (RunLoop::main().isCurrentThread()) {
            task();
            return;
        }
        Queue::sync(std::move(task));
    }
    bool isMain() const override { return true; }
    std::string label() const override { return "com.apple.main-thread"; }
};

class GlobalQueue final : public Queue {
public:
    void async(Task task) override { ThreadPool::shared().submit(std::move(task)); }
    // Nothing orders a global queue's blocks: the caller runs the block itself.
    void sync(Task task) override { task(); }
    std::string label() const override { return "global"; }
};

// Serial and concurrent queues share one scheduler: items wait in order; a plain item
// may start while no barrier runs (and, when serial, nothing runs); a barrier starts
// only when nothing runs. A sync item runs on the thread that waits for it, not on a pool
// thread, so pool threads that all wait on one queue cannot starve it.
class PoolQueue final : public Queue, public std::enable_shared_from_this<PoolQueue> {
public:
    PoolQueue(std::string label, bool serial) : label_(std::move(label)), serial_(serial) {}

    void async(Task task) override { enqueue(std::move(task), false); }
    // On a serial queue a barrier is queued as a plain item, since only one item runs at a time
    // anyway.
    void barrierAsync(Task task) override { enqueue(std::move(task), !serial_); }
    void sync(Task task) override {
        auto turn = std::make_shared<SyncTurn>();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A sync item carries no task, only a turn. The caller's own thread runs the block
            // once pump marks the turn started.
            items_.push_back({nullptr, false, turn});
        }
        pump();
        {
            std::unique_lock<std::mutex> lock(turn->mutex);
            turn->cv.wait(lock, [&] { return turn->started; });
        }
        task();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The caller frees the slot itself, because no pool wrapper ran this block.
            --running_;
        }
        // Pumps again so the items queued behind the sync block can start.
        pump();
    }
    std::string label() const override { return label_; }

private:
    // Tells a thread waiting in sync that its block may start.
    struct SyncTurn {
        std::mutex mutex;
        std::condition_variable cv;
        bool started = false;
    };
    struct Item {
        Task task;
        bool barrier;
        std::shared_ptr<SyncTurn> turn;
    };

    void enqueue(Task task, bool barrier) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_back({std::move(task), barrier, nullptr});
        }
        pump();
    }

    void pump() {
        std::vector<Item> start;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Example on a concurrent queue with items A, B, barrier C and D, and nothing running:
            // A and B start, then C stops the loop because running_ is 2. When both finish, the
            // last pump starts C alone, and barrierRunning_ holds D back until C ends.
            while (!items_.empty() && !barrierRunning_) {
                Item& next = items_.front();
                if (next.barrier) {
                    if (running_ > 0) break;
                    barrierRunning_ = true;
                } else if (serial_ && running_ > 0) {
                    break;
                }
                // Counts every started item, sync ones included. The pool wrapper or sync() lowers
                // the count again.
                ++running_;
                start.push_back(std::move(next));
                items_.pop_front();
                // A serial queue starts at most one item per pump, and a barrier ends the batch.
                if (serial_ || start.back().barrier) break;
            }
        }
        // The captured self keeps the queue alive until each submitted item has run and pumped.
        auto self = shared_from_this();
        for (auto& item : start) {
            // Items are dispatched after the lock is released, so waking a sync waiter or
            // submitting to the pool never holds mutex_.
            if (item.turn) {
                {
                    std::lock_guard<std::mutex> lock(item.turn->mutex);
                    item.turn->started = true;
                }
                item.turn->cv.notify_one();
                continue;
            }
            ThreadPool::shared().submit([self, task = std::move(item.task), barrier = item.barrier] {
                task();
                {
                    std::lock_guard<std::mutex> lock(self->mutex_);
                    --self->running_;
                    if (barrier) self->barrierRunning_ = false;
                }
                self->pump();
            });
        }
    }

    std::string label_;
    bool serial_;
    std::mutex mutex_;
    std::deque<Item> items_;
    int running_ = 0;
    bool barrierRunning_ = false;
};

}  // namespace

void Queue::sync(Task task) {
    // The lambda captures the task and the promise by reference. This is valid because this frame
    // blocks on the future until set_value.
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        task();
        done.set_value();
    });
    future.wait();
}

// Both live as long as the process, like the threads that use them.
QueuePtr mainQueue() {
    // The pointer is never deleted, so the queue is never destroyed when the process exits.
    static const QueuePtr* const q = new QueuePtr(std::make_shared<MainQueue>());
    return *q;
}

QueuePtr globalQueue() {
    static const QueuePtr* const q = new QueuePtr(std::make_shared<GlobalQueue>());
    return *q;
}

QueuePtr createSerialQueue(const std::string& label) { return std::make_shared<PoolQueue>(label, true); }

QueuePtr createConcurrentQueue(const std::string& label) { return std::make_shared<PoolQueue>(label, false); }

unsigned poolSize() { return ThreadPool::shared().size(); }

void after(double seconds, const QueuePtr& queue, Task task) {
    // A negative delay counts as zero. Example: at clock time 100, after(2.5, q, t) adds a
    // one-shot timer at 102.5.
    double fire = Clock::current().now() + std::max(0.0, seconds);
    if (queue->isMain()) {
        RunLoop::main().addTimer(fire, 0, std::move(task));
        return;
    }
    // For other queues the timer only forwards the task to the queue's async, so the task runs on
    // that queue, not on the main loop.
    RunLoop::main().addTimer(fire, 0, [queue, task = std::move(task)]() mutable { queue->async(std::move(task)); });
}

void returnFreedMemory() {
#ifdef __GLIBC__
    // malloc_trim(0) returns free heap pages to the system. On other C libraries this function
    // does nothing.
    malloc_trim(0);
#endif
}

std::shared_ptr<TimerSource> TimerSource::create(QueuePtr queue) {
    return std::shared_ptr<TimerSource>(new TimerSource(std::move(queue)));
}

TimerSource::TimerSource(QueuePtr queue) : queue_(std::move(queue)) {}

TimerSource::~TimerSource() {
    // Only removes the pending timer; no cancel handler is run from here.
    if (timer_) RunLoop::main().cancelTimer(timer_);
}

void TimerSource::setTimer(double delay, double interval) {
    TimerId old;
    bool reschedule;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delay_ = delay;
        interval_ = interval;
        // Only a resumed, uncancelled source is rescheduled. Otherwise the new delay and interval
        // wait for resume().
        reschedule = resumed_ && !cancelled_;
        old = timer_;
        timer_ = 0;
    }
    if (old) RunLoop::main().cancelTimer(old);
    if (reschedule) schedule();
}

void TimerSource::setEventHandler(Task handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void TimerSource::setCancelHandler(Task handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelHandler_ = std::move(handler);
}

void TimerSource::resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Resuming works once: repeated calls, and calls after cancel, return here.
        if (resumed_ || cancelled_) return;
        resumed_ = true;
    }
    schedule();
}

void TimerSource::schedule() {
    // The timer holds only a weak pointer, so it does not keep the source alive. After the last
    // reference goes, fire returns at the lock.
    std::weak_ptr<TimerSource> weak = weak_from_this();
    double delay, interval;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delay = delay_;
        interval = interval_;
    }
    auto fire = [weak] {
        auto self = weak.lock();
        if (!self) return;
        Task handler;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->cancelled_) return;
            // Copied under the lock and called unlocked, so the handler may itself call cancel or
            // setTimer.
            handler = self->handler_;
        }
        if (!handler) return;
        if (self->queue_->isMain())
            handler();
        else
            self->queue_->async([weak, handler] {
                auto s = weak.lock();
                // Checked again on the target queue, because cancel may come between the timer
                // firing and the block running.
                if (s && !s->isCancelled()) handler();
            });
    };
    // An interval of zero or less is passed as 0, which makes a one-shot timer.
    TimerId id = RunLoop::main().addTimer(Clock::current().now() + std::max(0.0, delay), interval > 0 ? interval : 0,
                                          fire);
    std::lock_guard<std::mutex> lock(mutex_);
    timer_ = id;
}

void TimerSource::cancel() {
    Task cancelHandler;
    TimerId timer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        timer = timer_;
        timer_ = 0;
        cancelHandler = std::move(cancelHandler_);
        // Drops the event handler so that whatever it captured is released.
        handler_ = nullptr;
    }
    if (timer) RunLoop::main().cancelTimer(timer);
    // The cancel handler runs on the source's queue, not on the thread that called cancel.
    if (cancelHandler) queue_->async(std::move(cancelHandler));
}

bool TimerSource::isCancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

}  // namespace foundation::dispatch
