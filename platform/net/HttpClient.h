#pragma once
// An HTTP client over URL sessions: GET with a query, POST with a form, JSON or raw
// body, custom headers, and the reply handed over on a chosen queue (the main queue
// unless told otherwise). GET replies go through the session's URL cache.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

namespace net {

// Query or form fields in order, names and values as they are (encoded when sent).
using Parameters = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int statusCode = 0;  // 0 when no response arrived
    std::string body;
    std::shared_ptr<const HTTPURLResponse> response;
    URLError error;
    // What the request's `read` step made of the body (nil without one).
    foundation::Value value;

    bool ok() const { return !error.isError(); }
};

// Per-request choices of the HTTP client.
struct HttpRequestOptions {
    HTTPHeaderFields headers;
    double timeout = 0;  // seconds; 0: the client's timeout
    foundation::dispatch::QueuePtr queue;  // null: the client's completion queue
    // Replies outside 200..299 become error -1011, the body still attached.
    bool failOnHttpError = false;
    // Reads the reply before it is handed over, on the session's delivery queue rather than
    // the completion queue: a long body is parsed and mapped there without holding up the
    // main thread. It may fill `value`, set `error` and drop the body it has read.
    std::function<void(HttpReply& reply)> read;
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpReply& reply)>;

    using Options = HttpRequestOptions;

    explicit HttpClient(std::shared_ptr<URLSession> session = nullptr);

    // The queue completions run on (the main queue by default).
    void setCompletionQueue(foundation::dispatch::QueuePtr queue) { completionQueue_ = std::move(queue); }
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    // A header sent with every request.
    bool setDefaultHeader(const std::string& name, const std::string& value) { return defaults_.set(name, value); }
    const std::shared_ptr<URLSession>& session() const { return session_; }
    // Requests sent whose completion has not run yet.
    int pendingReplies() const { return pending_->load(); }

    std::shared_ptr<URLSessionTask> get(const std::string& url, const Parameters& query, Completion completion,
                                        Options options = {});
    std::shared_ptr<URLSessionTask> postForm(const std::string& url, const Parameters& form, Completion completion,
                                             Options options = {});
    std::shared_ptr<URLSessionTask> postJSON(const std::string& url, const std::string& jsonText,
                                             Completion completion, Options options = {});
    std::shared_ptr<URLSessionTask> postRaw(const std::string& url, const std::string& body,
                                            const std::string& contentType, Completion completion,
                                            Options options = {});
    // Any prepared request; the client's default headers fill in what it lacks.
    std::shared_ptr<URLSessionTask> send(URLRequest request, Completion completion, Options options = {});

    // The URL with the query appended ("?" or "&"), keys and values encoded.
    static std::string urlWithQuery(const std::string& url, const Parameters& query);

private:
    std::shared_ptr<URLSession> session_;
    foundation::dispatch::QueuePtr completionQueue_;
    HTTPHeaderFields defaults_;
    double timeout_ = 60.0;
    // Shared with the completions so that a reply outliving the client stays counted safely.
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace net
