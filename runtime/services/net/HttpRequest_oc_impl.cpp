#include "runtime/services/net/HttpRequest_oc_impl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/foundation/Trim.h"
#include "runtime/services/net/HttpTask.h"
#include "runtime/services/net/IUrlTaskCallback.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

std::shared_ptr<HttpRequest_oc_impl> HttpRequest_oc_impl::create() {
    return std::shared_ptr<HttpRequest_oc_impl>(new HttpRequest_oc_impl());
}

HttpRequest_oc_impl::~HttpRequest_oc_impl() {
    if (session_) session_->invalidateAndCancel();
}

void HttpRequest_oc_impl::download(HttpTask* task, foundation::dispatch::QueuePtr queue) {
    const RequestInfo& info = *task->info;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        code_ = 0;
        loadedLength_ = 0;
    }
    double timeout = static_cast<double>(info.timeout) * 0.001;
    if (timeout > 0) {
        // What is left of the request's time-out after the redirects it followed; a request
        // past it times out at once.
        timeout -= std::chrono::duration<double>(std::chrono::steady_clock::now() - task->startedAt).count();
        timeout = std::max(timeout, 0.001);
    } else {
        timeout = 86400;
    }

    request_ = net::URLRequest(escapeUrlIllegalBytes(info.url), timeout);
    request_.cachePolicy = net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    switch (info.method) {
    case RequestInfo::Head:
        request_.httpMethod = "HEAD";
        break;
    case RequestInfo::Post:
    case RequestInfo::Put:
        request_.httpMethod = info.method == RequestInfo::Post ? "POST" : "PUT";
        request_.httpBody.assign(info.body.view());
        break;
    case RequestInfo::Other:  // the task refused a verb that is no HTTP token
        request_.httpMethod = info.verb;
        request_.httpBody.assign(info.body.view());
        break;
    case RequestInfo::Upload:
        request_.httpMethod = "POST";
        request_.httpBody = task->uploadBody;
        break;
    default:
        request_.httpMethod = "GET";
        break;
    }
    for (const std::string& line : info.headers) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        request_.headers.set(foundation::trimmed(line.substr(0, colon)), foundation::trimmed(line.substr(colon + 1)));
    }
    // A range the caller asked for is its answer: a transfer that stops is asked again as
    // it was, never resumed by a range of the runtime's.
    callersRange_ = request_.headers.has("Range");
    // The body's boundary decides the content type of an upload.
    if (info.method == RequestInfo::Upload) request_.headers.set("Content-Type", task->uploadContentType);

    net::URLSessionConfiguration configuration = net::URLSessionConfiguration::defaultConfiguration();
    configuration.requestCachePolicy = net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    configuration.timeoutIntervalForRequest = timeout;
    configuration.useSharedURLCache = false;
    configuration.urlCache = nullptr;
    session_ = net::URLSession::create(configuration, shared_from_this(), std::move(queue));
    startDataTask();
}

void HttpRequest_oc_impl::startDataTask() {
    std::shared_ptr<net::URLSessionTask> task = session_->dataTask(request_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dataTask_ = task;
        currentTaskId_ = task->taskIdentifier();
        hasDataTask_ = true;
    }
    task->resume();
}

void HttpRequest_oc_impl::cancel() {
    std::shared_ptr<net::URLSessionTask> task;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!task_ || !dataTask_) return;
        task = std::move(dataTask_);
        dataTask_.reset();
        hasDataTask_ = false;
        // Without abort the cancelled task's callbacks are dropped: a pause.
        if (!isAbort_) currentTaskId_ = 0;
    }
    task->cancel();
}

void HttpRequest_oc_impl::pause() {
    // Only a GET or HEAD may be asked again: a request with a body (a purchase, a claim)
    // whose body may have reached the server runs on across the pause and ends once, with
    // the server's one answer.
    if (request_.httpMethod != "GET" && request_.httpMethod != "HEAD") return;
    cancel();
}

