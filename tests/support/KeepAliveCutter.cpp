#include "support/KeepAliveCutter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace testsupport {
namespace {

std::string frontLowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool frontSendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads more bytes onto the buffer; false at the end of the stream or an error.
bool frontReadMore(int fd, std::string& buffer) {
    char chunk[8192];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// The value of a header in a header block ("" when absent), the name matched caselessly.
std::string frontHeaderValue(const std::string& head, const std::string& name) {
    const std::string wanted = frontLowered(name) + ":";
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        std::size_t end = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        if (frontLowered(line).rfind(wanted, 0) == 0) {
            std::string value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        at = end;
    }
    return {};
}

// One whole request off the front of the buffer (headers and Content-Length body), with
// its path; false when the connection ended first.
bool frontTakeRequest(int fd, std::string& buffer, std::string& request, std::string& path) {
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!frontReadMore(fd, buffer)) return false;
    const std::string head = buffer.substr(0, headEnd + 2);
    const std::size_t length = std::strtoul(frontHeaderValue(head, "Content-Length").c_str(), nullptr, 10);
    const std::size_t total = headEnd + 4 + length;
    while (buffer.size() < total)
        if (!frontReadMore(fd, buffer)) return false;
    request = buffer.substr(0, total);
    buffer.erase(0, total);
    const std::size_t space = request.find(' ');
    const std::size_t next = request.find(' ', space + 1);
    path.clear();
    if (space != std::string::npos && next != std::string::npos)
        path = request.substr(space + 1, next - space - 1);
    return true;
}

int frontConnectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The answer made fit to keep the client's connection open: without the server's
// "Connection" and "Keep-Alive" headers. Empty when it cannot be (no length, or cut short).
std::string frontKeptAlive(const std::string& answer) {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return {};
    const std::string head = answer.substr(0, headEnd + 2);
    const std::string length = frontHeaderValue(head, "Content-Length");
    if (length.empty() || answer.size() - headEnd - 4 != std::strtoul(length.c_str(), nullptr, 10)) return {};
    std::string out;
    std::size_t at = 0;
    while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        std::string line = head.substr(at, end - at + 2);
        const std::string name = frontLowered(line.substr(0, line.find(':')));
        if (name != "connection" && name != "keep-alive") out += line;
        at = end + 2;
    }
    return out + "\r\n" + answer.substr(headEnd + 4);
}

}  // namespace

KeepAliveCutter::KeepAliveCutter(int backendPort) : backendPort_(backendPort) {}

KeepAliveCutter::~KeepAliveCutter() { stop(); }

bool KeepAliveCutter::start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) return false;
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(listenFd_, raw, sizeof address) != 0 || ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, raw, &size) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    running_ = true;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void KeepAliveCutter::stop() {
    if (!running_.exchange(false)) return;
    ::shutdown(listenFd_, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
}

std::string KeepAliveCutter::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void KeepAliveCutter::cutReusedRequestsTo(const std::string& pathPart) {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.push_back(pathPart);
}

bool KeepAliveCutter::watched(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& part : watched_)
        if (path.find(part) != std::string::npos) return true;
    return false;
}

void KeepAliveCutter::acceptLoop() {
    while (running_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        int client = ::accept(listenFd_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) {
            ::close(client);
            break;
        }
        openFds_.push_back(client);
        connections_.emplace_back([this, client] { serve(client); });
    }
}

void KeepAliveCutter::serve(int client) {
    auto track = [this](int fd, bool add) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (add) {
            openFds_.push_back(fd);
        } else {
            openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
            ::close(fd);
        }
    };
    std::string buffer, request, path;
    for (int served = 0; running_ && frontTakeRequest(client, buffer, request, path); ++served) {
        int backend = frontConnectTo(backendPort_);
        if (backend < 0) break;
        track(backend, true);
        std::string answer;
        bool sent = frontSendAll(backend, request);
        while (sent && frontReadMore(backend, answer)) {
        }
        track(backend, false);
        if (served > 0 && watched(path)) {
            // The server acted on it; the client hears nothing.
            ++cuts_;
            break;
        }
        const std::string kept = frontKeptAlive(answer);
        if (kept.empty()) {
            frontSendAll(client, answer);
            break;
        }
        if (!frontSendAll(client, kept)) break;
    }
    track(client, false);
}

}  // namespace testsupport
