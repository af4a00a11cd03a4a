#pragma once
// The encoded transport: POSTs whose request and reply bodies go through the body codec,
// for logins, account changes, orders and payments. Replies arrive on the main queue.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/net/URLRequest.h"

namespace channel {

class NetWorkManager {
public:
    // Requests sent whose reply blocks have not run yet.
    int requestsInFlight() const { return client_.pendingReplies(); }
    // The decoded reply (nil when the bytes do not decode).
    using Success = std::function<void(const foundation::Value& reply)>;
    using Failure = std::function<void(const net::URLError& error)>;

    // The time-out of a request; the setting "channel.requestTimeout" may change it.
    static constexpr double kTimeout = 10.0;
    static double timeout();
    static constexpr const char* kContentType = "text/html";

    // The one instance of the process, made on first use.
    static std::shared_ptr<NetWorkManager> sharedInstance();

    // POST() to the base URL followed by the relative path.
    void PostCouponURL(const std::string& path, const foundation::Value& parameters, Success success,
                       Failure failure);
    // The same for a payment: its answer says what became of money, which a logout under
    // way does not change, so it reaches its blocks whatever the login did meanwhile.
    void PostPaymentURL(const std::string& path, const foundation::Value& parameters, Success success,
                        Failure failure);
    // The encoded request to a full URL. A 2xx answer's bytes are decoded and handed to
    // success; a request that got no answer (network errors, time-outs) or an answer with
    // another status goes to failure. The reply of a login that has ended since the
    // request went out runs neither (Logins.h).
    void POST(const std::string& url, const foundation::Value& parameters, Success success, Failure failure);

    // The request POST() sends: method POST, the encoded parameters as body,
    // "Content-Type: text/html", the time-out.
    static net::URLRequest requestWithURL(const std::string& url, const foundation::Value& parameters);

private:
    NetWorkManager();
    void send(const std::string& url, const foundation::Value& parameters, Success success, Failure failure,
              bool forThisLoginOnly);
    net::HttpClient client_;
};

}  // namespace channel
