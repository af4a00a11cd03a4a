#include "platform/net/WebSocketClient.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <strings.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Trim.h"
#include "platform/foundation/Utf16.h"
#include "platform/net/TlsTrust.h"
#include "platform/net/WebSocketFrameReader.h"

namespace net {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

using PlainStream = beast::tcp_stream;
using SecureStream = beast::ssl_stream<beast::tcp_stream>;

// The opcodes of the frames the client sends.
enum Opcode : int { kText = 0x1, kBinary = 0x2, kClose = 0x8, kPong = 0xA };

// How long a close frame waits for the server's.
constexpr auto kCloseWait = std::chrono::seconds(10);
// How long, after the closing handshake, the server has to end the connection.
constexpr auto kEndWait = std::chrono::seconds(2);
// The time the connection, TLS and HTTP handshakes may take together.
constexpr auto kHandshakeWait = std::chrono::seconds(30);

// The network thread shared by every WebSocket client. It is stopped and joined when the
// process exits, before the TLS library's exit handler frees the state a connection's
// teardown (posted by a client's destructor) may still be using. The context itself is
// left alone then: what it still holds is never run.
struct NetworkThread {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::thread thread{[this] { context.run(); }};
};

NetworkThread* networkThread = nullptr;

void stopNetworkThread() {
    networkThread->context.stop();
    if (networkThread->thread.get_id() != std::this_thread::get_id()) networkThread->thread.join();
}

asio::io_context& networkContext() {
    static asio::io_context* context = [] {
        // The TLS library registers its exit handler when it is first initialised; doing that
        // first makes stopNetworkThread run before it (exit handlers run in reverse order).
        OPENSSL_init_ssl(0, nullptr);
        networkThread = new NetworkThread();
        std::atexit(stopNetworkThread);
        return &networkThread->context;
    }();
    return *context;
}

struct ParsedURL {
    bool ok = false;
    bool secure = false;
    std::string host;
    std::string port;
    std::string target = "/";
};

ParsedURL parseWebSocketURL(const std::string& url) {
    ParsedURL p;
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        rest = url.substr(6);
        p.secure = true;
    } else {
        return p;
    }
    auto slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        p.target = rest.substr(slash);
        if (p.target[0] != '/') p.target = "/" + p.target;
        auto hash = p.target.find('#');
        if (hash != std::string::npos) p.target.erase(hash);
    }
    if (authority.find('@') != std::string::npos) authority = authority.substr(authority.rfind('@') + 1);
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return p;
        p.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') p.port = authority.substr(close + 2);
    } else {
        auto colon = authority.rfind(':');
        p.host = authority.substr(0, colon);
        if (colon != std::string::npos) p.port = authority.substr(colon + 1);
    }
    if (p.port.empty()) p.port = p.secure ? "443" : "80";
    if (p.port.size() > 5 || std::atoi(p.port.c_str()) > 65535) p.port = "x";  // refused below
    p.ok = !p.host.empty() && p.port.find_first_not_of("0123456789") == std::string::npos &&
           url.find_first_of(" \r\n") == std::string::npos;
    return p;
}

std::string randomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        for (char& c : bytes) c = static_cast<char>(std::rand());
    }
    return bytes;
}

// The Sec-WebSocket-Accept a server answers a key with: Base64 of the SHA-1 of the key and
// the protocol's GUID.
std::string acceptFor(const std::string& key) {
    std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr) != 1) return {};
    return foundation::base64::encode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

