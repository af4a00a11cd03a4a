#include "runtime/core/tasks/AsyncTaskManager.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <iterator>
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

    void post(Completion completion, void* argument, Work work) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            workQueue_.push_back(std::move(work));
            completionQueue_.emplace_back(std::move(completion), argument);
            queued_.store(workQueue_.size(), std::memory_order_relaxed);
        }
        condition_.notify_one();
    }

    void requestStop() {
        std::deque<Work> dropped;
        std::deque<std::pair<Completion, void*>> droppedCompletions;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            dropped.swap(workQueue_);
            droppedCompletions.swap(completionQueue_);
            queued_.store(0, std::memory_order_relaxed);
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
            Work work;
            Completion completion;
            void* argument = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                condition_.wait(lock, [this] { return !workQueue_.empty() || stop_; });
                if (workQueue_.empty()) return;
                work = std::move(workQueue_.front());
                workQueue_.pop_front();
                completion = std::move(completionQueue_.front().first);
                argument = completionQueue_.front().second;
                completionQueue_.pop_front();
                queued_.store(workQueue_.size(), std::memory_order_relaxed);
            }
            work();
            if (!stop_.load() && completion) {
                AsyncTaskManager::runOnMainThread(
                    [completion = std::move(completion), argument] { completion(argument); });
            }
        }
    }

    std::thread thread_;
    std::deque<Work> workQueue_;
    std::deque<std::pair<Completion, void*>> completionQueue_;  // entry i belongs to work i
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

void AsyncTaskManager::postTask(Completion completion, void* argument, Work work) {
    AsyncTaskManager* manager = g_manager;
    if (!manager || manager->workers_.empty() || !work) return;
    const std::vector<Worker*>& workers = manager->workers_;
    // The queue lengths are read without the workers' locks: they only estimate the load.
    size_t index = chooseWorker(workers.size(), [&](size_t i) { return workers[i]->queued(); });
    workers[index]->post(std::move(completion), argument, std::move(work));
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
