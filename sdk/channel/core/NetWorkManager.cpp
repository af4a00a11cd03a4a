#include "sdk/channel/core/NetWorkManager.h"

#include "sdk/channel/core/DecodeGzipBase64.h"
#include "sdk/channel/core/Endpoints.h"

namespace channel {

NetWorkManager::NetWorkManager() : client_(net::URLSession::create(net::URLSessionConfiguration::defaultConfiguration())) {}

std::shared_ptr<NetWorkManager> NetWorkManager::sharedInstance() {
    static std::shared_ptr<NetWorkManager> instance(new NetWorkManager());
    return instance;
}

net::URLRequest NetWorkManager::requestWithURL(const std::string& url, const foundation::Value& parameters) {
    net::URLRequest request(url, kTimeout);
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

void NetWorkManager::POST(const std::string& url, const foundation::Value& parameters, Success success,
                          Failure failure) {
    net::HttpRequestOptions options;
    options.timeout = kTimeout;
    client_.send(requestWithURL(url, parameters),
                 [success = std::move(success), failure = std::move(failure)](const net::HttpReply& reply) {
                     // HTTP statuses are no errors here: any answer's bytes are decoded.
                     if (!reply.error) {
                         if (success) success(DecodeGzipBase64::decodingJSON(reply.body));
                     } else if (failure) {
                         failure(reply.error);
                     }
                 },
                 std::move(options));
}

}  // namespace channel