// Whether a comma-separated header value holds the token (case-insensitive).
bool hasToken(beast::string_view value, const char* token) {
    std::string list(value.data(), value.size());
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string item = foundation::trimmed(std::string_view(list).substr(at, end - at), " \t");
        if (strcasecmp(item.c_str(), token) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A frame from the client (final, masked with a fresh key): its header, and its payload
// masked where it lies.
struct Frame {
    std::string head;
    std::string payload;
    // The bytes of a message the page sent that the frame carries (none for control frames):
    // buffered until it is written.
    uint64_t buffered = 0;
};

Frame encodeFrame(int opcode, std::string payload) {
    Frame frame;
    frame.head += static_cast<char>(0x80 | opcode);
    uint64_t size = payload.size();
    if (size < 126) {
        frame.head += static_cast<char>(0x80 | size);
    } else if (size < 65536) {
        frame.head += static_cast<char>(0x80 | 126);
        frame.head += static_cast<char>(size >> 8);
        frame.head += static_cast<char>(size & 0xFF);
    } else {
        frame.head += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) frame.head += static_cast<char>((size >> shift) & 0xFF);
    }
    std::string mask = randomBytes(4);
    frame.head += mask;
    // Eight bytes at a time: the key twice over.
    unsigned char key[8];
    for (int i = 0; i < 8; ++i) key[i] = static_cast<unsigned char>(mask[i % 4]);
    uint64_t wide;
    std::memcpy(&wide, key, sizeof wide);
    size_t i = 0;
    for (; i + 8 <= payload.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, payload.data() + i, sizeof word);
        word ^= wide;
        std::memcpy(payload.data() + i, &word, sizeof word);
    }
    for (; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ key[i % 4]);
    frame.payload = std::move(payload);
    return frame;
}

// A close frame's payload: none for kNoStatusCode, else the code and the reason.
std::string closePayload(int code, const std::string& reason) {
    if (code == WebSocketClient::kNoStatusCode) return {};
    std::string payload;
    payload += static_cast<char>((code >> 8) & 0xFF);
    payload += static_cast<char>(code & 0xFF);
    return payload + reason;
}

}  // namespace

struct WebSocketClient::Impl : std::enable_shared_from_this<WebSocketClient::Impl> {
    std::string url;
    ParsedURL parsed;
    std::vector<std::string> protocols;  // set before open
    std::weak_ptr<WebSocketClient> owner;
    mutable std::mutex mutex;  // delegate, queue, chosenProtocol
    std::weak_ptr<WebSocketClientDelegate> delegate;
    foundation::dispatch::QueuePtr queue;
    std::string chosenProtocol;
    std::atomic<ReadyState> state{ReadyState::Connecting};
    std::atomic<bool> opened{false};
    // The bytes of messages taken by send and not yet written (never written ones stay).
    std::atomic<uint64_t> buffered{0};
    // Network thread only from here on.
    tcp::resolver resolver{networkContext()};
    asio::steady_timer closeTimer{networkContext()};
    std::unique_ptr<asio::ssl::context> ssl;
    std::unique_ptr<PlainStream> plain;
    std::unique_ptr<SecureStream> secure;
    std::string key;  // the handshake's Sec-WebSocket-Key
    std::unique_ptr<http::response_parser<http::empty_body>> handshake;
    beast::flat_buffer readBuffer;
    bool upgraded = false;
    WebSocketFrameReader frames;
    std::deque<Frame> outbox;  // frames to write, in order
    bool writing = false;
    bool finished = false;
    bool closeSent = false;      // our close frame is in the outbox or gone
    bool closeReceived = false;  // the server's close frame arrived
    bool writeFailed = false;    // a frame could not be written (the server reset the connection)
    int peerCode = kNoStatusCode;
    std::string peerReason;

    template <class Fn>
    void withStream(Fn&& fn) {
        if (secure) fn(*secure);
        else if (plain) fn(*plain);
    }

    using Call = std::function<void(WebSocketClientDelegate&, WebSocketClient&)>;

    void deliver(Call call) {
        std::shared_ptr<WebSocketClient> client = owner.lock();
        if (!client) return;
        foundation::dispatch::QueuePtr q;
        std::weak_ptr<WebSocketClientDelegate> d;
        {
            std::lock_guard<std::mutex> lock(mutex);
            q = queue;
            d = delegate;
        }
        std::weak_ptr<WebSocketClient> weakClient = client;
        q->async([weakClient, d, call = std::move(call)] {
            auto c = weakClient.lock();
            auto del = d.lock();
            if (c && del) call(*del, *c);
        });
    }

