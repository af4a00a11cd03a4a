#include "tools/devserver/WebSocketEcho.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <list>
#include <mutex>
#include <thread>

namespace devserver {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

template <class Stream>
void echoLoop(websocket::stream<Stream>& ws) {
    beast::error_code ec;
    ws.accept(ec);
    if (ec) return;
    for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (ec) return;  // closed by the peer (answered inside read) or broken
        ws.text(ws.got_text());
        ws.write(buffer.data(), ec);
        if (ec) return;
    }
}

}  // namespace

struct WebSocketEcho::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::context> ssl;
    std::thread acceptThread;
    std::mutex mutex;
    std::list<std::shared_ptr<tcp::socket>> sockets;
    std::list<std::thread> sessions;
    std::atomic<bool> running{false};
    int port = 0;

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

    void serve(tcp::socket& socket) {
        if (ssl) {
            websocket::stream<beast::ssl_stream<tcp::socket&>> ws(socket, *ssl);
            beast::error_code ec;
            ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
            if (!ec) echoLoop(ws);
        } else {
            websocket::stream<tcp::socket&> ws(socket);
            echoLoop(ws);
        }
    }
};

WebSocketEcho::WebSocketEcho() : impl_(std::make_unique<Impl>()) {}
WebSocketEcho::~WebSocketEcho() { stop(); }

bool WebSocketEcho::start(const std::string& host, int port, const std::string& certificateFile,
                          const std::string& privateKeyFile) {
    beast::error_code ec;
    if (!certificateFile.empty()) {
        impl_->ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        impl_->ssl->use_certificate_chain_file(certificateFile, ec);
        if (!ec) impl_->ssl->use_private_key_file(privateKeyFile, asio::ssl::context::pem, ec);
        if (ec) return false;
    }
    tcp::endpoint endpoint(asio::ip::make_address(host, ec), static_cast<unsigned short>(port));
    if (ec) return false;
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return false;
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->running = true;
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
    return true;
}

void WebSocketEcho::stop() {
    if (!impl_->running.exchange(false)) return;
    beast::error_code ec;
    // Closing the listening socket ends the blocking accept.
    impl_->acceptor.cancel(ec);
    ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
    impl_->acceptor.close(ec);
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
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

}  // namespace devserver
