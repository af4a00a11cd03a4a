#pragma once
// EntryPageListener: the listener of the entry page's request. A page answered with status
// 200 goes to `launch` of `nimbo_native`, becomes the base of relative URLs and of the
// game's storage, and is handed to the document; any other status, a failure or a
// time-out moves the runtime to its load-failed state, which the host learns as "@onError".
#include "runtime/services/net/NetworkListener.h"

namespace nimbo {

class NativeContext;

class EntryPageListener : public NetworkListener {
public:
    explicit EntryPageListener(NativeContext* runtime) : runtime_(runtime) {}

    // Starts the request of the runtime option "Entry" (time-out: the option
    // "loadingTimeout" in milliseconds, 0 for the network's default).
    static void loadEntryPage(NativeContext* runtime);

    void onSuccess(RequestInfo* info, const std::string& path) override;
    void onError(const std::string& resultJson) override;
    void onTimeout(const std::string& resultJson) override;
    void onHeader(const std::string& headersJson, long status) override { status_ = status; }

private:
    NativeContext* runtime_;
    long status_ = 0;
};

}  // namespace nimbo
