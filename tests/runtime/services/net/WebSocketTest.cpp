// The WebSocket script class against the dev server's echo and its scripted paths:
// messages both ways, closing with the server's code and reason, the chosen subprotocol,
// failures and their order, and a script object that goes away while connected.
#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "NetworkTestSupport.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/net/WebSocket.h"
#include "runtime/services/net/WebSocketImpl.h"

using namespace nimbo;

namespace nettest {
namespace {

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        AsyncTaskManager::create();
        ASSERT_TRUE(server.start());
        engine = std::make_unique<ScriptEngine>(&host);
        engine->init();
        ctx = engine->context();
        setCurrentRuntime(&host);
        eval("var log = []; var lastError = '';"
             "var WS = nimbo_native.WebSocket;"
             "function recorder() { return {"
             "  onOpen: function (p) { log.push(p ? 'open:' + p : 'open'); },"
             "  onMsg: function (m) { log.push(typeof m === 'string' ? 'msg:' + m"
             "      : (m instanceof ArrayBuffer ? 'bin:' : 'other:') + Array.prototype.join.call(new Uint8Array(m), '.')); },"
             "  onError: function (e) { log.push('error'); lastError = String(e); },"
             "  onClose: function (code, reason, clean) { log.push(['close', code, reason, clean].join(':')); } }; }");
    }
    void TearDown() override {
        // Connections end before the engine goes.
        if (connects) pumpUntil([] { return WebSocketImpl::liveCount() == 0; }, 2.0);
        if (engine) engine->destroy();
        engine.reset();
        setCurrentRuntime(nullptr);
        AsyncTaskManager::destroy();
        server.stop();
    }

