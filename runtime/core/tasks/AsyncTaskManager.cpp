#include "runtime/core/tasks/AsyncTaskManager.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/foundation/Clock.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformUtils.h"

namespace nimbo {

namespace {

// One process-wide mutex guards the manager pointer and the main-thread queue, so a post
// from another thread never meets a manager that is being freed.
std::mutex g_mutex;
AsyncTaskManager* g_manager = nullptr;
std::vector<AsyncTaskManager::Callback>* g_callbacks = nullptr;
// Callbacks for the next drain (runOnMainThreadLater), which go first in it.
std::vector<AsyncTaskManager::Callback>* g_later = nullptr;

long long clockMicros() { return std::llround(foundation::Clock::current().now() * 1e6); }

template <class LengthOf>
size_t chooseWorker(size_t count, LengthOf lengthOf) {
    size_t chosen = 0;
    size_t shortest = count ? lengthOf(0) : 0;
    for (size_t i = 1; i < count; ++i) {
        size_t length = lengthOf(i);
        if (length < shortest) {
            chosen = i;
            shortest = length;
        }
    }
    return chosen;
}

}  // namespace

// A task's completion with its argument. One that is never run (its task dropped, its work
// finished after the stop, or its main-thread call dropped with the queue) releases the
// argument instead when the last holder lets go: on the main thread, since every holder
// ends there (in stopWorkers, or in destroy with the main-thread queue).
class AsyncTaskManager::PendingCompletion {
public:
    PendingCompletion(Completion completion, Release release, void* argument)
        : completion_(std::move(completion)), release_(std::move(release)), argument_(argument) {}
    ~PendingCompletion() {
        if (!ran_ && release_) release_(argument_);
    }
    PendingCompletion(const PendingCompletion&) = delete;
    PendingCompletion& operator=(const PendingCompletion&) = delete;

    void run() {
        ran_ = true;
        if (completion_) completion_(argument_);
    }

private:
    Completion completion_;
    Release release_;
    void* argument_;
    bool ran_ = false;
};

class AsyncTaskManager::Worker {
public:
    ~Worker() { join(); }

    bool start() {
        try {
            thread_ = std::thread(&Worker::run, this);
        } catch (const std::system_error&) {
            Log::print(Log::Error, "thread constructor failed");
            return false;
        }
        return true;
    }

    void post(Task task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;  // the task's completion releases its argument here
            queue_.push_back(std::move(task));
            queued_.store(queue_.size(), std::memory_order_relaxed);
        }
        condition_.notify_one();
    }

    // Work that must finish stays queued and runs before the thread ends; the rest is
    // dropped (its completions release their arguments here, on the main thread).
    void requestStop() {
        std::deque<Task> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            std::deque<Task> kept;
            for (Task& task : queue_) (task.atStop == AtStop::Finish ? kept : dropped).push_back(std::move(task));
            queue_.swap(kept);
            queued_.store(queue_.size(), std::memory_order_relaxed);
        }
        condition_.notify_all();
        // The dropped callables are destroyed here, outside the lock.
    }

    void join() {
        if (thread_.joinable()) thread_.join();
    }

    size_t queued() const { return queued_.load(std::memory_order_relaxed); }

private:
    void run() {
        setThreadName("NimboAsyncTask");
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                condition_.wait(lock, [this] { return !queue_.empty() || stop_; });
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
                queued_.store(queue_.size(), std::memory_order_relaxed);
            }
            task.work();
            task.work = nullptr;
            // The completion goes to the main thread in any case, so that it ends there: run
            // while the workers run, else only released when the queue is dropped.
            if (!stop_.load()) {
                AsyncTaskManager::runOnMainThread([pending = std::move(task.pending)] { pending->run(); });
            } else {
                AsyncTaskManager::runOnMainThread([pending = std::move(task.pending)] {});
            }
        }
    }

    std::thread thread_;
    std::deque<Task> queue_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> queued_{0};
};

