/*
 * Runs a blocking WebSocket server for client tests: one thread accepts TCP connections and each
 * connection gets its own session thread. That thread completes a TLS handshake when a context was
 * loaded and reads the HTTP upgrade request. It then either hands the request to Beast's websocket
 * stream for a plain echo or, for the scripted paths and queries, answers the handshake and speaks
 * raw frames itself. Scripted handlers append entries to a log guarded by its own mutex. start
 * must succeed before anything is served, and stop, also run by the destructor, closes the
 * listener, joins the accept thread, shuts every accepted socket down and joins the sessions.
 */
#include "tools/devserver/WebSocketEcho.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace devserver {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Echoes each whole message until a read or write fails. Setting text mode from got_text sends a
// binary message back as binary and a text one as text, and a fresh buffer on each pass keeps one
// message's bytes out of the next.
template <class Stream>
void echoLoop(websocket::stream<Stream>& ws) {
    beast::error_code ec;
    for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (ec) return;  // closed by the peer (answered inside read) or broken
        ws.text(ws.got_text());
        ws.write(buffer.data(), ec);
        if (ec) return;
    }
}

// ---- the scripted paths, which speak the frames themselves

std::string acceptKeyFor(const std::string& key) {
    // Builds the Sec-WebSocket-Accept value: the client's key with the handshake's fixed suffix
    // appended, hashed with SHA-1 and Base64-encoded by EVP_EncodeBlock. The output buffer is far
    // larger than the 28 characters a 20-byte digest needs.
    std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    unsigned char encoded[4 * EVP_MAX_MD_SIZE];
    int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
}

// The largest frame a scripted connection takes, as the echo's own reader: a larger one
// ends the connection rather than asking for its length in memory.
constexpr uint64_t kLargestFrame = 16 * 1024 * 1024;

// One frame from the client, unmasked; false when the connection ended or the frame is
// larger than the scripted connections take.
template <class Stream>
bool readClientFrame(Stream& stream, int& opcode, std::string& payload) {
    // Parses the header by hand: the low four bits of byte 0 are the opcode and the low seven of
    // byte 1 the length, where 126 means a 2-byte big-endian length follows and 127 an 8-byte one.
    // For example, 0x81 0xFE 0x01 0x00 gives opcode 1 and length 256. FIN and the reserved bits
    // are ignored, so each fragment is handled as a frame of its own.
    unsigned char head[2];
    beast::error_code ec;
    asio::read(stream, asio::buffer(head), ec);
    if (ec) return false;
    opcode = head[0] & 0x0F;
    uint64_t length = head[1] & 0x7F;
    if (length >= 126) {
        unsigned char extended[8];
        size_t bytes = length == 126 ? 2 : 8;
        asio::read(stream, asio::buffer(extended, bytes), ec);
        if (ec) return false;
        length = 0;
        for (size_t i = 0; i < bytes; ++i) length = (length << 8) | extended[i];
    }
    // The limit is checked before the mask and payload are read, so an oversized frame is never
    // allocated.
    if (length > kLargestFrame) return false;
    // An unmasked frame keeps this all-zero mask, so the XOR below leaves its bytes as they are.
    unsigned char mask[4] = {0, 0, 0, 0};
    if (head[1] & 0x80) {
        asio::read(stream, asio::buffer(mask), ec);
        if (ec) return false;
    }
    payload.assign(static_cast<size_t>(length), '\0');
    if (length) asio::read(stream, asio::buffer(payload.data(), payload.size()), ec);
    if (ec) return false;
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    return true;
}

// Writes one unmasked frame with FIN set. Payloads under 126 bytes carry their length in byte 1,
// and longer ones get marker 126 plus a 2-byte big-endian length, so 300 bytes gives 0x7E 0x01
// 0x2C. Write errors are dropped, and callers see a dead connection on their next read.
template <class Stream>
void writeServerFrame(Stream& stream, int opcode, const std::string& payload) {
    std::string frame(1, static_cast<char>(0x80 | opcode));
    if (payload.size() < 126) {
        frame += static_cast<char>(payload.size());
    } else {
        frame += static_cast<char>(126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xFF);
    }
    frame += payload;
    beast::error_code ec;
    asio::write(stream, asio::buffer(frame), ec);
}

// Splits a close payload into the big-endian status code in its first two bytes and the reason
// after them, so 0x03 0xE8 "bye" logs "close 1000 bye". A payload under two bytes, including an
// empty one, logs "close none".
std::string closeEntry(const std::string& payload) {
    if (payload.size() < 2) return "close none";
    int code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
    return "close " + std::to_string(code) + " " + payload.substr(2);
}

