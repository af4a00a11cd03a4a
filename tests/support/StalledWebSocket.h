#pragma once
// A WebSocket server that takes one connection's handshake and then reads nothing until the
// test releases it: what a client sends meanwhile stays in the client once the system's
// buffers are full (a few MB). Released, it reads and drops the client's messages and
// answers its close frame with a close frame of its own (without a code).
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "support/ScriptedServer.h"

namespace testsupport {

class StalledWebSocket {
public:
    StalledWebSocket() = default;
    StalledWebSocket(const StalledWebSocket&) = delete;
    StalledWebSocket& operator=(const StalledWebSocket&) = delete;
    ~StalledWebSocket() {
        stopping_ = true;
        release();
    }

    // ws://127.0.0.1:PORT/
    std::string url() const { return "ws" + server_.url("/").substr(4); }

    // From now on the connection reads what the client sent.
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    static std::string acceptKeyFor(const std::string& head) {
        size_t at = head.find("Sec-WebSocket-Key: ");
        std::string key = at == std::string::npos ? "" : head.substr(at + 19, head.find("\r\n", at) - at - 19);
        std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[EVP_MAX_MD_SIZE], encoded[4 * EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
        int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
        return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
    }

    // Reads `size` bytes (into `into` when given); false once the client is gone or the
    // server stops.
    bool read(int fd, uint64_t size, unsigned char* into = nullptr) {
        unsigned char scratch[65536];
        while (size > 0) {
            ssize_t n = ::recv(fd, into ? into : scratch, into ? size : std::min<uint64_t>(size, sizeof scratch), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !stopping_) continue;
            if (n <= 0) return false;
            size -= static_cast<uint64_t>(n);
            if (into) into += n;
        }
        return true;
    }

    void serve(const std::string& head, int fd) {
        ScriptedServer::send(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: " + acceptKeyFor(head) + "\r\n\r\n");
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return released_; });
        }
        timeval wait{0, 50000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        unsigned char frame[8];
        while (read(fd, 2, frame)) {
            int opcode = frame[0] & 0x0F;
            uint64_t mask = frame[1] & 0x80 ? 4 : 0, length = frame[1] & 0x7F;
            int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
            if (extra) {
                if (!read(fd, static_cast<uint64_t>(extra), frame)) return;
                length = 0;
                for (int i = 0; i < extra; ++i) length = (length << 8) | frame[i];
            }
            if (!read(fd, mask + length)) return;  // the mask and the payload
            if (opcode == 8) return ScriptedServer::send(fd, std::string("\x88\x00", 2));
        }
    }

    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    // Last: it goes first, while what its thread uses is still there.
    ScriptedServer server_{[this](int, const std::string& head, int fd, ScriptedServer&) { serve(head, fd); }};
};

}  // namespace testsupport
