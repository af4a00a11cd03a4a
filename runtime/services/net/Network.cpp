#include "runtime/services/net/Network.h"

#include <atomic>
#include <cstdlib>
#include <set>

#include "platform/foundation/Dispatch.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/HandleTable.h"
#include "runtime/services/net/HttpRequest_oc_impl.h"
#include "runtime/services/net/HttpTask.h"
#include "runtime/services/net/IUrlTaskCallback.h"
#include "runtime/services/net/NetworkListener.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

namespace {

// Network's side of a transfer: answers of asynchronous requests go to the main thread,
// the completion of a synchronous one wakes its waiting caller.
class NetworkTaskCallback : public IUrlTaskCallback {
public:
    NetworkTaskCallback(bool async, Network* network, NetworkListener* listener, std::weak_ptr<int> alive)
        : async_(async), network_(network), listener_(listener), alive_(std::move(alive)) {}
    ~NetworkTaskCallback() override { delete listener_; }

    NetworkListener* listener() const { return listener_; }
    NetworkListener* takeListener() { return std::exchange(listener_, nullptr); }
    bool async() const { return async_; }

    void onHeader(const std::string& json, long status) override {
        if (!async_) {
            // Kept for the waiting caller, which hands it on before the final call: without
            // it a synchronous caller could not tell an error page from the resource.
            syncHeaderJson_ = json;
            syncStatus_ = status;
            return;
        }
        NetworkListener* listener = listener_;
        HttpTask* task = currentTask_;
        post(task, [listener, json, status] { listener->onHeader(json, status); });
    }
    void saveCache(const std::string& bodyPath, const HttpResponseHeader& headers, long status) override {
        saveCacheHeaders(bodyPath, headers, status);
    }
    // A body arrives in many pieces: the main thread hears the latest count, once for all
    // the pieces that came while it had not yet heard the last.
    void onProgress(std::int64_t loaded, std::int64_t total) override {
        if (!async_) return;
        loaded_ = loaded;
        total_ = total;
        if (progressPending_.exchange(true)) return;
        NetworkListener* listener = listener_;
        post(currentTask_, [this, listener] {
            progressPending_ = false;
            listener->onProgress(loaded_, total_);
        });
    }
    void onComplete(int result, HttpTask* task) override {
        if (async_) {
            Network* network = network_;
            post(task, [network, result, task] { network->finish(result, task); });
            return;
        }
        std::lock_guard<std::mutex> lock(network_->syncMutex());
        task->waiting = false;
        network_->syncCondition().notify_all();
    }

    // A synchronous request's last response headers, on the caller's thread after the
    // wait (the transfer wrote them before it woke the caller).
    void deliverSyncHeader(NetworkListener& listener) const {
        if (syncStatus_ != 0) listener.onHeader(syncHeaderJson_, syncStatus_);
    }

    // The task this callback belongs to (set once the task exists).
    HttpTask* currentTask_ = nullptr;

private:
    // Runs fn on the main thread while Network and the request still exist.
    void post(HttpTask* task, std::function<void()> fn) {
        std::weak_ptr<int> alive = alive_;
        Network* network = network_;
        AsyncTaskManager::runOnMainThread([alive, network, task, fn = std::move(fn)] {
            if (alive.expired() || !network->isLive(task)) return;
            fn();
        });
    }

    bool async_;
    Network* network_;
    NetworkListener* listener_;
    std::weak_ptr<int> alive_;
    std::string syncHeaderJson_;
    long syncStatus_ = 0;
    std::atomic<bool> progressPending_{false};
    std::atomic<std::int64_t> loaded_{0};
    std::atomic<std::int64_t> total_{0};
};

NetworkTaskCallback* callbackOf(HttpTask* task) { return static_cast<NetworkTaskCallback*>(task->callback); }

}  // namespace

