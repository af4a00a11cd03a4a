/*
 * Connects the bridge to the platform's WebSocket client. WebSocketImplIOS creates one
 * NimboWebSocketIOS on connect and forwards sends, closes and buffer queries to it.
 * NimboWebSocketIOS is the client's delegate. It turns the client's callbacks into bridge events
 * and holds the bridge's connection reference until a fail or close callback hands that reference
 * over through eventClose. Its client pointer sits under a mutex, so detach can drop the client
 * while other calls run.
 */
#include "runtime/services/net/WebSocketImplIOS.h"

#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/services/net/HttpTask.h"

namespace nimbo {

std::shared_ptr<NimboWebSocketIOS> NimboWebSocketIOS::initWithUrl(const std::string& url,
                                                                  const std::vector<std::string>& protocols,
                                                                  WebSocketImpl* ws,
                                                                  foundation::dispatch::QueuePtr queue) {
    std::shared_ptr<NimboWebSocketIOS> self(new NimboWebSocketIOS());
    self->websocket_ = net::WebSocketClient::create(url);
    self->websocket_->setProtocols(protocols);
    // The delegate and its queue are set before open is ever called, so no callback is missed.
    self->websocket_->setDelegate(self);
    self->websocket_->setDelegateQueue(std::move(queue));
    self->wsImpl_ = ws;
    // This is the connection's reference to the bridge, which eventClose later takes over.
    ws->addRef();
    return self;
}

std::shared_ptr<net::WebSocketClient> NimboWebSocketIOS::websocket() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy is returned, so the client outlives the call even if detach runs during it.
    return websocket_;
}

void NimboWebSocketIOS::open() {
    if (auto client = websocket()) client->open();
}

void NimboWebSocketIOS::close(int code, const std::string& reason) {
    if (auto client = websocket()) client->close(code, reason);
}

bool NimboWebSocketIOS::sendMessage(std::string text) {
    auto client = websocket();
    return client && client->sendText(std::move(text));
}

bool NimboWebSocketIOS::sendData(std::string bytes) {
    auto client = websocket();
    return client && client->sendBinary(std::move(bytes));
}

uint64_t NimboWebSocketIOS::bufferedAmount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // After detach, the count recorded at that moment is returned.
    return websocket_ ? websocket_->bufferedAmount() : bufferedWhenLetGo_;
}

void NimboWebSocketIOS::detach() {
    std::shared_ptr<net::WebSocketClient> client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        client = std::move(websocket_);
        websocket_.reset();
        // The count is recorded inside the lock, so bufferedAmount never sees neither the client
        // nor the recorded value.
        if (client) bufferedWhenLetGo_ = client->bufferedAmount();
    }
    // The delegate is cleared outside the lock, so the client stops calling this object.
    if (client) client->setDelegate({});
}

void NimboWebSocketIOS::webSocketDidOpen(net::WebSocketClient& socket) {
    if (wsImpl_) wsImpl_->eventOpen(socket.protocol());
}

void NimboWebSocketIOS::webSocketDidReceiveText(net::WebSocketClient&, const std::string& text) {
    if (wsImpl_) wsImpl_->eventText(text);
}

void NimboWebSocketIOS::webSocketDidReceiveBinary(net::WebSocketClient&, const std::string& bytes) {
    if (wsImpl_) wsImpl_->eventBinary(bytes);
}

void NimboWebSocketIOS::webSocketDidFail(net::WebSocketClient&, const net::URLError& error) {
    // The bridge may go with its last reference below, and this object with it.
    auto self = shared_from_this();
    detach();
    // Taking wsImpl_ makes a second fail or close callback do nothing, so the bridge's reference
    // is handed over only once.
    WebSocketImpl* ws = std::exchange(wsImpl_, nullptr);
    if (!ws) return;
    ws->eventError(error.localizedDescription);
    // The error is posted before the close, with code 1006 and no reason, and is marked unclean.
    ws->eventClose(1006, "", false);
}

void NimboWebSocketIOS::webSocketDidClose(net::WebSocketClient&, int code, const std::string& reason,
                                          bool wasClean) {
    auto self = shared_from_this();
    detach();
    WebSocketImpl* ws = std::exchange(wsImpl_, nullptr);
    if (ws) ws->eventClose(code, reason, wasClean);
}

WebSocketImplIOS::~WebSocketImplIOS() {
    // destroy closes with 1000 and no reason.
    if (socket_) socket_->destroy();
}

void WebSocketImplIOS::connect(const std::string& url, const std::vector<std::string>& protocols) {
    // Only the first call connects.
    if (socket_) return;
    ScriptEngineHost* runtime = currentRuntime();
    // Without a current runtime there is no queue for the delegate, so nothing is connected.
    if (!runtime) return;
    socket_ =
        NimboWebSocketIOS::initWithUrl(escapeUrlIllegalBytes(url), protocols, this, webSocketQueue(runtime));
    socket_->open();
}

bool WebSocketImplIOS::sendText(std::string text) { return socket_ && socket_->sendMessage(std::move(text)); }

bool WebSocketImplIOS::sendBinary(std::string bytes) { return socket_ && socket_->sendData(std::move(bytes)); }

// Before connect, nothing is counted as buffered.
uint64_t WebSocketImplIOS::bufferedAmount() const { return socket_ ? socket_->bufferedAmount() : 0; }

void WebSocketImplIOS::close(int code, const std::string& reason) {
    if (socket_) socket_->close(code, reason);
}

}  // namespace nimbo