AsyncTaskManager::~AsyncTaskManager() {
    for (Worker* worker : workers_) delete worker;
}

bool AsyncTaskManager::create() {
    destroy();
    auto* manager = new AsyncTaskManager();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_manager = manager;
    g_callbacks = new std::vector<Callback>();
    g_later = new std::vector<Callback>();
    return true;
}

bool AsyncTaskManager::addWorker(NativeContext* runtime) {
    AsyncTaskManager* manager = g_manager;  // written only on the main thread
    if (!manager || !runtime) return false;
    auto* worker = new Worker();
    if (!worker->start()) {
        delete worker;
        return false;
    }
    manager->workers_.push_back(worker);
    return true;
}

void AsyncTaskManager::postTask(Completion completion, void* argument, Work work, Release release, AtStop atStop) {
    auto pending = std::make_shared<PendingCompletion>(std::move(completion), std::move(release), argument);
    AsyncTaskManager* manager = g_manager;
    if (!manager || manager->workers_.empty() || !work) return;  // released here
    const std::vector<Worker*>& workers = manager->workers_;
    // The queue lengths are read without the workers' locks: they only estimate the load.
    size_t index = chooseWorker(workers.size(), [&](size_t i) { return workers[i]->queued(); });
    workers[index]->post(Task{std::move(work), std::move(pending), atStop});
}

void AsyncTaskManager::runOnMainThread(Callback callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Without a manager (a late callback after the runtime's end) the callable is dropped;
    // the parameter is destroyed after the lock is released.
    if (g_callbacks) g_callbacks->push_back(std::move(callback));
}

void AsyncTaskManager::runOnMainThreadLater(Callback callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_later) g_later->push_back(std::move(callback));
}

void AsyncTaskManager::runMainThreadCallbacks() {
    const long long start = clockMicros();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_later && g_callbacks && !g_later->empty()) {
            g_later->insert(g_later->end(), std::make_move_iterator(g_callbacks->begin()),
                            std::make_move_iterator(g_callbacks->end()));
            g_callbacks->clear();
            g_callbacks->swap(*g_later);
        }
    }
    for (;;) {
        std::vector<Callback> batch;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!g_callbacks || g_callbacks->empty()) return;
            batch.swap(*g_callbacks);
        }
        for (Callback& callback : batch) callback();
        batch.clear();
        if (clockMicros() - start > kBudgetMicros) return;
    }
}

void AsyncTaskManager::stopWorkers() {
    AsyncTaskManager* manager = g_manager;
    if (!manager) return;
    for (Worker* worker : manager->workers_) worker->requestStop();
}

void AsyncTaskManager::destroy() {
    AsyncTaskManager* manager = g_manager;
    if (!manager) return;
    // Every worker is told to stop before any is waited for; no lock is held while
    // waiting, since a worker past its stop test may still post one last completion.
    stopWorkers();
    for (Worker* worker : manager->workers_) worker->join();
    std::vector<Callback>* dropped = nullptr;
    std::vector<Callback>* droppedLater = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dropped = g_callbacks;
        droppedLater = g_later;
        g_callbacks = nullptr;
        g_later = nullptr;
        g_manager = nullptr;
    }
    // Queued callbacks are destroyed without running (outside the lock: what they hold may
    // post as it goes).
    delete dropped;
    delete droppedLater;
    delete manager;
}

bool AsyncTaskManager::exists() { return g_manager != nullptr; }

size_t AsyncTaskManager::workerCount() { return g_manager ? g_manager->workers_.size() : 0; }

size_t AsyncTaskManager::pendingCallbacks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return (g_callbacks ? g_callbacks->size() : 0) + (g_later ? g_later->size() : 0);
}

size_t AsyncTaskManager::leastLoaded(const std::vector<size_t>& queueLengths) {
    return chooseWorker(queueLengths.size(), [&](size_t i) { return queueLengths[i]; });
}

}  // namespace nimbo
