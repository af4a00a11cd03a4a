// The WebSocket script class against the dev server's echo: messages both ways, closing,
// failures and their order, and a script object that goes away while connected.
#include <JavaScriptCore/JavaScript.h>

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
             "  onOpen: function () { log.push('open'); },"
             "  onMsg: function (m) { log.push(typeof m === 'string' ? 'msg:' + m"
             "      : (m instanceof ArrayBuffer ? 'bin:' : 'other:') + Array.prototype.join.call(new Uint8Array(m), '.')); },"
             "  onError: function (e) { log.push('error'); lastError = String(e); },"
             "  onClose: function () { log.push('close'); } }; }");
    }
    void TearDown() override {
        // Connections end before the engine goes.
        if (connects) pumpUntil([] { return WebSocketImpl::liveCount() == 0; }, 2.0);
        engine->destroy();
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
    ASSERT_TRUE(pumpUntil([&] { return logHas("close"); }));
    EXPECT_EQ(native("ws")->state(), WebSocket::Closed);
    EXPECT_EQ(log(), "open,msg:hello,bin:1.2.3,bin:8.7,bin:2.1,msg:end,close");
    eval("ws.close(); ws.send('after')");  // closed: nothing
    EXPECT_TRUE(pumpUntil([] { return WebSocketImpl::liveCount() == 0; }));
}

TEST_F(WebSocketTest, CloseWhileConnectingEndsWithCloseOnly) {
    eval("var ws = new WS(); ws.open('" + server.webSocketUrl() + "', '', recorder()); ws.close();");
    EXPECT_EQ(native("ws")->state(), WebSocket::Closing);
    ASSERT_TRUE(pumpUntil([&] { return logHas("close"); }));
    pumpUntil([] { return WebSocketImpl::liveCount() == 0; });
    EXPECT_EQ(log(), "close");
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
        ASSERT_TRUE(pumpUntil([&] { return logHas("close"); })) << url;
        EXPECT_EQ(log(), "error,close") << url;
        EXPECT_FALSE(ScriptValue::toStdString(ctx, eval("lastError")).empty()) << url;
        EXPECT_EQ(native("ws")->state(), WebSocket::Closed);
        EXPECT_TRUE(pumpUntil([] { return WebSocketImpl::liveCount() == 0; })) << url;
    }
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
