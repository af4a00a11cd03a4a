#pragma once
// PageFetchListener: the request listener of a page script fetch. Status 200 ends in the
// owner's onLoaded with the URL; any other status, a transport failure or a time-out is
// reported to the host app as a load error ("@onError") and ends in the owner's onFailed or
// onTimeout. The listener owns its ScriptLoadCallback.
#include <memory>

#include "runtime/core/script/ScriptLoadCallback.h"
#include "runtime/services/net/NetworkListener.h"

namespace nimbo {

class PageFetchListener : public NetworkListener {
public:
    explicit PageFetchListener(std::unique_ptr<ScriptLoadCallback> owner) : owner_(std::move(owner)) {}

    void onSuccess(RequestInfo* info, const std::string& path) override;
    void onError(const std::string& resultJson) override;
    void onTimeout(const std::string& resultJson) override;
    void onHeader(const std::string& headersJson, long status) override { status_ = status; }

    long status() const { return status_; }

private:
    std::unique_ptr<ScriptLoadCallback> owner_;
    long status_ = 0;
};

}  // namespace nimbo
