/*
 * Turns the network's reports for downloads, sub-package downloads and uploads into calls of the
 * methods of a script callbacks object. Every call goes through call, which holds a reference for
 * the length of the call and releases its result. Status codes arrive in onHeader and are kept, so
 * that the later success report can judge them or pass them on.
 */
#include "runtime/services/net/FileTransferListeners.h"

#include <JavaScriptCore/JavaScript.h>

#include "platform/foundation/JsonDocument.h"
#include "rapidjson/document.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

void ScriptCallbacksListener::call(const char* method, int argc, const NativeValue* args) {
    ScriptObject* callbacks = callbacks_.get();
    // With no callbacks object, every report is dropped.
    if (!callbacks) return;
    // The call may drop the script's last reference; keep the object until it returns.
    ScriptRef<ScriptObject> keep(callbacks);
    NativeValue result = callbacks->callMethod(0, method, argc, args);
    // The method's return value is not used.
    NativeValue::release(result);
}

void ScriptCallbacksListener::callString(const char* method, const std::string& text) {
    NativeValue arg = NativeValue::makeString(text);
    call(method, 1, &arg);
    // The string argument is released once the call has returned.
    NativeValue::release(arg);
}

// ---- DownloadFileListener

void DownloadFileListener::onSuccess(RequestInfo* info, const std::string& path) {
    // status_ is what onHeader recorded, or 0 if no header came. With reportErrors, a 404, or a
    // success that had no header, becomes onError with the network result JSON of the url, path
    // and status.
    if (reportErrors_ && status_ != 200) {
        onError(formatNetworkResultJson(info ? info->url : std::string(), path, status_));
        return;
    }
    // Without reportErrors the status is not checked; the script receives the disk path and the
    // game path.
    NativeValue args[2] = {NativeValue::makeString(path), NativeValue::makeString(gamePath_)};
    call("onSuccess", 2, args);
    NativeValue::release(args[0]);
    NativeValue::release(args[1]);
}

void DownloadFileListener::onError(const std::string& resultJson) { callString("onError", resultJson); }

void DownloadFileListener::onHeader(const std::string& headersJson, long status) {
    // The status is recorded even when the report stays silent, so that onSuccess can judge it.
    status_ = status;
    if (reportErrors_) return;
    NativeValue args[2] = {NativeValue::makeString(headersJson), NativeValue::makeNumber(static_cast<double>(status))};
    call("onHeader", 2, args);
    NativeValue::release(args[0]);
}

void DownloadFileListener::onProgress(std::int64_t loaded, std::int64_t total) {
    if (reportErrors_) return;
    NativeValue args[2] = {NativeValue::makeNumber(static_cast<double>(loaded)),
                           NativeValue::makeNumber(static_cast<double>(total))};
    call("onProgress", 2, args);
}

void DownloadFileListener::onAbort() {
    // Source loading receives the plain text abort as its error, not a result JSON.
    if (reportErrors_) onError("abort");
    else call("onAbort", 0, nullptr);
}

// ---- SubpackListener

void SubpackListener::onSuccess(RequestInfo* info, const std::string& path) {
    // The status is checked before the file: without a 200 there is no success, even for a file
    // that matches.
    if (status_ != 200) {
        onError(formatNetworkResultJson(info ? info->url : std::string(), path, status_));
        return;
    }
    // An empty expectation accepts any file. Otherwise a file that fails the size and digest check
    // is deleted, so it is not left at the sub-package's path.
    if (!expected_.empty() && !expected_.matchesFile(path)) {
        // Code that is not the package the game names never runs.
        PlatformFiles::removeFile(path);
        onError(kSubpackMismatch);
        return;
    }
    callString("onSuccess", path);
}

void SubpackListener::onError(const std::string& resultJson) {
    // A failure at an address that is not https can only be a redirect that left https,
    // which ended the download before it went there.
    rapidjson::Document result;
    // Timeouts come here too. Only a result JSON whose url member is a string that is neither
    // https nor loopback is replaced by the insecure text; any other text, JSON or not, passes
    // through unchanged.
    if (foundation::parseJsonDocument(result, resultJson) && result.IsObject() && result.HasMember("url") &&
        result["url"].IsString() &&
        !isHttpsOrLoopback(std::string(result["url"].GetString(), result["url"].GetStringLength()))) {
        callString("onError", kSubpackInsecure);
        return;
    }
    callString("onError", resultJson);
}

void SubpackListener::onProgress(std::int64_t loaded, std::int64_t total) {
    NativeValue args[2] = {NativeValue::makeNumber(static_cast<double>(loaded)),
                           NativeValue::makeNumber(static_cast<double>(total))};
    call("onProgress", 2, args);
}

// ---- UploadFileListener

void UploadFileListener::onData(RequestInfo*, const char* bytes, std::size_t length, bool bytesWanted) {
    ScriptObject* callbacks = callbacks_.get();
    JSContextRef ctx = callbacks ? callbacks->scriptContext() : nullptr;
    // The script context is needed to build an ArrayBuffer; with no callbacks object or no
    // context, nothing is reported.
    if (!ctx) return;
    // The status recorded by onHeader goes along as the second argument, or 0 if no header
    // arrived.
    NativeValue args[2] = {NativeValue::undefined(), NativeValue::makeNumber(static_cast<double>(status_))};
    if (bytesWanted) {
        JSObjectRef buffer =
            ScriptValue::makeTypedArray(ctx, kScriptArrayBuffer, const_cast<char*>(bytes), bytes ? length : 0, false);
        args[0] = buffer ? NativeValue::makeRaw(buffer) : NativeValue::null();
    } else {
        // A text answer comes as a string of exactly length bytes, or an empty string when bytes
        // is null.
        args[0] = NativeValue::makeString(bytes ? bytes : "", bytes ? length : 0);
    }
    call("onSuccess", 2, args);
    NativeValue::release(args[0]);
}

void UploadFileListener::onProgress(std::int64_t loaded, std::int64_t total) {
    NativeValue args[2] = {NativeValue::makeNumber(static_cast<double>(loaded)),
                           NativeValue::makeNumber(static_cast<double>(total))};
    call("onProgress", 2, args);
}

}  // namespace nimbo
