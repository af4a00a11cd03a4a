#pragma once
// A WebSocket client for ws:// and wss:// URLs. Its sockets run on one shared network
// thread; the delegate hears about open, messages, failure and close on the delegate
// queue, one call at a time. Exactly one of failure or close ends a connection.
#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/net/URLError.h"

namespace net {

class WebSocketClient;

class WebSocketClientDelegate {
public:
    virtual ~WebSocketClientDelegate() = default;
    virtual void webSocketDidOpen(WebSocketClient& socket) {}
    virtual void webSocketDidReceiveText(WebSocketClient& socket, const std::string& text) {}
    virtual void webSocketDidReceiveBinary(WebSocketClient& socket, const std::string& bytes) {}
    virtual void webSocketDidFail(WebSocketClient& socket, const URLError& error) {}
    virtual void webSocketDidClose(WebSocketClient& socket, int code, const std::string& reason, bool wasClean) {}
};

class WebSocketClient : public std::enable_shared_from_this<WebSocketClient> {
public:
    enum class ReadyState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    static std::shared_ptr<WebSocketClient> create(const std::string& url);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // The delegate is held weakly.
    void setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate);
    // Callbacks run here; a serial queue of the client's own by default.
    void setDelegateQueue(foundation::dispatch::QueuePtr queue);

    const std::string& url() const;
    ReadyState readyState() const;

    // Connects (once). A URL that is not ws or wss fails with -1002.
    void open();
    // Queue a message; false (nothing sent) unless the socket is open.
    bool sendText(const std::string& text);
    bool sendBinary(const std::string& bytes);
    // Starts the closing handshake; the delegate hears the close when it ends.
    void close(int code = 1000, const std::string& reason = std::string());

    struct Impl;

private:
    explicit WebSocketClient(const std::string& url);
    std::shared_ptr<Impl> impl_;
};

}  // namespace net
