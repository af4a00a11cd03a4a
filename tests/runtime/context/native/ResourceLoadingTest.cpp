// Resource loading through nimbo_native against the dev server: loadResource (a file path,
// answered from the disk cache when it can be) versus httpRequest (the body, never cached),
// method codes, bodies and headers, the synchronous form, failures, abort, and local reads.
#include <future>
#include <mutex>

#include "NativeFixture.h"
#include "runtime/context/native/NimboNativeResources.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/net/RequestInfo.h"
#include "support/LogCapture.h"
#include "tools/devserver/DevServer.h"

namespace nativetest {
namespace {

using devserver::Request;
using devserver::Response;

// What the server received at /echo.
struct Received {
    std::string method, body, ok, bad, injected;
};

class ResourceTest : public NativeTest {
protected:
    void SetUp() override {
        NativeTest::SetUp();
        server.get("/text", [](const Request&, Response& res) {
            res.body = "hello text";
            res.contentType = "text/plain; charset=utf-8";
            res.setHeader("Cache-Control", "max-age=600");
        });
        server.get("/gbk", [](const Request&, Response& res) {
            res.body = "\xC4\xE3\xBA\xC3";  // two characters in GBK
            res.contentType = "text/plain; charset=gbk";
            res.setHeader("Cache-Control", "max-age=600");
        });
        server.get("/bin", [](const Request&, Response& res) {
            res.body = std::string("\x00\x01\x02\xff", 4);
            res.contentType = "application/octet-stream";
        });
        for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) {
            server.handle(method, "/echo", [this](const Request& req, Response& res) {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back({req.method, req.body, req.header("X-Ok"), req.header("X-Bad"),
                                    req.header("X-Injected")});
                res.body = "echo " + req.method;
            });
        }
        server.get("/slow", [this](const Request&, Response& res) {
            release.wait_for(std::chrono::seconds(3));
            res.body = "late";
        });
        ASSERT_TRUE(server.start());
        rt->network->resourceCache()->setBaseUrl((server.baseUrl() + "/index.html").c_str());
        eval("var base = '" + server.baseUrl() + "';"
             "function L() { var l = { events: [] };"
             "  l.onSuccess = function (u, d) { l.events.push('success'); l.url = u; l.data = d; l.args = arguments.length; l.done = true; };"
             "  l.onError = function (j) { l.events.push('error'); l.data = j; l.done = true; };"
             "  l.onTimeout = function (j) { l.events.push('timeout'); l.data = j; l.done = true; };"
             "  l.onHeader = function (h, s) { l.events.push('header ' + s); };"
             "  l.onAbort = function () { l.events.push('abort ' + arguments.length); l.done = true; };"
             "  return l; }"
             "function bytes(b) { return Array.prototype.join.call(new Uint8Array(b)); }");
    }
    void TearDown() override {
        unblock.set_value();
        server.stop();
        NativeTest::TearDown();
    }
    std::vector<Received> takeReceived() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(received, {});
    }

    devserver::DevServer server;
    std::mutex mutex;
    std::vector<Received> received;
    std::promise<void> unblock;
    std::shared_future<void> release = unblock.get_future().share();
};

TEST_F(ResourceTest, LoadResourceGivesTheCachedFileHttpRequestTheBody) {
    // Two arguments: a text GET, the request id as the result (which abortNetworkTask
    // takes); the listener gets the address the request ended at (here the page's address
    // resolved) and the path.
    eval("var a = L(); var r = nimbo_native.loadResource('/text', a);");
    EXPECT_GE(std::stod(str("r")), 1);
    ASSERT_TRUE(pumpUntil("a.done"));
    EXPECT_EQ(str("a.events.join()"), "header 200,success");
    EXPECT_EQ(str("a.url"), str("base") + "/text");
    std::string path = str("a.data");
    EXPECT_EQ(path.rfind(nimbo::FileUtils::shared().getWorkDirectory(), 0), 0u) << path;
    EXPECT_EQ(nimbo::FileUtils::shared().getFileData(path, true).view(), "hello text");

    // Seven arguments with "get": the valid local copy answers (-1), on a later turn.
    eval("var b = L(); var id = nimbo_native.loadResource(base + '/text', 'get', '', null, false, b, 0);");
    EXPECT_EQ(str("id + ':' + b.events.length"), "-1:0");
    ASSERT_TRUE(pumpUntil("b.done"));
    EXPECT_EQ(str("b.data"), path);
    EXPECT_EQ(server.hitCount("/text"), 1);

    // httpRequest's GET, in any letter case, always asks the server and hands over the body.
    for (const char* method : {"GET", "get", "Get"}) {
        SCOPED_TRACE(method);
        eval(std::string("var c = L(); var cid = nimbo_native.httpRequest(base + '/text', '") + method +
             "', '', null, false, c, 0);");
        EXPECT_GE(std::stod(str("cid")), 1);
        ASSERT_TRUE(pumpUntil("c.done"));
        EXPECT_EQ(str("c.events.join() + '|' + typeof c.data + '|' + c.data"), "header 200,success|string|hello text");
    }
    EXPECT_EQ(server.hitCount("/text"), 4);

    // A binary request gets a fresh ArrayBuffer with the bytes.
    eval("var d = L(); nimbo_native.httpRequest(base + '/bin', 'get', '', null, true, d, 0);");
    ASSERT_TRUE(pumpUntil("d.done"));
    EXPECT_EQ(str("(d.data instanceof ArrayBuffer) + ':' + bytes(d.data)"), "true:0,1,2,255");

    // loadResource with another argument count starts nothing.
    eval("var e = L(); var r3 = nimbo_native.loadResource(base + '/bin', e, 1);"
         "nimbo_native.loadResource(base + '/bin', 'get', '', null, false, e);");
    EXPECT_EQ(str("typeof r3"), "undefined");
    EXPECT_EQ(server.hitCount("/bin"), 1);
}