void HttpRequest_oc_impl::resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!task_ || dataTask_ || !session_) return;
        // The rest is asked for only on the condition that the resource is unchanged
        // (If-Range); a changed one comes back whole and the body starts again. Without a
        // validator nothing could tell, so the transfer starts again from the first byte.
        std::string validator =
            loadedLength_ > 0 && !callersRange_ ? task_->rangeValidator() : std::string();
        if (validator.empty()) {
            loadedLength_ = 0;
            if (!callersRange_) {
                request_.headers.remove("Range");
                request_.headers.remove("If-Range");
            }
        } else {
            request_.headers.set("Range", "bytes=" + std::to_string(loadedLength_) + "-");
            request_.headers.set("If-Range", validator);
        }
    }
    startDataTask();
}

void HttpRequest_oc_impl::abort() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!task_) return;
    isAbort_ = true;
    if (!dataTask_) {
        // Paused: no transfer will complete, so the abort completes here.
        HttpTask* task = task_;
        task_ = nullptr;
        task->onComplete(IUrlTaskCallback::Aborted);
        return;
    }
    lock.unlock();
    cancel();
}

void HttpRequest_oc_impl::clean() {
    std::shared_ptr<net::URLSession> session;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = nullptr;
        currentTaskId_ = 0;
        dataTask_.reset();
        hasDataTask_ = false;
        session = std::move(session_);
        session_.reset();
    }
    if (session) session->invalidateAndCancel();
}

std::int64_t HttpRequest_oc_impl::getTotalLength() const { return hasDataTask_ ? contentLength_.load() : 0; }

bool HttpRequest_oc_impl::willPerformHTTPRedirection(net::URLSession&, net::URLSessionTask&,
                                                     const net::HTTPURLResponse&, const net::URLRequest&) {
    // The transfer decides about redirects itself: the 3xx arrives as its response.
    return false;
}

void HttpRequest_oc_impl::didReceiveResponse(net::URLSession&, net::URLSessionTask& task,
                                             const net::HTTPURLResponse& response) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!isCurrent(task)) return;
    code_ = response.statusCode;
    contentLength_ = response.expectedContentLength;
    // Only bytes received before mean a range of the runtime's own was asked (resume).
    const bool continuesRange = code_ == 206 && loadedLength_ > 0;
    if (!continuesRange) loadedLength_ = 0;
    if (!task_) return;
    task_->onResponse(code_, continuesRange);
    if (!continuesRange) {
        for (const auto& [name, value] : response.headers.all()) {
            std::string line = name + ": " + value + "\r\n";
            task_->headers.addLine(line.data(), line.size());
        }
    }
}

void HttpRequest_oc_impl::didReceiveData(net::URLSession&, net::URLSessionTask& task, const std::string& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!isCurrent(task)) return;
    loadedLength_ += static_cast<std::int64_t>(data.size());
    if (task_) task_->onData(data.data(), data.size());
}

void HttpRequest_oc_impl::didCompleteWithError(net::URLSession&, net::URLSessionTask& task,
                                               const net::URLError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!isCurrent(task)) return;
    int result = IUrlTaskCallback::Success;
    if (error.isError()) {
        if (error.domain == net::kURLErrorDomain || error.domain.empty()) {
            if (error.code == net::URLErrorCancelled) {
                if (!isAbort_) return;
                result = IUrlTaskCallback::Aborted;
            } else if (error.code == net::URLErrorTimedOut) {
                result = IUrlTaskCallback::Timeout;
            } else {
                result = IUrlTaskCallback::Error;
            }
        } else {
            result = IUrlTaskCallback::Error;
        }
    }
    hasDataTask_ = false;
    currentTaskId_ = 0;
    HttpTask* owner = task_;
    task_ = nullptr;
    if (owner) owner->onComplete(result);
}

}  // namespace nimbo
