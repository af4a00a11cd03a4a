#pragma once
// ScriptRequestListener: the NetworkListener of an HTTP request started by a script. It holds
// the script's listener object (protected from collection) until the final report and turns
// Network's reports into calls of the object's methods onSuccess, onError, onTimeout,
// onHeader, onProgress and onAbort; a method the object lacks is skipped. Network reports on
// the main thread, where the calls run.
#include <cstdint>
#include <string>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/services/net/NetworkListener.h"

namespace nimbo {

class ScriptRequestListener : public NetworkListener {
public:
    ScriptRequestListener(std::string url, CoreObject* listener);

    // Methods 0 and 1: onSuccess(url, local file path).
    void onSuccess(RequestInfo* info, const std::string& path) override;
    // Methods 2 to 7: onSuccess(url, a new ArrayBuffer with a copy of the bytes, or the text);
    // the object's wantsBytes(), when it has one, chooses between them as the answer arrives.
    void onData(RequestInfo* info, const char* bytes, std::size_t length, bool bytesWanted) override;
    void onError(const std::string& resultJson) override;
    void onTimeout(const std::string& resultJson) override;
    void onHeader(const std::string& headersJson, long status) override;
    // onProgress(bytes received, bytes expected).
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onAbort() override;

    const std::string& url() const { return url_; }

private:
    // Calls the method with the arguments, then (for a final report) lets the object go.
    void call(const char* method, int argc, const NativeValue* args, bool final);

    std::string url_;
    std::string charset_;  // of the answer's Content-Type, for its text
    ScriptRef<CoreObject> listener_;
};

}  // namespace nimbo