TEST_F(ResourceTest, MethodCodesBodiesAndHeaders) {
    const std::pair<const char*, int> codes[] = {{"get", 0}, {"GET", 0}, {"Post", 4}, {"HEAD", 3}, {"put", 6},
                                                 {"PATCH", 7}, {"delete", 7}, {"undefined", 7}, {"", 7}};
    for (const auto& [text, code] : codes) EXPECT_EQ(nimbo::requestMethodCode(text), code) << text;

    struct Case {
        const char* method;  // the method argument
        const char* body;    // the body argument
        const char* sent;    // the method the server saw
        std::string received;
    };
    const Case cases[] = {
        {"'post'", "'a\\u0000b'", "POST", std::string("a\0b", 3)},  // a NUL is a character like any other
        {"'POST'", "new Uint8Array([1, 0, 255])", "POST", std::string("\x01\x00\xff", 3)},
        {"'post'", "new Uint16Array([0x4241]).buffer", "POST", "AB"},
        {"'post'", "new Uint8Array([9, 1, 2, 9]).subarray(1, 3)", "POST", std::string("\x01\x02", 2)},
        {"'post'", "42", "POST", ""},  // a number sends no body
        {"'put'", "'\\u00e9'", "PUT", "\xC3\xA9"},
        // Any other method goes out as itself, upper-cased, with its body.
        {"'patch'", "'fix'", "PATCH", "fix"},
        {"'DELETE'", "'gone'", "DELETE", "gone"},
        {"'OPTIONS'", "''", "OPTIONS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.body);
        eval(std::string("var p = L(); nimbo_native.httpRequest(base + '/echo', ") + c.method + ", '', " + c.body +
             ", false, p, 0);");
        ASSERT_TRUE(pumpUntil("p.done"));
        // Every one of these answers in memory, as the body text.
        EXPECT_EQ(str("p.data"), std::string("echo ") + c.sent);
        auto got = takeReceived();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, c.sent);
        EXPECT_EQ(got[0].body, c.received);
    }

    // Text that is no method is an error to the script, and nothing is sent.
    for (const char* method : {"'GET /x HTTP/1.1\\r\\nX: 1'", "'DE LETE'", "''", "undefined", "7"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(str(std::string("(function () { try { nimbo_native.httpRequest(base + '/echo', ") + method +
                      ", '', 'b', false, L(), 0); return 'sent'; } catch (e) { return e instanceof Error; } })()"),
                  "true");
        EXPECT_EQ(str(std::string("(function () { try { nimbo_native.loadResourceSync(base + '/echo', ") + method +
                      ", '', 'b', false, L(), 0); return 'sent'; } catch (e) { return e instanceof Error; } })()"),
                  "true");
    }
    EXPECT_TRUE(takeReceived().empty());

    // Header members become header lines; one with a line break in its name or value is left out.
    testsupport::LogCapture log;
    eval("var h = L(); nimbo_native.httpRequest(base + '/echo', 'post',"
         " JSON.stringify({ 'X-Ok': 'yes', 'X-Bad': 'a\\r\\nX-Injected: 1', 'X-Bad\\nX-Injected': 'v' }), '', false, h, 0);");
    ASSERT_TRUE(pumpUntil("h.done"));
    auto got = takeReceived();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ok, "yes");
    EXPECT_EQ(got[0].bad, "");
    EXPECT_EQ(got[0].injected, "");
    EXPECT_TRUE(log.contains("ERROR", "NimboNative: 2 request header(s) with a line break refused"));
}

