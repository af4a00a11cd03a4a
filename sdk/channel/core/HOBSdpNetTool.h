#pragma once
// The form transport: plain form parameters out, JSON back, for lists, SMS codes and the
// community pages. Keys and values are percent-encoded; replies arrive on the main queue.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"

namespace channel {

class HOBSdpNetTool {
public:
    // Requests sent whose reply blocks have not run yet.
    int requestsInFlight() const { return client_.pendingReplies(); }
    // The parsed JSON object or array (nil for an empty body).
    using Success = std::function<void(const foundation::Value& json)>;
    using Failure = std::function<void(const net::URLError& error)>;

    // Reads an accepted reply's JSON off the main thread before success runs with it: a
    // caller maps a long list there.
    using Reader = std::function<void(const foundation::Value& json)>;

    enum Method : long { MethodPost = 0, MethodGet = 1 };

    // The one instance of the process, made on first use.
    static std::shared_ptr<HOBSdpNetTool> sharedTool();

    // Method 0 POSTs the parameters as a form body, method 1 GETs with them as the query;
    // any other method sends nothing and calls neither block. A reply outside 200..299,
    // of a content type other than JSON, JavaScript or HTML, or that is no JSON object or
    // array goes to failure (logged first, with "error = " for POST). The reply of a login
    // that has ended since the request went out runs neither (Logins.h). The reply is
    // parsed, and given to the reader, on the transport's delivery queue.
    void requestWithURLString(const std::string& url, const foundation::Value& parameters, long method,
                              Success success, Failure failure, Reader reader = nullptr);
    // A POST to the base URL followed by the relative path.
    void PostWithURLString(const std::string& path, const foundation::Value& parameters, Success success,
                           Failure failure, Reader reader = nullptr);

    // The form fields of a parameter dictionary, by key: texts as they are, numbers as
    // their decimal text, nested dictionaries as "key[sub]" and arrays as "key[]".
    static net::Parameters formFields(const foundation::Value& parameters);

private:
    HOBSdpNetTool();
    net::HttpClient client_;
};

}  // namespace channel
