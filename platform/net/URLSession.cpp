/*
 * Runs every HTTP transfer of every session on one loader thread around a libcurl multi handle:
 * other threads post commands, and the loop runs them before each perform-and-poll pass. Per-task
 * loader state lives in Transfer; curl's header and data callbacks fill it, headersComplete turns
 * the final header block into the task's response and opens download files, and transferDone picks
 * a fresh-connection retry, an error, a redirect, a 304 revalidation or success. Every ending goes
 * through finish, which completes the task once, releases its easy handle and posts the completion
 * or delegate calls to the session's delegate queue. Redirects are followed by hand: each hop
 * builds a new easy handle in begin, after an optional delegate decision made on the delegate
 * queue. Task fields that other threads read (requests, response, state, error) change only under
 * the task's mutex.
 */
#include "platform/net/URLSession.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trim.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/TlsTrust.h"
#include "platform/net/URLCache.h"

namespace net {

namespace {
// Tasks resumed whose completion has not yet run.
std::atomic<int> unfinishedTasks{0};
}  // namespace

using SteadyClock = std::chrono::steady_clock;

// Loader-thread state of one running task.
struct URLSessionTask::Transfer {
    // The easy handle of the current hop. It is null between hops and after finish, and
    // releaseEasy relies on that to run more than once.
    CURL* easy = nullptr;
    // Passed to CURLOPT_HTTPHEADER, so it must outlive the easy handle; releaseEasy frees both
    // together.
    curl_slist* headerList = nullptr;
    // Status of the latest status line, reset by each "HTTP/" line. It stays 0 until one arrives,
    // which mayRetryOnFreshConnection reads as "no reply yet".
    int pendingStatus = 0;
    // Gathered since the latest status line and replaced at the next one, so the headers of a 1xx
    // never mix with the final ones.
    HTTPHeaderFields pendingHeaders;
    // Set at the blank line that ends a non-1xx header block; header lines after it are trailers
    // and are ignored.
    bool headersDone = false;
    // While set, onData buffers the body into body instead of counting or delivering it, and
    // transferDone hands the task to redirect.
    bool redirectPending = false;
    bool notModified = false;  // a 304 answering a revalidation
    std::shared_ptr<HTTPURLResponse> redirectResponse;
    std::string body;  // data tasks with a completion, redirect bodies, cacheable bodies
    // Whether onData keeps the data of a non-redirect reply. It is true for data tasks with a
    // completion, and headersComplete forces it on when the reply will be cached.
    bool collectBody = false;
    // The open download file. headersComplete closes an earlier one before opening a new one, and
    // finish closes it.
    FILE* file = nullptr;
    std::string filePath;
    // Set only by a cancel that asks for resume data, and only for a download that has written
    // bytes; finish then leaves the file in place instead of removing it.
    bool keepFile = false;
    // Bytes in the download file, counting a resumed prefix; becomes bytesReceived in resume data.
    std::int64_t written = 0;
    // Hops followed so far, compared with maximumRedirects. A non-zero count also keeps begin from
    // adding the resume Range header.
    int redirects = 0;
    bool crossedOrigin = false;  // a redirect left the origin of the task's first request
    // When the request first went out: its time-out bounds the whole request from then,
    // redirects included, however its bytes trickle in.
    std::optional<SteadyClock::time_point> started;
    // Seconds allowed for the whole task; begin sets it on each hop.
    double timeout = 60;
    // Makes finish run once, and turns begin, a late cancel and a late redirect decision into
    // no-ops.
    bool completed = false;
    bool waitingForDecision = false;
    int abortCode = 0;  // set by a callback that stops the transfer
    // Whether the request may go out again when the connection it went out on dies
    // before any byte of the answer (idempotent methods only), and how often it went out.
    bool mayResend = true;
    // Counted by onBeforeSend and reset by begin on each hop; a count above 1 means the library
    // sent the request again.
    int sends = 0;
    // A kept connection answered with bytes that are no reply (what a bodiless reply before
    // left on it): the request goes out once more, on a new connection (idempotent only).
    bool retriedFresh = false;
    // A one-shot flag: begin asks curl for a new connection and clears it.
    bool freshConnection = false;
    // The stored entry being served or revalidated. begin drops it when it has no validator.
    std::optional<CachedURLResponse> cached;
    // Null when the task does not take part in caching or the reply cannot be stored.
    std::shared_ptr<URLCache> cache;
    // Set by a cancel that asks for resume data; finish hands it the data, or nullopt when no
    // partial file is kept.
    std::function<void(std::optional<DownloadResumeData>)> resumeDataCallback;
};

namespace detail {

namespace {

// Task identifiers start at 1 and go up once per task in the process.
std::atomic<std::uint64_t> nextTaskId{1};
// Guards availabilityCheck, which setNetworkAvailableCheck replaces from any thread.
std::mutex availabilityMutex;
std::function<bool()> availabilityCheck;

// With no check installed the network counts as available.
bool networkAvailable() {
    std::lock_guard<std::mutex> lock(availabilityMutex);
    return !availabilityCheck || availabilityCheck();
}

// Methods whose request, sent twice, does what it does once. The HTTP library sends a
// request again on a new connection when a reused one dies before any byte of the answer,
// and so does the loader when a reused one answers with bytes that are no reply; any other
// request (a payment's POST) may have been acted on by the server already.
bool isIdempotentMethod(const std::string& method) {
    // Compared case-sensitively, so a method written as "get" counts as not idempotent.
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE" ||
           method == "PUT" || method == "DELETE";
}

// Only these five statuses redirect. A 304 is handled apart, and 300 or 305 end the task as
// ordinary replies.
bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Maps curl's result to a URL error code; osErrno is the OS error curl saw on its last socket
// call.
URLError errorForCurl(CURLcode code, long osErrno) {
    switch (code) {
    case CURLE_URL_MALFORMAT: return URLError::make(URLErrorUnsupportedURL);
    case CURLE_COULDNT_RESOLVE_HOST: return URLError::make(URLErrorCannotFindHost);
    case CURLE_COULDNT_CONNECT:
        // A network that is down or unreachable on this device is reported apart from a host that
        // refuses the connection.
        if (osErrno == ENETUNREACH || osErrno == ENETDOWN) return URLError::make(URLErrorNotConnectedToInternet);
        return URLError::make(URLErrorCannotConnectToHost);
    case CURLE_OPERATION_TIMEDOUT: return URLError::make(URLErrorTimedOut);
    // Every TLS or certificate failure is reported as a cancelled authentication.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return URLError::make(URLErrorUserCancelledAuthentication);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return URLError::make(URLErrorNetworkConnectionLost);
    // Only loadable http and https URLs reach the library: an unsupported protocol is a
    // reply that does not begin as HTTP does.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return URLError::make(URLErrorBadServerResponse);
    case CURLE_TOO_MANY_REDIRECTS: return URLError::make(URLErrorHTTPTooManyRedirects);
    // Anything else keeps curl's own message text.
    default: return URLError::make(URLErrorUnknown, std::string(curl_easy_strerror(code)));
    }
}

// Whether the URL is an absolute http or https URL with a host.
bool isLoadableURL(const std::string& url) {
    // CURLU_NON_SUPPORT_SCHEME lets a URL with any scheme parse, so a non-http scheme is refused
    // by the scheme test below rather than by the parser.
    CURLU* u = curl_url();
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (ok) {
        char* scheme = nullptr;
        char* host = nullptr;
        ok = curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
             curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host && *host &&
             (std::string(scheme) == "http" || std::string(scheme) == "https");
        // curl_free does nothing on null, so both are freed even when a get failed.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok && url.find_first_of(" \r\n") == std::string::npos;
}

// Adds the extra trusted certificates to each TLS context curl creates; returning CURLE_OK lets
// the handshake go on.
CURLcode sslContextCallback(CURL*, void* sslContext, void*) {
    TlsTrust::addExtraCertificates(sslContext);
    return CURLE_OK;
}

}  // namespace

// Enforced by the multi handle for all sessions together, since there is one loader.
constexpr long kMaxConnectionsPerHost = 6;

// The one loader thread: a curl multi handle, commands from other threads, and the
// idle time-outs of the transfers.
class Loader {
public:
    // A heap instance that is never deleted, so it stays reachable from the exit handler and the
    // loop thread after static objects are destroyed.
    static Loader& shared() {
        static Loader* loader = new Loader();
        return *loader;
    }

