#pragma once
// A WebSocket server on 127.0.0.1 that does what the path of each connection asks, to show
// how a client meets servers that close, cut off or break the protocol:
//   /echo                 sends every message back and answers a close frame with its code
//   /close/CODE/REASON    sends a close frame with the code and reason, then waits for the
//                         client's answer
//   /cut                  sends the text "bye" and drops the connection without a close frame
//   /late                 echoes; on the client's close frame it first sends the text "late",
//                         then answers the close
//   /bad                  sends a frame of the reserved opcode 3 and keeps the connection
//                         open until the client drops it
// A query "?protocol=NAME" makes the handshake choose that subprotocol. Each connection
// writes what it saw to the log: "offered <Sec-WebSocket-Protocol>", "close <code>
// <reason>" for the client's close frame ("close none" without a code), "dropped" when the
// client ended the connection.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ScriptedWebSocketServer {
public:
    ScriptedWebSocketServer();
    ~ScriptedWebSocketServer();
    ScriptedWebSocketServer(const ScriptedWebSocketServer&) = delete;
    ScriptedWebSocketServer& operator=(const ScriptedWebSocketServer&) = delete;

    // Listens on 127.0.0.1 (any free port).
    bool start();
    void stop();
    // "ws://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;
    std::vector<std::string> log() const;
    // Waits, at most `seconds` of real time, until the log holds the entry.
    bool waitForLog(const std::string& entry, double seconds = 5) const;

    // A ws:// URL on which nothing listens.
    static std::string refusedUrl();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
