#pragma once
// The dev server's WebSocket echo: every text or binary message comes back as it was
// sent; a close from the client is answered with the same code. Plain or TLS.
//
// A few paths script how a server ends a connection, for the tests of clients:
//   /close/CODE/REASON    sends a close frame with the code and reason, then waits for the
//                         client's answer
//   /cut                  sends the text "bye" and drops the connection without a close frame
//   /slam/CODE            sends a close frame with the code, and once the client's answer
//                         has arrived drops the connection without reading it (the system
//                         then resets the connection rather than ending it in order)
//   /reset/CODE           sends a close frame with the code and resets the connection at
//                         once, before the client can answer
//   /late                 echoes; on the client's close frame it first sends the text "late",
//                         then answers the close
//   /bad                  sends a frame of the reserved opcode 3 and keeps the connection
//                         open until the client drops it
// and a query "?protocol=NAME" on any path makes the handshake choose that subprotocol
// (the echo chooses none otherwise). Connections on those paths and queries write what
// they saw to the log: "offered <Sec-WebSocket-Protocol>", "close <code> <reason>" for the
// client's close frame ("close none" without a code), "dropped" when the client ended the
// connection.
#include <memory>
#include <string>
#include <vector>

namespace devserver {

class WebSocketEcho {
public:
    WebSocketEcho();
    ~WebSocketEcho();
    // Binds host:port (0: any free port) and serves on background threads. With
    // certificate and key files (PEM) it speaks TLS.
    bool start(const std::string& host, int port, const std::string& certificateFile = {},
               const std::string& privateKeyFile = {});
    void stop();
    int port() const;
    // What the scripted connections saw, in order.
    std::vector<std::string> log() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