    // Ends the connection as failed. After the handshake the server is told why with a
    // close frame of `closeCode` when nothing else is being written; the socket goes
    // once that is out.
    void fail(int code, const std::string& detail, int closeCode = 0) {
        if (finished) return;
        finished = true;
        state = ReadyState::Closed;
        if (closeCode && upgraded && !closeSent && !writing)
            sayGoodbye(closeCode);
        else
            shutdownSocket();
        std::string message = urlErrorMessage(code);
        if (!detail.empty()) message += " (" + detail + ")";
        URLError error = URLError::make(code, message);
        deliver([error](WebSocketClientDelegate& d, WebSocketClient& c) { d.webSocketDidFail(c, error); });
    }

    void sayGoodbye(int closeCode) {
        auto frame = std::make_shared<Frame>(encodeFrame(kClose, closePayload(closeCode, std::string())));
        auto self = shared_from_this();
        writing = true;
        withStream([&](auto& stream) {
            asio::async_write(stream, buffersOf(*frame),
                              [self, frame](beast::error_code, std::size_t) { self->shutdownSocket(); });
        });
    }

    void closed(int code, const std::string& reason, bool clean) {
        if (finished) return;
        finished = true;
        state = ReadyState::Closed;
        shutdownSocket();
        deliver([code, reason, clean](WebSocketClientDelegate& d, WebSocketClient& c) {
            d.webSocketDidClose(c, code, reason, clean);
        });
    }

    void shutdownSocket() {
        beast::error_code ec;
        resolver.cancel();
        closeTimer.cancel();
        if (secure) beast::get_lowest_layer(*secure).socket().close(ec);
        if (plain) plain->socket().close(ec);
    }

    void start() {
        auto self = shared_from_this();
        resolver.async_resolve(parsed.host, parsed.port,
                               [self](beast::error_code ec, tcp::resolver::results_type results) {
                                   if (self->finished) return;
                                   if (ec) return self->fail(URLErrorCannotFindHost, ec.message());
                                   self->connect(results);
                               });
    }

    void connect(const tcp::resolver::results_type& results) {
        auto self = shared_from_this();
        auto onConnected = [self](beast::error_code ec, const tcp::endpoint&) {
            if (self->finished) return;
            if (ec) return self->fail(URLErrorCannotConnectToHost, ec.message());
            if (self->secure)
                self->tlsHandshake();
            else
                self->sendHandshake();
        };
        if (parsed.secure) {
            ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            ssl->set_default_verify_paths();
            TlsTrust::addExtraCertificates(ssl->native_handle());
            ssl->set_verify_mode(asio::ssl::verify_peer);
            secure = std::make_unique<SecureStream>(networkContext(), *ssl);
            beast::get_lowest_layer(*secure).expires_after(kHandshakeWait);
            beast::get_lowest_layer(*secure).async_connect(results, onConnected);
        } else {
            plain = std::make_unique<PlainStream>(networkContext());
            plain->expires_after(kHandshakeWait);
            plain->async_connect(results, onConnected);
        }
    }

    void tlsHandshake() {
        auto self = shared_from_this();
        SSL* handle = secure->native_handle();
        SSL_set_tlsext_host_name(handle, parsed.host.c_str());
        secure->set_verify_callback(asio::ssl::host_name_verification(parsed.host));
        secure->async_handshake(asio::ssl::stream_base::client, [self](beast::error_code ec) {
            if (self->finished) return;
            if (ec) return self->fail(URLErrorUserCancelledAuthentication, ec.message());
            self->sendHandshake();
        });
    }

