/*
 * Sends a page script fetch's result to its callback. A 200 goes to onLoaded; every other ending
 * is first reported to the host as a load error, then passed to onFailed or onTimeout.
 */
#include "runtime/context/page/PageFetchListener.h"

#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

void PageFetchListener::onSuccess(RequestInfo* info, const std::string& path) {
    std::string url = info ? info->url : std::string();
    // The status comes from onHeader; if no header arrived it stays 0 and the fetch fails.
    if (status_ == 200) {
        if (owner_) owner_->onLoaded(url);
        return;
    }
    // The non-200 status goes into a result JSON, and onError reports it.
    onError(formatNetworkResultJson(url, path, status_));
}

void PageFetchListener::onError(const std::string& resultJson) {
    ExternalInterface::reportLoadError(resultJson.c_str());
    if (owner_) owner_->onFailed(resultJson);
}

void PageFetchListener::onTimeout(const std::string& resultJson) {
    ExternalInterface::reportLoadError(resultJson.c_str());
    if (owner_) owner_->onTimeout(resultJson);
}

}  // namespace nimbo
