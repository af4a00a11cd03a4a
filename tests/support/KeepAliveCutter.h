#pragma once
// A keep-alive front for a dev server, as a server behind a load balancer looks to a
// client: each request is handed to the dev server (which answers one request per
// connection) and its answer goes back on the client's connection, which stays open for
// the next request. A request to a watched path that arrives on a connection that already
// carried one is handed on (the server acts on it) and then the connection is closed
// before any byte of the answer: the client's answer is lost on a reused connection, the
// case in which an HTTP library is tempted to send the request again.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class KeepAliveCutter {
public:
    explicit KeepAliveCutter(int backendPort);
    ~KeepAliveCutter();
    KeepAliveCutter(const KeepAliveCutter&) = delete;
    KeepAliveCutter& operator=(const KeepAliveCutter&) = delete;

    // Listens on 127.0.0.1 (any free port).
    bool start();
    void stop();
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const;

    // Requests whose path holds the text are cut when they come on a reused connection.
    void cutReusedRequestsTo(const std::string& pathPart);
    // Requests cut so far.
    int cuts() const { return cuts_.load(); }

private:
    void acceptLoop();
    void serve(int client);
    bool watched(const std::string& path) const;

    int backendPort_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<int> cuts_{0};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::string> watched_;
    std::vector<int> openFds_;
    std::vector<std::thread> connections_;
};

}  // namespace testsupport