    // Queues under the lock, then wakes curl_multi_poll so the loop runs the command without
    // waiting out its poll time.
    void post(std::function<void()> command) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back(std::move(command));
        }
        curl_multi_wakeup(multi_);
    }

    // The task reaches begin only on the loader thread, in a later pass of the loop.
    void start(std::shared_ptr<URLSessionTask> task) {
        post([this, task] { begin(task); });
    }

    // The resume callback reaches the loader only from cancelByProducingResumeData; a task that
    // has already ended just gets nullopt through it.
    void cancel(std::shared_ptr<URLSessionTask> task, std::function<void(std::optional<DownloadResumeData>)> resume) {
        post([this, task, resume = std::move(resume)] {
            auto& t = transferOf(*task);
            if (t.completed) {
                if (resume) deliver(task, [resume](URLSession&, URLSessionTask&) { resume(std::nullopt); });
                return;
            }
            if (resume) {
                t.resumeDataCallback = resume;
                // Without bytes written there is nothing to resume, so finish removes the file and
                // passes nullopt.
                t.keepFile = task->kind() == URLSessionTask::Kind::Download && t.written > 0;
            }
            finish(task, URLError::make(URLErrorCancelled));
        });
    }

private:
    // curl_global_init must precede every other curl call, and multi_ must exist before the thread
    // that uses it starts.
    Loader() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // Six connections to a host at once, as browsers open: requests beyond them wait for
        // one to be free, in the order they came, rather than flooding the server with
        // connections it may not accept.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
        thread_ = std::thread([this] { run(); });
        // The loop is stopped and joined when the process exits. curl_global_init above
        // initialised the TLS library, which registered its exit handler then; this one,
        // registered after it, runs before it frees what a transfer in flight may use.
        std::atexit([] { shared().stopAtExit(); });
    }

    // The join is skipped when exit runs on the loader thread itself, which could never join
    // itself.
    void stopAtExit() {
        exiting_ = true;
        curl_multi_wakeup(multi_);
        if (thread_.get_id() != std::this_thread::get_id()) thread_.join();
    }

    // Transfer is created on first use, by begin or by a cancel that arrives first.
    static URLSessionTask::Transfer& transferOf(URLSessionTask& task) {
        if (!task.transfer_) task.transfer_ = std::make_unique<URLSessionTask::Transfer>();
        return *task.transfer_;
    }

    using Delivery = std::function<void(URLSession&, URLSessionTask&)>;

    // Runs fn on the task's delegate queue with the session and the task.
    static void deliver(const std::shared_ptr<URLSessionTask>& task, Delivery fn) {
        // A task whose session is gone gets nothing delivered. The lambda holds both the session
        // and the task until fn has run.
        std::shared_ptr<URLSession> session = task->session_;
        if (!session) return;
        session->delegateQueue()->async([session, task, fn = std::move(fn)] { fn(*session, *task); });
    }

