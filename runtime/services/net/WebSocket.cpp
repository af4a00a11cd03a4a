/*
 * Implements the script class WebSocket. The js* functions unpack script arguments into open,
 * send, close and bufferedAmount. The first successful open creates a WebSocketImplIOS bridge; the
 * bridge reports back through the handle* methods, which advance the state and call the listener.
 * The state only moves forward: Connecting, Open, Closing, Closed. On Closed, the bridge and the
 * listener are both let go. unsent_ and bufferedAtClose_ keep bufferedAmount reporting bytes after
 * the bridge has gone.
 */
#include "runtime/services/net/WebSocket.h"

#include <JavaScriptCore/JavaScript.h>

#include <utility>

#include "platform/foundation/Trim.h"
#include "runtime/core/foundation/PathUtils.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/net/WebSocketImplIOS.h"

namespace nimbo {

WebSocket::~WebSocket() {
    if (impl_) {
        // impl_ is taken first, and clearing the owner keeps any queued event from reaching this
        // dying object. Then comes a 1000 close, and finally the owner's reference is released.
        WebSocketImpl* impl = std::exchange(impl_, nullptr);
        impl->clearOwner();
        impl->close(1000, std::string());
        impl->release();
    }
    listener_ = nullptr;
}

std::string WebSocket::normalizeUrl(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) colon = 0;  // outside the contract: starts at the front
    size_t end = colon + (colon < url.size() ? 1 : 0);
    while (end < url.size() && (url[end] == '/' || url[end] == '\\')) ++end;
    return url.substr(0, colon) + "://" + url.substr(end);
}

std::vector<std::string> WebSocket::protocolList(const std::string& text) {
    std::vector<std::string> list;
    for (const std::string& part : splitString(text, ',')) {
        // Example: " chat , , v2" gives {"chat", "v2"}.
        std::string name = foundation::trimmed(part, " \t");
        if (!name.empty()) list.push_back(std::move(name));
    }
    return list;
}

void WebSocket::open(const std::string& url, CoreObject* listener, const std::string& protocols) {
    // The listener is stored before the checks, so a later call only swaps the listener. A Closed
    // socket never creates a new bridge.
    listener_ = listener;
    if (impl_ || state_ == Closed) return;
    impl_ = new WebSocketImplIOS(this);
    impl_->connect(normalizeUrl(url), protocolList(protocols));
}

void WebSocket::send(const NativeValue& data) {
    if (data.tag == NativeValue::String) {
        sendText(std::string(data.payload.string ? data.payload.string : "", data.length));
    } else if (data.isTypedArray()) {
        const char* bytes = static_cast<const char*>(data.payload.bytes);
        size_t size = NativeValue::byteLength(data);
        // A typed array without a data pointer is sent as an empty binary message.
        sendBinary(bytes ? std::string(bytes, size) : std::string());
    }
}

void WebSocket::sendText(std::string text) {
    uint64_t size = text.size();
    // The size is read before the move. A message refused by the bridge, or sent with no bridge,
    // stays counted in unsent_ for good.
    if (!impl_ || !impl_->sendText(std::move(text))) unsent_ += size;
}

void WebSocket::sendBinary(std::string bytes) {
    uint64_t size = bytes.size();
    if (!impl_ || !impl_->sendBinary(std::move(bytes))) unsent_ += size;
}

// Example: a bridge that had 10 bytes unwritten when let go, plus a 5-byte send afterwards, reads
// 15.
uint64_t WebSocket::bufferedAmount() const { return (impl_ ? impl_->bufferedAmount() : bufferedAtClose_) + unsent_; }

void WebSocket::close(int code, const std::string& reason) {
    // Only a Connecting or Open socket closes, so repeated calls do nothing.
    if (state_ != Connecting && state_ != Open) return;
    state_ = Closing;
    // Example: close(1001, "bye") sends kNoCode and no reason. close(1000) with a 124-byte reason
    // sends 1000 with an empty reason.
    bool sendable = code == 1000 || (code >= 3000 && code <= 4999);
    if (impl_)
        impl_->close(sendable ? code : kNoCode, sendable && reason.size() <= 123 ? reason : std::string());
}

void WebSocket::callListener(unsigned name, int argc, NativeValue* args) {
    if (!listener_) return;
    NativeValue result = listener_->callMethodByIndex(0, name, argc, args);
    // The listener's return value is released unused.
    NativeValue::release(result);
}

void WebSocket::handleOpen(const std::string& protocol) {
    // An open event that arrives after close() was called is ignored, and the state stays Closing.
    if (state_ != Connecting) return;
    state_ = Open;
    NativeValue arg = NativeValue::makeString(protocol);
    callListener(kNameOnOpen, 1, &arg);
    NativeValue::release(arg);
}

