#include <gtest/gtest.h>

#include <mutex>

#include "NetTestSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/TlsTrust.h"
#include "platform/net/WebSocketClient.h"

using namespace net;

namespace {

class Recorder : public WebSocketClientDelegate {
public:
    std::vector<std::string> events;
    bool ended = false;
    void webSocketDidOpen(WebSocketClient&) override { events.push_back("open"); }
    void webSocketDidReceiveText(WebSocketClient&, const std::string& text) override {
        events.push_back("text:" + text);
    }
    void webSocketDidReceiveBinary(WebSocketClient&, const std::string& bytes) override {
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
    EXPECT_EQ(recorder->events.back().substr(recorder->events.back().size() - 6), ":clean");
    EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Closed);
    EXPECT_FALSE(socket->sendText("late"));
}

TEST_F(WebSocketClientTest, FailuresEndWithOneFailure) {
    devserver::DevServer closed;
    ASSERT_TRUE(closed.start());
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
        nettest::waitFor([] { return false; }, 0.05);
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail:" + std::to_string(c.code)}) << c.url;
        EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Closed);
    }
}

TEST_F(WebSocketClientTest, CloseWhileConnectingEndsWithCloseOnly) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start());
    auto recorder = std::make_shared<Recorder>();
    auto socket = connect(server.webSocketUrl(), recorder);
    socket->close();
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->ended; }));
    nettest::waitFor([] { return false; }, 0.05);
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].rfind("close:1000", 0), 0u) << recorder->events[0];
}

TEST_F(WebSocketClientTest, SecureSocketNeedsTheTestCA) {
    devserver::DevServer::Options options;
    options.tls = true;
    ASSERT_TRUE(devserver::generateTestCertificate(nettest::scratchDir("wss"), options.tlsFiles));
    devserver::DevServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.webSocketUrl().rfind("wss://", 0), 0u);

    TlsTrust::setExtraCertificateFile("");
    auto refusedRecorder = std::make_shared<Recorder>();
    auto refused = connect(server.webSocketUrl(), refusedRecorder);
    ASSERT_TRUE(nettest::waitFor([&] { return refusedRecorder->ended; }));
    EXPECT_EQ(refusedRecorder->events, std::vector<std::string>{"fail:-1012"});

    TlsTrust::setExtraCertificateFile(options.tlsFiles.certificateFile);
    auto recorder = std::make_shared<Recorder>();
    auto socket = connect(server.webSocketUrl(), recorder);
    ASSERT_TRUE(nettest::waitFor([&] { return !recorder->events.empty(); }));
    TlsTrust::setExtraCertificateFile("");
    ASSERT_EQ(recorder->events[0], "open");
    socket->sendText("secure");
    ASSERT_TRUE(nettest::waitFor([&] { return recorder->events.size() == 2; }));
    EXPECT_EQ(recorder->events[1], "text:secure");
}

}  // namespace