// The requests of one Network: every live request, the ones whose transfers run, the
// platform objects of paused transfers, and the delegate queue of all transfers. A serial
// queue keeps each transfer's callbacks (and its file writes) in order.
class RequestRegistry {
public:
    bool running = false;
    std::set<HttpTask*> live;
    std::set<HttpTask*> inFlight;
    std::set<std::shared_ptr<HttpRequest_oc_impl>> paused;
    foundation::dispatch::QueuePtr queue;

    // Starts (or starts again) a transfer. False when it could not start.
    bool start(HttpTask* task) {
        if (!running) return false;
        if (task->platform) {
            paused.erase(task->platform);
            task->platform->clean();
            task->platform.reset();
        }
        inFlight.insert(task);
        auto object = HttpRequest_oc_impl::create();
        if (!task->open(object)) return false;
        object->download(task, queue);
        return true;
    }
    void pause() {
        for (HttpTask* task : inFlight) {
            if (!task->platform) continue;
            task->platform->pause();
            paused.insert(task->platform);
        }
    }
    void resume() {
        for (const auto& object : paused) object->resume();
        paused.clear();
    }
    void cancelAll() {
        running = false;
        for (HttpTask* task : live) {
            if (task->platform) task->platform->cancel();
            delete task;  // releases the platform object and the listener, uncalled
        }
        live.clear();
        inFlight.clear();
        paused.clear();
    }
    void finishOne(HttpTask* task) {
        live.erase(task);
        inFlight.erase(task);
        if (task->platform) paused.erase(task->platform);
        delete task;
    }
};

Network::Network(ScriptEngineHost* runtime)
    : runtime_(runtime),
      resourceCache_(runtime ? runtime->runtimeMode() : 0),
      registry_(std::make_unique<RequestRegistry>()),
      alive_(std::make_shared<int>(0)) {
    const char* option = RuntimeOptions::get("defaultTimeout");
    defaultTimeout_ = option ? static_cast<unsigned>(std::strtoul(option, nullptr, 10)) : 0;
    Log::print(Log::Debug, "Network defaultTimeout: %u", defaultTimeout_);
}

Network::~Network() {
    registry_->cancelAll();
    alive_.reset();
}

bool Network::init() {
    resourceCache_.setPreloadPath(RuntimeOptions::get("preloadPath"));
    registry_->queue = foundation::dispatch::createSerialQueue("com.nimbo.network");
    registry_->running = true;
    return true;
}

size_t Network::liveRequests() const { return registry_->live.size(); }

bool Network::isLive(HttpTask* task) const { return registry_->live.count(task) != 0; }

long Network::request(RequestInfo* info, NetworkListener* listener) { return makeRequest(info, listener, true); }

long Network::requestSync(RequestInfo* info, NetworkListener* listener) {
    return makeRequest(info, listener, false);
}

bool Network::prepareFromCache(HttpTask* task) {
    RequestInfo* info = task->info;
    if (!info->savePath.empty() || !info->writesFile()) return false;
    ResolvedResource resolved;
    bool found = info->checkCacheFreshness ? resourceCache_.resolveFresh(info->url, &resolved)
                                           : resourceCache_.resolve(info->url, &resolved);
    if (!found) return false;
    task->prepare(resolved.path);
    return resolved.kind != ResolvedResource::None;
}

long Network::makeRequest(RequestInfo* info, NetworkListener* listener, bool async) {
    if (!info) {
        delete listener;
        return -1;
    }
    if (info->timeout == 0) info->timeout = defaultTimeout_;
    auto* callback = new NetworkTaskCallback(async, this, listener, alive_);
    auto* task = new HttpTask(info, callback);
    callback->currentTask_ = task;
    registry_->live.insert(task);
    info->url = resourceCache_.join(info->url);

    if (prepareFromCache(task)) {
        if (async) {
            std::weak_ptr<int> alive = alive_;
            AsyncTaskManager::runOnMainThread([this, alive, task] {
                if (alive.expired() || !isLive(task)) return;
                answerLocally(task);
            });
        } else {
            answerLocally(task);
        }
        return -1;
    }

    if (async) {
        long id = task->id;
        start(task);
        return id;
    }
    task->waiting = true;
    start(task);
    waitFor(task);
    return -1;
}

