/*
 * These tests drive WebSocketClient against local test servers and check the exact order of
 * delegate callbacks, the socket's state and, where a case needs it, what the server logged. Each
 * socket reports to a Recorder through the main queue, and every test polls with nettest::waitFor
 * until the expected events arrive. The main run loop is reset before and after each test, so
 * callbacks from one test cannot reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "NetTestSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/TlsTrust.h"
#include "platform/net/WebSocketClient.h"
#include "support/StalledWebSocket.h"

using namespace net;

namespace {

// Turns each delegate callback into one string, so a test can compare the whole sequence at once;
// a failure or a close sets ended, and tests wait on that flag.
class Recorder : public WebSocketClientDelegate {
public:
    std::vector<std::string> events;
    bool ended = false;
    void webSocketDidOpen(WebSocketClient&) override { events.push_back("open"); }
    void webSocketDidReceiveText(WebSocketClient&, const std::string& text) override {
        events.push_back("text:" + text);
    }
    void webSocketDidReceiveBinary(WebSocketClient&, const std::string& bytes) override {
        // The byte count comes before the bytes, so a payload holding NUL bytes is checked both
        // for its length and for its content.
        events.push_back("binary:" + std::to_string(bytes.size()) + ":" + bytes);
    }
    void webSocketDidFail(WebSocketClient&, const URLError& error) override {
        events.push_back("fail:" + std::to_string(error.code));
        ended = true;
    }
    void webSocketDidClose(WebSocketClient&, int code, const std::string& reason, bool clean) override {
        events.push_back("close:" + std::to_string(code) + ":" + reason + (clean ? ":clean" : ":unclean"));
        ended = true;
    }
};

class WebSocketClientTest : public ::testing::Test {
protected:
    void SetUp() override { foundation::RunLoop::resetMain(); }
    void TearDown() override { foundation::RunLoop::resetMain(); }

    // The delegate and its queue are set before open(), so the first callbacks already have
    // somewhere to go.
    std::shared_ptr<WebSocketClient> connect(const std::string& url, const std::shared_ptr<Recorder>& recorder) {
        auto socket = WebSocketClient::create(url);
        socket->setDelegate(recorder);
        socket->setDelegateQueue(foundation::dispatch::mainQueue());
        socket->open();
        return socket;
    }
};

TEST_F(WebSocketClientTest, EchoesTextAndBinaryThenCloses) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start());
    auto recorder = std::make_shared<Recorder>();
    auto socket = connect(server.webSocketUrl() + "/echo", recorder);
    // The first event may be either open or a failure, so the test waits for any event and then
    // checks which one came.
    ASSERT_TRUE(nettest::waitFor([&] { return !recorder->events.empty(); }));
    ASSERT_EQ(recorder->events[0], "open");
    EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Open);
    EXPECT_TRUE(socket->sendText("你好 ws"));
    EXPECT_TRUE(socket->sendBinary(std::string("\x00\x01\xff", 3)));
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->events.size() == 3; }));
    EXPECT_EQ(recorder->events[1], "text:你好 ws");
    EXPECT_EQ(recorder->events[2], "binary:3:" + std::string("\x00\x01\xff", 3));
    socket->close(1000, "bye");
    EXPECT_NE(socket->readyState(), WebSocketClient::ReadyState::Open);  // closing, or closed already
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; }));
    // The echo answers the close with its code.
    EXPECT_EQ(recorder->events.back().rfind("close:1000:", 0), 0u) << recorder->events.back();
    // The last six characters of the final event are the clean or unclean marker added by
    // Recorder.
    EXPECT_EQ(recorder->events.back().substr(recorder->events.back().size() - 6), ":clean");
    EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Closed);
    // Once the socket is Closed, a send is refused and adds nothing to bufferedAmount.
    EXPECT_FALSE(socket->sendText("late"));
    EXPECT_EQ(socket->bufferedAmount(), 0u);
}

// bufferedAmount counts the bytes of the messages taken and not yet written: a server that
// reads nothing holds 16 MB in the client (more than the system's buffers take), and once
// it reads, the count falls to nothing.
TEST_F(WebSocketClientTest, BufferedAmountCountsWhatIsNotYetWritten) {
    testsupport::StalledWebSocket stalled;
    auto recorder = std::make_shared<Recorder>();
    auto socket = connect(stalled.url(), recorder);
    ASSERT_TRUE(nettest::waitFor([&] { return !recorder->events.empty(); }));
    ASSERT_EQ(recorder->events[0], "open");
    EXPECT_EQ(socket->bufferedAmount(), 0u);
    EXPECT_TRUE(socket->sendBinary(std::string(16 << 20, 'x')));
    EXPECT_TRUE(socket->sendText("你好"));
    // 16 << 20 is 16,777,216 bytes, and "你好" is 6 bytes in UTF-8, so the total is 16,777,222.
    EXPECT_EQ(socket->bufferedAmount(), (16u << 20) + 6);
    stalled.release();
    // The 30-second limit leaves time for 16 MB to drain once the server starts reading.
    EXPECT_TRUE(nettest::waitFor([&] { return socket->bufferedAmount() == 0; }, 30.0)) << socket->bufferedAmount();
    socket->close(1000, "bye");
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; }));
    // The socket closed with 1000 "bye", yet the delegate gets 1005 with an empty reason, which is
    // the standard code for a close frame that carried no status.
    EXPECT_EQ(recorder->events.back(), "close:1005::clean");
}

TEST_F(WebSocketClientTest, FailuresEndWithOneFailure) {
    devserver::DevServer closed;
    ASSERT_TRUE(closed.start());
    // The URL of a server that has been started and then stopped, so nothing is listening on its
    // port.
    std::string refused = closed.webSocketUrl();
    closed.stop();
    struct Case {
        std::string url;
        int code;
    } cases[] = {
        {"http://127.0.0.1:1/", URLErrorUnsupportedURL},
        {"ws://", URLErrorUnsupportedURL},
        {refused, URLErrorCannotConnectToHost},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto socket = connect(c.url, recorder);
        ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; })) << c.url;
        // Runs the loop for another 50 ms with nothing to wait for, so a second, late callback
        // would still be recorded and make the exact one-event check fail.
        nettest::waitFor([] { return false; }, 0.05);
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail:" + std::to_string(c.code)}) << c.url;
        EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Closed);
    }
}

// A close before the connection opened gives up the attempt: it fails as cancelled.
TEST_F(WebSocketClientTest, CloseWhileConnectingFailsAsCancelled) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start());
    auto recorder = std::make_shared<Recorder>();
    auto socket = connect(server.webSocketUrl(), recorder);
    // The close comes right after open(), before the main queue has run, so the connection cannot
    // have opened yet.
    socket->close();
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; }));
    nettest::waitFor([] { return false; }, 0.05);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"fail:-999"});
}

// Each way a connection ends reaches the delegate as the server made it: the server's
// close code and reason (clean, or not clean when the server resets the connection instead
// of taking our answer); a connection cut off (1006, not clean); a message the server sends
// after our close() and before its close frame (delivered); a frame of a reserved opcode
// (a failure at once, the server told 1002); a refused connection.
TEST_F(WebSocketClientTest, EndingsReachTheDelegateAsTheServerMadeThem) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start());
    std::string base = server.webSocketUrl();
    struct Case {
        std::string url;
        bool closeFirst;  // we close (4000, "done") once open
        std::vector<std::string> events;
        std::string serverSaw;
    } cases[] = {
        {base + "/close/4001/kicked", false, {"open", "close:4001:kicked:clean"}, "close 4001 "},
        {base + "/close/1000/", false, {"open", "close:1000::clean"}, "close 1000 "},
        {base + "/slam/4002", false, {"open", "close:4002::unclean"}, "slammed"},
        {base + "/cut", false, {"open", "text:bye", "close:1006::unclean"}, ""},
        {base + "/late", true, {"open", "text:late", "close:4000::clean"}, "close 4000 done"},
        {base + "/bad", false, {"open", "fail:-1011"}, "close 1002 "},
        {"ws://127.0.0.1:1/", false, {"fail:-1004"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto recorder = std::make_shared<Recorder>();
        auto socket = connect(c.url, recorder);
        if (c.closeFirst) {
            ASSERT_TRUE(nettest::waitFor([&] { return !recorder->events.empty(); }));
            socket->close(4000, "done");
        }
        // Well within the client's wait for an answer to its close.
        ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; }, 5));
        EXPECT_EQ(recorder->events, c.events);
        // Cases with no server entry to check, such as a connection cut off or refused, skip the
        // log check.
        if (c.serverSaw.empty()) continue;
        // The server writes its log on its own schedule, so the log is polled until the entry
        // appears.
        EXPECT_TRUE(nettest::waitFor([&] {
            std::vector<std::string> log = server.webSocketLog();
            return std::find(log.begin(), log.end(), c.serverSaw) != log.end();
        })) << ::testing::PrintToString(server.webSocketLog());
    }
}

// Asked subprotocols go in the handshake; the one the server chose is the socket's. A
// server that chooses none of them, or none at all, fails the handshake.
TEST_F(WebSocketClientTest, SubprotocolsAreOfferedAndTheServersChoiceKept) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start());
    struct Case {
        std::string path;
        std::string first;
        std::string protocol;
    } cases[] = {
        {"/echo?protocol=superchat", "open", "superchat"},
        {"/echo?protocol=other", "fail:-1011", ""},
        {"/echo", "fail:-1011", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto recorder = std::make_shared<Recorder>();
        // This test builds the socket by hand because setProtocols must be called before open().
        auto socket = WebSocketClient::create(server.webSocketUrl() + c.path);
        socket->setProtocols({"chat", "superchat"});
        socket->setDelegate(recorder);
        socket->setDelegateQueue(foundation::dispatch::mainQueue());
        socket->open();
        ASSERT_TRUE(nettest::waitFor([&] { return !recorder->events.empty(); }));
        EXPECT_EQ(recorder->events[0], c.first);
        // A failed handshake leaves protocol() empty, even though two protocols were asked for.
        EXPECT_EQ(socket->protocol(), c.protocol);
        socket->close();
        // In the failing cases ended is already set, so this wait returns at once.
        ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; }));
    }
    // The first log entry comes from the first case and shows the offered protocols in the order
    // they were set.
    EXPECT_EQ(server.webSocketLog().at(0), "offered chat, superchat");
}

TEST_F(WebSocketClientTest, SecureSocketNeedsTheTestCA) {
    devserver::DevServer::Options options;
    options.tls = true;
    // The certificate files are generated into options.tlsFiles before the server is built from
    // those options.
    ASSERT_TRUE(devserver::generateTestCertificate(nettest::scratchDir("wss"), options.tlsFiles));
    devserver::DevServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.webSocketUrl().rfind("wss://", 0), 0u);

    // Without the generated certificate the handshake must fail the trust check, and that failure
    // must be the only event.
    TlsTrust::setExtraCertificateFile("");
    auto refusedRecorder = std::make_shared<Recorder>();
    auto refused = connect(server.webSocketUrl(), refusedRecorder);
    ASSERT_TRUE(nettest::waitFor([&] { return refusedRecorder->ended; }));
    EXPECT_EQ(refusedRecorder->events, std::vector<std::string>{"fail:-1012"});

    TlsTrust::setExtraCertificateFile(options.tlsFiles.certificateFile);
    auto recorder = std::make_shared<Recorder>();
    auto socket = connect(server.webSocketUrl(), recorder);
    ASSERT_TRUE(nettest::waitFor([&] { return !recorder->events.empty(); }));
    // The setting is restored before the asserts below, so an early return from a failed ASSERT
    // cannot leave the test certificate in force.
    TlsTrust::setExtraCertificateFile("");
    ASSERT_EQ(recorder->events[0], "open");
    // The echo over TLS proves that data travels once the trusted handshake has opened.
    socket->sendText("secure");
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->events.size() == 2; }));
    EXPECT_EQ(recorder->events[1], "text:secure");
}

}  // namespace