    // The Host header: the host (an IPv6 address in brackets) and a port that is not the
    // scheme's own.
    std::string hostHeader() const {
        std::string host = parsed.host.find(':') != std::string::npos ? "[" + parsed.host + "]" : parsed.host;
        bool ownPort = parsed.port == (parsed.secure ? "443" : "80");
        return ownPort ? host : host + ":" + parsed.port;
    }

    void sendHandshake() {
        auto self = shared_from_this();
        key = foundation::base64::encode(randomBytes(16));
        auto request = std::make_shared<http::request<http::empty_body>>(http::verb::get, parsed.target, 11);
        request->set(http::field::host, hostHeader());
        request->set(http::field::upgrade, "websocket");
        request->set(http::field::connection, "Upgrade");
        request->set(http::field::sec_websocket_key, key);
        request->set(http::field::sec_websocket_version, "13");
        if (!protocols.empty()) {
            std::string list;
            for (const std::string& protocol : protocols) list += (list.empty() ? "" : ", ") + protocol;
            request->set(http::field::sec_websocket_protocol, list);
        }
        withStream([&](auto& stream) {
            http::async_write(stream, *request, [self, request](beast::error_code ec, std::size_t) {
                if (self->finished) return;
                if (ec) return self->fail(URLErrorBadServerResponse, ec.message());
                self->readHandshake();
            });
        });
    }

    void readHandshake() {
        auto self = shared_from_this();
        handshake = std::make_unique<http::response_parser<http::empty_body>>();
        withStream([&](auto& stream) {
            http::async_read_header(stream, readBuffer, *handshake,
                                    [self](beast::error_code ec, std::size_t) {
                                        if (self->finished) return;
                                        if (ec) return self->fail(URLErrorBadServerResponse, ec.message());
                                        std::string problem = self->checkHandshake(self->handshake->get());
                                        if (!problem.empty())
                                            return self->fail(URLErrorBadServerResponse, problem);
                                        self->upgradeDone();
                                    });
        });
    }

    // What is wrong with the server's answer to the handshake ("" when nothing).
    std::string checkHandshake(const http::response<http::empty_body>& response) {
        if (response.result_int() != 101) return "status " + std::to_string(response.result_int());
        if (!hasToken(response[http::field::upgrade], "websocket")) return "no upgrade to websocket";
        if (!hasToken(response[http::field::connection], "upgrade")) return "no connection upgrade";
        if (response[http::field::sec_websocket_accept] != acceptFor(key)) return "wrong accept key";
        if (!response[http::field::sec_websocket_extensions].empty())
            return "an extension that was not asked for";
        std::string chosen(response[http::field::sec_websocket_protocol]);
        if (!chosen.empty() && std::find(protocols.begin(), protocols.end(), chosen) == protocols.end())
            return "a subprotocol that was not asked for";
        if (chosen.empty() && !protocols.empty()) return "no subprotocol chosen";
        std::lock_guard<std::mutex> lock(mutex);
        chosenProtocol = chosen;
        return {};
    }

    void upgradeDone() {
        upgraded = true;
        handshake.reset();
        withStream([](auto& stream) { beast::get_lowest_layer(stream).expires_never(); });
        ReadyState expected = ReadyState::Connecting;
        // A close() on its way fails the connection when it arrives.
        if (!state.compare_exchange_strong(expected, ReadyState::Open)) return;
        deliver([](WebSocketClientDelegate& d, WebSocketClient& c) { d.webSocketDidOpen(c); });
        flush();
        readFrames();
    }

    static std::array<asio::const_buffer, 2> buffersOf(const Frame& frame) {
        return {asio::buffer(frame.head), asio::buffer(frame.payload)};
    }

