#include "tools/devserver/DevServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>

#include "tools/devserver/WebSocketEcho.h"

namespace devserver {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const std::string* findPair(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name,
                            bool caseless) {
    for (const auto& [k, v] : pairs)
        if (caseless ? sameName(k, name) : k == name) return &v;
    return nullptr;
}

// JSON string literal of a text (quotes and control characters escaped).
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

}  // namespace

std::string encodeQueryValue(const std::string& text) {
    return httplib::detail::encode_query_param(text);
}

std::string decodeQueryText(const std::string& text) { return httplib::detail::decode_url(text, true); }

std::vector<std::string> queryFieldNames(const std::string& text) {
    // The server library's own splitting, which is how it reads the fields it hands the
    // handlers: "&" between fields, "=" after a name, spaces and tabs around each piece
    // dropped, empty pieces skipped; the name is the first piece, decoded.
    std::vector<std::string> names;
    httplib::detail::split(
        text.data(), text.data() + text.size(), '&', [&names](const char* b, const char* e) {
            bool named = false;
            httplib::detail::split(b, e, '=', [&names, &named](const char* nb, const char* ne) {
                if (named) return;
                named = true;
                names.push_back(decodeQueryText(std::string(nb, ne)));
            });
        });
    return names;
}

std::string Request::header(const std::string& name) const {
    const std::string* v = findPair(headers, name, true);
    return v ? *v : std::string();
}
bool Request::hasHeader(const std::string& name) const { return findPair(headers, name, true) != nullptr; }
std::string Request::param(const std::string& name) const {
    const std::string* v = findPair(params, name, false);
    return v ? *v : std::string();
}
bool Request::hasParam(const std::string& name) const { return findPair(params, name, false) != nullptr; }

struct DevServer::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    WebSocketEcho echo;
    std::atomic<bool> running{false};
    int port = 0;
    mutable std::mutex hitMutex;
    std::map<std::string, int> hits;
};

DevServer::DevServer() : DevServer(Options()) {}

DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    if (impl_->options.tls) {
        impl_->server = std::make_unique<httplib::SSLServer>(impl_->options.tlsFiles.certificateFile.c_str(),
                                                             impl_->options.tlsFiles.privateKeyFile.c_str());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    // One request per connection: no connection stays open after its answer for stopping to
    // wait on. A client has as long as the app's most patient request (15 s) to send its
    // request once connected: a busy machine may be that slow to run it, and a connection
    // closed before its request came fails a request the server never saw (the app sends no
    // POST twice).
    impl_->server->set_keep_alive_timeout(15);
    impl_->server->set_keep_alive_max_count(1);
    impl_->server->set_pre_routing_handler([impl = impl_.get()](const httplib::Request& req, httplib::Response&) {
        std::lock_guard<std::mutex> lock(impl->hitMutex);
        ++impl->hits[req.path];
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (impl_->options.requestRecord) {
        impl_->server->set_logger([record = impl_->options.requestRecord](const httplib::Request& req,
                                                                          const httplib::Response& res) {
            record(req.method, req.path, res.status);
        });
    }
}

DevServer::~DevServer() { stop(); }

bool DevServer::addStaticRoot(const std::string& mountPoint, const std::string& directory) {
    return impl_->server->set_mount_point(mountPoint, directory);
}

void DevServer::handle(const std::string& method, const std::string& pattern, Handler handler) {
    auto adapter = [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        Request request;
        request.method = req.method;
        request.path = req.path;
        request.target = req.target;
        request.body = req.body;
        request.remoteAddress = req.remote_addr;
        for (const auto& [k, v] : req.headers) request.headers.emplace_back(k, v);
        for (const auto& [k, v] : req.params) request.params.emplace_back(k, v);
        for (std::size_t i = 1; i < req.matches.size(); ++i) request.matches.push_back(req.matches[i].str());
        for (const auto& [name, part] : req.files)
            request.parts.push_back({part.name, part.filename, part.content_type, part.content});
        Response response;
        handler(request, response);
        // Left unset, a plain 200 becomes 206 when the request asked for a range.
        if (response.status != 200 || req.ranges.empty()) res.status = response.status;
        for (const auto& [k, v] : response.headers) res.set_header(k, v);
        auto body = response.sharedBody ? std::move(response.sharedBody)
                                        : std::make_shared<const std::string>(std::move(response.body));
        if (response.closeConnection) {
            // A provider that fails at once: the connection closes before any body byte.
            res.set_content_provider(body->size() + 1, response.contentType,
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (body->empty()) {
            res.set_content(std::string(), response.contentType);
            return;
        }
        // The body goes out as it stands, with its length: handed over as content, it would be
        // compressed for a client that accepts brotli, at brotli's slowest setting, which
        // takes seconds for a reply of a long list.
        res.set_content_provider(body->size(), response.contentType,
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     return sink.write(body->data() + offset, length);
                                 });
    };
    httplib::Server& s = *impl_->server;
    if (method == "GET") s.Get(pattern, adapter);
    else if (method == "POST") s.Post(pattern, adapter);
    else if (method == "PUT") s.Put(pattern, adapter);
    else if (method == "DELETE") s.Delete(pattern, adapter);
    else if (method == "PATCH") s.Patch(pattern, adapter);
    else if (method == "OPTIONS") s.Options(pattern, adapter);
}

void DevServer::setGameConfig(const std::string& gameCode, const std::string& appId, const std::string& gameUrl) {
    get("/v1/" + gameCode + "/appConfig", [this, appId, gameUrl](const Request& req, Response& res) {
        if (req.param("appid") != appId) {
            res.setJson(R"({"code":404,"msg":"unknown app","data":{}})");
            return;
        }
        std::string url = gameUrl;
        if (auto at = url.find("{base}"); at != std::string::npos) url.replace(at, 6, baseUrl());
        res.setJson(R"({"code":0,"msg":"success","data":{"game_url":)" + jsonString(url) + "}}");
    });
}

bool DevServer::start() {
    if (impl_->running) return true;
    if (!impl_->server->is_valid()) return false;
    const Options& o = impl_->options;
    int port = o.port;
    if (port == 0) {
        port = impl_->server->bind_to_any_port(o.host);
        if (port <= 0) return false;
    } else if (!impl_->server->bind_to_port(o.host, port)) {
        return false;
    }
    impl_->port = port;
    if (o.webSocketEcho) {
        bool ok = o.tls ? impl_->echo.start(o.host, o.webSocketPort, o.tlsFiles.certificateFile, o.tlsFiles.privateKeyFile)
                        : impl_->echo.start(o.host, o.webSocketPort);
        if (!ok) return false;
    }
    impl_->running = true;
    impl_->thread = std::thread([s = impl_->server.get()] { s->listen_after_bind(); });
    // A stop that came before the listen loop started would be lost: wait for it.
    for (int i = 0; i < 2000 && !impl_->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevServer::stop() {
    if (!impl_->running.exchange(false)) return;
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->echo.stop();
}

bool DevServer::isRunning() const { return impl_->running; }
int DevServer::port() const { return impl_->port; }
int DevServer::webSocketPort() const { return impl_->echo.port(); }
std::vector<std::string> DevServer::webSocketLog() const { return impl_->echo.log(); }

std::string DevServer::baseUrl() const {
    return std::string(impl_->options.tls ? "https://" : "http://") + impl_->options.host + ":" +
           std::to_string(impl_->port);
}

std::string DevServer::webSocketUrl() const {
    return std::string(impl_->options.tls ? "wss://" : "ws://") + impl_->options.host + ":" +
           std::to_string(webSocketPort());
}

int DevServer::hitCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->hitMutex);
    auto it = impl_->hits.find(path);
    return it == impl_->hits.end() ? 0 : it->second;
}

}  // namespace devserver
