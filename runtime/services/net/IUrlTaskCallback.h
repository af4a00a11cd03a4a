#pragma once
// IUrlTaskCallback: how a transfer reports to its requester. Called on the transfers'
// delegate queue.
#include <cstdint>
#include <string>

namespace nimbo {

class HttpResponseHeader;
class HttpTask;

class IUrlTaskCallback {
public:
    // Transfer results.
    enum Result { Success = 0, Redirect = 1, Timeout = 2, Error = 3, Aborted = 4 };

    virtual ~IUrlTaskCallback() = default;
    virtual void onHeader(const std::string& headersJson, long status) = 0;
    // Stores the response headers beside the cached body.
    virtual void saveCache(const std::string& bodyPath, const HttpResponseHeader& headers, long status) = 0;
    virtual void onProgress(std::int64_t loaded, std::int64_t total) = 0;
    virtual void onComplete(int result, HttpTask* task) = 0;
};

}  // namespace nimbo
