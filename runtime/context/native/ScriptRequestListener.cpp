#include "runtime/context/native/ScriptRequestListener.h"

#include <JavaScriptCore/JavaScript.h>

#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

ScriptRequestListener::ScriptRequestListener(std::string url, CoreObject* listener) : url_(std::move(url)) {
    listener_ = listener;
}

void ScriptRequestListener::call(const char* method, int argc, const NativeValue* args, bool final) {
    if (CoreObject* object = listener_.get()) {
        // The call may drop the script's last reference; keep the holder until it returns.
        ScriptRef<CoreObject> keep(object);
        NativeValue result = object->callMethod(0, method, argc, args);
        NativeValue::release(result);
    }
    if (final) listener_ = nullptr;
}

// The answer names the address the request ended at: after redirects, the body is that
// address's.
static const std::string& finalUrl(const RequestInfo* info, const std::string& asked) {
    return info && !info->url.empty() ? info->url : asked;
}

void ScriptRequestListener::onSuccess(RequestInfo* info, const std::string& path) {
    NativeValue args[2] = {NativeValue::makeString(finalUrl(info, url_)), NativeValue::makeString(path)};
    call("onSuccess", 2, args, true);
    NativeValue::release(args[0]);
    NativeValue::release(args[1]);
}

void ScriptRequestListener::onData(RequestInfo* info, const char* bytes, std::size_t length, bool bytesWanted) {
    CoreObject* object = listener_.get();
    JSContextRef ctx = object ? object->scriptContext() : nullptr;
    if (!ctx) {
        listener_ = nullptr;
        return;
    }
    // A listener with wantsBytes() says what it wants now: the page may have changed its
    // mind since the request started.
    ScriptRef<CoreObject> keep(object);
    NativeValue asked = object->callMethod(0, "wantsBytes", 0, nullptr);
    if (asked.tag == NativeValue::Bool) bytesWanted = NativeValue::toBool(asked);
    NativeValue::release(asked);
    NativeValue args[2] = {NativeValue::makeString(finalUrl(info, url_)), NativeValue::undefined()};
    if (bytesWanted) {
        JSObjectRef buffer = ScriptValue::makeTypedArray(ctx, kScriptArrayBuffer, const_cast<char*>(bytes),
                                                         bytes ? length : 0, false);
        args[1] = buffer ? NativeValue::makeRaw(buffer) : NativeValue::null();
    } else {
        args[1] = NativeValue::makeString(bytes ? bytes : "", bytes ? length : 0);
    }
    call("onSuccess", 2, args, true);
    NativeValue::release(args[0]);
    NativeValue::release(args[1]);
}

void ScriptRequestListener::onError(const std::string& resultJson) {
    NativeValue arg = NativeValue::makeString(resultJson);
    call("onError", 1, &arg, true);
    NativeValue::release(arg);
}

void ScriptRequestListener::onTimeout(const std::string& resultJson) {
    NativeValue arg = NativeValue::makeString(resultJson);
    call("onTimeout", 1, &arg, true);
    NativeValue::release(arg);
}

void ScriptRequestListener::onHeader(const std::string& headersJson, long status) {
    NativeValue args[2] = {NativeValue::makeString(headersJson), NativeValue::makeNumber(static_cast<double>(status))};
    call("onHeader", 2, args, false);
    NativeValue::release(args[0]);
}

void ScriptRequestListener::onProgress(std::int64_t loaded, std::int64_t total) {
    NativeValue args[2] = {NativeValue::makeNumber(static_cast<double>(loaded)),
                           NativeValue::makeNumber(static_cast<double>(total))};
    call("onProgress", 2, args, false);
}

void ScriptRequestListener::onAbort() { call("onAbort", 0, nullptr, true); }

}  // namespace nimbo