    // Handles the frames that have arrived, then reads more, until the server's close
    // frame or the end.
    void readFrames() {
        while (!finished && !closeReceived && readFrame()) {
        }
        if (finished || closeReceived) return;
        auto self = shared_from_this();
        withStream([&](auto& stream) {
            stream.async_read_some(readBuffer.prepare(64 * 1024),
                                   [self](beast::error_code ec, std::size_t n) {
                                       if (self->finished) return;
                                       // Cut off, or our close frame went unanswered: not a clean close.
                                       if (ec) return self->closed(1006, std::string(), false);
                                       self->readBuffer.commit(n);
                                       self->readFrames();
                                   });
        });
    }

    // Takes one whole frame off the read buffer and handles it; false when the frame has
    // not arrived whole yet or the connection ended.
    bool readFrame() {
        WebSocketFrameReader::Frame frame;
        std::size_t used = frames.read(
            std::string_view(static_cast<const char*>(readBuffer.data().data()), readBuffer.size()), frame);
        if (frame.kind == WebSocketFrameReader::Kind::Incomplete) return false;
        readBuffer.consume(used);
        switch (frame.kind) {
            case WebSocketFrameReader::Kind::Failure:
                fail(URLErrorBadServerResponse, frame.detail, frame.code);
                return false;
            case WebSocketFrameReader::Kind::Ping:
                if (!closeSent) queueFrame(kPong, frame.data);
                return true;
            case WebSocketFrameReader::Kind::Text:
                deliver([data = std::move(frame.data)](WebSocketClientDelegate& d, WebSocketClient& c) {
                    d.webSocketDidReceiveText(c, data);
                });
                return true;
            case WebSocketFrameReader::Kind::Binary:
                deliver([data = std::move(frame.data)](WebSocketClientDelegate& d, WebSocketClient& c) {
                    d.webSocketDidReceiveBinary(c, data);
                });
                return true;
            case WebSocketFrameReader::Kind::Close:
                handleClose(frame.code, std::move(frame.data));
                return false;
            default:  // a pong, or a part of a message
                return true;
        }
    }

    // The server's close frame: answered with its code when we have not sent ours. Then the
    // server ends the connection: in order (clean), or broken off, as a server that drops
    // it without taking our close frame does (not clean); one that has not ended it a
    // while later is left (clean).
    void handleClose(int code, std::string reason) {
        peerCode = code;
        peerReason = std::move(reason);
        closeReceived = true;
        if (!closeSent) {
            closeSent = true;
            state = ReadyState::Closing;
            queueFrame(kClose, closePayload(peerCode, std::string()));
        }
        auto self = shared_from_this();
        closeTimer.cancel();
        closeTimer.expires_after(kEndWait);
        closeTimer.async_wait([self](beast::error_code ec) {
            if (!ec && !self->finished) self->closed(self->peerCode, self->peerReason, !self->writeFailed);
        });
        awaitEnd();
    }

    // Reads (and drops) what comes after the server's close frame until the connection ends.
    void awaitEnd() {
        readBuffer.consume(readBuffer.size());
        auto self = shared_from_this();
        withStream([&](auto& stream) {
            stream.async_read_some(readBuffer.prepare(4096), [self](beast::error_code ec, std::size_t n) {
                if (self->finished) return;
                if (!ec) {
                    self->readBuffer.commit(n);
                    return self->awaitEnd();
                }
                // A reset that failed our answer may read as an end afterwards (the write took
                // the error): a close is clean only when our answer went out too.
                bool ended = ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
                self->closed(self->peerCode, self->peerReason, ended && !self->writeFailed);
            });
        });
    }

    void queueFrame(int opcode, std::string payload) {
        uint64_t size = opcode == kText || opcode == kBinary ? payload.size() : 0;
        outbox.push_back(encodeFrame(opcode, std::move(payload)));
        outbox.back().buffered = size;
        flush();
    }

