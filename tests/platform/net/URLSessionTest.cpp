/*
 * Tests URLSession, HttpClient, HTTPHeaderFields, shared cookies, TLS trust and URLCache. One
 * DevServer with the shared test endpoints serves the whole suite; tests that need a peer behaving
 * oddly start their own ScriptedServer or the raw-socket BrokenServer. fetch and clientCall start
 * a request whose completion sets a local flag, then spin the main run loop with waitFor until it
 * is set, so they need completions to arrive on the main queue. The main run loop is reset before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "NetTestSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TlsTrust.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLSession.h"
#include "support/BlockKeeper.h"
#include "support/ScriptedServer.h"

using namespace net;
using foundation::dispatch::mainQueue;

namespace {

class URLSessionTest : public ::testing::Test {
protected:
    // The server is created once for the suite, and a game configuration is registered for the
    // last test.
    static void SetUpTestSuite() {
        server = new devserver::DevServer();
        nettest::addTestEndpoints(*server);
        server->setGameConfig("qm4zr8k", "100", "{base}/game/index.html");
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Resetting on both sides keeps work queued by one test from running in the next.
    void SetUp() override { foundation::RunLoop::resetMain(); }
    void TearDown() override { foundation::RunLoop::resetMain(); }

    static std::string url(const std::string& path) { return server->baseUrl() + path; }

    // Sends through a session whose completions land on the main queue; waits for them.
    HttpReply fetch(const URLRequest& request, std::shared_ptr<URLSession> session = nullptr) {
        if (!session) session = URLSession::create({}, nullptr, mainQueue());
        HttpReply reply;
        bool done = false;
        auto task = session->dataTask(request, [&](const std::string& data, auto response, const URLError& error) {
            reply.body = data;
            reply.response = response;
            reply.statusCode = response ? response->statusCode : 0;
            reply.error = error;
            done = true;
        });
        task->resume();
        EXPECT_TRUE(nettest::waitFor([&] { return done; }));
        return reply;
    }

    // Each call gets a new client, and the completion must run on the main thread.
    HttpReply clientCall(const std::function<void(HttpClient&, HttpClient::Completion)>& call) {
        HttpClient client(URLSession::create());
        HttpReply reply;
        bool done = false;
        call(client, [&](const HttpReply& r) {
            EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
            reply = r;
            done = true;
        });
        EXPECT_TRUE(nettest::waitFor([&] { return done; }));
        return reply;
    }

    static devserver::DevServer* server;
};

devserver::DevServer* URLSessionTest::server = nullptr;

// Records what a delegate sees, and refuses redirects when told to.
class RecordingDelegate : public URLSessionDelegate {
public:
    // When false, the delegate refuses redirects and the 302 itself becomes the final response.
    bool followRedirects = true;
    std::vector<int> redirectStatuses;
    std::vector<std::string> redirectLocations;
    std::vector<int> responses;
    std::string data;
    std::string downloaded;
    // Atomic, since the wait loop's condition reads it.
    std::atomic<bool> completed{false};
    URLError error;

    bool willPerformHTTPRedirection(URLSession&, URLSessionTask&, const HTTPURLResponse& response,
                                    const URLRequest& newRequest) override {
        redirectStatuses.push_back(response.statusCode);
        redirectLocations.push_back(response.valueForHTTPHeaderField("Location"));
        return followRedirects;
    }
    void didReceiveResponse(URLSession&, URLSessionTask&, const HTTPURLResponse& response) override {
        responses.push_back(response.statusCode);
    }
    void didReceiveData(URLSession&, URLSessionTask&, const std::string& chunk) override { data += chunk; }
    // Copies the downloaded file's contents while still inside the callback.
    void didFinishDownloadingToFile(URLSession&, URLSessionTask&, const std::string& location) override {
        std::ifstream in(location, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        downloaded = s.str();
    }
    void didCompleteWithError(URLSession&, URLSessionTask&, const URLError& e) override {
        error = e;
        completed = true;
    }
};

// /slow answers after one second, so a 0.3 s limit always ends first.
TEST_F(URLSessionTest, IdleTimeoutReportsTimedOut) {
    // The answer comes after a second: a time-out is the 0.3 s limit ending the wait first
    // (however long a busy machine takes to run the request).
    URLRequest request(url("/slow"), 0.3);
    HttpReply reply = fetch(request);
    EXPECT_EQ(reply.error.code, URLErrorTimedOut);
    EXPECT_EQ(reply.error.localizedDescription, "The request timed out.");
    EXPECT_EQ(reply.error.domain, kURLErrorDomain);
    EXPECT_NE(reply.body, "late");
}

// A reply that trickles in, a byte every 0.15 s, is no reply within a bound it runs past:
// the time-out bounds the whole request, not a silence. A request whose own bound is longer
// than its trickle gets it whole.
TEST_F(URLSessionTest, ATimeOutBoundsTheWholeRequestHoweverItsReplyTrickles) {
    // 40 bytes at 0.15 s each take 6 s, so the 1 s bound of /long ends first. /short sends 8 bytes
    // in 1.2 s, inside its 30 s bound.
    constexpr int kBytes = 40;  // six seconds of trickle
    testsupport::ScriptedServer trickle(
        [](int, const std::string& head, int fd, testsupport::ScriptedServer&) {
            const int bytes = head.find("/short") != std::string::npos ? 8 : kBytes;
            testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                                      std::to_string(bytes) + "\r\n\r\n");
            for (int i = 0; i < bytes; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                // The client gone, the trickle ends.
                if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
            }
        });
    // The body may hold the bytes that came before the time-out, but fewer than all 40.
    HttpReply cut = fetch(URLRequest(trickle.url("/long"), 1));
    EXPECT_EQ(cut.error.code, URLErrorTimedOut) << cut.body.size() << " bytes";
    EXPECT_LT(cut.body.size(), static_cast<std::size_t>(kBytes));

    HttpReply whole = fetch(URLRequest(trickle.url("/short"), 30));
    EXPECT_FALSE(whole.error.isError()) << whole.error.localizedDescription;
    EXPECT_EQ(whole.body, std::string(8, 'x'));
}

TEST_F(URLSessionTest, TransportErrorsFollowTheCodeModel) {
    // A port that was free a moment ago refuses connections.
    devserver::DevServer closed;
    ASSERT_TRUE(closed.start());
    std::string refused = closed.baseUrl() + "/";
    closed.stop();
    struct Case {
        std::string url;
        int code;
    } cases[] = {
        {"ftp://127.0.0.1/file", URLErrorUnsupportedURL},
        {"not a url", URLErrorUnsupportedURL},
        {"http://", URLErrorUnsupportedURL},
        {refused, URLErrorCannotConnectToHost},
    };
    for (const auto& c : cases) {
        HttpReply reply = fetch(URLRequest(c.url, 2));
        EXPECT_EQ(reply.error.code, c.code) << c.url;
        EXPECT_FALSE(reply.error.localizedDescription.empty()) << c.url;
    }
}

// A server that promises 100 bytes, sends 10 and hangs up.
class BrokenServer {
public:
    // Binds to loopback with port 0, so the kernel picks a free port that getsockname reads back.
    // The thread serves one connection: it reads the head with one recv, sends a head promising
    // 100 bytes with only 10 after it, and closes.
    BrokenServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[2048];
            (void)::recv(client, buffer, sizeof buffer, 0);
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789";
            (void)::send(client, reply.data(), reply.size(), 0);
            ::close(client);
        });
    }
    // shutdown on the listening socket wakes an accept that never got a connection, so join
    // returns.
    ~BrokenServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The close after 10 of 100 promised bytes shows as a lost connection.
TEST_F(URLSessionTest, ConnectionLostMidBody) {
    BrokenServer broken;
    HttpReply reply = fetch(URLRequest(broken.url(), 2));
    EXPECT_EQ(reply.error.code, URLErrorNetworkConnectionLost);
    EXPECT_EQ(reply.error.localizedDescription, "The network connection was lost.");
}

// A reply that has no body (204, 304) but comes with bytes after its head: those bytes are
// no answer to the next request. The next request gets its own answer, and a POST goes out
// once.
TEST_F(URLSessionTest, BytesAfterABodilessReplyDoNotSpoilTheNextRequest) {
    // Each case sends a reply that must have no body, whatever length or chunks it states or bytes
    // it sends later; the next request must still get its own 200.
    struct Case {
        const char* name;
        const char* reply;  // the first answer
        const char* later;  // bytes sent after it, a moment later
        const char* method;  // of the next request
    } cases[] = {
        {"204 with a length", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello", "", "GET"},
        {"204 with a length, then a POST", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello", "", "POST"},
        {"204 chunked, then a POST", "HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "", "POST"},
        {"204 whose bytes come later", "HTTP/1.1 204 No Content\r\n\r\n", "hello", "GET"},
        {"304 with a length, its bytes later", "HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", "hello", "GET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> posts{0};
        // Reads one request (head and body) from a kept connection; false at its end.
        auto readRequest = [&posts](int fd, std::string head) {
            char ch;
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            while (head.find("\r\n\r\n") == std::string::npos && ::read(fd, &ch, 1) == 1) head += ch;
            if (head.find("\r\n\r\n") == std::string::npos) return false;
            if (head.rfind("POST ", 0) == 0) ++posts;
            size_t at = head.find("Content-Length: ");
            for (size_t left = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16)); left > 0; --left)
                if (::read(fd, &ch, 1) != 1) return false;
            return true;
        };
        // index 0 is the first connection. It gets the bodiless reply, then after 50 ms any later
        // bytes, then an answer to a next request if one comes on it. Any later connection gets a
        // 200 and is closed.
        testsupport::ScriptedServer server([&](int index, const std::string& head, int fd, testsupport::ScriptedServer& self) {
            if (!readRequest(fd, head)) return;
            if (index > 0) {
                testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                return;
            }
            testsupport::ScriptedServer::send(fd, c.reply);
            if (*c.later) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                testsupport::ScriptedServer::send(fd, c.later);
            }
            // The next request, when it comes on this connection, is answered after those bytes.
            if (readRequest(fd, "")) testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            self.waitForPeerClose(fd);
        });
        HttpReply first = fetch(URLRequest(server.url("/first")));
        // substr(9, 3) of "HTTP/1.1 204 ..." is the status "204".
        ASSERT_EQ(first.statusCode, std::string(c.reply).substr(9, 3) == "204" ? 204 : 304)
            << first.error.localizedDescription;
        URLRequest next(server.url("/next"));
        next.httpMethod = c.method;
        if (next.httpMethod == "POST") next.httpBody = "x";
        HttpReply second = fetch(next);
        EXPECT_EQ(second.statusCode, 200) << second.error.localizedDescription;
        EXPECT_EQ(second.body, "ok");
        // posts counts over every connection, so one POST means the body was not sent twice, e.g.
        // once on the old connection and again on a new one.
        EXPECT_EQ(posts.load(), next.httpMethod == "POST" ? 1 : 0);
    }
}

// The check is cleared again before the asserts, and the second fetch shows normal loading is
// back.
TEST_F(URLSessionTest, OfflineCheckFailsWithNotConnected) {
    URLSession::setNetworkAvailableCheck([] { return false; });
    HttpReply reply = fetch(URLRequest(url("/hello")));
    URLSession::setNetworkAvailableCheck(nullptr);
    EXPECT_EQ(reply.error.code, URLErrorNotConnectedToInternet);
    EXPECT_EQ(fetch(URLRequest(url("/hello"))).body, "hello");
}

// The values hold '&', '=', '+', spaces, non-ASCII text and an empty string; the echo must show
// each one exactly, sent in a form body and in the query.
TEST_F(URLSessionTest, FormValuesArriveIntactInBodyAndQuery) {
    Parameters params = {{"a&b", "x=y"}, {"plus", "1+1 = 2"}, {"name", "中文 名字"}, {"empty", ""}};
    HttpReply post = clientCall([&](HttpClient& c, auto done) { c.postForm(url("/echo"), params, done); });
    ASSERT_TRUE(post.ok()) << post.error.localizedDescription;
    HttpReply get = clientCall([&](HttpClient& c, auto done) { c.get(url("/echo"), params, done); });
    ASSERT_TRUE(get.ok());
    for (const auto& [k, v] : params) {
        EXPECT_NE(post.body.find("param:" + k + "=" + v + "\n"), std::string::npos) << k << "\n" << post.body;
        EXPECT_NE(get.body.find("param:" + k + "=" + v + "\n"), std::string::npos) << k << "\n" << get.body;
    }
    EXPECT_NE(post.body.find("content-type=application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(get.body.find("method=GET"), std::string::npos);
}

// std::string lengths are given so the 0x01 0x02 bytes count as data: 2 for the body, and 7 for
// "body=" plus those two.
TEST_F(URLSessionTest, JsonAndRawBodiesWithCustomHeaders) {
    HttpClient::Options options;
    options.headers.set("X-Custom", "yes");
    HttpReply json = clientCall(
        [&](HttpClient& c, auto done) { c.postJSON(url("/echo"), R"({"k":"值"})", done, options); });
    EXPECT_NE(json.body.find("content-type=application/json"), std::string::npos);
    EXPECT_NE(json.body.find("x-custom=yes"), std::string::npos);
    EXPECT_NE(json.body.find(R"(body={"k":"值"})"), std::string::npos);
    HttpReply raw = clientCall(
        [&](HttpClient& c, auto done) { c.postRaw(url("/echo"), std::string("\x01\x02", 2), "text/html", done); });
    EXPECT_NE(raw.body.find("content-type=text/html"), std::string::npos);
    EXPECT_NE(raw.body.find(std::string("body=\x01\x02", 7)), std::string::npos);
}

// A header with an empty value goes out with it, as the web sends one; the Expect that
// curl would add to a large body does not (the body goes out at once). The dev server's
// parser drops empty values: a bare server records the request's head.
TEST_F(URLSessionTest, HeadersWithEmptyValuesGoOutAndLargeBodiesExpectNothing) {
    // Reads exactly Content-Length body bytes and answers with how many arrived: 2 << 20 is
    // 2097152.
    testsupport::ScriptedServer bare([](int, const std::string& head, int fd, testsupport::ScriptedServer&) {
        size_t at = head.find("Content-Length: ");
        size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        size_t read = 0;
        char buffer[65536];
        while (read < length) {
            ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, length - read));
            if (n <= 0) break;
            read += static_cast<size_t>(n);
        }
        std::string body = std::to_string(read);
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                                  std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    URLRequest request(bare.url("/upload"));
    request.httpMethod = "POST";
    request.httpBody = std::string(2 << 20, 'b');
    ASSERT_TRUE(request.setValue("", "X-Empty"));
    ASSERT_TRUE(request.setValue("application/octet-stream", "Content-Type"));
    HttpReply reply = fetch(request);
    ASSERT_EQ(reply.statusCode, 200) << reply.error.localizedDescription;
    EXPECT_EQ(reply.body, std::to_string(2 << 20));
    ASSERT_EQ(bare.requests().size(), 1u);
    const std::string head = bare.requests()[0];
    // The empty header goes out as its name, a colon and nothing else.
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
}

// CR or LF in a value or a name is refused, and no header is set.
TEST_F(URLSessionTest, HeaderValuesWithLineBreaksAreRefused) {
    URLRequest request(url("/echo"));
    EXPECT_FALSE(request.setValue("x\r\nInjected: 1", "X-Custom"));
    EXPECT_FALSE(request.setValue("v", "Bad\nName"));
    EXPECT_FALSE(request.headers.has("X-Custom"));
}

// failOnHttpError turns a 404 into BadServerResponse and keeps the status code.
TEST_F(URLSessionTest, StatusErrorsAreRepliesUnlessAsked) {
    HttpReply plain = clientCall([&](HttpClient& c, auto done) { c.get(url("/missing"), {}, done); });
    EXPECT_TRUE(plain.ok());
    EXPECT_EQ(plain.statusCode, 404);
    HttpClient::Options strict;
    strict.failOnHttpError = true;
    HttpReply failed = clientCall([&](HttpClient& c, auto done) { c.get(url("/missing"), {}, done, strict); });
    EXPECT_EQ(failed.error.code, URLErrorBadServerResponse);
    EXPECT_EQ(failed.statusCode, 404);
}

// The caller's block goes to its queue with the reply and ends there, never copied: a copy
// the session's delivery queue kept would be let go of there, last when the main thread is
// done with the reply first, and with it whatever the block holds (a screen).
TEST_F(URLSessionTest, AClientsBlockEndsOnItsQueueUncopied) {
    // One path gets an HTTP reply (404); the other is port 9 on loopback, which gives a transport
    // error.
    HttpClient client(URLSession::create());
    for (const char* path : {"/missing", "/closed-port"}) {
        SCOPED_TRACE(path);
        const std::string target = std::string(path) == "/closed-port" ? "http://127.0.0.1:9/" : url(path);
        auto tally = std::make_shared<testsupport::BlockKeeper::Tally>();
        bool answered = false;
        // BlockKeeper counts copies and live instances. The completion is moved into the client,
        // and the wait lasts until it has run and its last instance is gone.
        HttpClient::Completion done = [&answered, keep = testsupport::BlockKeeper(tally)](const HttpReply&) {
            answered = true;
        };
        client.get(target, {}, std::move(done));
        ASSERT_TRUE(nettest::waitFor([&] { return answered && tally->alive == 0; }));
        EXPECT_EQ(tally->copies, 0);
        EXPECT_TRUE(tally->lastOnMainThread);
    }
}

TEST_F(URLSessionTest, GzipBodiesAreDecoded) {
    HttpReply reply = fetch(URLRequest(url("/gzip")));
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.body, "decoded text, decoded text, decoded text");
    // The stated length is that of the compressed body, so after decoding the expected length is
    // -1 (unknown).
    EXPECT_EQ(reply.response->expectedContentLength, -1);
}

TEST_F(URLSessionTest, RepeatedHeadersAreMerged) {
    HttpReply reply = fetch(URLRequest(url("/twice")));
    // The lookup in lower case finds the X-Multi values joined.
    EXPECT_EQ(reply.response->valueForHTTPHeaderField("x-multi"), "a, b");
}

// Header fields found by name whatever its case, a repeated one joined, and the rest found
// as before once one is removed.
TEST(HTTPHeaderFieldsTest, NamesFoundAcrossSetAddAndRemove) {
    // x-multi gets "a", and then "b" under another case, joined under the first spelling. Setting
    // content-type replaces the value but keeps "Content-Type" in its place, and "Bad:Name" is
    // refused, leaving 3 fields. After the removal, ETAG replaces the value under "ETag", and the
    // added Content-Type goes to the end.
    HTTPHeaderFields fields;
    EXPECT_TRUE(fields.set("Content-Type", "text/plain"));
    EXPECT_TRUE(fields.add("x-multi", "a"));
    EXPECT_TRUE(fields.add("X-MULTI", "b"));
    EXPECT_TRUE(fields.set("ETag", "\"1\""));
    EXPECT_TRUE(fields.set("content-type", "text/html"));
    EXPECT_FALSE(fields.set("Bad:Name", "v"));
    EXPECT_EQ(fields.all().size(), 3u);
    EXPECT_EQ(fields.get("CONTENT-TYPE"), "text/html");
    EXPECT_EQ(fields.all()[0].first, "Content-Type");  // the first spelling and place stay
    EXPECT_EQ(fields.get("X-Multi"), "a, b");
    fields.remove("CONTENT-type");
    EXPECT_FALSE(fields.has("Content-Type"));
    EXPECT_EQ(fields.get("x-multi"), "a, b");
    EXPECT_EQ(fields.get("etag"), "\"1\"");
    EXPECT_TRUE(fields.set("ETAG", "\"2\""));
    EXPECT_TRUE(fields.add("Content-Type", "image/png"));
    EXPECT_EQ(fields.all(), (std::vector<std::pair<std::string, std::string>>{
                                {"x-multi", "a, b"}, {"ETag", "\"2\""}, {"Content-Type", "image/png"}}));
}

// A reply of 20,000 header lines arrives whole (its lines are read in linear time, on the
// transfer thread every request shares); a head past the transfer's bound of about 300 KB
// fails the request instead of being read.
TEST_F(URLSessionTest, ManyHeaderLinesArriveAndAnOversizedHeadFails) {
    // Lookups by "H19999" and "h0" also show that header names are found whatever their case.
    HttpReply many = fetch(URLRequest(url("/header-lines?n=20000")));
    ASSERT_TRUE(many.ok()) << many.error.localizedDescription;
    EXPECT_EQ(many.body, "lines");
    EXPECT_GE(many.response->headers.all().size(), 20000u);
    EXPECT_EQ(many.response->valueForHTTPHeaderField("H19999"), "x19999");
    EXPECT_EQ(many.response->valueForHTTPHeaderField("h0"), "x0");

    // 40000 lines make a head about twice that of the 20000 above, past the bound. The request
    // fails with an empty body.
    HttpReply huge = fetch(URLRequest(url("/header-lines?n=40000")));
    EXPECT_TRUE(huge.error.isError());
    EXPECT_EQ(huge.body, "");
}

TEST_F(URLSessionTest, DefaultSessionFollowsRedirects) {
    HttpReply reply = fetch(URLRequest(url("/redirect")));
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.body, "arrived");
    // The response's url is the final one, not the one requested.
    EXPECT_EQ(reply.response->url, url("/target"));

    // A POST answered by 302 continues as a GET without the body.
    URLRequest post(url("/redirect-post"));
    post.httpMethod = "POST";
    post.httpBody = "a=1";
    HttpReply moved = fetch(post);
    EXPECT_NE(moved.body.find("method=GET"), std::string::npos) << moved.body;
    // The echo's last line is "body=" with nothing after it, so the redirected GET carried no
    // body.
    EXPECT_EQ(moved.body.substr(moved.body.rfind('\n') + 1), "body=");
}

// In both cases the delegate sees the one 302. Refusing it makes the 302 with body "moved" the
// answer, and following it gives the 200 "arrived".
TEST_F(URLSessionTest, DelegateDecidesRedirects) {
    for (bool follow : {false, true}) {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->followRedirects = follow;
        auto session = URLSession::create({}, delegate, mainQueue());
        session->dataTask(URLRequest(url("/redirect")))->resume();
        ASSERT_TRUE(nettest::waitFor([&] { return delegate->completed.load(); }));
        ASSERT_EQ(delegate->redirectStatuses, std::vector<int>{302});
        EXPECT_EQ(delegate->redirectLocations, std::vector<std::string>{"/target"});
        EXPECT_FALSE(delegate->error);
        if (follow) {
            EXPECT_EQ(delegate->responses, std::vector<int>{200});
            EXPECT_EQ(delegate->data, "arrived");
        } else {
            EXPECT_EQ(delegate->responses, std::vector<int>{302});
            EXPECT_EQ(delegate->data, "moved");
        }
    }
}

TEST_F(URLSessionTest, RangeRequestsResume) {
    URLRequest tail(url("/numbered"));
    // "bytes=990-" asks for the last 10 of the 1000 bytes, answered with 206.
    tail.setValue("bytes=990-", "Range");
    HttpReply reply = fetch(tail);
    EXPECT_EQ(reply.statusCode, 206);
    EXPECT_EQ(reply.body, nettest::numberedBody().substr(990));

    // A download cancelled with resume data continues with a range and ends whole.
    auto session = URLSession::create({}, nullptr, mainQueue());
    // The partial file holds the first 400 bytes. The validator is the ETag /numbered sends, and
    // the task must finish the other 600 with a range request.
    DownloadResumeData partial;
    partial.request = URLRequest(url("/numbered"));
    partial.partialFile = nettest::scratchDir("resume") + "/part";
    {
        std::ofstream(partial.partialFile, std::ios::binary) << nettest::numberedBody().substr(0, 400);
    }
    partial.bytesReceived = 400;
    partial.validator = "\"n1\"";
    std::string whole;
    int status = 0;
    bool done = false;
    session->downloadTask(partial, [&](const std::string& location, auto response, const URLError& error) {
        EXPECT_FALSE(error);
        status = response ? response->statusCode : 0;
        std::ifstream in(location, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        whole = s.str();
        done = true;
    })->resume();
    ASSERT_TRUE(nettest::waitFor([&] { return done; }));
    // A 206 shows the rest came as a range; the file handed over still holds all 1000 bytes.
    EXPECT_EQ(status, 206);
    EXPECT_EQ(whole, nettest::numberedBody());
}

TEST_F(URLSessionTest, DownloadTaskHandsOverItsFile) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto session = URLSession::create({}, delegate, mainQueue());
    session->downloadTask(URLRequest(url("/numbered")))->resume();
    ASSERT_TRUE(nettest::waitFor([&] { return delegate->completed.load(); }));
    EXPECT_EQ(delegate->downloaded, nettest::numberedBody());
}

// Cancelling right after resume ends the /slow request before its answer, with Cancelled, and the
// task's state is Completed.
TEST_F(URLSessionTest, CancelCompletesWithCancelled) {
    auto session = URLSession::create({}, nullptr, mainQueue());
    URLError error;
    bool done = false;
    auto task = session->dataTask(URLRequest(url("/slow")), [&](const std::string&, auto, const URLError& e) {
        error = e;
        done = true;
    });
    task->resume();
    task->cancel();
    ASSERT_TRUE(nettest::waitFor([&] { return done; }));
    EXPECT_EQ(error.code, URLErrorCancelled);
    EXPECT_EQ(task->state(), URLSessionTask::State::Completed);
}

// Storage is cleared first so cookies from earlier tests do not count, and cleared at the end so
// the next request carries none.
TEST_F(URLSessionTest, CookiesAreSharedAcrossSessions) {
    HTTPCookieStorage::sharedStorage().deleteAllCookies();
    fetch(URLRequest(url("/setcookie")));
    EXPECT_EQ(fetch(URLRequest(url("/cookie"))).body, "session=abc123");
    auto cookies = HTTPCookieStorage::sharedStorage().cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "session");
    HTTPCookieStorage::sharedStorage().deleteAllCookies();
    EXPECT_EQ(fetch(URLRequest(url("/cookie"))).body, "");
}

// Without the generated certificate as an extra trust anchor, the server's certificate is refused
// with UserCancelledAuthentication; with it the request succeeds. The extra file is cleared right
// after, so later tests trust only the defaults.
TEST_F(URLSessionTest, SelfSignedServerIsRefusedWithoutTheTestCA) {
    std::string dir = nettest::scratchDir("tls");
    devserver::DevServer::Options options;
    options.tls = true;
    options.webSocketEcho = false;
    ASSERT_TRUE(devserver::generateTestCertificate(dir, options.tlsFiles));
    devserver::DevServer secure(options);
    secure.get("/hello", [](const devserver::Request&, devserver::Response& res) { res.body = "secret"; });
    ASSERT_TRUE(secure.start());

    TlsTrust::setExtraCertificateFile("");
    HttpReply refused = fetch(URLRequest(secure.baseUrl() + "/hello", 5));
    EXPECT_EQ(refused.error.code, URLErrorUserCancelledAuthentication);

    TlsTrust::setExtraCertificateFile(options.tlsFiles.certificateFile);
    HttpReply trusted = fetch(URLRequest(secure.baseUrl() + "/hello", 5));
    TlsTrust::setExtraCertificateFile("");
    EXPECT_TRUE(trusted.ok()) << trusted.error.localizedDescription;
    EXPECT_EQ(trusted.body, "secret");
}

// The server's hit count shows which fetches reached it: the second /fresh inside max-age=60 is
// served from the cache.
TEST_F(URLSessionTest, UrlCacheServesFreshRepliesAndRevalidates) {
    std::string dir = nettest::scratchDir("urlcache");
    URLSessionConfiguration config;
    config.urlCache = std::make_shared<URLCache>(1 << 20, 1 << 22, dir);
    auto session = URLSession::create(config, nullptr, mainQueue());
    int freshHits = server->hitCount("/fresh");
    EXPECT_EQ(fetch(URLRequest(url("/fresh")), session).body, "fresh body");
    EXPECT_EQ(fetch(URLRequest(url("/fresh")), session).body, "fresh body");
    EXPECT_EQ(server->hitCount("/fresh"), freshHits + 1);

    // A reply marked no-cache goes back to the server, which answers 304.
    EXPECT_EQ(fetch(URLRequest(url("/etag")), session).body, "etag body");
    // The server answers the revalidation with 304, and the session gives the stored reply as a
    // 200 with its body.
    HttpReply revalidated = fetch(URLRequest(url("/etag")), session);
    EXPECT_EQ(revalidated.statusCode, 200);
    EXPECT_EQ(revalidated.body, "etag body");

    // The disk copy outlives the cache object.
    URLSessionConfiguration again;
    again.urlCache = std::make_shared<URLCache>(1 << 20, 1 << 22, dir);
    freshHits = server->hitCount("/fresh");
    // A new cache object on the same folder serves /fresh from disk without a server hit.
    EXPECT_EQ(fetch(URLRequest(url("/fresh")), URLSession::create(again, nullptr, mainQueue())).body, "fresh body");
    EXPECT_EQ(server->hitCount("/fresh"), freshHits);

    // Reload-ignoring requests skip the cache.
    URLRequest reload(url("/fresh"));
    // The reload policy skips the cached reply and reaches the server once.
    reload.cachePolicy = URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    fetch(reload, session);
    EXPECT_EQ(server->hitCount("/fresh"), freshHits + 1);
}

// The reply to the configuration path registered in SetUpTestSuite, with {base} in the game url
// replaced by the server's base URL.
TEST_F(URLSessionTest, GameConfigurationReply) {
    HttpReply reply = fetch(URLRequest(url("/v1/qm4zr8k/appConfig?appid=100")));
    EXPECT_EQ(reply.body, R"({"code":0,"msg":"success","data":{"game_url":")" + url("/game/index.html") + "\"}}");
}

}  // namespace
