#pragma once
// HttpRequest_oc_impl: the platform side of one HttpTask start. A URL session of its own
// with one data task; the session's delegate callbacks drive the HttpTask on the delegate
// queue. Redirects are never followed here (the 3xx arrives as the response), cached
// replies of the platform are never used, and TLS peers are verified. Pause drops the
// data task of a GET or HEAD; resume makes a new one that asks for the rest with a Range
// header. Any other request is never sent twice: it runs on across a pause.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLSession.h"

namespace nimbo {

class HttpTask;

class HttpRequest_oc_impl : public net::URLSessionDelegate,
                            public std::enable_shared_from_this<HttpRequest_oc_impl> {
public:
    static std::shared_ptr<HttpRequest_oc_impl> create();
    ~HttpRequest_oc_impl() override;

    // Builds the request from the task's RequestInfo and starts it; callbacks run on queue.
    void download(HttpTask* task, foundation::dispatch::QueuePtr queue);
    // Main thread.
    void pause();
    void resume();
    void cancel();
    // Stops the transfer; it completes with result 4.
    void abort();
    // Lets go of the task (no more calls reach it) and invalidates the session.
    void clean();
    // The expected length of the current response while a data task exists, else 0.
    std::int64_t getTotalLength() const;

    // URLSessionDelegate
    bool willPerformHTTPRedirection(net::URLSession& session, net::URLSessionTask& task,
                                    const net::HTTPURLResponse& response, const net::URLRequest& newRequest) override;
    void didReceiveResponse(net::URLSession& session, net::URLSessionTask& task,
                            const net::HTTPURLResponse& response) override;
    void didReceiveData(net::URLSession& session, net::URLSessionTask& task, const std::string& data) override;
    void didCompleteWithError(net::URLSession& session, net::URLSessionTask& task, const net::URLError& error) override;

private:
    HttpRequest_oc_impl() = default;
    // Whether a callback comes from the data task that is current (a paused task's late
    // callbacks are dropped). Under mutex_.
    bool isCurrent(const net::URLSessionTask& task) const {
        return currentTaskId_ != 0 && task.taskIdentifier() == currentTaskId_;
    }
    void startDataTask();

    std::shared_ptr<net::URLSession> session_;
    std::shared_ptr<net::URLSessionTask> dataTask_;
    net::URLRequest request_;
    HttpTask* task_ = nullptr;
    std::uint64_t currentTaskId_ = 0;
    std::int64_t loadedLength_ = 0;
    std::atomic<std::int64_t> contentLength_{0};
    std::atomic<bool> hasDataTask_{false};
    int code_ = 0;
    mutable std::mutex mutex_;
    bool isAbort_ = false;
    // The caller's request asks a range of its own (a Range header).
    bool callersRange_ = false;
};

}  // namespace nimbo
