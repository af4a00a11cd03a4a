#include "runtime/context/native/ScriptRequestListener.h"

#include <JavaScriptCore/JavaScript.h>
#include <strings.h>

#include "rapidjson/document.h"
#include "runtime/core/foundation/TextEncoding.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/net/HttpResponseHeader.h"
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

namespace {

// The charset parameter of the Content-Type among the answer's headers (a JSON object).
std::string charsetOf(const std::string& headersJson) {
    rapidjson::Document headers;
    headers.Parse(headersJson.data(), headersJson.size());
    if (!headers.IsObject()) return "";
    for (const auto& member : headers.GetObject()) {
        if (!member.value.IsString() || strcasecmp(member.name.GetString(), "content-type") != 0) continue;
        HttpResponseHeader contentType;
        contentType.set("Content-Type",
                        std::string(member.value.GetString(), member.value.GetStringLength()));
        return contentType.contentTypeCharset();
    }
    return "";
}

// Whether text needs more than reading as UTF-8: a charset other than UTF-8, or a
// byte-order mark.
bool needsDecoding(const std::string& charset, const char* bytes, std::size_t length) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (length >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return true;
    if (length >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return true;
    return !charset.empty() && decoderForLabel(charset.c_str()) != "UTF-8";
}

}  // namespace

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
    } else if (bytes && needsDecoding(charset_, bytes, length)) {
        // Text in another character set (or behind a byte-order mark) is read as the web
        // reads it, as a local copy's text is.
        ByteBuffer text;
        text.copyFrom(bytes, length);
        FileUtils::normalizeText(text, url_, charset_.c_str());
        args[1] = NativeValue::makeString(text.size() ? reinterpret_cast<const char*>(text.data()) : "",
                                          text.size());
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
    charset_ = charsetOf(headersJson);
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