// A text nested a million levels deep where the runtime reads JSON (the bridge message, a
// request's headers) is refused, and the process answers the next call.
TEST_F(ResourceTest, TextsNestedAMillionDeepAreRefusedAndTheNextCallAnswered) {
    std::vector<std::string> heard;
    nimbo::ExternalInterface::registerHandler("__next",
                                              [&heard](const std::string& value) { heard.push_back(value); });
    testsupport::LogCapture log;
    eval("var deep = new Array(1000001).join('[');"
         "nimbo_native.sendInfoToPlugin(deep);"
         "nimbo_native.sendInfoToPlugin('{\"functionName\":\"__next\",\"value\":' + deep);"
         "var d = L(); nimbo_native.httpRequest(base + '/echo', 'get', deep, '', false, d, 0);");
    EXPECT_EQ(log.count("ERROR"), 2);
    ASSERT_TRUE(pumpUntil("d.done"));
    EXPECT_EQ(str("d.events.join() + ' ' + d.data"), "header 200,success echo GET");
    EXPECT_EQ(takeReceived().size(), 1u);
    eval("nimbo_native.sendInfoToPlugin(JSON.stringify({ functionName: '__next', value: 'after' }));");
    drainMainQueue();
    EXPECT_EQ(heard, (std::vector<std::string>{"after"}));
    nimbo::ExternalInterface::clearHandlers();
}

TEST_F(ResourceTest, SyncLoadEndsBeforeItReturnsAndFailuresReachTheListener) {
    eval("var s = L(); var sr = nimbo_native.loadResourceSync(base + '/echo', 'post', '', 'hi', false, s, 0);");
    EXPECT_EQ(str("typeof sr + ':' + s.events.join() + ':' + s.data"), "undefined:header 200,success:echo POST");
    EXPECT_EQ(takeReceived().at(0).body, "hi");

    // Without a listener object nothing starts.
    EXPECT_EQ(str("nimbo_native.httpRequest(base + '/echo', 'get', '', '', false, 'listener', 0)"), "-1");
    EXPECT_EQ(str("nimbo_native.httpRequest(base + '/echo')"), "-1");
    EXPECT_EQ(str("String(nimbo_native.loadResourceSync(base + '/echo', 'get'))"), "undefined");
    EXPECT_TRUE(takeReceived().empty());

    // A transport error: onError with the result JSON; a listener without the method is skipped.
    eval("var f = L(); nimbo_native.httpRequest('http://127.0.0.1:1/none', 'get', '', null, false, f, 0);"
         "nimbo_native.httpRequest('http://127.0.0.1:1/none', 'get', '', null, false, {}, 0);");
    ASSERT_TRUE(pumpUntil("f.done"));
    EXPECT_EQ(str("f.events.join() + ':' + JSON.parse(f.data).url"), "error:http://127.0.0.1:1/none");

    // An abort ends in onAbort without arguments; negative ids are ignored.
    eval("var g = L(); var gid = nimbo_native.httpRequest(base + '/slow', 'get', '', null, false, g, 0);"
         "nimbo_native.abortNetworkTask(-1); nimbo_native.abortNetworkTask(gid);");
    ASSERT_TRUE(pumpUntil("g.done"));
    EXPECT_EQ(str("g.events.join()"), "abort 0");
}

TEST_F(ResourceTest, ReadResourceReadsLocalCopiesAsyncOnALaterTurnSyncAtOnce) {
    eval("var m = L(); nimbo_native.readResource(base + '/missing.txt', m, 0, true);");
    EXPECT_EQ(str("m.events.length"), "0");
    ASSERT_TRUE(pumpUntil("m.done"));
    EXPECT_EQ(str("m.events.join() + ':' + JSON.stringify(m.data)"), "error:\"\"");

    eval("var n = L(); nimbo_native.readResource('missing.txt', n, 1, false);");
    EXPECT_EQ(str("n.events.join() + ':' + JSON.stringify(n.data)"), "error:\"\"");

    // Once downloaded, a resource is read from the disk cache, as text or as bytes.
    eval("var a = L(); nimbo_native.loadResource('/text', a);");
    ASSERT_TRUE(pumpUntil("a.done"));
    eval("var t = L(); nimbo_native.readResource('text', t, 0, false);"
         "var b = L(); nimbo_native.readResource(base + '/text', b, 1, true);");
    EXPECT_EQ(str("t.events.join() + ':' + t.args + ':' + t.url"), "success:1:hello text");
    ASSERT_TRUE(pumpUntil("b.done"));
    EXPECT_EQ(str("(b.url instanceof ArrayBuffer) + ':' + b.url.byteLength"), "true:10");
    EXPECT_EQ(server.hitCount("/text"), 1);

    // Text comes in the charset of the stored response.
    eval("var g = L(); nimbo_native.loadResource('/gbk', g);");
    ASSERT_TRUE(pumpUntil("g.done"));
    eval("var c = L(); nimbo_native.readResource('gbk', c, 0, false);");
    EXPECT_EQ(str("escape(c.url)"), "%u4F60%u597D");

    // Without a listener nothing happens.
    EXPECT_EQ(str("String(nimbo_native.readResource('text'))"), "undefined");
}

}  // namespace
}  // namespace nativetest
