#pragma once
// The payment company's client package. "pay" hands a signed order string to the
// payment app (opened by URL) together with the scheme through which that app returns;
// the app comes back by opening "<scheme>://safepay/?resultStatus=...&memo=..." in this
// app, and "process result URL" reads the result dictionary {"resultStatus", "memo"}
// from it. A test plays the payment app by registering a handler for kPaymentAppScheme.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace device {

class PaymentClient {
public:
    using ResultCallback = std::function<void(const foundation::Value& result)>;

    static PaymentClient& defaultService();

    static constexpr const char* kPaymentAppScheme = "alipays";
    static constexpr const char* kResultHost = "safepay";

    // Opens the payment app with the order. Results return through the URL the payment
    // app opens, never through this callback; callers pass one that only logs.
    void payOrder(const std::string& orderString, const std::string& fromScheme, ResultCallback callback);

    // Reads a payment result URL. Returns false, calling nothing, when the URL's host is
    // not the result host.
    bool processOrderWithPaymentResult(const std::string& url, const ResultCallback& callback);

    // The URL with which the payment app opens the paying app again.
    static std::string makeResultURL(const std::string& fromScheme, const std::string& resultStatus,
                                     const std::string& memo);
    // What payOrder opened: the order and the return scheme, read back from its URL.
    static bool parsePayURL(const std::string& url, std::string* orderString, std::string* fromScheme);

    // The payment company's notice to the server an order names (its "notify_url") that
    // the order is paid, as a form's fields: the fields given and "sign", the HMAC-SHA256
    // in lower-case hex of those fields sorted by name and joined as "name=value&..." (the
    // values as they are, not form-encoded), keyed by the key the company shares with that
    // server. A payment app played by a test or a scenario sends it.
    using Fields = std::vector<std::pair<std::string, std::string>>;
    static Fields signedNotice(Fields fields, const std::string& key);
};

}  // namespace device