    // A task with a completion gets its result there and no delegate calls.
    static bool hasCompletion(const URLSessionTask& task) {
        return task.dataCompletion_ != nullptr || task.downloadCompletion_ != nullptr;
    }

    // Each pass runs queued commands, advances all transfers, handles finished ones, fails
    // timed-out ones, then sleeps in poll until woken or the wait runs out.
    void run() {
        while (!exiting_) {
            std::deque<std::function<void()>> commands;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Commands run outside the lock, so one may post another (a redirect decision
                // does) without deadlock; it runs on the next pass.
                commands.swap(commands_);
            }
            for (auto& c : commands) c();
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // A handle no longer in active_ has been released by finish and is skipped.
                auto it = active_.find(msg->easy_handle);
                if (it == active_.end()) continue;
                // transferDone erases the active_ entry through releaseEasy; this copy keeps the
                // task alive meanwhile, and it is not used after that.
                std::shared_ptr<URLSessionTask> task = it->second;
                transferDone(task, msg->data.result);
            }
            // Bounds the poll so time-outs are checked at the time the nearest one falls due.
            int waitMs = checkTimeouts();
            curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
        }
    }

    // Fails transfers that have run for their time-out (a reply that trickles in keeps no
    // request past it); returns how long the loop may wait before the next check
    // (milliseconds).
    int checkTimeouts() {
        auto now = SteadyClock::now();
        // The loop wakes at least once a second even with nothing near its time-out.
        double next = 1.0;
        std::vector<std::shared_ptr<URLSessionTask>> expired;
        for (auto& [easy, task] : active_) {
            auto& t = *task->transfer_;
            // A transfer without a start time counts 0 seconds elapsed.
            double elapsed = std::chrono::duration<double>(now - t.started.value_or(now)).count();
            if (elapsed >= t.timeout)
                expired.push_back(task);
            else
                next = std::min(next, t.timeout - elapsed);
        }
        // Expired tasks are finished after the loop because finish erases entries of active_.
        for (auto& task : expired) finish(task, URLError::make(URLErrorTimedOut));
        // E.g. 0.25 s left gives 251 ms and nothing running gives 1001 ms; the added millisecond
        // means the check after waking finds the transfer due, and the floor of 1 keeps poll from
        // spinning.
        return std::max(1, static_cast<int>(next * 1000.0) + 1);
    }

    // Runs for the first request, each followed redirect and a fresh-connection retry, always
    // building a new easy handle from currentRequest.
    void begin(const std::shared_ptr<URLSessionTask>& task) {
        auto& t = transferOf(*task);
        if (t.completed) return;
        URLRequest request = task->currentRequest();
        const URLSessionConfiguration& config = task->session_->configuration();
        if (!isLoadableURL(request.url)) {
            finish(task, URLError::make(URLErrorUnsupportedURL));
            return;
        }
        if (!networkAvailable()) {
            finish(task, URLError::make(URLErrorNotConnectedToInternet));
            return;
        }
        // The request's positive time-out wins, then the session's, then 60 s; e.g. request 0 and
        // session 30 give 30.
        t.timeout = request.timeoutInterval > 0 ? request.timeoutInterval : config.timeoutIntervalForRequest;
        if (t.timeout <= 0) t.timeout = 60;

        // The cache takes part in plain GET data tasks with a completion.
        URLRequestCachePolicy policy = request.cachePolicy == URLRequestCachePolicy::UseProtocolCachePolicy
                                           ? config.requestCachePolicy
                                           : request.cachePolicy;
        t.cache = nullptr;
        t.cached.reset();
        // Only a GET data task with a completion, without a Range and not asked to reload, looks
        // up or stores the cache.
        if (task->kind() == URLSessionTask::Kind::Data && task->dataCompletion_ && request.httpMethod == "GET" &&
            !request.headers.has("Range") && policy != URLRequestCachePolicy::ReloadIgnoringLocalCacheData) {
            t.cache = config.urlCache ? config.urlCache : (config.useSharedURLCache ? URLCache::shared() : nullptr);
        }
        if (t.cache) {
            t.cached = t.cache->cachedResponse(request.url);
            double now = foundation::Clock::current().wallTime();
            // The two ReturnCacheData policies serve a stored reply however old; otherwise it must
            // still be fresh.
            bool useCached = t.cached && (policy == URLRequestCachePolicy::ReturnCacheDataElseLoad ||
                                          policy == URLRequestCachePolicy::ReturnCacheDataDontLoad ||
                                          URLCache::isFresh(*t.cached, now));
            if (useCached) {
                finishFromCache(task);
                return;
            }
            // ReturnCacheDataDontLoad with nothing stored fails without touching the network.
            if (policy == URLRequestCachePolicy::ReturnCacheDataDontLoad) {
                finish(task, URLError::make(URLErrorCannotConnectToHost));
                return;
            }
            if (t.cached) {
                std::string etag = t.cached->response.headers.get("ETag");
                std::string modified = t.cached->response.headers.get("Last-Modified");
                if (!etag.empty()) request.headers.set("If-None-Match", etag);
                if (!modified.empty()) request.headers.set("If-Modified-Since", modified);
                // Without a validator there is nothing to revalidate: the entry is dropped, so a
                // 304 would not be taken as confirming it.
                if (etag.empty() && modified.empty()) t.cached.reset();
            }
        }

        // Only the first hop asks for the rest of a partial download. E.g. 1000 bytes kept gives
        // "bytes=1000-"; If-Range makes a changed resource come back whole, as a 200.
        if (task->resumeFrom_ && t.redirects == 0) {
            request.headers.set("Range", "bytes=" + std::to_string(task->resumeFrom_->bytesReceived) + "-");
            if (!task->resumeFrom_->validator.empty()) request.headers.set("If-Range", task->resumeFrom_->validator);
        }

        // Per-hop state is reset because one Transfer serves every hop and retry of the task.
        t.pendingStatus = 0;
        t.pendingHeaders = {};
        t.headersDone = false;
        t.redirectPending = false;
        t.notModified = false;
        t.body.clear();
        t.collectBody = task->dataCompletion_ != nullptr;
        // Set only once, so the time-out covers redirects and retries from the first send.
        if (!t.started) t.started = SteadyClock::now();
        t.abortCode = 0;
        t.mayResend = isIdempotentMethod(request.httpMethod);
        t.sends = 0;

        CURL* easy = curl_easy_init();
        t.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // Limits the handle to http and https, even where a later hop's URL names another scheme.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // curl never follows redirects itself, so redirect can drop credentials and ask the
        // delegate.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // An empty string offers every encoding curl can decode; data reaches onData already
        // decoded.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, sslContextCallback);
        // Cookies live in the shared storage's share handle; an empty COOKIEFILE turns curl's
        // cookie engine on without reading a file.
        curl_easy_setopt(easy, CURLOPT_SHARE, HTTPCookieStorage::sharedStorage().transferShareHandle());
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        // Only the connect phase gets a curl time-out; the whole-request limit is kept by
        // checkTimeouts.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.timeout * 1000.0));
        // The callbacks get the raw task pointer; active_ holds the task until the handle leaves
        // the multi handle, so the pointer stays valid meanwhile.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, task.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, task.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, task.get());
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onBeforeSend);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, task.get());
        if (t.freshConnection) {
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            t.freshConnection = false;
        }

        const std::string& method = request.httpMethod;
        if (method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (method == "POST") {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
            } else {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
            // POST always sends a body, even empty; other methods send one only when it is
            // non-empty.
            if (method == "POST" || !request.httpBody.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.httpBody.size()));
                // curl copies the body, so the local request may go away after begin returns.
                curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.httpBody.c_str());
            }
        }

        // Session headers come first and the request's replace them by name, compared without
        // case.
        HTTPHeaderFields headers = config.httpAdditionalHeaders;
        // After a hop to another origin, credential headers set on the session stay off as well as
        // the request's.
        if (t.crossedOrigin) dropCredentialHeaders(headers);
        for (const auto& [name, value] : request.headers.all()) headers.set(name, value);
        if (!headers.has("User-Agent")) headers.set("User-Agent", kDefaultUserAgent);
        if (!headers.has("Accept-Language")) headers.set("Accept-Language", "zh-Hans-CN;q=1");
        // A header with an empty value goes out as "Name:" (curl's "Name;"): "Name:" alone
        // would tell curl to drop its own header of that name, which is how the Expect it
        // adds to large bodies is dropped, so that they go out at once, without waiting for a
        // 100 Continue.
        headers.remove("Expect");
        curl_slist* list = nullptr;
        for (const auto& [name, value] : headers.all()) {
            // E.g. a field "X-Empty" with value "" becomes the line "X-Empty;".
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            list = curl_slist_append(list, line.c_str());
        }
        // "Expect:" with nothing after it stops curl from adding its own Expect header.
        list = curl_slist_append(list, "Expect:");
        t.headerList = list;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

        // active_ holds the task while curl runs the handle, and lets run map finished handles
        // back to tasks.
        active_[easy] = task;
        curl_multi_add_handle(multi_, easy);
    }

    // Removes the handle from the multi handle before freeing it and its header list; a second
    // call does nothing.
    void releaseEasy(URLSessionTask::Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi_, t.easy);
        active_.erase(t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headerList);
        t.easy = nullptr;
        t.headerList = nullptr;
    }

    // Called each time the request is about to go out on a connection. A second time means
    // the library is sending it again after the first connection died: a request that is
    // not idempotent stops there, and its answer is lost.
    static int onBeforeSend(void* user, char*, char*, int, int) {
        auto* task = static_cast<URLSessionTask*>(user);
        auto& t = *task->transfer_;
        // E.g. a POST's first send counts 1 and goes out; a second send counts 2 and is stopped,
        // and the task ends with a lost connection.
        if (++t.sends > 1 && !t.mayResend) {
            t.abortCode = URLErrorNetworkConnectionLost;
            return CURL_PREREQFUNC_ABORT;
        }
        return CURL_PREREQFUNC_OK;
    }

    // curl calls this once per header line of every response, status lines and blank lines
    // included, 1xx and redirects too.
    static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
        auto* task = static_cast<URLSessionTask*>(user);
        auto& t = *task->transfer_;
        size_t n = size * count;
        std::string line(buffer, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a 1xx, or the first one).
            t.pendingHeaders = {};
            t.headersDone = false;
            auto space = line.find(' ');
            // "HTTP/1.1 204 No Content" gives 204 and "HTTP/2 200" gives 200; a status line
            // without a space gives 0.
            t.pendingStatus = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
            return n;
        }
        if (t.headersDone) return n;  // trailers
        std::string text = foundation::trimmed(line);
        if (text.empty()) {
            // The blank line after a 1xx leaves headersDone unset; the next status line starts the
            // final response.
            if (t.pendingStatus >= 100 && t.pendingStatus < 200) return n;
            t.headersDone = true;
            // Returning 0 makes curl stop the transfer; the abortCode headersComplete set then
            // decides the error.
            if (!headersComplete(task->shared_from_this())) return 0;
            return n;
        }
        auto colon = text.find(':');
        // A line without a colon is ignored; a name seen twice gets its values joined by add.
        if (colon != std::string::npos) t.pendingHeaders.add(foundation::trimmed(text.substr(0, colon)), foundation::trimmed(text.substr(colon + 1)));
        return n;
    }

    // Reads the effective URL from the live easy handle, so it must run before releaseEasy.
    static std::shared_ptr<HTTPURLResponse> makeResponse(URLSessionTask::Transfer& t) {
        auto response = std::make_shared<HTTPURLResponse>();
        char* effective = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
        response->url = effective ? effective : "";
        response->statusCode = t.pendingStatus;
        response->headers = t.pendingHeaders;
        std::string length = response->headers.get("Content-Length");
        std::string encoding = response->headers.get("Content-Encoding");
        // With a Content-Encoding such as gzip the length counts encoded bytes while onData sees
        // decoded ones, so the length stays unknown (-1).
        if (!length.empty() && (encoding.empty() || encoding == "identity")) {
            response->expectedContentLength = std::atoll(length.c_str());
        }
        std::string type = response->headers.get("Content-Type");
        // E.g. "Text/HTML; charset=\"UTF-8\"" gives mimeType "text/html" and textEncodingName
        // "utf-8"; the charset search matches the lower-case form only.
        response->mimeType = foundation::trimmed(type.substr(0, type.find(';')));
        std::transform(response->mimeType.begin(), response->mimeType.end(), response->mimeType.begin(), ::tolower);
        auto charset = type.find("charset=");
        if (charset != std::string::npos) {
            std::string cs = foundation::trimmed(type.substr(charset + 8));
            cs = cs.substr(0, cs.find(';'));
            cs.erase(std::remove(cs.begin(), cs.end(), '"'), cs.end());
            std::transform(cs.begin(), cs.end(), cs.begin(), ::tolower);
            response->textEncodingName = cs;
        }
        return response;
    }

    // The final headers of a response arrived. Returns false to stop the transfer.
    static bool headersComplete(const std::shared_ptr<URLSessionTask>& task) {
        auto& t = *task->transfer_;
        int status = t.pendingStatus;
        // A redirect status without Location is taken as the final response.
        if (isRedirectStatus(status) && t.pendingHeaders.has("Location")) {
            t.redirectPending = true;
            t.redirectResponse = makeResponse(t);
            return true;
        }
        // A 304 is special only while revalidating a stored entry; otherwise it is an ordinary
        // reply.
        if (status == 304 && t.cached) {
            t.notModified = true;
            return true;
        }
        auto response = makeResponse(t);
        bool resumed = false;
        if (task->kind() == URLSessionTask::Kind::Download) {
            // Only a 206 continues the partial file; a 200 (a changed resource) starts a new one
            // from byte 0.
            resumed = task->resumeFrom_ && status == 206;
            if (t.file) std::fclose(t.file);
            if (resumed) {
                t.filePath = task->resumeFrom_->partialFile;
                t.written = task->resumeFrom_->bytesReceived;
            } else {
                t.filePath = newDownloadPath(*task);
                t.written = 0;
            }
            // "ab" writes after the kept bytes; "wb" starts a new file.
            t.file = std::fopen(t.filePath.c_str(), resumed ? "ab" : "wb");
            if (!t.file) {
                t.abortCode = URLErrorCannotCreateFile;
                return false;
            }
            // E.g. 1000 bytes kept and a Content-Length of 500 give an expected length of 1500.
            if (resumed && response->expectedContentLength >= 0) {
                response->expectedContentLength += task->resumeFrom_->bytesReceived;
            }
        }
        // A reply that cannot be stored turns caching off for the rest of the task.
        if (t.cache && !URLCache::isStorable(*response)) t.cache = nullptr;
        if (t.cache) t.collectBody = true;
        // A body of known length is kept in one piece from the start, not grown and copied
        // as it arrives (a list of a server can run to tens of megabytes); a length beyond
        // the cap reserves only the cap, whatever the server claims.
        constexpr std::int64_t kMaxReserved = 64 << 20;
        // E.g. a claimed 200 MB reserves 64 MiB; an unknown length reserves nothing.
        if (t.collectBody && response->expectedContentLength > 0)
            t.body.reserve(static_cast<std::size_t>(std::min(response->expectedContentLength, kMaxReserved)));
        {
            std::lock_guard<std::mutex> lock(task->mutex_);
            task->response_ = response;
        }
        task->expected_ = response->expectedContentLength;
        // Tasks with a completion get no per-response delegate call.
        if (!hasCompletion(*task)) {
            deliver(task, [response](URLSession& s, URLSessionTask& tk) {
                if (auto d = s.delegate()) d->didReceiveResponse(s, tk, *response);
            });
        }
        return true;
    }

    // The name joins the process id, the task id and a counter, so files of different tasks, or of
    // one task's hops, never share a name. Directory errors are ignored; a failed fopen later
    // reports CannotCreateFile.
    static std::string newDownloadPath(const URLSessionTask& task) {
        std::string dir = task.session_->configuration().temporaryDirectory;
        std::error_code ec;
        std::filesystem::path base = dir.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(dir);
        std::filesystem::create_directories(base, ec);
        static std::atomic<unsigned> counter{0};
        char name[96];
        std::snprintf(name, sizeof name, "URLDownload-%d-%llu-%u.tmp", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(task.taskIdentifier()), counter++);
        return (base / name).string();
    }

    static size_t onData(char* buffer, size_t size, size_t count, void* user) {
        auto* task = static_cast<URLSessionTask*>(user);
        auto& t = *task->transfer_;
        size_t n = size * count;
        // Bodies of redirects and 304s are only buffered: not counted in received_ and not
        // delivered.
        if (t.redirectPending || t.notModified) {
            t.body.append(buffer, n);
            return n;
        }
        task->received_ += static_cast<std::int64_t>(n);
        // deliver needs a shared pointer to keep the task alive until its lambda has run.
        std::shared_ptr<URLSessionTask> self = task->shared_from_this();
        if (task->kind() == URLSessionTask::Kind::Download) {
            // Returning fewer bytes than given makes curl stop the transfer, with abortCode naming
            // the cause.
            if (!t.file || std::fwrite(buffer, 1, n, t.file) != n) {
                t.abortCode = URLErrorCannotCreateFile;
                return 0;
            }
            t.written += static_cast<std::int64_t>(n);
            if (!hasCompletion(*task)) {
                std::int64_t total = t.written;
                std::int64_t expected = task->expected_;
                // One progress call per chunk, with the chunk size, the bytes written so far and
                // the expected total.
                deliver(self, [n, total, expected](URLSession& s, URLSessionTask& tk) {
                    if (auto d = s.delegate()) d->didWriteData(s, tk, static_cast<std::int64_t>(n), total, expected);
                });
            }
            return n;
        }
        if (t.collectBody) t.body.append(buffer, n);
        // Each chunk goes to the delegate only when there is no completion to take the whole body.
        if (!task->dataCompletion_) {
            std::string chunk(buffer, n);
            deliver(self, [chunk = std::move(chunk)](URLSession& s, URLSessionTask& tk) {
                if (auto d = s.delegate()) d->didReceiveData(s, tk, chunk);
            });
        }
        return n;
    }

    // Whether a failed transfer got bytes that are no HTTP reply, before any reply, on a
    // connection an earlier request left open, and may go out once more on a new one.
    static bool mayRetryOnFreshConnection(const URLSessionTask::Transfer& t, CURLcode result) {
        // These are the results of bytes that do not begin as an HTTP reply.
        if (result != CURLE_UNSUPPORTED_PROTOCOL && result != CURLE_WEIRD_SERVER_REPLY) return false;
        // A retry happens once, only for idempotent methods, only when no callback stopped the
        // transfer and no status line arrived.
        if (!t.mayResend || t.retriedFresh || t.abortCode || t.pendingStatus != 0) return false;
        long newConnections = -1;
        curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &newConnections);
        // No new connection made means the request went out on a reused one.
        return newConnections == 0;
    }

    // Runs on the loader thread when curl reports a handle done.
    void transferDone(const std::shared_ptr<URLSessionTask>& task, CURLcode result) {
        auto& t = *task->transfer_;
        if (mayRetryOnFreshConnection(t, result)) {
            t.retriedFresh = true;
            t.freshConnection = true;
            // The old handle is released before begin builds a new one; the start time stays, so
            // the time-out covers both attempts.
            releaseEasy(t);
            begin(task);
            return;
        }
        if (result != CURLE_OK) {
            long osErrno = 0;
            curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osErrno);
            // A callback that stopped the transfer set abortCode, which names the cause better
            // than curl's result.
            URLError error = t.abortCode ? URLError::make(t.abortCode) : errorForCurl(result, osErrno);
            finish(task, error);
            return;
        }
        if (t.redirectPending) {
            redirect(task);
            return;
        }
        if (t.notModified) {
            // The server confirmed the kept reply: refresh its time and serve it.
            CachedURLResponse cached = *t.cached;
            cached.storedAt = foundation::Clock::current().wallTime();
            t.cache->storeCachedResponse(task->currentRequest().url, cached);
            releaseEasy(t);
            finishFromCache(task);
            return;
        }
        // A transfer that ended cleanly without a final header block (nothing, or only 1xx) is a
        // bad reply.
        if (!t.headersDone) {
            finish(task, URLError::make(URLErrorBadServerResponse));
            return;
        }
        if (t.cache) {
            auto response = task->response();
            CachedURLResponse cached{*response, t.body, foundation::Clock::current().wallTime()};
            t.cache->storeCachedResponse(task->currentRequest().url, cached);
        }
        finish(task, URLError());
    }

    // Serves the stored reply as this task's response, under the request's URL, and ends the task
    // with no error.
    void finishFromCache(const std::shared_ptr<URLSessionTask>& task) {
        auto& t = *task->transfer_;
        auto response = std::make_shared<HTTPURLResponse>(t.cached->response);
        response->url = task->currentRequest().url;
        t.body = t.cached->data;
        task->received_ = static_cast<std::int64_t>(t.body.size());
        {
            std::lock_guard<std::mutex> lock(task->mutex_);
            task->response_ = response;
        }
        finish(task, URLError());
    }

    // Runs on the loader thread after a redirect reply has fully arrived, its body buffered in
    // body.
    void redirect(const std::shared_ptr<URLSessionTask>& task) {
        auto& t = *task->transfer_;
        char* location = nullptr;
        // The target is read before releaseEasy frees the handle that holds it.
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        std::string target = location ? location : "";
        releaseEasy(t);
        auto response = t.redirectResponse;
        const URLSessionConfiguration& config = task->session_->configuration();
        // E.g. with maximumRedirects 3 the fourth redirect fails the task.
        if (++t.redirects > config.maximumRedirects) {
            finish(task, URLError::make(URLErrorHTTPTooManyRedirects));
            return;
        }
        URLRequest next = task->currentRequest();
        // Credentials stay with the origin they were meant for: a redirect to another
        // scheme, host or port goes on without them, and so does every later request.
        if (!target.empty() && !sameOrigin(next.url, target)) {
            dropCredentialHeaders(next.headers);
            t.crossedOrigin = true;
        }
        next.url = target;
        int status = response->statusCode;
        // A 303 always becomes a bodiless GET, and 301 or 302 do so only for a POST; 307 and 308
        // keep method and body.
        if (status == 303 || ((status == 301 || status == 302) && next.httpMethod == "POST")) {
            next.httpMethod = "GET";
            next.httpBody.clear();
            next.headers.remove("Content-Type");
            next.headers.remove("Content-Length");
        }
        std::shared_ptr<URLSessionDelegate> delegate = task->session_->delegate();
        // With no delegate an empty target refuses the redirect and any other is followed; with a
        // delegate an empty target is refused without asking it.
        if (!delegate || target.empty()) {
            if (target.empty()) {
                refuseRedirect(task);
            } else {
                follow(task, next);
            }
            return;
        }
        t.waitingForDecision = true;
        std::weak_ptr<URLSessionDelegate> weakDelegate = delegate;
        // The delegate decides on its queue and the answer is posted back to the loader. The
        // delegate is held weakly, so one that went away meanwhile counts as approving.
        deliver(task, [this, task, response, next, weakDelegate](URLSession& s, URLSessionTask& tk) {
            auto d = weakDelegate.lock();
            bool go = !d || d->willPerformHTTPRedirection(s, tk, *response, next);
            post([this, task, next, go] {
                auto& tr = *task->transfer_;
                tr.waitingForDecision = false;
                // A cancel that arrived while waiting has already finished the task, so the answer
                // is dropped.
                if (tr.completed) return;
                if (go) follow(task, next);
                else refuseRedirect(task);
            });
        });
    }

    // current_ changes under the task mutex because other threads read it through currentRequest;
    // begin then builds the next hop from it.
    void follow(const std::shared_ptr<URLSessionTask>& task, const URLRequest& next) {
        {
            std::lock_guard<std::mutex> lock(task->mutex_);
            task->current_ = next;
        }
        begin(task);
    }

    // The redirect response becomes the task's own response, with its body.
    void refuseRedirect(const std::shared_ptr<URLSessionTask>& task) {
        auto& t = *task->transfer_;
        auto response = t.redirectResponse;
        {
            std::lock_guard<std::mutex> lock(task->mutex_);
            task->response_ = response;
        }
        task->expected_ = response->expectedContentLength;
        task->received_ = static_cast<std::int64_t>(t.body.size());
        // A download gets its file from the redirect body, so the completion or delegate receives
        // a path.
        if (task->kind() == URLSessionTask::Kind::Download) {
            t.filePath = newDownloadPath(*task);
            t.file = std::fopen(t.filePath.c_str(), "wb");
            if (t.file) {
                std::fwrite(t.body.data(), 1, t.body.size(), t.file);
                t.written = static_cast<std::int64_t>(t.body.size());
            }
        } else if (!hasCompletion(*task)) {
            std::string body = t.body;
            deliver(task, [response, body](URLSession& s, URLSessionTask& tk) {
                auto d = s.delegate();
                if (!d) return;
                d->didReceiveResponse(s, tk, *response);
                if (!body.empty()) d->didReceiveData(s, tk, body);
            });
        }
        // Download delegates get didReceiveResponse here, before the completion delivery that
        // finish posts.
        if (!hasCompletion(*task) && task->kind() == URLSessionTask::Kind::Download) {
            deliver(task, [response](URLSession& s, URLSessionTask& tk) {
                if (auto d = s.delegate()) d->didReceiveResponse(s, tk, *response);
            });
        }
        finish(task, URLError());
    }

    // Ends the task once: releases the transfer and reports on the delegate queue.
    void finish(const std::shared_ptr<URLSessionTask>& task, URLError error) {
        auto& t = transferOf(*task);
        if (t.completed) return;
        t.completed = true;
        releaseEasy(t);
        if (t.file) {
            std::fclose(t.file);
            t.file = nullptr;
        }
        std::shared_ptr<const HTTPURLResponse> response;
        {
            std::lock_guard<std::mutex> lock(task->mutex_);
            task->state_ = URLSessionTask::State::Completed;
            task->error_ = error;
            response = task->response_;
        }
        // Moving the body frees loader memory right away; the delivery owns it from here.
        std::string body = std::move(t.body);
        t.body.clear();
        // The path is reported only on success, while the file is cleaned up either way unless
        // kept.
        std::string path = error ? std::string() : t.filePath;
        std::string leftover = t.filePath;
        bool keep = t.keepFile;
        std::optional<DownloadResumeData> resume;
        if (t.resumeDataCallback && keep) {
            DownloadResumeData data;
            data.request = task->originalRequest();
            data.partialFile = t.filePath;
            data.bytesReceived = t.written;
            if (response) {
                data.validator = response->headers.get("ETag");
                // ETag is preferred, then Last-Modified; begin sends this as If-Range when
                // resuming.
                if (data.validator.empty()) data.validator = response->headers.get("Last-Modified");
            }
            resume = data;
        }
        // Taken out of the Transfer so it runs once, on the delegate queue.
        auto resumeCallback = std::move(t.resumeDataCallback);
        deliver(task, [body = std::move(body), response, error, path, leftover, keep, resume,
                       resumeCallback](URLSession& s, URLSessionTask& tk) {
            if (tk.dataCompletion_) {
                // A completion gets the whole body, the response and the error.
                tk.dataCompletion_(body, response, error);
            } else if (tk.downloadCompletion_) {
                tk.downloadCompletion_(path, response, error);
            } else if (auto d = s.delegate()) {
                if (!path.empty()) d->didFinishDownloadingToFile(s, tk, path);
                d->didCompleteWithError(s, tk, error);
            }
            if (resumeCallback) resumeCallback(resume);
            // The file is removed after the completion or delegate returns, so a successful
            // download must be moved or read within that call.
            if (!leftover.empty() && !keep) {
                std::error_code ec;
                std::filesystem::remove(leftover, ec);
            }
            // The completion ran: let go of its blocks (they may hold the task).
            tk.dataCompletion_ = nullptr;
            tk.downloadCompletion_ = nullptr;
            // Pairs with the increment in resume.
            --unfinishedTasks;
        });
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::atomic<bool> exiting_{false};
    std::mutex mutex_;
    std::deque<std::function<void()>> commands_;
    // Tasks whose handles are in the multi handle, by easy handle; touched only by the loader.
    std::map<CURL*, std::shared_ptr<URLSessionTask>> active_;
};

}  // namespace detail