// rfind(x, 0) == 0 is a prefix test. A query counts only when it starts with protocol=, so
// "a=1&protocol=x" is served by the plain echo.
bool isScripted(const std::string& path, const std::string& query) {
    return path.rfind("/close/", 0) == 0 || path.rfind("/slam/", 0) == 0 || path.rfind("/reset/", 0) == 0 ||
           path == "/cut" ||
           path == "/late" || path == "/bad" || query.rfind("protocol=", 0) == 0;
}

// A scripted connection after its handshake request; `note` takes its log entries.
template <class Stream>
void serveScripted(Stream& stream, const http::request<http::empty_body>& request, const std::string& path,
                   const std::string& query, const std::function<void(const std::string&)>& note) {
    // Logs the offered subprotocols, which is empty text when the header is absent, then builds
    // the 101 answer by hand.
    note("offered " + std::string(request[http::field::sec_websocket_protocol]));
    std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        acceptKeyFor(std::string(request[http::field::sec_websocket_key])) + "\r\n";
    // The chosen subprotocol is everything after the nine characters of "protocol=", taken
    // verbatim.
    if (query.rfind("protocol=", 0) == 0) answer += "Sec-WebSocket-Protocol: " + query.substr(9) + "\r\n";
    beast::error_code ec;
    // The extra blank line ends the response headers.
    asio::write(stream, asio::buffer(answer + "\r\n"), ec);
    if (ec) return;

    int opcode = 0;
    std::string payload;
    // For /close/CODE/REASON, the code is atoi of the text up to the next slash, 0 when that is
    // not a number, and the reason is the rest, so /close/4000/done sends code 4000 with reason
    // "done". Frames are then read until the client's close arrives or the connection ends.
    if (path.rfind("/close/", 0) == 0) {
        std::string rest = path.substr(7);
        size_t slash = rest.find('/');
        int code = std::atoi(rest.substr(0, slash).c_str());
        std::string frame = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        writeServerFrame(stream, 8, frame + (slash == std::string::npos ? "" : rest.substr(slash + 1)));
        while (readClientFrame(stream, opcode, payload))
            if (opcode == 8) return note(closeEntry(payload));
        return note("dropped");
    }
    if (path.rfind("/slam/", 0) == 0) {
        int code = std::atoi(path.substr(6).c_str());
        writeServerFrame(stream, 8,
                         std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
        // Blocks until bytes are readable, so the close comes only after the client's reply has
        // arrived and leaves that reply unread.
        auto& socket = beast::get_lowest_layer(stream);
        socket.wait(tcp::socket::wait_read, ec);
        socket.close(ec);
        return note("slammed");
    }
    if (path.rfind("/reset/", 0) == 0) {
        // The close frame, then at once a reset (no orderly end), before the client's reply.
        int code = std::atoi(path.substr(7).c_str());
        writeServerFrame(stream, 8,
                         std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
        auto& socket = beast::get_lowest_layer(stream);
        // Linger on with a zero timeout makes close abort the connection with a reset instead of
        // an orderly end.
        socket.set_option(asio::socket_base::linger(true, 0), ec);
        socket.close(ec);
        return note("reset");
    }
    // /cut returns right after its text frame, and the session thread then shuts the socket down,
    // so no close frame is ever sent.
    if (path == "/cut") return writeServerFrame(stream, 1, "bye");
    // /bad sends its opcode-3 frame and then falls into the same loop as /late and the protocol=
    // queries.
    if (path == "/bad") writeServerFrame(stream, 3, "x");
    // Pings (9) are answered with a pong (10) carrying the same payload, and text (1) and binary
    // (2) frames are echoed with their opcode. Any other opcode, such as a continuation or pong,
    // is read and ignored.
    while (readClientFrame(stream, opcode, payload)) {
        if (opcode == 8) {
            note(closeEntry(payload));
            // The reply repeats only the client's code, its first two bytes, and drops the reason.
            // An empty client payload gets an empty close.
            if (path == "/late") writeServerFrame(stream, 1, "late");
            return writeServerFrame(stream, 8, payload.substr(0, std::min<size_t>(payload.size(), 2)));
        }
        if (opcode == 9)
            writeServerFrame(stream, 10, payload);
        else if (opcode == 1 || opcode == 2)
            writeServerFrame(stream, opcode, payload);
    }
    // Reached when a read fails or a frame exceeds kLargestFrame.
    note("dropped");
}

// Reads the handshake request, then serves the connection as its path says.
template <class Stream>
void serveConnection(Stream& stream, const std::function<void(const std::string&)>& note) {
    // On a read error the connection is dropped with nothing sent. The target is then split at its
    // first '?' into path and query.
    beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    beast::error_code ec;
    http::read(stream, buffer, request, ec);
    if (ec) return;
    std::string target(request.target());
    size_t mark = target.find('?');
    std::string path = target.substr(0, mark),
                query = mark == std::string::npos ? "" : target.substr(mark + 1);
    if (isScripted(path, query)) return serveScripted(stream, request, path, query, note);
    // The plain echo wraps the same stream by reference, so Beast completes the handshake from the
    // request already read.
    websocket::stream<Stream&> ws(stream);
    ws.accept(request, ec);
    if (!ec) echoLoop(ws);
}

}  // namespace

// mutex guards sockets and sessions, which grow in the accept thread and are drained by stop.
// logMutex guards only log, so log() never waits on connection bookkeeping, and ssl stays null for
// plain TCP.
struct WebSocketEcho::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::context> ssl;
    std::thread acceptThread;
    std::mutex mutex;
    // Each socket is shared with its session lambda, so it stays alive until both stop and the
    // thread are done with it.
    std::list<std::shared_ptr<tcp::socket>> sockets;
    std::list<std::thread> sessions;
    std::atomic<bool> running{false};
    int port = 0;
    mutable std::mutex logMutex;
    std::vector<std::string> log;

    // Accepts until running is cleared or accept fails, and a socket accepted after running was
    // cleared is dropped unserved. Each session shuts its socket down after serve returns, ending
    // the connection for every path that did not close it.
    void acceptLoop() {
        while (running) {
            auto socket = std::make_shared<tcp::socket>(io);
            beast::error_code ec;
            acceptor.accept(*socket, ec);
            if (ec || !running) return;
            std::lock_guard<std::mutex> lock(mutex);
            sockets.push_back(socket);
            sessions.emplace_back([this, socket] {
                serve(*socket);
                beast::error_code ignored;
                socket->shutdown(tcp::socket::shutdown_both, ignored);
            });
        }
    }

    // A failed TLS handshake ends the session without a word.
    void serve(tcp::socket& socket) {
        auto note = [this](const std::string& entry) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(entry);
        };
        if (ssl) {
            beast::ssl_stream<tcp::socket&> stream(socket, *ssl);
            beast::error_code ec;
            stream.handshake(asio::ssl::stream_base::server, ec);
            if (!ec) serveConnection(stream, note);
        } else {
            serveConnection(socket, note);
        }
    }
};

