#pragma once
// Network: the runtime's HTTP component. Each request (a RequestInfo with its
// NetworkListener) is first offered to the resource cache, which may answer it from a
// valid local copy; otherwise an HttpTask downloads it into the HTTP disk cache, a given
// file or memory. Asynchronous requests answer on the main thread through the main-thread
// task queue; a synchronous request blocks the calling (main) thread until its result is
// known, following redirects. All calls belong to the main thread.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/services/files/ResourceCache.h"

namespace nimbo {

class HttpTask;
class NetworkListener;
class RequestRegistry;
class ScriptEngineHost;
struct RequestInfo;

class Network {
public:
    // The runtime gives the runtime mode, the FPS board log and the options.
    explicit Network(ScriptEngineHost* runtime);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // The preload folder from the option "preloadPath"; the registry starts running.
    bool init();
    // Takes ownership of both. Returns the request id, or -1 when a local copy answers.
    long request(RequestInfo* info, NetworkListener* listener);
    // Takes ownership of both; returns -1 after the listener's final call.
    long requestSync(RequestInfo* info, NetworkListener* listener);
    // Aborts the request with that id while it runs (its listener gets onAbort); else
    // nothing.
    void abort(long id);
    void pause();
    void resume();
    // Cancels and frees every request without calling its listener; no request starts
    // afterwards.
    void stop();

    ResourceCache* resourceCache() { return &resourceCache_; }
    unsigned defaultTimeout() const { return defaultTimeout_; }
    // Requests that exist (waiting for a start, running or answered but not yet finished).
    size_t liveRequests() const;

    // Ends a request with a transfer result: calls the listener and frees the request, or
    // for a redirect starts it again. Main thread.
    void finish(int result, HttpTask* task);
    // Whether the request still exists (not freed by a finish or stop).
    bool isLive(HttpTask* task) const;

    std::mutex& syncMutex() { return syncMutex_; }
    std::condition_variable& syncCondition() { return syncCondition_; }

private:
    long makeRequest(RequestInfo* info, NetworkListener* listener, bool async);
    // Resolves a method 0 or 1 request without a savePath and prepares its body path.
    // True when a local copy answers it.
    bool prepareFromCache(HttpTask* task);
    // Answers a request from its local copy: the copy's headers with 200, then the final
    // call. Main thread.
    void answerLocally(HttpTask* task);
    void start(HttpTask* task);
    void waitFor(HttpTask* task);

    ScriptEngineHost* runtime_;
    ResourceCache resourceCache_;
    std::unique_ptr<RequestRegistry> registry_;
    std::mutex syncMutex_;
    std::condition_variable syncCondition_;
    unsigned defaultTimeout_ = 0;
    // Main-thread tasks posted by requests check it: they do nothing once Network is gone.
    std::shared_ptr<int> alive_;
};

}  // namespace nimbo
