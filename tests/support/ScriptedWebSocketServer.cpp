/*
 * Runs the scripted WebSocket server: start() binds a loopback acceptor on a free port and starts
 * an accept thread, which stores each accepted socket and serves it on a thread of its own. A
 * session reads the HTTP upgrade head, answers 101 with the computed accept key and any
 * subprotocol named in the query, then acts by path and writes what it saw to the shared log. The
 * log, sockets and session threads sit in Impl under one mutex, read by log() and waitForLog()
 * from the test's thread. stop(), which the destructor also calls, ends accepting first, then
 * shuts every socket and joins the sessions.
 */
#include "tests/support/ScriptedWebSocketServer.h"

#include <openssl/evp.h>
#include <strings.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdint>
#include <sstream>

#include "platform/foundation/Base64.h"

namespace testsupport {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// The handshake answer is the base64 of the SHA-1 of the client's key with the WebSocket GUID
// appended; an absent key is hashed as the GUID alone.
std::string acceptKeyFor(const std::string& key) {
    std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    return foundation::base64::encode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

// One frame from the client, unmasked; false when the connection ended.
bool readClientFrame(tcp::socket& socket, int& opcode, std::string& payload) {
    // Byte 0 holds the opcode in its low four bits; the FIN bit is not looked at, so each fragment
    // comes back as a frame of its own.
    unsigned char head[2];
    error_code ec;
    asio::read(socket, asio::buffer(head), ec);
    if (ec) return false;
    opcode = head[0] & 0x0F;
    uint64_t length = head[1] & 0x7F;
    // 126 means a 16-bit length follows and 127 a 64-bit one, both big-endian: a second byte of
    // 0xFE followed by 0x01 0x00 gives a masked payload of 256 bytes.
    if (length >= 126) {
        unsigned char extended[8];
        size_t bytes = length == 126 ? 2 : 8;
        asio::read(socket, asio::buffer(extended, bytes), ec);
        if (ec) return false;
        length = 0;
        for (size_t i = 0; i < bytes; ++i) length = (length << 8) | extended[i];
    }
    // An all-zero mask leaves an unmasked payload unchanged by the XOR below.
    unsigned char mask[4] = {0, 0, 0, 0};
    if (head[1] & 0x80) {
        asio::read(socket, asio::buffer(mask), ec);
        if (ec) return false;
    }
    payload.assign(static_cast<size_t>(length), '\0');
    if (length) asio::read(socket, asio::buffer(payload.data(), payload.size()), ec);
    if (ec) return false;
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    return true;
}

// Server frames always carry FIN and no mask; a payload under 126 bytes takes one length byte, a
// longer one takes 126 and a 16-bit length. Write errors are ignored.
void writeServerFrame(tcp::socket& socket, int opcode, const std::string& payload) {
    std::string frame(1, static_cast<char>(0x80 | opcode));
    if (payload.size() < 126) {
        frame += static_cast<char>(payload.size());
    } else {
        frame += static_cast<char>(126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xFF);
    }
    frame += payload;
    error_code ec;
    asio::write(socket, asio::buffer(frame), ec);
}

// The close code is the payload's first two bytes, big-endian: "\x03\xE8bye" gives "close 1000
// bye".
std::string closeEntry(const std::string& payload) {
    if (payload.size() < 2) return "close none";
    int code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
    return "close " + std::to_string(code) + " " + payload.substr(2);
}

std::string closePayloadOf(int code, const std::string& reason) {
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    return payload + reason;
}

}  // namespace

// State shared by the caller, the accept thread and every session thread; the mutex guards log,
// sockets and sessions.
struct ScriptedWebSocketServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::list<std::shared_ptr<tcp::socket>> sockets;
    std::list<std::thread> sessions;
    std::atomic<bool> running{false};
    int port = 0;

    void note(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(entry);
    }

    void acceptLoop() {
        while (running) {
            auto socket = std::make_shared<tcp::socket>(io);
            error_code ec;
            acceptor.accept(*socket, ec);
            // running is checked after accept returns, so the wake-up caused by stop() does not
            // start a session.
            if (ec || !running) return;
            std::lock_guard<std::mutex> lock(mutex);
            sockets.push_back(socket);
            // The session is registered under the mutex so that stop() sees it; once serve returns
            // the thread shuts and closes its own socket.
            sessions.emplace_back([this, socket] {
                serve(*socket);
                error_code ignored;
                socket->shutdown(tcp::socket::shutdown_both, ignored);
                socket->close(ignored);
            });
        }
    }

