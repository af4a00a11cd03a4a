#pragma once
// A WebSocket client for ws:// and wss:// URLs. Its sockets run on one shared network
// thread; the delegate hears about open, messages, failure and close on the delegate
// queue, one call at a time. Exactly one of failure or close ends a connection:
// - failure: the connection could not be made (refused, no such host, a handshake the
//   server answered wrongly), close() was called before it opened, or the server broke
//   the protocol (a reserved opcode or bit, a masked or malformed frame, text that is no
//   UTF-8, a message past 16 MiB); then the connection is dropped at once (after a close
//   frame telling the server why, where one can still go).
// - close: the closing handshake ended (the server's code and reason, or 1005 when its
//   close frame had none), clean when the server then ended the connection in order (or
//   had not ended it a while later) and not clean when it broke it off (reset it without
//   taking our close frame); or the connection was cut or the server never answered our
//   close frame (1006, not clean).
// Messages the server sends after close() and before its close frame are delivered.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    // The subprotocols to ask the server for, in order of preference (before open). When
    // some are asked for, the server must choose one of them.
    void setProtocols(std::vector<std::string> protocols);
    // The subprotocol the server chose; "" before the connection opened or when none was
    // asked for.
    std::string protocol() const;

    // Connects (once). A URL that is not ws or wss fails with -1002.
    void open();
    // Queue a message; false (nothing sent) unless the socket is open. Its bytes are framed
    // on the network thread, where they move without another copy.
    bool sendText(std::string text);
    bool sendBinary(std::string bytes);
    // The bytes of the messages queued and not yet written to the connection (any thread):
    // it rises with each send and falls as they go out; what never went out (the connection
    // ended first) stays counted.
    uint64_t bufferedAmount() const;
    // The code that stands for "no code": a close frame without one.
    static constexpr int kNoStatusCode = 1005;
    // Starts the closing handshake with the code (kNoStatusCode: none) and reason; the
    // delegate hears the close when it ends. Before the connection opened, it fails with
    // -999 (cancelled) instead.
    void close(int code = 1000, const std::string& reason = std::string());

    struct Impl;

private:
    explicit WebSocketClient(const std::string& url);
    std::shared_ptr<Impl> impl_;
};

}  // namespace net
