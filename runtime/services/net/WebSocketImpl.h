#pragma once
// WebSocketImpl: the bridge between a WebSocket script object (its owner) and the
// connection. Connection events arrive on the runtime's WebSocket queue and reach the owner
// on the main thread through the main-thread task queue; each posted task holds a reference
// to the bridge until it has run, or until it is dropped unrun with the queue (the runtime's
// end). The owner holds one reference, the connection one more from its creation until its
// close event has been handled or dropped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nimbo {

class WebSocket;

class WebSocketImpl {
public:
    explicit WebSocketImpl(WebSocket* owner);
    virtual ~WebSocketImpl();
    WebSocketImpl(const WebSocketImpl&) = delete;
    WebSocketImpl& operator=(const WebSocketImpl&) = delete;

    void addRef() { refs_.fetch_add(1); }
    void release() {
        if (refs_.fetch_sub(1) == 1) delete this;
    }
    int refCount() const { return refs_.load(); }

    // Starts the connection (once), asking for the subprotocols.
    virtual void connect(const std::string& url, const std::vector<std::string>& protocols) = 0;
    // The message's bytes move on to the connection's thread, where they are framed; false
    // when the connection takes no message (not open, or ended).
    virtual bool sendText(std::string text) = 0;
    virtual bool sendBinary(std::string bytes) = 0;
    // The bytes of the messages taken and not yet written (those of a connection that ended
    // before they went out stay counted).
    virtual uint64_t bufferedAmount() const = 0;
    // Closes with the code (1005: none) and reason.
    virtual void close(int code, const std::string& reason) = 0;

    // The owner lets go: no event reaches it afterwards.
    void clearOwner();

    // Connection events (any thread).
    void eventOpen(std::string protocol);
    void eventText(std::string text);
    void eventBinary(std::string bytes);
    void eventError(std::string description);
    // Takes over the connection's reference.
    void eventClose(int code, std::string reason, bool wasClean);

    // Bridges that exist (tests).
    static int liveCount();

private:
    void post(std::function<void(WebSocket&)> handler);
    // A handle that takes over one reference the caller holds and lets go of it when its last
    // copy goes: a task holds it, and it is let go of whether the task runs or is dropped.
    std::shared_ptr<WebSocketImpl> adoptReference();

    std::mutex mutex_;
    WebSocket* owner_;
    std::atomic<int> refs_{1};
};

}  // namespace nimbo