    void serve(tcp::socket& socket) {
        asio::streambuf buffer;
        error_code ec;
        asio::read_until(socket, buffer, "\r\n\r\n", ec);
        if (ec) return;
        std::string request(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
        std::istringstream lines(request);
        std::string line, method, target, key, offered;
        std::getline(lines, line);
        std::istringstream(line) >> method >> target;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (strcasecmp(name.c_str(), "Sec-WebSocket-Key") == 0) key = value;
            if (strcasecmp(name.c_str(), "Sec-WebSocket-Protocol") == 0) offered = value;
        }
        // Logged even when no subprotocol was offered, as "offered " with nothing after it.
        note("offered " + offered);
        std::string path = target.substr(0, target.find('?')), chosen;
        size_t query = target.find("?protocol=");
        // The chosen subprotocol comes from the query, not from the offer: "/echo?protocol=chat"
        // answers "chat", and 10 is the length of "?protocol=".
        if (query != std::string::npos) chosen = target.substr(query + 10);
        std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: " + acceptKeyFor(key) + "\r\n";
        if (!chosen.empty()) answer += "Sec-WebSocket-Protocol: " + chosen + "\r\n";
        asio::write(socket, asio::buffer(answer + "\r\n"), ec);
        if (ec) return;

        int opcode = 0;
        std::string payload;
        // "/close/4000/done" sends code 4000 with reason "done"; a code that is not a number
        // becomes 0. Frames other than the client's close are read and dropped.
        if (path.rfind("/close/", 0) == 0) {
            std::string rest = path.substr(7);
            size_t slash = rest.find('/');
            int code = std::atoi(rest.substr(0, slash).c_str());
            writeServerFrame(socket, 8, closePayloadOf(code, slash == std::string::npos ? "" : rest.substr(slash + 1)));
            while (readClientFrame(socket, opcode, payload)) {
                if (opcode == 8) return note(closeEntry(payload));
            }
            return note("dropped");
        }
        // Returning without a close frame leaves the session thread to shut the socket at once.
        if (path == "/cut") {
            writeServerFrame(socket, 1, "bye");
            return;
        }
        // After the reserved-opcode frame the connection goes on echoing until the client ends it.
        if (path == "/bad") writeServerFrame(socket, 3, "x");
        while (readClientFrame(socket, opcode, payload)) {
            if (opcode == 8) {
                note(closeEntry(payload));
                if (path == "/late") writeServerFrame(socket, 1, "late");
                // The close is answered with the client's code alone, without its reason, or with
                // an empty payload if the client sent no code.
                writeServerFrame(socket, 8, payload.substr(0, std::min<size_t>(payload.size(), 2)));
                return;
            }
            // A ping gets a pong with the same payload; text and binary are echoed; continuation
            // and pong frames are ignored.
            if (opcode == 9) writeServerFrame(socket, 10, payload);
            else if (opcode == 1 || opcode == 2) writeServerFrame(socket, opcode, payload);
        }
        note("dropped");
    }
};

ScriptedWebSocketServer::ScriptedWebSocketServer() : impl_(std::make_unique<Impl>()) {}

ScriptedWebSocketServer::~ScriptedWebSocketServer() { stop(); }

bool ScriptedWebSocketServer::start() {
    error_code ec;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return false;
    // Port 0 lets the system choose; the real port is read back for url().
    impl_->port = impl_->acceptor.local_endpoint().port();
    // running is set before the thread starts, or acceptLoop would return at once.
    impl_->running = true;
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
    return true;
}

void ScriptedWebSocketServer::stop() {
    // exchange makes a second call, as from the destructor after an explicit stop(), do nothing.
    if (!impl_->running.exchange(false)) return;
    error_code ec;
    ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
    impl_->acceptor.close(ec);
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    std::list<std::thread> sessions;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& socket : impl_->sockets) socket->shutdown(tcp::socket::shutdown_both, ec);
        // Sessions are joined outside the lock because a session's note() takes the same mutex;
        // the socket shutdowns above end their pending reads.
        sessions.swap(impl_->sessions);
    }
    for (auto& session : sessions) session.join();
    impl_->sockets.clear();
}

std::string ScriptedWebSocketServer::url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<std::string> ScriptedWebSocketServer::log() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->log;
}

// Polls a copy of the log every 5 ms for an entry equal to the given text.
bool ScriptedWebSocketServer::waitForLog(const std::string& entry, double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& seen : log())
            if (seen == entry) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Binds a free loopback port and closes it at once, so a connection to that port finds nothing
// listening.
std::string ScriptedWebSocketServer::refusedUrl() {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    int port = acceptor.local_endpoint().port();
    acceptor.close();
    return "ws://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace testsupport
