#pragma once
// URL sessions in the phone platform's style, on libcurl. All transfers of the process
// run on one loader thread; their results reach the session's delegate queue in order.
//
// - Data tasks collect a body; download tasks write it to a temporary file that exists
//   while the delegate or completion runs.
// - Redirects are followed; a delegate that overrides willPerformHTTPRedirection decides
//   instead, and a refused redirect arrives as the task's response.
// - Bodies in gzip or deflate are decoded; repeated response headers are joined with ", ".
// - Cookies live in the shared cookie store; TLS peers are always verified.
// - Errors follow the URL error code model (URLError.h).
// - A request's time-out bounds the whole request, not a silence: a reply that trickles in
//   a byte at a time fails at it all the same. A transfer that may legitimately take long
//   (a large download) asks for a bound of its own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"

namespace net {

class URLCache;
class URLSession;
class URLSessionTask;

namespace detail {
class Loader;
}

// The User-Agent of the app's requests that name none; web views' pages send it too, so a
// page and everything it loads come from one client.
inline constexpr const char* kDefaultUserAgent = "Nimbo/1.0 (Linux)";

// What a cancelled download needs to continue where it stopped.
struct DownloadResumeData {
    URLRequest request;
    std::string partialFile;
    std::int64_t bytesReceived = 0;
    std::string validator;  // the ETag or Last-Modified of the first response
};

using DataCompletion =
    std::function<void(const std::string& data, std::shared_ptr<const HTTPURLResponse> response, const URLError& error)>;
using DownloadCompletion = std::function<void(const std::string& location,
                                              std::shared_ptr<const HTTPURLResponse> response, const URLError& error)>;

class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;
    virtual void didReceiveResponse(URLSession& session, URLSessionTask& task, const HTTPURLResponse& response) {}
    virtual void didReceiveData(URLSession& session, URLSessionTask& task, const std::string& data) {}
    // Asked before a redirect is followed; false delivers the redirect response itself.
    virtual bool willPerformHTTPRedirection(URLSession& session, URLSessionTask& task,
                                            const HTTPURLResponse& response, const URLRequest& newRequest) {
        return true;
    }
    virtual void didWriteData(URLSession& session, URLSessionTask& task, std::int64_t bytesWritten,
                              std::int64_t totalBytesWritten, std::int64_t totalBytesExpected) {}
    // The file is removed when this returns: move or copy it here.
    virtual void didFinishDownloadingToFile(URLSession& session, URLSessionTask& task, const std::string& location) {}
    virtual void didCompleteWithError(URLSession& session, URLSessionTask& task, const URLError& error) {}
};

struct URLSessionConfiguration {
    // Used for requests whose own timeout is not above 0.
    double timeoutIntervalForRequest = 60.0;
    // Applies to requests that keep the default policy.
    URLRequestCachePolicy requestCachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    // The cache for GET replies; defaults to the shared cache when one is installed.
    std::shared_ptr<URLCache> urlCache;
    bool useSharedURLCache = true;
    HTTPHeaderFields httpAdditionalHeaders;
    int maximumRedirects = 16;
    // Where download tasks write; empty: the system's temporary folder.
    std::string temporaryDirectory;

    static URLSessionConfiguration defaultConfiguration() { return {}; }
};

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };
    enum class Kind { Data, Download };

    ~URLSessionTask();
    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

    std::uint64_t taskIdentifier() const { return id_; }
    Kind kind() const { return kind_; }
    URLRequest originalRequest() const;
    URLRequest currentRequest() const;
    std::shared_ptr<const HTTPURLResponse> response() const;
    State state() const;
    URLError error() const;
    std::int64_t countOfBytesReceived() const { return received_; }
    std::int64_t countOfBytesExpectedToReceive() const { return expected_; }

    // Starts the task (once; a later call does nothing).
    void resume();
    // Stops the task; it completes with -999.
    void cancel();
    // Download tasks: stops the task and hands over what is needed to continue it later
    // (nothing when no bytes arrived), on the delegate queue.
    void cancelByProducingResumeData(std::function<void(std::optional<DownloadResumeData>)> done);

    std::string taskDescription;

private:
    friend class URLSession;
    friend class detail::Loader;
    struct Transfer;
    URLSessionTask(std::shared_ptr<URLSession> session, Kind kind, URLRequest request);

    const std::uint64_t id_;
    const Kind kind_;
    std::shared_ptr<URLSession> session_;
    mutable std::mutex mutex_;
    URLRequest original_;
    URLRequest current_;
    std::shared_ptr<const HTTPURLResponse> response_;
    State state_ = State::Suspended;
    URLError error_;
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> expected_{-1};
    std::atomic<bool> started_{false};
    DataCompletion dataCompletion_;
    DownloadCompletion downloadCompletion_;
    std::optional<DownloadResumeData> resumeFrom_;
    std::unique_ptr<Transfer> transfer_;  // loader thread only
};

class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    // A session with the default configuration and no delegate.
    static std::shared_ptr<URLSession> sharedSession();
    // The delegate is held weakly; callbacks run on delegateQueue (a serial queue of the
    // session's own when none is given).
    static std::shared_ptr<URLSession> create(URLSessionConfiguration configuration = {},
                                              std::shared_ptr<URLSessionDelegate> delegate = nullptr,
                                              foundation::dispatch::QueuePtr delegateQueue = nullptr);
    ~URLSession();

    std::shared_ptr<URLSessionTask> dataTask(const URLRequest& request);
    std::shared_ptr<URLSessionTask> dataTask(const URLRequest& request, DataCompletion completion);
    std::shared_ptr<URLSessionTask> downloadTask(const URLRequest& request);
    std::shared_ptr<URLSessionTask> downloadTask(const URLRequest& request, DownloadCompletion completion);
    std::shared_ptr<URLSessionTask> downloadTask(const DownloadResumeData& resumeData,
                                                 DownloadCompletion completion = nullptr);

    // Cancels every running task and lets go of the delegate.
    void invalidateAndCancel();

    const URLSessionConfiguration& configuration() const { return configuration_; }
    const foundation::dispatch::QueuePtr& delegateQueue() const { return delegateQueue_; }
    std::shared_ptr<URLSessionDelegate> delegate() const;

    // Transfers started while the check answers false fail with -1009 (the offline
    // simulation of the reachability settings installs one).
    static void setNetworkAvailableCheck(std::function<bool()> check);
    // Tasks of every session resumed whose completion (or last delegate call) has not yet
    // run (a scripted session waits for a screen's data with it).
    static int tasksUnderWay();

private:
    URLSession(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate,
               foundation::dispatch::QueuePtr delegateQueue);
    std::shared_ptr<URLSessionTask> makeTask(URLSessionTask::Kind kind, const URLRequest& request);

    URLSessionConfiguration configuration_;
    foundation::dispatch::QueuePtr delegateQueue_;
    mutable std::mutex mutex_;
    std::weak_ptr<URLSessionDelegate> delegate_;
    std::vector<std::weak_ptr<URLSessionTask>> tasks_;
    bool invalidated_ = false;
};

}  // namespace net
