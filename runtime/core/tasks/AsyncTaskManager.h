#pragma once
// AsyncTaskManager: the runtime's worker pool and its main-thread task queue.
//
// Slow work (image decoding, resource reads, file-system operations) runs on worker
// threads named "NimboAsyncTask"; each task goes to the worker with the fewest queued
// tasks. A task's completion comes back to the main thread through the main-thread queue,
// which the frame loop drains with a 16 ms budget. Threads the runtime does not own (HTTP
// callbacks, the WebSocket queue, the host bridge) post to the same queue.
//
// One manager exists at a time, reached through the static functions. create, addWorker,
// postTask, runMainThreadCallbacks and destroy belong to the main thread; runOnMainThread
// may be called from any thread, also when no manager exists (the callable is dropped).
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace nimbo {

class NativeContext;

class AsyncTaskManager {
public:
    using Work = std::function<void()>;
    using Completion = std::function<void(void* argument)>;
    using Callback = std::function<void()>;

    // The main thread's budget per drain, in microseconds, tested between batches.
    static constexpr long long kBudgetMicros = 16000;

    // Destroys an existing manager, then makes an empty one.
    static bool create();
    // Starts one more worker; false without a manager or a runtime, or when the thread
    // cannot be started (reported to the log).
    static bool addWorker(NativeContext* runtime);
    // Frees what a completion would have freed, when the completion will never run.
    using Release = std::function<void(void* argument)>;
    // What becomes of a queued task whose worker stops (the runtime's end, a reload).
    enum class AtStop {
        Drop,    // it never runs
        Finish,  // its work still runs (a file write the game asked for lands)
    };

    // Queues the work on the least-loaded worker. After the work has run (on the worker),
    // the completion, when set, runs with the argument on the main thread during a later
    // runMainThreadCallbacks, unless the worker was stopped in between. Without a manager
    // or a worker, or on a stopped worker, the task is dropped. Whenever the completion does
    // not run (the task dropped, its work finished after the stop, or its call still queued
    // when the manager goes), `release` runs with the argument instead, on the main thread,
    // by the end of destroy at the latest.
    static void postTask(Completion completion, void* argument, Work work, Release release = {},
                         AtStop atStop = AtStop::Drop);
    // Queues a callable for the main thread; an empty callable is ignored.
    static void runOnMainThread(Callback callback);
    // Queues a callable for the next runMainThreadCallbacks (the next frame's drain), never
    // for a later batch of the drain under way: work that has had its time in this frame
    // goes on in the next. Such callables go first in that drain.
    static void runOnMainThreadLater(Callback callback);
    // Runs the queued callbacks in batches: the whole queue is taken at once and run to its
    // end; another batch follows while no more than the budget has passed since the call
    // began. Callbacks posted meanwhile, by other threads or by the callbacks themselves,
    // run in a later batch or in the next call.
    static void runMainThreadCallbacks();
    // Stops every worker without waiting: their queued tasks are dropped without running
    // either callable (but for those that must finish, whose work still runs), and no work
    // item will post its completion. The first step of destroy.
    static void stopWorkers();
    // Stops the workers and waits for them (and the work that must finish), drops the queued
    // main-thread callbacks without running them (completions release their arguments), and
    // frees the manager.
    static void destroy();

    static bool exists();
    static size_t workerCount();
    // Main-thread callbacks waiting to run (those for the next drain included).
    static size_t pendingCallbacks();
    // The worker that the next task goes to, given the queue lengths in creation order:
    // the first one with the strictly smallest length.
    static size_t leastLoaded(const std::vector<size_t>& queueLengths);

private:
    class PendingCompletion;
    struct Task {
        Work work;
        std::shared_ptr<PendingCompletion> pending;
        AtStop atStop = AtStop::Drop;
    };
    class Worker;
    AsyncTaskManager() = default;
    ~AsyncTaskManager();

    std::vector<Worker*> workers_;
};

}  // namespace nimbo
