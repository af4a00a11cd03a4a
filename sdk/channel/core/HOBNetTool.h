#pragma once
// A third transport for encoded requests with plain gzipped JSON replies: one request at
// a time on a locked shared instance, its reply gathered piece by piece from the session's
// data callbacks and decoded once complete. Callbacks run on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

namespace channel {

class HOBNetTool {
public:
    // The reply gunzipped and parsed (nil when that fails).
    using Success = std::function<void(const foundation::Value& reply)>;
    using Failure = std::function<void(const net::URLError& error)>;

    static constexpr double kTimeout = 10.0;

    static std::shared_ptr<HOBNetTool> sharedInstance();
    // Drops the shared instance (its request, if any, is cancelled); the next
    // sharedInstance() makes a fresh one.
    static void distroyInstance();

    ~HOBNetTool();

    // POSTs the encoded parameters to the URL. The blocks are kept on the instance: a new
    // request cancels the one still running, whose blocks are never called.
    void POST(const std::string& url, const foundation::Value& parameters, Success success, Failure failure);

private:
    class SessionDelegate;
    HOBNetTool();
    void didReceiveResponse(std::uint64_t task);
    void didReceiveData(std::uint64_t task, const std::string& data);
    void didComplete(std::uint64_t task, const net::URLError& error);

    std::shared_ptr<SessionDelegate> delegate_;
    std::shared_ptr<net::URLSession> session_;
    std::shared_ptr<net::URLSessionTask> task_;
    std::string received_;
    Success success_;
    Failure failure_;
};

}  // namespace channel