WebSocketEcho::WebSocketEcho() : impl_(std::make_unique<Impl>()) {}
WebSocketEcho::~WebSocketEcho() { stop(); }

// Loads the certificate chain and then the key, so a failure in either returns false before any
// socket is opened.
bool WebSocketEcho::start(const std::string& host, int port, const std::string& certificateFile,
                          const std::string& privateKeyFile) {
    beast::error_code ec;
    if (!certificateFile.empty()) {
        impl_->ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        impl_->ssl->use_certificate_chain_file(certificateFile, ec);
        if (!ec) impl_->ssl->use_private_key_file(privateKeyFile, asio::ssl::context::pem, ec);
        if (ec) return false;
    }
    // An unparseable host sets ec and returns false.
    tcp::endpoint endpoint(asio::ip::make_address(host, ec), static_cast<unsigned short>(port));
    if (ec) return false;
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return false;
    // The bound port is read back, so asking for port 0 yields the port the system chose.
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->running = true;
    // running is set before the thread starts, so acceptLoop's first check passes.
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
    return true;
}

void WebSocketEcho::stop() {
    // exchange makes the teardown run once, so a second call, or the destructor after stop or a
    // failed start, returns here.
    if (!impl_->running.exchange(false)) return;
    beast::error_code ec;
    // Closing the listening socket ends the blocking accept.
    impl_->acceptor.cancel(ec);
    ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
    impl_->acceptor.close(ec);
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    // The accept thread is already joined, so no session can be added after the swap. Shutting
    // each socket down wakes sessions blocked in reads, and they are joined outside the lock.
    std::list<std::thread> sessions;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& socket : impl_->sockets) {
            socket->shutdown(tcp::socket::shutdown_both, ec);
        }
        sessions.swap(impl_->sessions);
    }
    for (auto& t : sessions) t.join();
    impl_->sockets.clear();
}

int WebSocketEcho::port() const { return impl_->port; }

std::vector<std::string> WebSocketEcho::log() const {
    std::lock_guard<std::mutex> lock(impl_->logMutex);
    return impl_->log;
}

}  // namespace devserver
