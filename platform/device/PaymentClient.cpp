/*
 * Builds and reads the URLs passed between this app and the payment app, and signs server notices.
 * payOrder opens a kPaymentAppScheme URL carrying the order and the return scheme, parsePayURL
 * reads those two back, makeResultURL builds the return URL on kResultHost, and
 * processOrderWithPaymentResult turns such a URL into the result dictionary. splitURL gives both
 * readers the host and query of a URL.
 */
#include "platform/device/PaymentClient.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEncoding.h"

namespace device {
namespace {

// Splits "scheme://host/path?query" into host and query.
void splitURL(const std::string& url, std::string* host, std::string* query) {
    // Without "://" the host is read from the start of the string.
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t q = url.find('?', start);
    size_t hostEnd = url.find_first_of("/?#", start);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    *host = url.substr(start, hostEnd - start);
    if (q == std::string::npos) {
        query->clear();
    } else {
        size_t hash = url.find('#', q);
        *query = url.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
    }
}

}  // namespace

PaymentClient& PaymentClient::defaultService() {
    static PaymentClient* client = new PaymentClient();
    return *client;
}

void PaymentClient::payOrder(const std::string& orderString, const std::string& fromScheme, ResultCallback callback) {
    std::string url = std::string(kPaymentAppScheme) + "://platformapi/startapp?" +
                      foundation::buildQuery({{"fromAppUrlScheme", fromScheme}, {"orderStr", orderString}});
    UrlOpener::shared().openURL(url);
}

bool PaymentClient::processOrderWithPaymentResult(const std::string& url, const ResultCallback& callback) {
    std::string host, query;
    splitURL(url, &host, &query);
    if (host != kResultHost) return false;
    // Both keys start empty so a result URL lacking one still gives the callback a full
    // dictionary; other query keys are ignored and a repeated key keeps its last value.
    foundation::Value result = foundation::Value::dictionary({{"resultStatus", ""}, {"memo", ""}});
    for (const auto& [k, v] : foundation::parseQuery(query))
        if (k == "resultStatus" || k == "memo") result.set(k, v);
    if (callback) callback(result);
    return true;
}

std::string PaymentClient::makeResultURL(const std::string& fromScheme, const std::string& resultStatus,
                                         const std::string& memo) {
    return fromScheme + "://" + kResultHost + "/?" +
           foundation::buildQuery({{"resultStatus", resultStatus}, {"memo", memo}});
}

bool PaymentClient::parsePayURL(const std::string& url, std::string* orderString, std::string* fromScheme) {
    // Only URLs of the payment app's scheme qualify, compared after schemeOf lowercases it.
    if (UrlOpener::schemeOf(url) != kPaymentAppScheme) return false;
    std::string host, query;
    splitURL(url, &host, &query);
    // Both query keys must be present, in either order; for a repeated key the last value wins.
    bool haveOrder = false, haveScheme = false;
    for (const auto& [k, v] : foundation::parseQuery(query)) {
        if (k == "orderStr") {
            *orderString = v;
            haveOrder = true;
        } else if (k == "fromAppUrlScheme") {
            *fromScheme = v;
            haveScheme = true;
        }
    }
    return haveOrder && haveScheme;
}

PaymentClient::Fields PaymentClient::signedNotice(Fields fields, const std::string& key) {
    Fields sorted = fields;
    // stable_sort keeps fields sharing a name in their given order, so the signed text is fixed by
    // the input. The returned fields keep the caller's order, with sign appended last.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    // The separator goes before every field but the first: fields a=1 and b=2 give "a=1&b=2".
    for (const auto& [name, value] : sorted) text += (text.empty() ? "" : "&") + name + "=" + value;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    fields.emplace_back("sign", foundation::hexString(digest, length));
    return fields;
}

}  // namespace device
