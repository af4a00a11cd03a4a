#include "sdk/channel/core/NetWorkManager.h"

#include "platform/foundation/Settings.h"
#include "sdk/channel/core/DecodeGzipBase64.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/Logins.h"
#include "sdk/channel/core/TransportError.h"

namespace channel {

NetWorkManager::NetWorkManager() : client_(net::URLSession::create(net::URLSessionConfiguration::defaultConfiguration())) {}

std::shared_ptr<NetWorkManager> NetWorkManager::sharedInstance() {
    static std::shared_ptr<NetWorkManager> instance(new NetWorkManager());
    return instance;
}

double NetWorkManager::timeout() {
    const double seconds = foundation::Settings::shared().number("channel.requestTimeout", kTimeout);
    return seconds > 0 ? seconds : kTimeout;
}

net::URLRequest NetWorkManager::requestWithURL(const std::string& url, const foundation::Value& parameters) {
    net::URLRequest request(url, timeout());
    request.httpMethod = "POST";
    request.setValue(kContentType, "Content-Type");
    // Parameters that cannot be encoded leave the body empty (the codec logs why).
    if (auto body = DecodeGzipBase64::codingJSON(parameters)) request.httpBody = std::move(*body);
    return request;
}

void NetWorkManager::PostCouponURL(const std::string& path, const foundation::Value& parameters, Success success,
                                   Failure failure) {
    POST(endpoint::url(path), parameters, std::move(success), std::move(failure));
}

void NetWorkManager::PostPaymentURL(const std::string& path, const foundation::Value& parameters, Success success,
                                    Failure failure) {
    send(endpoint::url(path), parameters, std::move(success), std::move(failure), false);
}

void NetWorkManager::POST(const std::string& url, const foundation::Value& parameters, Success success,
                          Failure failure) {
    send(url, parameters, std::move(success), std::move(failure), true);
}

void NetWorkManager::send(const std::string& url, const foundation::Value& parameters, Success success,
                          Failure failure, bool forThisLoginOnly) {
    net::HttpRequestOptions options;
    options.timeout = timeout();
    // The body is decoded on the session's delivery queue, off the main thread.
    options.read = [](net::HttpReply& reply) {
        if (reply.error || reply.statusCode < 200 || reply.statusCode > 299) return;
        reply.value = DecodeGzipBase64::decodingJSON(reply.body);
        reply.body.clear();
    };
    auto answer = [success = std::move(success), failure = std::move(failure)](const net::HttpReply& reply) {
        // An answer outside 2xx is a failure, whatever its body says.
        if (!reply.error && (reply.statusCode < 200 || reply.statusCode > 299)) {
            if (failure) failure(unacceptableStatusError(reply.statusCode));
        } else if (!reply.error) {
            if (success) success(reply.value);
        } else if (failure) {
            failure(reply.error);
        }
    };
    net::URLRequest request = requestWithURL(url, parameters);
    if (forThisLoginOnly)
        client_.send(std::move(request), logins().forThisLogin(std::move(answer)), std::move(options));
    else
        client_.send(std::move(request), std::move(answer), std::move(options));
}

}  // namespace channel
