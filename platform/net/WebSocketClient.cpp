#include "platform/net/WebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/net/TlsTrust.h"

namespace net {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// The network thread shared by every WebSocket client.
asio::io_context& networkContext() {
    static asio::io_context* context = [] {
        auto* ctx = new asio::io_context();
        auto* guard = new asio::executor_work_guard<asio::io_context::executor_type>(ctx->get_executor());
        (void)guard;
        std::thread([ctx] { ctx->run(); }).detach();
        return ctx;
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
    p.ok = !p.host.empty() && p.port.find_first_not_of("0123456789") == std::string::npos &&
           url.find_first_of(" \r\n") == std::string::npos;
    return p;
}

}  // namespace

struct WebSocketClient::Impl : std::enable_shared_from_this<WebSocketClient::Impl> {
    std::string url;
    ParsedURL parsed;
    std::weak_ptr<WebSocketClient> owner;
    std::mutex mutex;  // delegate, queue
    std::weak_ptr<WebSocketClientDelegate> delegate;
    foundation::dispatch::QueuePtr queue;
    std::atomic<ReadyState> state{ReadyState::Connecting};
    std::atomic<bool> opened{false};
    // Network thread only from here on.
    tcp::resolver resolver{networkContext()};
    std::unique_ptr<asio::ssl::context> ssl;
    std::unique_ptr<PlainStream> plain;
    std::unique_ptr<SecureStream> secure;
    beast::flat_buffer readBuffer;
    std::deque<std::pair<bool, std::string>> outbox;
    bool writing = false;
    bool finished = false;
    bool closeRequested = false;
    websocket::close_reason closeReason;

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

    void fail(int code, const std::string& detail) {
        if (finished) return;
        finished = true;
        state = ReadyState::Closed;
        shutdownSocket();
        std::string message = urlErrorMessage(code);
        if (!detail.empty()) message += " (" + detail + ")";
        URLError error = URLError::make(code, message);
        deliver([error](WebSocketClientDelegate& d, WebSocketClient& c) { d.webSocketDidFail(c, error); });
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

    // The closing handshake ended: the peer's code and reason, else our own.
    void closedByHandshake(const websocket::close_reason& peer) {
        const websocket::close_reason& r = peer.code != websocket::close_code::none ? peer : closeReason;
        closed(r.code, std::string(r.reason.data(), r.reason.size()), true);
    }

    void shutdownSocket() {
        beast::error_code ec;
        resolver.cancel();
        if (secure) beast::get_lowest_layer(*secure).socket().close(ec);
        if (plain) beast::get_lowest_layer(*plain).socket().close(ec);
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
            if (self->secure) self->tlsHandshake();
            else self->upgrade();
        };
        if (parsed.secure) {
            ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            ssl->set_default_verify_paths();
            TlsTrust::addExtraCertificates(ssl->native_handle());
            ssl->set_verify_mode(asio::ssl::verify_peer);
            secure = std::make_unique<SecureStream>(networkContext(), *ssl);
            beast::get_lowest_layer(*secure).expires_after(std::chrono::seconds(30));
            beast::get_lowest_layer(*secure).async_connect(results, onConnected);
        } else {
            plain = std::make_unique<PlainStream>(networkContext());
            beast::get_lowest_layer(*plain).expires_after(std::chrono::seconds(30));
            beast::get_lowest_layer(*plain).async_connect(results, onConnected);
        }
    }

    void tlsHandshake() {
        auto self = shared_from_this();
        SSL* handle = secure->next_layer().native_handle();
        SSL_set_tlsext_host_name(handle, parsed.host.c_str());
        secure->next_layer().set_verify_callback(asio::ssl::host_name_verification(parsed.host));
        secure->next_layer().async_handshake(asio::ssl::stream_base::client, [self](beast::error_code ec) {
            if (self->finished) return;
            if (ec) return self->fail(URLErrorUserCancelledAuthentication, ec.message());
            self->upgrade();
        });
    }

