#pragma once
// NetworkListener: the receiver of one request's results. The caller creates it; Network
// deletes it after the final call (onSuccess, onData, onError, onTimeout or onAbort).
// Asynchronous requests are answered on the main thread, onHeader and onProgress before
// the final call; a synchronous request that reached the server has its onHeader right
// before its final call, within the request call.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nimbo {

struct RequestInfo;

class NetworkListener {
public:
    virtual ~NetworkListener() = default;
    // Methods 0 and 1: the body is in the file at `path`.
    virtual void onSuccess(RequestInfo* info, const std::string& path) {}
    // Methods 2 to 7: the body in memory.
    virtual void onData(RequestInfo* info, const char* bytes, std::size_t length, bool bytesWanted) {}
    // A transport failure; the result JSON {"url","path","code"}.
    virtual void onError(const std::string& resultJson) {}
    virtual void onTimeout(const std::string& resultJson) {}
    // The response headers as a JSON object text and the status.
    virtual void onHeader(const std::string& headersJson, long status) {}
    // File downloads of asynchronous requests.
    virtual void onProgress(std::int64_t loaded, std::int64_t total) {}
    virtual void onAbort() {}
};

}  // namespace nimbo
