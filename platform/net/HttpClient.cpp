#include "platform/net/HttpClient.h"

#include "platform/foundation/PercentEncoding.h"

namespace net {

HttpClient::HttpClient(std::shared_ptr<URLSession> session)
    : session_(session ? std::move(session) : URLSession::sharedSession()),
      completionQueue_(foundation::dispatch::mainQueue()) {}

std::string HttpClient::urlWithQuery(const std::string& url, const Parameters& query) {
    if (query.empty()) return url;
    std::string out = url;
    auto hash = out.find('#');
    std::string fragment;
    if (hash != std::string::npos) {
        fragment = out.substr(hash);
        out.erase(hash);
    }
    out += out.find('?') == std::string::npos ? '?' : '&';
    return out + foundation::buildQuery(query) + fragment;
}

std::shared_ptr<URLSessionTask> HttpClient::get(const std::string& url, const Parameters& query,
                                                Completion completion, Options options) {
    URLRequest request(urlWithQuery(url, query));
    return send(std::move(request), std::move(completion), std::move(options));
}

std::shared_ptr<URLSessionTask> HttpClient::postForm(const std::string& url, const Parameters& form,
                                                     Completion completion, Options options) {
    return postRaw(url, foundation::buildQuery(form), "application/x-www-form-urlencoded", std::move(completion),
                   std::move(options));
}

std::shared_ptr<URLSessionTask> HttpClient::postJSON(const std::string& url, const std::string& jsonText,
                                                     Completion completion, Options options) {
    return postRaw(url, jsonText, "application/json", std::move(completion), std::move(options));
}

std::shared_ptr<URLSessionTask> HttpClient::postRaw(const std::string& url, const std::string& body,
                                                    const std::string& contentType, Completion completion,
                                                    Options options) {
    URLRequest request(url);
    request.httpMethod = "POST";
    request.httpBody = body;
    if (!contentType.empty()) request.headers.set("Content-Type", contentType);
    return send(std::move(request), std::move(completion), std::move(options));
}

std::shared_ptr<URLSessionTask> HttpClient::send(URLRequest request, Completion completion, Options options) {
    for (const auto& [name, value] : defaults_.all())
        if (!request.headers.has(name)) request.headers.set(name, value);
    for (const auto& [name, value] : options.headers.all()) request.headers.set(name, value);
    request.timeoutInterval = options.timeout > 0 ? options.timeout : timeout_;
    foundation::dispatch::QueuePtr queue = options.queue ? options.queue : completionQueue_;
    bool failOnHttpError = options.failOnHttpError;
    if (completion) ++*pending_;
    // The completion runs once, on the session's delivery queue; the caller's block moves on
    // to its queue with the reply and ends there: a block that holds a screen lets go of it
    // on the main queue, never here, where it would be let go of last should the main
    // thread be done with the reply first.
    auto task = session_->dataTask(
        request, [queue, failOnHttpError, pending = pending_, completion = std::move(completion),
                  read = std::move(options.read)](const std::string& data,
                                                  std::shared_ptr<const HTTPURLResponse> response,
                                                  const URLError& error) mutable {
            if (!completion) return;
            HttpReply reply;
            reply.body = data;
            reply.response = response;
            reply.statusCode = response ? response->statusCode : 0;
            reply.error = error;
            if (!error && failOnHttpError && (reply.statusCode < 200 || reply.statusCode > 299)) {
                reply.error = URLError::make(URLErrorBadServerResponse,
                                             "Request failed: status " + std::to_string(reply.statusCode));
            }
            if (read) read(reply);
            queue->async([completion = std::move(completion), pending, reply = std::move(reply)]() mutable {
                completion(reply);
                --*pending;
                // A long reply takes long to free as well: not on the completion queue.
                constexpr std::size_t kLongBody = 64 * 1024;
                if (reply.body.size() > kLongBody || reply.value.count() > 0)
                    foundation::dispatch::globalQueue()->async([reply = std::move(reply)] {});
            });
        });
    task->resume();
    return task;
}

}  // namespace net