    void upgrade() {
        auto self = shared_from_this();
        std::string host = parsed.host + ":" + parsed.port;
        withStream([&](auto& ws) {
            beast::get_lowest_layer(ws).expires_never();
            ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            ws.async_handshake(host, parsed.target, [self](beast::error_code ec) {
                if (self->finished) return;
                if (ec) return self->fail(URLErrorBadServerResponse, ec.message());
                ReadyState expected = ReadyState::Connecting;
                if (self->closeRequested) {
                    self->sendClose();
                } else if (self->state.compare_exchange_strong(expected, ReadyState::Open)) {
                    self->deliver([](WebSocketClientDelegate& d, WebSocketClient& c) { d.webSocketDidOpen(c); });
                    self->flush();
                }  // else a close() is on its way and sends the close itself
                self->read();
            });
        });
    }

    void read() {
        auto self = shared_from_this();
        withStream([&](auto& ws) {
            ws.async_read(readBuffer, [self, &ws](beast::error_code ec, std::size_t) {
                if (self->finished) return;
                if (ec == websocket::error::closed ||
                    (self->closeRequested && ec == asio::error::operation_aborted)) {
                    return self->closedByHandshake(ws.reason());
                }
                if (ec) return self->fail(URLErrorNetworkConnectionLost, ec.message());
                std::string data = beast::buffers_to_string(self->readBuffer.data());
                self->readBuffer.consume(self->readBuffer.size());
                if (ws.got_text()) {
                    self->deliver([data](WebSocketClientDelegate& d, WebSocketClient& c) {
                        d.webSocketDidReceiveText(c, data);
                    });
                } else {
                    self->deliver([data](WebSocketClientDelegate& d, WebSocketClient& c) {
                        d.webSocketDidReceiveBinary(c, data);
                    });
                }
                self->read();
            });
        });
    }

    void flush() {
        if (writing || outbox.empty() || state != ReadyState::Open) return;
        writing = true;
        auto self = shared_from_this();
        withStream([&](auto& ws) {
            ws.text(outbox.front().first);
            ws.async_write(asio::buffer(outbox.front().second), [self](beast::error_code ec, std::size_t) {
                self->writing = false;
                if (!self->outbox.empty()) self->outbox.pop_front();
                if (ec) return;  // the read side reports the broken connection
                self->flush();
            });
        });
    }

    void sendClose() {
        auto self = shared_from_this();
        withStream([&](auto& ws) {
            ws.async_close(closeReason, [self, &ws](beast::error_code ec) {
                if (self->finished) return;
                if (ec) self->fail(URLErrorNetworkConnectionLost, ec.message());
                else self->closedByHandshake(ws.reason());
            });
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

void WebSocketClient::open() {
    if (impl_->opened.exchange(true)) return;
    auto impl = impl_;
    asio::post(networkContext(), [impl] {
        if (impl->finished) return;
        if (!impl->parsed.ok) return impl->fail(URLErrorUnsupportedURL, std::string());
        impl->start();
    });
}

bool WebSocketClient::sendText(const std::string& text) {
    if (impl_->state != ReadyState::Open) return false;
    auto impl = impl_;
    asio::post(networkContext(), [impl, text] {
        impl->outbox.emplace_back(true, text);
        impl->flush();
    });
    return true;
}

bool WebSocketClient::sendBinary(const std::string& bytes) {
    if (impl_->state != ReadyState::Open) return false;
    auto impl = impl_;
    asio::post(networkContext(), [impl, bytes] {
        impl->outbox.emplace_back(false, bytes);
        impl->flush();
    });
    return true;
}

void WebSocketClient::close(int code, const std::string& reason) {
    ReadyState s = impl_->state;
    if (s == ReadyState::Closing || s == ReadyState::Closed) return;
    impl_->state = ReadyState::Closing;
    auto impl = impl_;
    asio::post(networkContext(), [impl, code, reason] {
        if (impl->finished) return;
        impl->closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
        if (!impl->opened || (!impl->plain && !impl->secure)) {
            // Not connected yet: the close ends the attempt.
            impl->closeRequested = true;
            if (!impl->opened) impl->closed(code, reason, false);
            return;
        }
        impl->closeRequested = true;
        // Before the upgrade finished, the handshake callback sends the close.
        bool upgraded = false;
        impl->withStream([&](auto& ws) { upgraded = ws.is_open(); });
        if (upgraded) impl->sendClose();
    });
}

}  // namespace net