    JSValueRef eval(const std::string& source) {
        JSStringRef s = JSStringCreateWithUTF8CString(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef v = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
        JSStringRelease(s);
        EXPECT_EQ(exception, nullptr) << source << ": " << ScriptEngine::exceptionToString(ctx, exception);
        return v;
    }
    std::string log() { return ScriptValue::toStdString(ctx, eval("log.join(',')")); }
    bool logHas(const std::string& entry) { return ("," + log() + ",").find("," + entry + ",") != std::string::npos; }
    bool closed() { return ("," + log()).find(",close:") != std::string::npos; }
    WebSocket* native(const char* variable) { return ScriptObject::unwrap<WebSocket>(ctx, eval(variable)); }

    devserver::DevServer server;
    ScriptEngineHost host;
    std::unique_ptr<ScriptEngine> engine;
    JSGlobalContextRef ctx = nullptr;
    bool connects = true;
};

TEST_F(WebSocketTest, EchoesTextAndBinaryThenCloses) {
    // "ws:/host" is normalised to "ws://host".
    std::string url = "ws:/" + server.webSocketUrl().substr(5);
    eval("var ws = new WS(); ws.send('too early'); ws.open('" + url + "', '', recorder());");
    EXPECT_EQ(native("ws")->state(), WebSocket::Connecting);
    ASSERT_TRUE(pumpUntil([&] { return logHas("open"); }));
    EXPECT_EQ(native("ws")->state(), WebSocket::Open);
    eval("ws.send('hello'); ws.send(new Uint8Array([1, 2, 3])); ws.send(5);"
         "ws.send(new Uint8Array([9, 8, 7, 6]).subarray(1, 3)); ws.send(new Uint16Array([258]).buffer);"
         "ws.send('end');");
    ASSERT_TRUE(pumpUntil([&] { return logHas("msg:end"); }));
    EXPECT_EQ(log(), "open,msg:hello,bin:1.2.3,bin:8.7,bin:2.1,msg:end");
    eval("ws.close()");
    EXPECT_EQ(native("ws")->state(), WebSocket::Closing);
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    EXPECT_EQ(native("ws")->state(), WebSocket::Closed);
    // The echo answers a close frame without a code with 1000.
    EXPECT_EQ(log(), "open,msg:hello,bin:1.2.3,bin:8.7,bin:2.1,msg:end,close:1000::true");
    eval("ws.close(); ws.send('after')");  // closed: nothing
    EXPECT_TRUE(pumpUntil([] { return WebSocketImpl::liveCount() == 0; }));
}

// A close while connecting gives the attempt up, as a failure: error, then close 1006.
TEST_F(WebSocketTest, CloseWhileConnectingFailsTheConnection) {
    eval("var ws = new WS(); ws.open('" + server.webSocketUrl() + "', '', recorder()); ws.close();");
    EXPECT_EQ(native("ws")->state(), WebSocket::Closing);
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    pumpUntil([] { return WebSocketImpl::liveCount() == 0; });
    EXPECT_EQ(log(), "error,close:1006::false");
    EXPECT_EQ(native("ws")->state(), WebSocket::Closed);
}

TEST_F(WebSocketTest, FailuresReportErrorThenClose) {
    testsupport::TempDir certs;
    devserver::DevServer::Options options;
    options.tls = true;
    ASSERT_TRUE(devserver::generateTestCertificate(certs.path(), options.tlsFiles));
    devserver::DevServer tls(options);
    ASSERT_TRUE(tls.start());
    const std::string cases[] = {
        "ws://127.0.0.1:1/",                    // nobody listens
        server.baseUrl() + "/",                 // not a WebSocket scheme
        tls.webSocketUrl(),                     // a certificate nobody vouches for
    };
    for (const std::string& url : cases) {
        eval("log = []; lastError = ''; var ws = new WS(); ws.open('" + url + "', '', recorder());");
        ASSERT_TRUE(pumpUntil([&] { return closed(); })) << url;
        EXPECT_EQ(log(), "error,close:1006::false") << url;
        EXPECT_FALSE(ScriptValue::toStdString(ctx, eval("lastError")).empty()) << url;
        EXPECT_EQ(native("ws")->state(), WebSocket::Closed);
        EXPECT_TRUE(pumpUntil([] { return WebSocketImpl::liveCount() == 0; })) << url;
    }
}

// The listener hears the subprotocol the server chose, the server's close code and reason
// (clean; not clean when the server broke the connection off without taking our answer),
// a cut connection as 1006 (not clean), and nothing of what the server sends after close()
// and before its close frame (the web drops it). A close code the protocol does not let a
// page send goes as none.
TEST_F(WebSocketTest, CodesReasonsAndTheChosenProtocolReachTheListener) {
    struct Case {
        std::string path, protocols, closeCall, heard, serverSaw;
    } cases[] = {
        {"/close/4001/kicked?protocol=b", "a, b", "", "open:b,close:4001:kicked:true", "close 4001 "},
        {"/slam/4002", "", "", "open,close:4002::false", "slammed"},
        {"/cut", "", "", "open,msg:bye,close:1006::false", ""},
        {"/late", "", "ws.close(4000, 'done')", "open,close:4000::true", "close 4000 done"},
        {"/late", "", "ws.close(999, 'no')", "open,close:1005::true", "close none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eval("log = []; var ws = new WS(); ws.open('" + server.webSocketUrl() + c.path + "', '" + c.protocols +
             "', recorder());");
        if (!c.closeCall.empty()) {
            ASSERT_TRUE(pumpUntil([&] { return !log().empty(); }));
            eval(c.closeCall);
        }
        ASSERT_TRUE(pumpUntil([&] { return closed(); }));
        EXPECT_EQ(log(), c.heard);
        if (c.serverSaw.empty()) continue;
        EXPECT_TRUE(pumpUntil([&] {
            std::vector<std::string> seen = server.webSocketLog();
            return std::find(seen.begin(), seen.end(), c.serverSaw) != seen.end();
        })) << ::testing::PrintToString(server.webSocketLog());
    }
    EXPECT_EQ(server.webSocketLog().at(0), "offered a, b");
}

TEST_F(WebSocketTest, OwnerThatGoesAwayHearsNothingAndTheBridgeEnds) {
    eval("var listener = recorder();");
    CoreObject* listener = CoreObject::fromScript(ctx, eval("listener"));
    auto* ws = new WebSocket();
    ws->open(server.webSocketUrl(), listener);
    listener->releaseRef();
    ASSERT_TRUE(pumpUntil([&] { return logHas("open"); }));
    NativeValue unheard = NativeValue::makeString("unheard");
    ws->send(unheard);
    NativeValue::release(unheard);
    EXPECT_EQ(WebSocketImpl::liveCount(), 1);
    ws->releaseRef();  // as when the script object is collected
    EXPECT_TRUE(pumpUntil([] { return WebSocketImpl::liveCount() == 0; }));
    EXPECT_EQ(log(), "open");
}

TEST_F(WebSocketTest, EventsStillQueuedWhenTheRuntimeEndsLetGoOfTheBridge) {
    eval("var ws = new WS(); ws.open('" + server.webSocketUrl() + "', '', recorder());");
    ASSERT_TRUE(pumpUntil([&] { return logHas("open"); }));
    eval("ws.send('unheard')");
    // The echo's event waits in the main-thread queue, which nothing drains any more.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(testsupport::kPatienceSeconds);
    while (AsyncTaskManager::pendingCallbacks() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(AsyncTaskManager::pendingCallbacks(), 0u);
    EXPECT_EQ(log(), "open");
    // The runtime ends in its own order: the script objects, then the task queue with the
    // event unrun. The bridge goes once the connection has closed.
    engine->destroy();
    engine.reset();
    AsyncTaskManager::destroy();
    EXPECT_TRUE(pumpUntil([] { return WebSocketImpl::liveCount() == 0; }));
}

TEST_F(WebSocketTest, WithoutRuntimeNothingConnects) {
    setCurrentRuntime(nullptr);
    connects = false;
    eval("var ws = new WS(); ws.open('" + server.webSocketUrl() + "', '', recorder()); ws.send('x');");
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(native("ws")->state(), WebSocket::Connecting);
}

TEST(WebSocketUrl, Normalisation) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ws://h/p", "ws://h/p"},   {"ws:/h/p", "ws://h/p"},       {"ws:h/p", "ws://h/p"},
        {"wss:\\\\h", "wss://h"},   {"ws:///\\h:1/a", "ws://h:1/a"}, {"ws://h/a//b", "ws://h/a//b"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebSocket::normalizeUrl(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace nettest
