#pragma once
// The local stand-in for the app's servers: an HTTP(S) server on 127.0.0.1 with static
// file roots, registered endpoints and the game-configuration reply, and a WebSocket
// echo on a port of its own. Tests start it in-process on port 0; the devserver program
// runs it for the demo. Later servers (publisher, mall, channel) add their endpoints
// through handle().
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// What a handler sees of a request. Names of headers are matched case-insensitively.
struct Request {
    std::string method;
    std::string path;
    // The request's target as sent: the path and its query, not decoded.
    std::string target;
    std::string body;
    std::string remoteAddress;
    std::vector<std::pair<std::string, std::string>> headers;
    // Query parameters and, for form bodies, the decoded form fields, in order (a field
    // sent twice with the same value is there once: the target and the body have each
    // copy).
    std::vector<std::pair<std::string, std::string>> params;
    // Groups captured by the endpoint's pattern.
    std::vector<std::string> matches;
    // The parts of a multipart/form-data body, ordered by field name.
    struct FormPart {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };
    std::vector<FormPart> parts;

    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    std::string param(const std::string& name) const;
    bool hasParam(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string body;
    // Sent in place of `body` when set: a long text shared with its owner (a scripted
    // reply), sent without a copy.
    std::shared_ptr<const std::string> sharedBody;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // Sends the status and headers, then closes the connection without the body (a server
    // that fails in the middle of its answer).
    bool closeConnection = false;

    void setHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
    void setJson(std::string text) {
        body = std::move(text);
        contentType = "application/json";
    }
};

using Handler = std::function<void(const Request&, Response&)>;

// A text as a value of a URL's query, percent-encoded (the stand-ins' addresses that name
// an order).
std::string encodeQueryValue(const std::string& text);
// A query's or a form's text as sent ("+" for a space, "%XX" for a byte), decoded as the
// server decodes the fields it hands the handlers.
std::string decodeQueryText(const std::string& text);
// The names of a query's or a form's fields, each copy in order, as the server reads them
// for the fields it hands the handlers (" a=1" and "\ta=1" name "a").
std::vector<std::string> queryFieldNames(const std::string& text);

struct TlsFiles {
    std::string certificateFile;  // PEM, also the CA a client must trust
    std::string privateKeyFile;   // PEM
};

// Writes a fresh self-signed certificate for 127.0.0.1 and "localhost" (with its key)
// into `directory`. Returns false when OpenSSL fails.
bool generateTestCertificate(const std::string& directory, TlsFiles& out);

class DevServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;               // 0: any free port
        bool tls = false;           // serve https (and wss) with `tlsFiles`
        TlsFiles tlsFiles;
        bool webSocketEcho = true;  // start the WebSocket echo
        int webSocketPort = 0;
        // Called on a server thread after each answered request (a record of the traffic).
        std::function<void(const std::string& method, const std::string& path, int status)> requestRecord;
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Serves the files below `directory` under the URL prefix `mountPoint` ("/game").
    bool addStaticRoot(const std::string& mountPoint, const std::string& directory);
    // Registers an endpoint; `pattern` is a regular expression over the path.
    void handle(const std::string& method, const std::string& pattern, Handler handler);
    void get(const std::string& pattern, Handler handler) { handle("GET", pattern, std::move(handler)); }
    void post(const std::string& pattern, Handler handler) { handle("POST", pattern, std::move(handler)); }
    // The game-configuration reply: GET /v1/<gameCode>/appConfig?appid=<appId> answers
    // {"code":0,"msg":"success","data":{"game_url":gameUrl}}; "{base}" in gameUrl stands
    // for baseUrl(), so the reply can name this server before its port is known.
    void setGameConfig(const std::string& gameCode, const std::string& appId, const std::string& gameUrl);

    // Binds and starts serving on background threads. Register endpoints first.
    bool start();
    void stop();
    bool isRunning() const;

    int port() const;
    int webSocketPort() const;
    // "http://127.0.0.1:<port>" (https with TLS).
    std::string baseUrl() const;
    // "ws://127.0.0.1:<port>" (wss with TLS).
    std::string webSocketUrl() const;
    // What the WebSocket echo's scripted connections saw (see WebSocketEcho.h).
    std::vector<std::string> webSocketLog() const;

    // Requests served so far for a path (tests count hits to see what a cache saved).
    int hitCount(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
