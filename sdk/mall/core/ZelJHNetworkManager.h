#pragma once
// The props mall's client of the mall server: a GET with a query and a form POST, both
// with the seven identification headers, a 3-second time-out and the loading overlay
// (kept hidden for the boot cycle's background requests and a few list loads). Keys
// and values of queries and forms are percent-encoded. Replies, GET and POST alike, reach
// their blocks on the main thread: the parsed JSON (nil when the body is not JSON)
// whatever its code, or the failure message of a failed transfer. A POST reply with
// code "400" shows its "msg" as a toast before the success block.
//
// Signed requests carry a five-digit nonce "random" and "sign", the lowercase MD5 of the
// endpoint's values run together, the nonce and the mall's signing key (a setting).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"

namespace mall {

class ZelJHNetworkManager {
public:
    using Success = std::function<void(const foundation::Value& reply)>;
    using Failure = std::function<void(const std::string& message)>;

    static void getWithURL(const std::string& url, const foundation::Value& params, Success success,
                           Failure failure);
    static void PostWithURL(const std::string& url, const foundation::Value& params, Success success,
                            Failure failure);

    // "key=value" pairs joined by "&", keys and values percent-encoded.
    static std::string dealWithParam(const foundation::Value& params);
    // The player's message for a URL-loading error code or HTTP status; none for 401.
    static std::optional<std::string> showErrorInfoWithStatusCode(long code);

    // The requests as they go out (the headers in their order, the time-out, URL, body).
    static net::URLRequest requestForGet(const std::string& url, const foundation::Value& params);
    static net::URLRequest requestForPost(const std::string& url, const foundation::Value& params);
    // Whether a request to the URL keeps the loading overlay hidden.
    static bool isQuietURL(const std::string& url, bool isPost);

    // The mall server's root followed by the path.
    static std::string urlForPath(const std::string& path);
    // A reply value as text ("%@"), and the success test: code "200".
    static std::string textOf(const foundation::Value& value) { return value.description(); }
    static bool isSuccess(const foundation::Value& reply) { return textOf(reply["code"]) == "200"; }
};

// Adds "random" and "sign" to the request's fields: the sign covers the given values in
// order, then the nonce and the mall's signing key.
void addMallSignature(foundation::Value& params, const std::vector<std::string>& signValues);
// The sign of the values with a given nonce.
std::string mallSignature(const std::vector<std::string>& signValues, const std::string& nonce);

}  // namespace mall