void WebSocket::handleText(const std::string& text) {
    if (state_ != Open) return;
    NativeValue arg = NativeValue::makeString(text);
    callListener(kNameOnMsg, 1, &arg);
    NativeValue::release(arg);
}

void WebSocket::handleBinary(const std::string& bytes) {
    if (state_ != Open) return;
    NativeValue arg = NativeValue::makeTypedArray(NativeValue::ArrayBuffer, const_cast<char*>(bytes.data()),
                                                  bytes.size(), false);
    arg.length = static_cast<uint32_t>(bytes.size());
    callListener(kNameOnMsg, 1, &arg);
    NativeValue::release(arg);
}

void WebSocket::handleError(const std::string& description) {
    // Errors still reach the listener while Closing; only a Closed socket drops them.
    if (state_ == Closed) return;
    NativeValue arg = NativeValue::makeString(description);
    callListener(kNameOnError, 1, &arg);
    NativeValue::release(arg);
}

void WebSocket::letGoOfBridge() {
    WebSocketImpl* impl = std::exchange(impl_, nullptr);
    if (!impl) return;
    // The unwritten count is read before the release, because bufferedAmount reports
    // bufferedAtClose_ once impl_ is null.
    bufferedAtClose_ = impl->bufferedAmount();
    impl->clearOwner();
    impl->release();
}

void WebSocket::handleClose(int code, const std::string& reason, bool wasClean) {
    if (state_ == Closed) return;
    // The state and the bridge are cleared before the listener runs. As a result, a send from
    // onClose counts as unsent, and a second close event is dropped.
    state_ = Closed;
    letGoOfBridge();
    NativeValue args[3] = {NativeValue::makeNumber(code), NativeValue::makeString(reason),
                           NativeValue::makeBool(wasClean)};
    callListener(kNameOnClose, 3, args);
    for (NativeValue& arg : args) NativeValue::release(arg);
    listener_ = nullptr;
}

namespace {

JSValueRef jsOpen(WebSocket& self, ScriptCall& call) {
    // Script arguments are url at 0, protocols at 1 and listener at 2.
    CoreObject* listener = CoreObject::fromScript(call.ctx, call.arg(2));
    self.open(call.toString(0), listener, call.toString(1));
    if (listener) listener->releaseRef();
    return call.undefined();
}

// A message's bytes are copied once, from the script's string or buffer into the message.
JSValueRef jsSend(WebSocket& self, ScriptCall& call) {
    JSValueRef data = call.arg(0);
    if (data && JSValueIsString(call.ctx, data)) {
        self.sendText(call.toString(0));
        return call.undefined();
    }
    int type = ScriptValue::typedArrayType(call.ctx, data);
    // A value that is neither a string nor a typed-array type sends nothing.
    if (type == kScriptNotTypedArray) return call.undefined();
    ScriptValue::TypedArrayData bytes = ScriptValue::getTypedArrayData(call.ctx, data, type);
    self.sendBinary(bytes.data ? std::string(static_cast<const char*>(bytes.data), bytes.byteLength)
                               : std::string());
    return call.undefined();
}

// close(code, reason): without a code, a close frame without one.
JSValueRef jsClose(WebSocket& self, ScriptCall& call) {
    JSValueRef code = call.arg(0);
    // An absent or undefined code sends kNoCode and drops any reason given.
    bool given = code && !JSValueIsUndefined(call.ctx, code);
    self.close(given ? call.toInt(0) : WebSocket::kNoCode, given ? call.toString(1) : std::string());
    return call.undefined();
}

JSValueRef jsBufferedAmount(WebSocket& self, ScriptCall& call) {
    return call.number(static_cast<double>(self.bufferedAmount()));
}

WebSocket* construct(ScriptCall&) { return new WebSocket(); }

}  // namespace

ScriptClass& WebSocket::scriptClass() {
    static ScriptClass cls("WebSocket", {{"open", bindMethod<WebSocket, jsOpen>},
                                         {"send", bindMethod<WebSocket, jsSend>},
                                         {"close", bindMethod<WebSocket, jsClose>},
                                         {"bufferedAmount", bindMethod<WebSocket, jsBufferedAmount>}});
    return cls;
}

void registerWebSocket(JSContextRef ctx, JSObjectRef target) {
    if (!target) return;
    WebSocket::scriptClass().install(ctx, target, bindConstructor<WebSocket, construct>);
}

}  // namespace nimbo