// ---- URLSessionTask

URLSessionTask::URLSessionTask(std::shared_ptr<URLSession> session, Kind kind, URLRequest request)
    : id_(detail::nextTaskId++), kind_(kind), session_(std::move(session)), original_(request),
      current_(std::move(request)) {}

URLSessionTask::~URLSessionTask() = default;

URLRequest URLSessionTask::originalRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return original_;
}

URLRequest URLSessionTask::currentRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

std::shared_ptr<const HTTPURLResponse> URLSessionTask::response() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return response_;
}

URLSessionTask::State URLSessionTask::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

URLError URLSessionTask::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

// started_ makes a second resume a no-op, and only a Suspended task starts.
void URLSessionTask::resume() {
    if (started_.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A task cancelled before resume never starts, and this call does not count it as
        // unfinished.
        if (state_ != State::Suspended) return;
        state_ = State::Running;
    }
    ++unfinishedTasks;
    detail::Loader::shared().start(shared_from_this());
}

// The loader ends the task with a cancelled error unless it has finished already.
void URLSessionTask::cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::Completed || state_ == State::Canceling) return;
        state_ = State::Canceling;
    }
    detail::Loader::shared().cancel(shared_from_this(), nullptr);
}

void URLSessionTask::cancelByProducingResumeData(std::function<void(std::optional<DownloadResumeData>)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A completed task keeps its state; the loader then passes nullopt to done.
        if (state_ != State::Completed) state_ = State::Canceling;
    }
    // A no-op stands in for a missing done because the loader keeps a partial download only when
    // it has a resume callback.
    if (!done) done = [](std::optional<DownloadResumeData>) {};
    detail::Loader::shared().cancel(shared_from_this(), std::move(done));
}

