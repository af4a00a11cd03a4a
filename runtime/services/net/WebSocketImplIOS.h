#pragma once
// The bridge on the platform's WebSocket client: WebSocketImplIOS makes one
// NimboWebSocketIOS, the client's delegate, which turns the client's callbacks (on the
// runtime's "com.nimbo.jsthread" queue) into bridge events.
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/net/WebSocketClient.h"
#include "runtime/services/net/WebSocketImpl.h"

namespace nimbo {

class NimboWebSocketIOS : public net::WebSocketClientDelegate,
                          public std::enable_shared_from_this<NimboWebSocketIOS> {
public:
    // Makes the client for the URL, asking for the subprotocols, with this object as its
    // delegate on the queue, and adds one reference to the bridge.
    static std::shared_ptr<NimboWebSocketIOS> initWithUrl(const std::string& url,
                                                          const std::vector<std::string>& protocols,
                                                          WebSocketImpl* ws,
                                                          foundation::dispatch::QueuePtr queue);
    void open();
    void close(int code = 1000, const std::string& reason = std::string());
    void destroy() { close(); }
    // False when the client takes no message (not open, or let go).
    bool sendMessage(std::string text);
    bool sendData(std::string bytes);
    // The client's buffered bytes; once it is let go, what it had left unwritten.
    uint64_t bufferedAmount() const;

    void webSocketDidOpen(net::WebSocketClient& socket) override;
    void webSocketDidReceiveText(net::WebSocketClient& socket, const std::string& text) override;
    void webSocketDidReceiveBinary(net::WebSocketClient& socket, const std::string& bytes) override;
    void webSocketDidFail(net::WebSocketClient& socket, const net::URLError& error) override;
    void webSocketDidClose(net::WebSocketClient& socket, int code, const std::string& reason, bool wasClean) override;

private:
    NimboWebSocketIOS() = default;
    std::shared_ptr<net::WebSocketClient> websocket() const;
    // Stops listening to the client and lets it go.
    void detach();

    mutable std::mutex mutex_;
    WebSocketImpl* wsImpl_ = nullptr;  // counted by the bridge's reference count
    std::shared_ptr<net::WebSocketClient> websocket_;
    uint64_t bufferedWhenLetGo_ = 0;  // under mutex_
};

class WebSocketImplIOS : public WebSocketImpl {
public:
    explicit WebSocketImplIOS(WebSocket* owner) : WebSocketImpl(owner) {}
    ~WebSocketImplIOS() override;

    // Nothing without a current runtime.
    void connect(const std::string& url, const std::vector<std::string>& protocols) override;
    bool sendText(std::string text) override;
    bool sendBinary(std::string bytes) override;
    uint64_t bufferedAmount() const override;
    void close(int code, const std::string& reason) override;

private:
    std::shared_ptr<NimboWebSocketIOS> socket_;
};

}  // namespace nimbo
