#pragma once
// The dev server's WebSocket echo: every text or binary message comes back as it was
// sent; a close from the client is answered with the same code. Plain or TLS.
#include <memory>
#include <string>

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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