// ---- URLSession

int URLSession::tasksUnderWay() { return unfinishedTasks.load(); }

URLSession::URLSession(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate,
                       foundation::dispatch::QueuePtr delegateQueue)
    : configuration_(std::move(configuration)), delegateQueue_(std::move(delegateQueue)), delegate_(delegate) {
    // Without a queue given, a serial queue of its own keeps delegate calls in order.
    if (!delegateQueue_) delegateQueue_ = foundation::dispatch::createSerialQueue("net.URLSession.delegateQueue");
}

URLSession::~URLSession() = default;

// Created once, with default configuration and no delegate.
std::shared_ptr<URLSession> URLSession::sharedSession() {
    static std::shared_ptr<URLSession> session = create();
    return session;
}

std::shared_ptr<URLSession> URLSession::create(URLSessionConfiguration configuration,
                                               std::shared_ptr<URLSessionDelegate> delegate,
                                               foundation::dispatch::QueuePtr delegateQueue) {
    return std::shared_ptr<URLSession>(
        new URLSession(std::move(configuration), std::move(delegate), std::move(delegateQueue)));
}

std::shared_ptr<URLSessionDelegate> URLSession::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_.lock();
}

// Expired weak entries are pruned on each new task, so the list grows only with live tasks.
std::shared_ptr<URLSessionTask> URLSession::makeTask(URLSessionTask::Kind kind, const URLRequest& request) {
    std::shared_ptr<URLSessionTask> task(new URLSessionTask(shared_from_this(), kind, request));
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& w) { return w.expired(); }), tasks_.end());
    tasks_.push_back(task);
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(const URLRequest& request) {
    return makeTask(URLSessionTask::Kind::Data, request);
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(const URLRequest& request, DataCompletion completion) {
    auto task = makeTask(URLSessionTask::Kind::Data, request);
    // An empty completion becomes a no-op, so the task still counts as having one: it may use the
    // cache and gets no delegate calls.
    task->dataCompletion_ = completion ? std::move(completion) : [](const std::string&, auto, const URLError&) {};
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(const URLRequest& request) {
    return makeTask(URLSessionTask::Kind::Download, request);
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(const URLRequest& request, DownloadCompletion completion) {
    auto task = makeTask(URLSessionTask::Kind::Download, request);
    task->downloadCompletion_ = completion ? std::move(completion) : [](const std::string&, auto, const URLError&) {};
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(const DownloadResumeData& resumeData,
                                                         DownloadCompletion completion) {
    auto task = makeTask(URLSessionTask::Kind::Download, resumeData.request);
    task->resumeFrom_ = resumeData;
    // Without a completion the resumed download reports to the delegate.
    if (completion) task->downloadCompletion_ = std::move(completion);
    return task;
}

// The delegate is dropped before tasks are cancelled, so later deliveries find none; cancel runs
// outside the lock because it takes each task's mutex and posts to the loader.
void URLSession::invalidateAndCancel() {
    std::vector<std::shared_ptr<URLSessionTask>> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        invalidated_ = true;
        delegate_.reset();
        for (auto& w : tasks_)
            if (auto t = w.lock()) running.push_back(t);
        tasks_.clear();
    }
    for (auto& t : running) t->cancel();
}

// The check runs on the loader thread at the start of each hop, under the same mutex.
void URLSession::setNetworkAvailableCheck(std::function<bool()> check) {
    std::lock_guard<std::mutex> lock(detail::availabilityMutex);
    detail::availabilityCheck = std::move(check);
}

}  // namespace net