void Network::answerLocally(HttpTask* task) {
    if (NetworkListener* listener = callbackOf(task)->listener())
        listener->onHeader(resourceCache_.getCachedHeadersJson(task->info->url), 200);
    finish(IUrlTaskCallback::Success, task);
}

void Network::start(HttpTask* task) {
    if (!registry_->start(task)) {
        // Not running, or no file to write to: the request fails rather than never ending.
        if (task->platform) task->platform->clean();
        task->onComplete(IUrlTaskCallback::Error);
    }
}

void Network::waitFor(HttpTask* task) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(syncMutex_);
            syncCondition_.wait(lock, [task] { return !task->waiting; });
        }
        int result = task->result;
        if (result != IUrlTaskCallback::Redirect) {
            finish(result, task);
            return;
        }
        // A redirect: the synchronous caller waits for the request at its new URL.
        task->info->url = resourceCache_.join(task->info->url);
        if (prepareFromCache(task)) {
            answerLocally(task);
            return;
        }
        task->waiting = true;
        start(task);
    }
}

void Network::finish(int result, HttpTask* task) {
    if (!isLive(task)) return;
    auto* callback = callbackOf(task);
    RequestInfo* info = task->info;
    if (result == IUrlTaskCallback::Redirect) {
        if (!callback->async()) return;  // the waiting caller continues it
        info->url = resourceCache_.join(info->url);
        // A target with a local copy is answered from it, never downloaded over it.
        if (prepareFromCache(task)) answerLocally(task);
        else start(task);
        return;
    }
    NetworkListener* listener = callback->takeListener();
    long status = task->status;
    if (listener && !callback->async()) callback->deliverSyncHeader(*listener);
    switch (result) {
    case IUrlTaskCallback::Timeout: {
        std::string line = "Network Timeout: " + info->url;
        if (runtime_) runtime_->fpsBoardSendLog(2, line);
        if (listener) listener->onTimeout(formatNetworkResultJson(info->url, task->path, status));
        break;
    }
    case IUrlTaskCallback::Error: {
        std::string line = "Network Error: " + info->url + " Response Code: " + std::to_string(status);
        if (runtime_) runtime_->fpsBoardSendLog(2, line);
        if (listener) listener->onError(formatNetworkResultJson(info->url, task->path, status));
        break;
    }
    case IUrlTaskCallback::Aborted:
        if (listener) listener->onAbort();
        break;
    case IUrlTaskCallback::Success:
        if (status >= 400) {
            std::string line = "Network Error: " + info->url + " Response Code: " + std::to_string(status);
            if (runtime_) runtime_->fpsBoardSendLog(2, line);
        }
        if (info->writesFile()) {
            // Later reads of the URL (its error page too) find the body where it went.
            if (info->savePath.empty()) resourceCache_.storedAt(info->url, task->cachePath);
            // An error page or a part is not a copy of the resource: later requests ask the
            // server again.
            if (isResourceCopy(status)) resourceCache_.markCached(info->url);
            if (listener) listener->onSuccess(info, task->path);
        } else if (listener) {
            listener->onData(info, task->body.data(), task->body.size(), info->bytesWanted);
        }
        break;
    default:
        break;
    }
    delete listener;
    registry_->finishOne(task);
}

void Network::abort(long id) {
    if (id < 1) return;
    HttpTask* task = requestHandleTable().get<HttpTask>(id);
    if (!task || !isLive(task) || !task->platform) return;
    task->platform->abort();
}

void Network::pause() { registry_->pause(); }

void Network::resume() { registry_->resume(); }

void Network::stop() {
    registry_->cancelAll();
    resourceCache_.reset();
}

}  // namespace nimbo