    void flush() {
        if (writing || outbox.empty() || finished || !upgraded) return;
        writing = true;
        auto self = shared_from_this();
        withStream([&](auto& stream) {
            asio::async_write(stream, buffersOf(outbox.front()), [self](beast::error_code ec, std::size_t) {
                self->writing = false;
                if (ec) self->writeFailed = true;
                if (!self->outbox.empty()) {
                    if (!ec) self->buffered -= self->outbox.front().buffered;
                    self->outbox.pop_front();
                }
                if (self->finished || ec) return;  // the read side hears of a broken connection
                self->flush();
            });
        });
    }

    // Our close frame goes after what is queued; the server has a while to answer it.
    void startClose(int code, const std::string& reason) {
        if (closeSent) return;
        closeSent = true;
        queueFrame(kClose, closePayload(code, reason));
        auto self = shared_from_this();
        closeTimer.expires_after(kCloseWait);
        closeTimer.async_wait([self](beast::error_code ec) {
            if (!ec && !self->finished) self->closed(1006, std::string(), false);
        });
    }
};

WebSocketClient::WebSocketClient(const std::string& url) : impl_(std::make_shared<Impl>()) {
    impl_->url = url;
    impl_->parsed = parseWebSocketURL(url);
    impl_->queue = foundation::dispatch::createSerialQueue("net.WebSocket.delegateQueue");
}

std::shared_ptr<WebSocketClient> WebSocketClient::create(const std::string& url) {
    std::shared_ptr<WebSocketClient> client(new WebSocketClient(url));
    client->impl_->owner = client;
    return client;
}

WebSocketClient::~WebSocketClient() {
    // Nobody is left to hear the close: drop the connection.
    auto impl = impl_;
    asio::post(networkContext(), [impl] {
        impl->finished = true;
        impl->shutdownSocket();
    });
}

void WebSocketClient::setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->delegate = std::move(delegate);
}

void WebSocketClient::setDelegateQueue(foundation::dispatch::QueuePtr queue) {
    if (!queue) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->queue = std::move(queue);
}

const std::string& WebSocketClient::url() const { return impl_->url; }

WebSocketClient::ReadyState WebSocketClient::readyState() const { return impl_->state; }

void WebSocketClient::setProtocols(std::vector<std::string> protocols) {
    if (impl_->opened) return;
    impl_->protocols = std::move(protocols);
}

std::string WebSocketClient::protocol() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->chosenProtocol;
}

void WebSocketClient::open() {
    if (impl_->opened.exchange(true)) return;
    auto impl = impl_;
    asio::post(networkContext(), [impl] {
        if (impl->finished) return;
        if (!impl->parsed.ok) return impl->fail(URLErrorUnsupportedURL, std::string());
        impl->start();
    });
}

uint64_t WebSocketClient::bufferedAmount() const { return impl_->buffered.load(); }

bool WebSocketClient::sendText(std::string text) {
    if (impl_->state != ReadyState::Open) return false;
    impl_->buffered += text.size();
    auto impl = impl_;
    asio::post(networkContext(), [impl, text = std::move(text)]() mutable {
        if (!impl->finished && !impl->closeSent) impl->queueFrame(kText, std::move(text));
    });
    return true;
}

bool WebSocketClient::sendBinary(std::string bytes) {
    if (impl_->state != ReadyState::Open) return false;
    impl_->buffered += bytes.size();
    auto impl = impl_;
    asio::post(networkContext(), [impl, bytes = std::move(bytes)]() mutable {
        if (!impl->finished && !impl->closeSent) impl->queueFrame(kBinary, std::move(bytes));
    });
    return true;
}

void WebSocketClient::close(int code, const std::string& reason) {
    ReadyState s = impl_->state;
    if (s == ReadyState::Closing || s == ReadyState::Closed) return;
    impl_->state = ReadyState::Closing;
    bool connecting = s == ReadyState::Connecting;
    auto impl = impl_;
    asio::post(networkContext(), [impl, code, reason, connecting] {
        if (impl->finished) return;
        if (connecting) return impl->fail(URLErrorCancelled, "closed before the connection opened");
        impl->startClose(code, reason);
    });
}

}  // namespace net
