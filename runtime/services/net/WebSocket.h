#pragma once
// WebSocket: the script class through which the game talks to servers. The script object
// keeps the state (0 connecting, 1 open, 2 closing, 3 closed) and the listener whose
// onOpen(protocol), onMsg(data), onError(description) and onClose(code, reason, wasClean)
// it calls on the main thread; the connection itself lives in a reference-counted bridge
// (WebSocketImpl) that outlives the script object until the connection has reported its
// close.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptClass;
class WebSocketImpl;

class WebSocket : public ScriptObject {
public:
    enum State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    static ScriptClass& scriptClass();
    WebSocket() = default;
    // Lets go of the bridge (which asks the connection to close) and of the listener.
    ~WebSocket() override;
    // The JS object comes from the constructor.
    void createScriptObject(JSContextRef) override {}

    // The listener replaces an earlier one; only the first call connects, asking for the
    // subprotocols (a comma-separated list).
    void open(const std::string& url, CoreObject* listener, const std::string& protocols = std::string());
    // Strings go as text messages, typed arrays and ArrayBuffers as binary messages; other
    // values and calls before open do nothing.
    void send(const NativeValue& data);
    // A text (UTF-8) or binary message, its bytes handed on without another copy.
    void sendText(std::string text);
    void sendBinary(std::string bytes);
    // The bytes of the messages sent and not yet written to the connection, as the web
    // counts them: they rise with each send and fall as they go out, and what never goes out
    // (sent once the connection has ended, or left when it ended) stays counted.
    uint64_t bufferedAmount() const;
    // Closes with the code and reason: a code that is neither 1000 nor from 3000 to 4999
    // sends none (and no reason), and a reason longer than 123 bytes is not sent.
    void close(int code = kNoCode, const std::string& reason = std::string());
    int state() const { return state_; }

    // The close code that stands for none.
    static constexpr int kNoCode = 1005;

    // Events of the bridge, on the main thread. A message that arrives once the page has
    // closed the socket is dropped, as on the web.
    void handleOpen(const std::string& protocol);
    void handleText(const std::string& text);
    void handleBinary(const std::string& bytes);
    void handleError(const std::string& description);
    void handleClose(int code, const std::string& reason, bool wasClean);

    // The scheme's ':' with any '/' and '\' after it becomes "://".
    static std::string normalizeUrl(const std::string& url);
    // The names of a comma-separated list, trimmed; empty names are left out.
    static std::vector<std::string> protocolList(const std::string& text);

private:
    void letGoOfBridge();
    void callListener(unsigned name, int argc, NativeValue* args);

    ScriptRef<CoreObject> listener_;
    WebSocketImpl* impl_ = nullptr;
    int state_ = Connecting;
    uint64_t unsent_ = 0;           // messages the connection did not take
    uint64_t bufferedAtClose_ = 0;  // what the bridge had left unwritten when let go
};

// Installs the class "WebSocket" with its constructor on target.
void registerWebSocket(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
