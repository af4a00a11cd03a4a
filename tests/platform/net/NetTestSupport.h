/*
 * Header-only helpers for the networking tests. gzip builds compressed bodies for the dev server,
 * waitFor spins the main run loop until a condition holds, scratchDir gives each test an empty
 * folder, numberedBody makes a fixed 1000-byte payload, and addTestEndpoints registers the routes
 * the tests call on a DevServer. Each endpoint answers from the request alone and keeps no state.
 */
#pragma once
// Shared pieces of the networking tests: a dev server with test endpoints, waiting on
// the main run loop, gzip for hand-made bodies, a scratch folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "support/Patience.h"
#include "tools/devserver/DevServer.h"

namespace nettest {

// windowBits 16 + MAX_WBITS makes zlib write a gzip wrapper, not a zlib one. The output buffer is
// deflateBound plus 32 bytes of room for the gzip header and trailer, so one deflate call with
// Z_FINISH writes everything, and the string is then cut to total_out.
inline std::string gzip(const std::string& text) {
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, text.size()) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Runs the main run loop until the condition holds (real time, at most `seconds`).
inline bool waitFor(const std::function<bool()>& condition, double seconds = testsupport::kPatienceSeconds) {
    // Returns whether the condition held before the time ran out.
    return foundation::RunLoop::main().runUntil(condition, seconds);
}

// The folder name holds the process id and the caller's name, and the folder is removed and
// created again, so each call starts empty.
inline std::string scratchDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("nimbo-net-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A 1000-byte body whose bytes tell their own offset.
inline std::string numberedBody() {
    std::string body;
    // Byte i is 'a' + i % 26: byte 990 is 'c'. Offsets are known only modulo 26.
    for (int i = 0; i < 1000; ++i) body += static_cast<char>('a' + i % 26);
    return body;
}

// The endpoints the networking tests talk to.
inline void addTestEndpoints(devserver::DevServer& server) {
    using devserver::Request;
    using devserver::Response;
    // Sleeps a second before answering, which timeout and cancel tests rely on.
    server.get("/slow", [](const Request&, Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        res.body = "late";
    });
    server.get("/hello", [](const Request&, Response& res) { res.body = "hello"; });
    // Lines in order: method, each param, Content-Type, X-Custom, and the body last, so a test can
    // read the body as the text after the final newline.
    auto echo = [](const Request& req, Response& res) {
        std::string out = "method=" + req.method + "\n";
        for (const auto& [k, v] : req.params) out += "param:" + k + "=" + v + "\n";
        out += "content-type=" + req.header("Content-Type") + "\n";
        out += "x-custom=" + req.header("X-Custom") + "\n";
        out += "body=" + req.body;
        res.body = out;
    };
    server.get("/echo", echo);
    server.post("/echo", echo);
    // Labelled as octet-stream with Content-Encoding gzip, so a client can only decode it from the
    // encoding header.
    server.get("/gzip", [](const Request&, Response& res) {
        res.body = gzip("decoded text, decoded text, decoded text");
        res.contentType = "application/octet-stream";
        res.setHeader("Content-Encoding", "gzip");
    });
    // A relative Location with a body of "moved", which a client that refuses the redirect sees.
    server.get("/redirect", [](const Request&, Response& res) {
        res.status = 302;
        res.setHeader("Location", "/target");
        res.body = "moved";
    });
    // Sends a POST on to /echo, whose reply then shows the method and body the follow-up request
    // used.
    server.post("/redirect-post", [](const Request&, Response& res) {
        res.status = 302;
        res.setHeader("Location", "/echo");
    });
    server.get("/target", [](const Request&, Response& res) { res.body = "arrived"; });
    server.get("/numbered", [](const Request&, Response& res) {
        res.body = numberedBody();
        res.contentType = "application/octet-stream";
        // Resume data whose validator matches this ETag continues this body.
        res.setHeader("ETag", "\"n1\"");
    });
    // Two values under one name, which the client is expected to join as "a, b".
    server.get("/twice", [](const Request&, Response& res) {
        res.setHeader("X-Multi", "a");
        res.setHeader("X-Multi", "b");
        res.body = "ok";
    });
    // n distinct header lines "h<i>: x<i>".
    server.get("/header-lines", [](const Request& req, Response& res) {
        // atoi gives 0 for a missing or non-numeric n, which means no extra header lines.
        int n = std::atoi(req.param("n").c_str());
        for (int i = 0; i < n; ++i) res.setHeader("h" + std::to_string(i), "x" + std::to_string(i));
        res.body = "lines";
    });
    server.get("/setcookie", [](const Request&, Response& res) {
        res.setHeader("Set-Cookie", "session=abc123; Path=/");
        res.body = "set";
    });
    server.get("/cookie", [](const Request& req, Response& res) { res.body = req.header("Cookie"); });
    server.get("/fresh", [](const Request&, Response& res) {
        res.setHeader("Cache-Control", "max-age=60");
        res.body = "fresh body";
    });
    // A matching If-None-Match gets 304 with no body. Otherwise the reply carries the ETag and
    // no-cache, so a cache must ask again before each reuse.
    server.get("/etag", [](const Request& req, Response& res) {
        if (req.header("If-None-Match") == "\"v1\"") {
            res.status = 304;
            return;
        }
        res.setHeader("ETag", "\"v1\"");
        res.setHeader("Cache-Control", "no-cache");
        res.body = "etag body";
    });
}

}  // namespace nettest
