#pragma once
// The NetworkListeners of the file system's transfers. Each keeps the script's callbacks
// object alive until Network deletes the listener after its last report, and turns the
// reports into calls of the object's methods (a missing method is skipped). Main thread.
#include <cstdint>
#include <string>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/services/files/FileExpectation.h"
#include "runtime/services/net/NetworkListener.h"

namespace nimbo {

// Base of the three: the callbacks object and calls of its methods.
class ScriptCallbacksListener : public NetworkListener {
public:
    explicit ScriptCallbacksListener(ScriptObject* callbacks) { callbacks_ = callbacks; }

protected:
    void call(const char* method, int argc, const NativeValue* args);
    void callString(const char* method, const std::string& text);

    ScriptRef<ScriptObject> callbacks_;
};

// downloadFile and the downloads of loadFileWithSrc. With reportErrors (source loading) a
// status other than 200 is an error and the header and progress reports stay silent.
class DownloadFileListener : public ScriptCallbacksListener {
public:
    DownloadFileListener(ScriptObject* callbacks, std::string gamePath, bool reportErrors)
        : ScriptCallbacksListener(callbacks), gamePath_(std::move(gamePath)), reportErrors_(reportErrors) {}

    void onSuccess(RequestInfo* info, const std::string& path) override;
    void onError(const std::string& resultJson) override;
    void onTimeout(const std::string& resultJson) override { onError(resultJson); }
    void onHeader(const std::string& headersJson, long status) override;
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onAbort() override;

private:
    std::string gamePath_;
    long status_ = 0;
    bool reportErrors_;
};

// The error texts of a refused sub-package.
inline constexpr const char* kSubpackInsecure = "downloadSubpack:fail the url is not https";
inline constexpr const char* kSubpackMismatch = "downloadSubpack:fail the file does not match its size or digest";

// downloadSubpack: only a 200 answer whose file matches the expected size and digest is a
// success; a file that does not match is removed.
class SubpackListener : public ScriptCallbacksListener {
public:
    SubpackListener(ScriptObject* callbacks, FileExpectation expected)
        : ScriptCallbacksListener(callbacks), expected_(std::move(expected)) {}

    void onSuccess(RequestInfo* info, const std::string& path) override;
    void onError(const std::string& resultJson) override;
    void onTimeout(const std::string& resultJson) override { onError(resultJson); }
    void onHeader(const std::string&, long status) override { status_ = status; }
    void onProgress(std::int64_t loaded, std::int64_t total) override;

private:
    FileExpectation expected_;
    long status_ = 0;
};

// uploadFile: the server's answer body is the success value, whatever its status, and the
// status comes with it, so that a refused upload is told from a stored one.
class UploadFileListener : public ScriptCallbacksListener {
public:
    using ScriptCallbacksListener::ScriptCallbacksListener;

    void onData(RequestInfo* info, const char* bytes, std::size_t length, bool bytesWanted) override;
    void onError(const std::string& resultJson) override { callString("onError", resultJson); }
    void onTimeout(const std::string& resultJson) override { onError(resultJson); }
    void onHeader(const std::string& headersJson, long status) override {
        status_ = status;
        callString("onHeader", headersJson);
    }
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onAbort() override { call("onAbort", 0, nullptr); }

private:
    long status_ = 0;
};

}  // namespace nimbo
