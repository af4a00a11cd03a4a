// Requests, images, sockets, storage and canvas elements of the page environment, run in a
// runtime whose entry page and resources come from the dev server on 127.0.0.1. Scripts
// report what they see with record(text); frames run on the manual clock while the
// network answers in real time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/net/Network.h"
#include "support/LogCapture.h"
#include "support/RangedReplies.h"
#include "support/ReplyGate.h"
#include "support/ScriptedServer.h"
#include "support/StalledWebSocket.h"
#include "tests/runtime/context/page/PageFixture.h"

namespace runtimetest {
namespace {

// A red PNG of 3 x 2 pixels.
const char kRedPng3x2[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06\x00\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x86\x19\x90\x39\x00\x9b\x7e\x0b\xf5\x72\xb0\xb9\x3c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

class WebGameNetTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page("blank.html", "<html><head></head><body></body></html>");
    }

    // Starts the runtime on the blank page and runs until it has loaded.
    void startBlank() {
        nimbo::RuntimeOptions::set("Entry", url("blank.html"));
        runtime = makeRuntime();
        runtime->startScripts();
        ASSERT_TRUE(pumpFrames([&] { return runtime->state() != nimbo::NativeContext::Created; }));
        calls().clear();
    }
    // Runs frames (the manual clock advancing with them) until `done`, at most 5 s of real time.
    bool pumpFrames(const std::function<bool()>& done) {
        return pumpUntil([&] {
            advance(1.0 / 60.0);
            runtime->tick(1.0f / 60.0f);
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            return done();
        });
    }
    // What the scripts recorded, without the screen's own calls.
    static std::vector<std::string> records() {
        std::vector<std::string> list;
        for (const std::string& call : calls())
            if (call != "endFrame" && call != "present" && call.rfind("beginFrame", 0) != 0) list.push_back(call);
        return list;
    }
    // The fixture pictures (red, green, blue and white, 2 x 2 pixels each) under /textures/.
    void serveTextures() {
        server.get("/textures/(.*)", [](const devserver::Request& request, devserver::Response& response) {
            std::ifstream file(NIMBO_FIXTURES_DIR "/pages/textures/" + request.matches[0], std::ios::binary);
            response.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            response.contentType = "image/png";
        });
    }
    bool recorded(size_t count) {
        return pumpFrames([&] { return records().size() >= count; });
    }
    std::vector<std::string> sorted() {
        std::vector<std::string> list = records();
        std::sort(list.begin(), list.end());
        return list;
    }
};

// A purchase in flight when the app goes to the background reaches the server once, and the
// page hears its one answer; a read in flight then is asked again and completes.
TEST_F(WebGameNetTest, APostAcrossABackgroundSwitchIsSentOnceWhileAGetIsAskedAgain) {
    auto gate = std::make_shared<testsupport::ReplyGate>();
    auto posts = std::make_shared<std::atomic<int>>(0), gets = std::make_shared<std::atomic<int>>(0);
    server.post("/buy", [gate, posts](const devserver::Request& request, devserver::Response& response) {
        ++*posts;
        gate->wait();
        response.body = "bought " + request.body;
    });
    server.get("/news", [gate, gets](const devserver::Request&, devserver::Response& response) {
        ++*gets;
        gate->wait();
        response.body = "news";
    });
    startBlank();
    run(runtime, "function send(method, path, body) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open(method, '" + server.baseUrl() + "' + path);"
                 "  x.onload = function () { record(method + ' ' + x.status + ' ' + x.responseText); };"
                 "  x.onerror = function () { record(method + ' error ' + x.status); };"
                 "  x.send(body);"
                 "}"
                 "send('POST', '/buy', 'item=7'); send('GET', '/news');");
    ASSERT_TRUE(pumpFrames([&] { return *posts == 1 && *gets == 1; }));
    runtime->pause();
    int frames = 0;
    pumpFrames([&] { return ++frames > 6; });
    runtime->resume();
    ASSERT_TRUE(pumpFrames([&] { return *gets == 2; }));
    gate->open();
    ASSERT_TRUE(recorded(2)) << records().size();
    frames = 0;
    pumpFrames([&] { return ++frames > 30; });  // room for a second answer
    EXPECT_EQ(sorted(), (std::vector<std::string>{"GET 200 news", "POST 200 bought item=7"}));
    EXPECT_EQ(posts->load(), 1);
}

// GETs of one URL that ask the same at the same time share a request (another response type
// asks for something else); methods that change the resource never do.
TEST_F(WebGameNetTest, SimultaneousGetsShareOneRequestWhileWritesEachMakeTheirOwn) {
    std::atomic<int> writes{0};
    server.get("/data", [](const devserver::Request&, devserver::Response& response) {
        response.body = "shared body";
        response.setHeader("X-Kind", "data");
    });
    server.handle("PUT", "/item", [&writes](const devserver::Request& request, devserver::Response& response) {
        ++writes;
        response.body = request.method + " " + request.body;
    });
    // A DELETE goes out as itself, with its body.
    server.handle("DELETE", "/gone", [](const devserver::Request& request, devserver::Response& response) {
        response.body = request.method + " " + request.body;
    });
    startBlank();
    run(runtime, "function request(method, path, body, type) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open(method, '" + server.baseUrl() + "' + path);"
                 "  if (type) x.responseType = type;"
                 "  x.onload = function () {"
                 "    var text = type === 'arraybuffer' ? String.fromCharCode.apply(null, new Uint8Array(x.response)) : x.responseText;"
                 "    record(method + ' ' + x.status + ' ' + x.readyState + ' ' + text +"
                 "           (method === 'GET' ? ' ' + x.getResponseHeader('x-kind') : ''));"
                 "  };"
                 "  x.onerror = function () { record(method + ' error ' + x.status); };"
                 "  x.send(body);"
                 "}"
                 "request('GET', '/data'); request('GET', '/data'); request('GET', '/data', null, 'arraybuffer');"
                 "request('PUT', '/item', 'a'); request('PUT', '/item', 'b');"
                 "request('DELETE', '/gone', 'x'); request('DELETE', '/gone', 'y');");
    ASSERT_TRUE(recorded(7)) << records().size();
    std::vector<std::string> expected = {
        "DELETE 200 4 DELETE x",      "DELETE 200 4 DELETE y",      "GET 200 4 shared body data",
        "GET 200 4 shared body data", "GET 200 4 shared body data", "PUT 200 4 PUT a",
        "PUT 200 4 PUT b",
    };
    EXPECT_EQ(sorted(), expected);
    EXPECT_EQ(server.hitCount("/data"), 2);
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(server.hitCount("/gone"), 2);
}

// A time-out is the request's own: of two GETs of one address at once, the one with a short
// time-out times out and the one without hears the answer, in either order.
TEST_F(WebGameNetTest, GetsOfOneAddressEachKeepTheirOwnTimeOut) {
    // The answer comes ten times as late as the short time-out: a busy machine's late timer
    // still fires first.
    testsupport::ScriptedServer slow([](int, const std::string&, int fd, testsupport::ScriptedServer&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nslow");
    });
    startBlank();
    run(runtime, "function get(name, path, timeout) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', '" + slow.url("") + "' + path);"
                 "  x.timeout = timeout;"
                 "  x.onload = function () { record(name + ' load ' + x.responseText); };"
                 "  x.ontimeout = function () { record(name + ' timeout'); };"
                 "  x.onerror = function () { record(name + ' error'); };"
                 "  x.send();"
                 "}"
                 "get('short first', '/a', 100); get('none second', '/a', 0);"
                 "get('none first', '/b', 0); get('short second', '/b', 100);");
    ASSERT_TRUE(recorded(4)) << ::testing::PrintToString(records());
    EXPECT_EQ(sorted(), (std::vector<std::string>{"none first load slow", "none second load slow",
                                                  "short first timeout", "short second timeout"}));
}

// Requests of one URL at the same time share an answer only when they ask the same: other
// request headers (a range, credentials) make a request of their own, while the same
// headers under other letter cases do not. A HEAD reads no body, also after a GET of its
// URL; the answer's headers are listed as the web lists them (lower case, sorted).
TEST_F(WebGameNetTest, ConcurrentRequestsShareOnlyWhenTheyAskTheSame) {
    server.get("/asked", [](const devserver::Request& request, devserver::Response& response) {
        if (request.method != "HEAD")
            response.body = "range=" + request.header("Range") + " auth=" + request.header("Authorization");
        response.setHeader("Cache-Control", "no-store");
        response.setHeader("X-Zeta", "last");
        response.setHeader("x-Alpha", "First");
    });
    startBlank();
    run(runtime, "function ask(name, headers, then) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', '" + server.baseUrl() + "/asked');"
                 "  Object.keys(headers).forEach(function (h) { x.setRequestHeader(h, headers[h]); });"
                 "  x.onload = function () { record(name + ' ' + x.responseText); if (then) then(x); };"
                 "  x.send();"
                 "}"
                 "ask('a', {Range: 'bytes=0-9'}); ask('b', {Range: 'bytes=10-19'}); ask('c', {range: 'bytes=0-9'});"
                 "ask('d', {Authorization: 'Bearer one'}); ask('e', {Authorization: 'Bearer two'});"
                 "ask('f', {}, function (x) {"
                 "  var names = x.getAllResponseHeaders().split('\\r\\n').filter(Boolean).map(function (line) {"
                 "    return line.slice(0, line.indexOf(':'));"
                 "  });"
                 "  var head = new XMLHttpRequest();"
                 "  head.open('HEAD', '" + server.baseUrl() + "/asked');"
                 "  head.onload = function () {"
                 "    record('head ' + head.status + ' [' + head.responseText + '] ' + head.getResponseHeader('x-zeta'));"
                 "    record('names ' + names.join(','));"
                 "  };"
                 "  head.send();"
                 "});");
    ASSERT_TRUE(recorded(8)) << ::testing::PrintToString(records());
    std::vector<std::string> list = sorted();
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 7),
              (std::vector<std::string>{"a range=byte", "b s=10-19 au", "c range=byte", "d range= auth=Bearer one",
                                        "e range= auth=Bearer two", "f range= auth=", "head 200 [] last"}));
    // The server answers each range with its bytes of the body. a and c asked the same;
    // the HEAD made a request of its own.
    EXPECT_EQ(server.hitCount("/asked"), 6);
    ASSERT_EQ(list[7].rfind("names ", 0), 0u);
    std::string names = list[7].substr(6);
    std::vector<std::string> split;
    for (size_t at = 0; at <= names.size();) {
        size_t end = std::min(names.find(',', at), names.size());
        split.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_TRUE(std::is_sorted(split.begin(), split.end())) << names;
    EXPECT_NE(std::find(split.begin(), split.end(), "x-alpha"), split.end()) << names;
    EXPECT_NE(std::find(split.begin(), split.end(), "x-zeta"), split.end()) << names;
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << names;
}

// A GET of the page asks the server as the answer's caching headers say: a no-store answer
// is fetched again, a fresh one (max-age) is used as it is, and one that must be checked
// (no-cache with an ETag) is asked again with its validator and kept on 304.
TEST_F(WebGameNetTest, XhrGetsFollowTheHttpCachingOfTheirAnswers) {
    std::atomic<int> polls{0}, fresh{0}, checked{0};
    std::mutex mutex;
    std::vector<std::string> validators;
    server.get("/poll", [&polls](const devserver::Request&, devserver::Response& response) {
        response.body = "poll " + std::to_string(++polls);
        response.setHeader("Cache-Control", "no-store");
    });
    server.get("/fresh", [&fresh](const devserver::Request&, devserver::Response& response) {
        response.body = "fresh " + std::to_string(++fresh);
        response.setHeader("Cache-Control", "max-age=600");
    });
    server.get("/checked", [&](const devserver::Request& request, devserver::Response& response) {
        int n = ++checked;
        {
            std::lock_guard<std::mutex> lock(mutex);
            validators.push_back(request.header("If-None-Match"));
        }
        if (request.header("If-None-Match") == "\"v1\"") {
            response.status = 304;
            return;
        }
        response.body = "checked " + std::to_string(n);
        response.setHeader("Cache-Control", "no-cache");
        response.setHeader("ETag", "\"v1\"");
    });
    startBlank();
    run(runtime, "function get(path, then) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', '" + server.baseUrl() + "' + path);"
                 "  x.onload = function () { record(path + ' ' + x.status + ' ' + x.responseText); if (then) then(); };"
                 "  x.send();"
                 "}"
                 "['/poll', '/fresh', '/checked'].forEach(function (path) { get(path, function () { get(path); }); });");
    ASSERT_TRUE(recorded(6)) << records().size();
    std::vector<std::string> expected = {"/checked 200 checked 1", "/checked 200 checked 1", "/fresh 200 fresh 1",
                                         "/fresh 200 fresh 1",     "/poll 200 poll 1",       "/poll 200 poll 2"};
    EXPECT_EQ(sorted(), expected);
    EXPECT_EQ(server.hitCount("/poll"), 2);
    EXPECT_EQ(server.hitCount("/fresh"), 1);
    EXPECT_EQ(server.hitCount("/checked"), 2);
    EXPECT_EQ(validators, (std::vector<std::string>{"", "\"v1\""}));
    // A synchronous GET answered by the copy hears the copy's headers, as an asynchronous one
    // does.
    calls().clear();
    run(runtime, "['/fresh', '/checked'].forEach(function (path) {"
                 "  [false, true].forEach(function (async) {"
                 "    var x = new XMLHttpRequest();"
                 "    x.open('GET', '" + server.baseUrl() + "' + path, async);"
                 "    x.onload = function () {"
                 "      record((async ? 'async ' : 'sync ') + path + ' ' + x.status + ' ' + x.responseText + ' ' + x.getResponseHeader('Cache-Control'));"
                 "    };"
                 "    x.send();"
                 "  });"
                 "});");
    ASSERT_TRUE(recorded(4)) << records().size();
    EXPECT_EQ(sorted(), (std::vector<std::string>{
                            "async /checked 200 checked 1 no-cache", "async /fresh 200 fresh 1 max-age=600",
                            "sync /checked 200 checked 1 no-cache", "sync /fresh 200 fresh 1 max-age=600"}));
}

// The page's DOM classes are its own (the XML parser keeps its classes to itself), and an
// XMLHttpRequest refuses a method that is no HTTP token with the page's DOMException.
TEST_F(WebGameNetTest, DomClassesAreThePagesOwn) {
    startBlank();
    run(runtime, "var c = document.createElement('canvas'); document.body.appendChild(c);"
                 "var list = document.getElementsByTagName('canvas');"
                 "record([c instanceof Element, c instanceof HTMLElement, list instanceof NodeList, list.length,"
                 "        list.item(0) === c, list.item(1), Array.isArray(list), typeof list.map(String)[0],"
                 "        new DOMParser().parseFromString('<a/>', 'text/xml').documentElement instanceof Element,"
                 "        document.implementation instanceof DOMImplementation].join());"
                 // Interface objects are functions, with their prototypes, as on the web.
                 "record(['Node', 'Element', 'HTMLElement', 'HTMLCanvasElement', 'EventTarget', 'DOMParser',"
                 "        'WebGLRenderingContext', 'CanvasRenderingContext2D'].map(function (name) {"
                 "  var f = window[name]; return name + ':' + typeof f + ':' + (f.prototype.constructor === f);"
                 "}).join());"
                 "record([c instanceof EventTarget, c instanceof Node, document instanceof EventTarget,"
                 "        HTMLCanvasElement.name, Object.getPrototypeOf(HTMLCanvasElement.prototype) === HTMLElement.prototype,"
                 "        typeof c.addEventListener].join());"
                 "try { new HTMLElement(); } catch (e) { record(['new', e instanceof TypeError, e.name, e.message].join(' ')); }"
                 "try { HTMLElement(); } catch (e) { record('call ' + e.name); }"
                 "class Emitter extends EventTarget {}"
                 "var emitter = new Emitter(), heard = 0;"
                 "emitter.addEventListener('ping', function () { heard++; });"
                 "emitter.dispatchEvent(new Event('ping'));"
                 "record('emitter ' + heard + ' ' + (emitter instanceof EventTarget));"
                 "try { new XMLHttpRequest().open('GET /x HTTP/1.1', '/x'); record('opened'); } catch (e) {"
                 "  record([e.name, e instanceof DOMException, e instanceof Error, e.code].join(' ')); }");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "true,true,true,1,true,,true,string,false,true",
                             "Node:function:true,Element:function:true,HTMLElement:function:true,"
                             "HTMLCanvasElement:function:true,EventTarget:function:true,DOMParser:function:true,"
                             "WebGLRenderingContext:function:true,CanvasRenderingContext2D:function:true",
                             "true,true,true,HTMLCanvasElement,true,function",
                             "new true TypeError Illegal constructor",
                             "call TypeError",
                             "emitter 1 true",
                             "SyntaxError true true 12"}));
}

TEST_F(WebGameNetTest, FailedRequestReportsItsStatusAndSynchronousRequestsFinishInTheCall) {
    server.post("/echo", [](const devserver::Request& request, devserver::Response& response) {
        response.body = request.header("Content-type") + " " + request.body;
    });
    startBlank();
    run(runtime, "var x = new XMLHttpRequest();"
                 "x.open('POST', '" + server.baseUrl() + "/echo', false);"
                 "x.send(new Blob(['blob ', new Uint8Array([104, 105])], { type: 'text/x-test' }));"
                 "record('sync ' + x.readyState + ' ' + x.responseText);"
                 "var y = new XMLHttpRequest();"
                 "y.open('GET', '" + url("missing") + "');"
                 "y.onload = function () { record('missing ' + y.status); };"
                 "y.send();"
                 "var z = new XMLHttpRequest();"
                 "z.open('GET', '" + url("missing-too") + "', false);"
                 "z.send();"
                 "record('sync missing ' + z.readyState + ' ' + z.status);");
    ASSERT_TRUE(recorded(3));
    EXPECT_EQ(records()[0], "sync 4 text/x-test blob hi");
    EXPECT_EQ(records()[1], "sync missing 4 404");
    EXPECT_EQ(records()[2], "missing 404");
}

// What a page sees of its requests, case by case, as on the web: an error page's body, a
// request aborted before it was answered (a shared GET too), bodies with NUL bytes, and the
// methods that a page may not send.
// A GET sent once the request it would share has heard its answer's headers asks the server
// itself: it hears its own status, headers and body in every state, never a status guessed
// after the fact (an error page heard as 200 with an empty body).
TEST_F(WebGameNetTest, AGetSentAfterASharedAnswersHeadersHearsAWholeAnswerOfItsOwn) {
    testsupport::ScriptedServer slow([](int, const std::string& request, int fd, testsupport::ScriptedServer&) {
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        std::string status = path == "/missing" ? "404 Not Found" : "200 OK";
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 " + status + "\r\nX-Path: " + path +
                                                  "\r\nContent-Length: 8\r\nConnection: close\r\n\r\nbody");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::ScriptedServer::send(fd, "1234");
    });
    startBlank();
    run(runtime, "function send(name, path, then) {"
                 "  var x = new XMLHttpRequest(), seen = [];"
                 "  x.open('GET', '" + slow.url("") + "' + path);"
                 "  x.onreadystatechange = function () {"
                 "    seen.push(x.readyState);"
                 "    if (x.readyState === 2 && then) then();"
                 "  };"
                 "  x.onload = function () {"
                 "    record(name + ' ' + seen.join('') + ' ' + x.status + ' ' + x.responseText + ' ' + x.getResponseHeader('X-Path'));"
                 "  };"
                 "  x.onerror = function () { record(name + ' error'); };"
                 "  x.send();"
                 "}"
                 "['/missing', '/found'].forEach(function (path) {"
                 "  send('first' + path, path, function () { send('later' + path, path); });"
                 "});");
    ASSERT_TRUE(recorded(4)) << ::testing::PrintToString(records());
    EXPECT_EQ(sorted(), (std::vector<std::string>{
                            "first/found 234 200 body1234 /found",
                            "first/missing 234 404 body1234 /missing",
                            "later/found 234 200 body1234 /found",
                            "later/missing 234 404 body1234 /missing",
                        }));
    EXPECT_EQ(slow.requests().size(), 4u);
}

TEST_F(WebGameNetTest, XhrAnswersAbortsBodiesAndRefusedMethodsAsOnTheWeb) {
    server.get("/lost", [](const devserver::Request&, devserver::Response& response) {
        response.status = 404;
        response.body = "no such page";
    });
    server.get("/data", [](const devserver::Request&, devserver::Response& response) { response.body = "data"; });
    server.post("/bytes", [](const devserver::Request& request, devserver::Response& response) {
        static const char* hex = "0123456789abcdef";
        for (unsigned char c : request.body) response.body += std::string{hex[c >> 4], hex[c & 15]};
    });
    startBlank();
    run(runtime, "var base = '" + server.baseUrl() + "';"
                 "function send(name, method, path, body, type, then) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open(method, base + path);"
                 "  if (type) x.responseType = type;"
                 "  x.onload = function () {"
                 "    var text = type ? new Uint8Array(x.response).length + ' bytes' : x.responseText;"
                 "    record(name + ' ' + x.status + ' ' + text);"
                 "    if (then) then();"
                 "  };"
                 "  x.onerror = function () { record(name + ' error ' + x.status); };"
                 "  x.send(body);"
                 "  return x;"
                 "}"
                 "send('404', 'GET', '/lost');"
                 "send('404 bytes', 'GET', '/lost', null, 'arraybuffer');"
                 "send('nul text', 'POST', '/bytes', 'a\\u0000b');"
                 "send('nul bytes', 'POST', '/bytes', new Uint8Array([0, 1, 0, 2]));"
                 "send('nul view', 'POST', '/bytes', new Uint8Array([9, 0, 0, 7, 9]).subarray(1, 4));"
                 // Aborted at once: state 4, then "abort" and "loadend", then state 0 and
                 // nothing more; the request it shared a GET with is answered all the same.
                 "var events = [];"
                 "var shared = send('shared', 'GET', '/data');"
                 "var gone = send('aborted', 'GET', '/data');"
                 "['readystatechange', 'abort', 'loadend', 'error'].forEach(function (type) {"
                 "  gone.addEventListener(type, function () { events.push(type + ' ' + gone.readyState); });"
                 "});"
                 "gone.abort();"
                 "record('after abort ' + gone.readyState + ' ' + gone.status + ' ' + events.join());"
                 "var again = send('aborted', 'GET', '/lost');"
                 "again.abort();"
                 "again.open('GET', base + '/data'); again.send();"
                 "['CONNECT', 'trace', 'TRACK'].forEach(function (method) {"
                 "  try { new XMLHttpRequest().open(method, base + '/data'); record(method + ' opened'); }"
                 "  catch (e) { record(method + ' ' + e.name); }"
                 "  try { nimbo_native.loadResource(base + '/data', method, '{}', '', false, {}, 0); record(method + ' sent'); }"
                 "  catch (e) { record(method + ' native refused'); }"
                 "});");
    ASSERT_TRUE(recorded(14)) << ::testing::PrintToString(records());
    // A while longer: an aborted request that still heard its answer would show now.
    for (int i = 0; i < 10; ++i) pumpFrames([] { return true; });
    std::vector<std::string> expected = {
        "404 404 no such page",
        "404 bytes 404 12 bytes",
        "CONNECT SecurityError",
        "CONNECT native refused",
        "TRACK SecurityError",
        "TRACK native refused",
        "aborted 200 data",
        "after abort 0 0 readystatechange 4,abort 4,loadend 4",
        "nul bytes 200 00010002",
        "nul text 200 610062",
        "nul view 200 000007",
        "shared 200 data",
        "trace SecurityError",
        "trace native refused",
    };
    EXPECT_EQ(sorted(), expected);
    // The GETs of /data shared one request; no refused method reached the server.
    EXPECT_EQ(server.hitCount("/data"), 1);
}

// abort() ends a request in every state, as on the web: under way (from any listener) it
// fires readystatechange (4), "abort" and "loadend" and nothing of the answer follows; a
// request that got its answer goes back to state 0 and status 0 without an event; an opened
// one that was never sent stays opened. The body is heard arriving: state 3 and "progress"
// (its length known) come before state 4.
TEST_F(WebGameNetTest, XhrAbortEndsTheRequestInEveryState) {
    server.get("/payload", [](const devserver::Request&, devserver::Response& response) {
        response.body.assign(256 * 1024, 'p');
    });
    startBlank();
    run(runtime, "var trials = {};"
                 "function trial(name, stopAt) {"
                 "  var x = new XMLHttpRequest(), t = trials[name] = { x: x, seen: [], progress: [] };"
                 "  x.open('GET', '" + server.baseUrl() + "/payload?' + name);"
                 "  ['readystatechange', 'progress', 'load', 'abort', 'error', 'loadend'].forEach(function (type) {"
                 "    x.addEventListener(type, function (e) {"
                 "      var what = type === 'readystatechange' ? 'rsc' + x.readyState : type;"
                 "      if (type === 'progress') t.progress.push([e.lengthComputable, e.loaded, e.total, x.readyState]);"
                 "      if (what !== 'progress' || t.seen[t.seen.length - 1] !== 'progress') t.seen.push(what);"
                 "      if (what === stopAt) x.abort();"
                 "      if (type === 'loadend' || what === stopAt) t.over = true;"
                 "    });"
                 "  });"
                 "  if (stopAt === 'opened') { x.abort(); t.over = true; return; }"
                 "  x.send();"
                 "  if (stopAt === 'sent') x.abort();"
                 "}"
                 "trial('opened', 'opened'); trial('sent', 'sent'); trial('headers', 'rsc2'); trial('loading', 'rsc3');"
                 "trial('done', 'rsc4'); trial('load', 'load'); trial('finished', 'loadend'); trial('whole', 'none');"
                 "function report() {"
                 "  return Object.keys(trials).map(function (name) {"
                 "    var t = trials[name]; return name + ': ' + t.seen.join() + ' | ' + t.x.readyState + ' ' + t.x.status;"
                 "  });"
                 "}");
    ASSERT_TRUE(pumpFrames([&] {
        return eval("Object.keys(trials).every(function (name) { return trials[name].over; })") == "true";
    }));
    // A while longer: an aborted request that still heard its answer would show now.
    for (int i = 0; i < 10; ++i) pumpFrames([] { return true; });
    EXPECT_EQ(eval("report().join('\\n')"),
              "opened:  | 1 0\n"
              "sent: rsc4,abort,loadend | 0 0\n"
              "headers: rsc2,rsc4,abort,loadend | 0 0\n"
              "loading: rsc2,rsc3,rsc4,abort,loadend | 0 0\n"
              "done: rsc2,rsc3,progress,rsc4 | 0 0\n"
              "load: rsc2,rsc3,progress,rsc4,load,loadend | 0 0\n"
              "finished: rsc2,rsc3,progress,rsc4,load,loadend | 0 0\n"
              "whole: rsc2,rsc3,progress,rsc4,load,loadend | 4 200");
    // Every progress came in state 3 with the body's length; the last one had all of it.
    EXPECT_EQ(eval("trials.whole.progress.every(function (p) { return p[0] && p[2] === 262144 && p[1] <= p[2] && p[3] === 3; })"),
              "true");
    EXPECT_EQ(eval("trials.whole.progress[trials.whole.progress.length - 1][1]"), "262144");
    EXPECT_EQ(eval("trials.whole.x.responseText.length"), "262144");
}

// Redirects as a browser follows them: 301 and 302 turn a POST into a GET without its body
// (and without the headers that describe one), 303 turns any method into a GET, 307 and 308
// repeat the request as it was. A redirect loop is a network error after 20 redirects:
// status 0 and "error", and a synchronous send() throws NetworkError.
TEST_F(WebGameNetTest, XhrFollowsEveryRedirectAsBrowsersDo) {
    for (const char* method : {"GET", "POST"}) {
        server.handle(method, "/redirect", [](const devserver::Request& request, devserver::Response& response) {
            response.status = std::atoi(request.param("code").c_str());
            response.setHeader("Location", "/echo");
        });
        server.handle(method, "/echo", [](const devserver::Request& request, devserver::Response& response) {
            response.body = request.method + " [" + request.body + "] type=" + request.header("Content-Type");
        });
    }
    std::atomic<int> loops{0};
    server.get("/loop", [&loops](const devserver::Request&, devserver::Response& response) {
        ++loops;
        response.status = 302;
        response.setHeader("Location", "/loop");
    });
    startBlank();
    run(runtime, "var base = '" + server.baseUrl() + "';"
                 "[301, 302, 303, 307, 308].forEach(function (code) {"
                 "  ['GET', 'POST'].forEach(function (method) {"
                 "    var x = new XMLHttpRequest();"
                 "    x.open(method, base + '/redirect?code=' + code);"
                 "    if (method === 'POST') x.setRequestHeader('Content-Type', 'text/plain');"
                 "    x.onload = function () { record(code + ' ' + method + ' -> ' + x.status + ' ' + x.responseText); };"
                 "    x.onerror = function () { record(code + ' ' + method + ' -> error ' + x.status); };"
                 "    x.send(method === 'POST' ? 'payload' : null);"
                 "  });"
                 "});"
                 "var loop = new XMLHttpRequest();"
                 "loop.open('GET', base + '/loop');"
                 "loop.onload = function () { record('loop load ' + loop.status); };"
                 "loop.onerror = function () { record('loop error ' + loop.status + ' ' + loop.readyState); };"
                 "loop.send();"
                 "var syncLoop = new XMLHttpRequest();"
                 "syncLoop.open('GET', base + '/loop?sync', false);"
                 "syncLoop.onerror = function () { record('sync loop heard error'); };"
                 "try { syncLoop.send(); record('sync loop sent ' + syncLoop.status); }"
                 "catch (e) { record('sync loop threw ' + e.name + ' ' + syncLoop.readyState + ' ' + syncLoop.status); }");
    ASSERT_TRUE(recorded(12)) << ::testing::PrintToString(records());
    std::vector<std::string> expected = {
        "301 GET -> 200 GET [] type=",
        "301 POST -> 200 GET [] type=",
        "302 GET -> 200 GET [] type=",
        "302 POST -> 200 GET [] type=",
        "303 GET -> 200 GET [] type=",
        "303 POST -> 200 GET [] type=",
        "307 GET -> 200 GET [] type=",
        "307 POST -> 200 POST [payload] type=text/plain",
        "308 GET -> 200 GET [] type=",
        "308 POST -> 200 POST [payload] type=text/plain",
        "loop error 0 4",
        "sync loop threw NetworkError 4 0",
    };
    EXPECT_EQ(sorted(), expected);
    // Each loop gave up after its first request and 20 redirects.
    EXPECT_EQ(loops.load(), 2 * 21);
}

// setRequestHeader takes what HTTP can carry: a name that is no token and a value with a
// line break or NUL throw SyntaxError, a value with a character past U+00FF TypeError
// (nothing of them is sent); characters from U+0080 to U+00FF go out as one byte each, not
// as UTF-8; white space around a value goes; a request that is not opened, or already
// sent, takes no header (InvalidStateError).
TEST_F(WebGameNetTest, XhrRequestHeadersRefuseWhatHttpCannotCarry) {
    std::mutex mutex;
    std::string arrived;
    server.get("/headers", [&](const devserver::Request& request, devserver::Response& response) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [name, value] : request.headers)
            if (name.rfind("X-", 0) == 0 || name == "Injected") arrived += name + "=" + value + ";";
    });
    startBlank();
    run(runtime, "var x = new XMLHttpRequest();"
                 "function tryHeader(name, value) {"
                 "  try { x.setRequestHeader(name, value); return 'ok'; } catch (e) { return e.name + (e instanceof DOMException); }"
                 "}"
                 "record('unopened ' + tryHeader('X-Early', 'v'));"
                 "x.open('GET', '" + server.baseUrl() + "/headers');"
                 "record([['X-Ok', 'fine'], ['X-Crlf', 'a\\r\\nInjected: 1'], ['X-Lf', 'a\\nb'], ['X-Nul', 'a\\u0000b'],"
                 "        ['Bad Name', 'v'], ['', 'v'], ['X:Colon', 'v'], ['X-Trim', '  spaced \\t'], ['X-Wide', 'a\\u20acb'],"
                 "        ['X-Latin', 'caf\\u00e9 \\u0080\\u00ff']].map(function (h) {"
                 "  return h[0] + ' ' + tryHeader(h[0], h[1]);"
                 "}).join('|'));"
                 "x.onload = function () { record('sent'); };"
                 "x.send();"
                 "record('after send ' + tryHeader('X-Late', 'v'));");
    ASSERT_TRUE(recorded(4)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "unopened InvalidStateErrortrue",
                             "X-Ok ok|X-Crlf SyntaxErrortrue|X-Lf SyntaxErrortrue|X-Nul SyntaxErrortrue|"
                             "Bad Name SyntaxErrortrue| SyntaxErrortrue|X:Colon SyntaxErrortrue|X-Trim ok|"
                             "X-Wide TypeErrorfalse|X-Latin ok",
                             "after send InvalidStateErrortrue", "sent"}));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(arrived, "X-Latin=caf\xE9 \x80\xFF;X-Ok=fine;X-Trim=spaced;");
}

// A header whose value is empty (or only white space) goes out with its empty value, as the
// web sends it. (The dev server's parser drops such headers: a bare server records what
// arrives.)
TEST_F(WebGameNetTest, XhrHeadersWithEmptyValuesGoOutEmpty) {
    testsupport::ScriptedServer bare([](int, const std::string&, int fd, testsupport::ScriptedServer&) {
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n"
                                              "Access-Control-Allow-Origin: *\r\nContent-Length: 2\r\n\r\nok");
    });
    startBlank();
    run(runtime, "var x = new XMLHttpRequest();"
                 "x.open('GET', '" + bare.url("/empty") + "');"
                 "x.setRequestHeader('X-Empty', ''); x.setRequestHeader('X-Blank', ' \\t ');"
                 "x.setRequestHeader('X-Full', 'v');"
                 "x.onload = function () { record('sent ' + x.status + ' ' + x.responseText); };"
                 "x.send();");
    ASSERT_TRUE(recorded(1)) << ::testing::PrintToString(records());
    EXPECT_EQ(records()[0], "sent 200 ok");
    ASSERT_EQ(bare.requests().size(), 1u);
    const std::string head = bare.requests()[0];
    for (const char* line : {"\r\nX-Empty:\r\n", "\r\nX-Blank:\r\n", "\r\nX-Full: v\r\n"})
        EXPECT_NE(head.find(line), std::string::npos) << line << "\n" << head;
}

// Text answered in a legacy character set reads as the web reads it whichever way the request
// went: a shared GET, a GET with headers of its own, a POST, a synchronous POST. A GB label
// holds GBK characters too, and a byte-order mark names UTF-8 whatever the header says.
TEST_F(WebGameNetTest, XhrTextInALegacyCharsetReadsAsTheWebReadsIt) {
    testsupport::ScriptedServer server([](int, const std::string& request, int fd, testsupport::ScriptedServer&) {
        // "GET /<charset>/<how> HTTP/1.1"
        std::string path = request.substr(request.find(' ') + 2);
        std::string charset = path.substr(0, path.find('/'));
        std::string body = charset == "gb2312"      ? "\xD6\xD0\x86\xB4 ok"
                           : charset == "shift_jis" ? "\x93\xFA\x96\x7B\\ ok"
                           : charset == "euc-kr"    ? "\xC7\xD1\xB1\xDB\\ ok"
                                                    : "\xEF\xBB\xBF\xE4\xB8\xAD ok";
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=\"" + charset +
                                                  "\"\r\nContent-Length: " + std::to_string(body.size()) +
                                                  "\r\nConnection: close\r\n\r\n" + body);
    });
    startBlank();
    run(runtime, "function read(charset, how) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open(how === 'get' || how === 'own' ? 'GET' : 'POST', '" + server.url("/") + "' + charset + '/' + how, how !== 'sync');"
                 "  if (how === 'own') x.setRequestHeader('X-Own', '1');"
                 "  x.onloadend = function () { record(charset + ' ' + how + ': ' + x.responseText); };"
                 "  x.send(how === 'get' || how === 'own' ? null : 'body');"
                 "}"
                 "['gb2312', 'shift_jis', 'euc-kr', 'iso-8859-1'].forEach(function (charset) {"
                 "  ['get', 'own', 'post', 'sync'].forEach(function (how) { read(charset, how); });"
                 "});");
    ASSERT_TRUE(recorded(16)) << ::testing::PrintToString(records());
    std::vector<std::string> expected;
    for (const char* how : {"get", "own", "post", "sync"}) {
        expected.push_back(std::string("euc-kr ") + how + ": \xED\x95\x9C\xEA\xB8\x80\\ ok");        // 한글\ ok
        expected.push_back(std::string("gb2312 ") + how + ": \xE4\xB8\xAD\xE5\x96\x86 ok");            // 中喆 ok
        expected.push_back(std::string("iso-8859-1 ") + how + ": \xE4\xB8\xAD ok");                        // 中 ok
        expected.push_back(std::string("shift_jis ") + how + ": \xE6\x97\xA5\xE6\x9C\xAC\\ ok");      // 日本\ ok
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted(), expected);
}

// JSON reads as UTF-8 whatever charset its reply names (a GB label here), with a byte-order
// mark before it dropped, whichever way the request went.
TEST_F(WebGameNetTest, XhrJsonReadsAsUtf8WhateverItsCharset) {
    testsupport::ScriptedServer server([](int, const std::string& request, int fd, testsupport::ScriptedServer&) {
        // "GET /<plain|bom>/<how> HTTP/1.1"
        std::string path = request.substr(request.find(' ') + 2);
        std::string body = std::string(path.rfind("bom/", 0) == 0 ? "\xEF\xBB\xBF" : "") +
                           "{\"k\":\"\xE4\xB8\xAD\xE6\x96\x87\xC3\xA9\"}";  // {"k":"中文é"}
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=gbk"
                                              "\r\nContent-Length: " + std::to_string(body.size()) +
                                                  "\r\nConnection: close\r\n\r\n" + body);
    });
    startBlank();
    run(runtime, "function read(mark, how) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open(how === 'post' ? 'POST' : 'GET', '" + server.url("/") + "' + mark + '/' + how);"
                 "  if (how === 'own') x.setRequestHeader('X-Own', '1');"
                 "  x.responseType = 'json';"
                 "  x.onloadend = function () { record(mark + ' ' + how + ': ' + JSON.stringify(x.response)); };"
                 "  x.send(how === 'post' ? 'body' : null);"
                 "}"
                 "['plain', 'bom'].forEach(function (mark) {"
                 "  ['get', 'own', 'post'].forEach(function (how) { read(mark, how); });"
                 "});");
    ASSERT_TRUE(recorded(6)) << ::testing::PrintToString(records());
    std::vector<std::string> expected;
    for (const char* mark : {"bom", "plain"})
        for (const char* how : {"get", "own", "post"})
            expected.push_back(std::string(mark) + " " + how + ": {\"k\":\"\xE4\xB8\xAD\xE6\x96\x87\xC3\xA9\"}");
    EXPECT_EQ(sorted(), expected);
}

// A body cut short (1000 bytes promised, 10 sent, then the connection closed) is a network
// error, as on the web: whatever status and headers came first, the request ends in state 4
// with status 0, no headers and no body, then "error" and "loadend" (never "load"); a
// synchronous send() throws NetworkError. So for a GET that may be cached, a GET of its own
// headers, a POST and bytes alike.
TEST_F(WebGameNetTest, XhrBodyCutShortIsANetworkError) {
    testsupport::ScriptedServer cut([](int, const std::string&, int fd, testsupport::ScriptedServer&) {
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Seen: yes\r\n"
                                              "Content-Length: 1000\r\nConnection: close\r\n\r\n0123456789");
    });
    startBlank();
    run(runtime, "function trace(name, method, path, type, header) {"
                 "  var x = new XMLHttpRequest(), seen = [];"
                 "  x.open(method, '" + cut.url("") + "' + path);"
                 "  if (type) x.responseType = type;"
                 "  if (header) x.setRequestHeader('X-Own', '1');"
                 "  ['readystatechange', 'load', 'error', 'abort', 'timeout', 'loadend'].forEach(function (t) {"
                 "    x.addEventListener(t, function (e) {"
                 "      if (t === 'readystatechange' && x.readyState < 4) return;"
                 "      seen.push((t === 'readystatechange' ? 'rsc' + x.readyState : t) + ' ' + x.status +"
                 "                (e.loaded === undefined ? '' : ' ' + e.loaded + '/' + e.total));"
                 "      if (t === 'loadend') record(name + ': ' + seen.join(', ') + ' | ' + JSON.stringify(x.getAllResponseHeaders()) +"
                 "                                 ' ' + (type ? x.response : JSON.stringify(x.responseText)));"
                 "    });"
                 "  });"
                 "  x.send(method === 'POST' ? 'body' : null);"
                 "}"
                 "trace('get', 'GET', '/cut-get');"
                 "trace('own', 'GET', '/cut-own', '', true);"
                 "trace('post', 'POST', '/cut-post');"
                 "trace('bytes', 'GET', '/cut-bytes', 'arraybuffer');"
                 "var s = new XMLHttpRequest(); s.open('GET', '" + cut.url("/cut-sync") + "', false);"
                 "try { s.send(); record('sync loaded'); }"
                 "catch (e) { record('sync ' + e.name + ' ' + s.readyState + ' ' + s.status + ' ' +"
                 "                   JSON.stringify(s.getAllResponseHeaders()) + ' ' + JSON.stringify(s.responseText)); }");
    ASSERT_TRUE(recorded(5)) << ::testing::PrintToString(records());
    EXPECT_EQ(sorted(), (std::vector<std::string>{
                            "bytes: rsc4 0, error 0 0/0, loadend 0 0/0 | \"\" null",
                            "get: rsc4 0, error 0 0/0, loadend 0 0/0 | \"\" \"\"",
                            "own: rsc4 0, error 0 0/0, loadend 0 0/0 | \"\" \"\"",
                            "post: rsc4 0, error 0 0/0, loadend 0 0/0 | \"\" \"\"",
                            "sync NetworkError 4 0 \"\" \"\"",
                        }));
}

// What a page reads of an answer as the web gives it: responseType takes only the types the
// web knows (another value leaves the one set before); a Blob answer has the essence of the
// answer's Content-Type as its type (text/xml without one), a blob: address's answer its
// Blob's; an empty body goes from state 2 straight to state 4, with neither state 3 nor
// "progress", where a body of bytes is heard arriving.
TEST_F(WebGameNetTest, XhrResponseTypesBlobTypesAndEmptyBodiesAsTheWebHasThem) {
    testsupport::ScriptedServer bare([](int, const std::string& request, int fd, testsupport::ScriptedServer&) {
        // "GET /typed?<Content-Type, %20 for a space, or none> HTTP/1.1" or "GET /empty..."
        std::string target = request.substr(request.find(' ') + 1);
        target = target.substr(0, target.find(' '));
        std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        std::string body = "abc";
        if (target.rfind("/typed?", 0) == 0) {
            std::string type = target.substr(7);
            for (std::size_t at; (at = type.find("%20")) != std::string::npos;) type.replace(at, 3, " ");
            if (type != "none") head += "Content-Type: " + type + "\r\n";
        } else {
            head += "Content-Type: text/plain\r\n";
            body.clear();
        }
        testsupport::ScriptedServer::send(fd, head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    startBlank();
    EXPECT_EQ(eval("(function () {"
                   "  var x = new XMLHttpRequest(), seen = [x.responseType];"
                   "  ['nonsense', 'blob', 'nonsense', 'BLOB', 'document', 'moz-chunked-arraybuffer', '',"
                   "   {toString: function () { return 'json'; }}].forEach(function (type) {"
                   "    x.responseType = type; seen.push(x.responseType);"
                   "  });"
                   "  return JSON.stringify(seen) + ' ' + Object.prototype.hasOwnProperty.call(x, 'responseType');"
                   "})()"),
              "[\"\",\"\",\"blob\",\"blob\",\"blob\",\"document\",\"document\",\"\",\"json\"] false");
    run(runtime, "function trace(name, url, type) {"
                 "  var x = new XMLHttpRequest(), seen = [];"
                 "  x.open('GET', url);"
                 "  x.responseType = type;"
                 "  ['readystatechange', 'progress', 'load', 'loadend'].forEach(function (t) {"
                 "    x.addEventListener(t, function () {"
                 // One "progress" or more as the body arrives, and one at its end.
                 "      if (t !== 'progress' || seen[seen.length - 1] !== t) seen.push(t === 'readystatechange' ? 'rsc' + x.readyState : t);"
                 "      if (t !== 'loadend') return;"
                 "      var size = type === 'blob' ? x.response.size + ' ' + JSON.stringify(x.response.type) :"
                 "                 type === 'arraybuffer' ? x.response.byteLength : x.responseText.length;"
                 "      record(name + ': ' + seen.join() + ' ' + size);"
                 "    });"
                 "  });"
                 "  x.send();"
                 "}"
                 "var base = '" + bare.url("") + "';"
                 "[['png', 'image/png'], ['charset', 'text/plain;%20charset=UTF-8'], ['capitals', 'Text/HTML'],"
                 " ['octets', 'application/octet-stream'], ['none', 'none'], ['nonsense', 'nonsense']]"
                 "  .forEach(function (c) { trace('blob ' + c[0], base + '/typed?' + c[1], 'blob'); });"
                 "trace('object url', URL.createObjectURL(new Blob(['abc'], {type: 'Text/Plain;charset=utf-8'})), 'blob');"
                 "trace('untyped object url', URL.createObjectURL(new Blob(['abc'])), 'blob');"
                 "trace('empty', base + '/empty', '');"
                 "trace('empty bytes', base + '/empty-bytes', 'arraybuffer');");
    ASSERT_TRUE(recorded(10)) << ::testing::PrintToString(records());
    const std::string arrived = "rsc2,rsc3,progress,rsc4,load,loadend 3 ";
    EXPECT_EQ(sorted(), (std::vector<std::string>{
                            "blob capitals: " + arrived + "\"text/html\"",
                            "blob charset: " + arrived + "\"text/plain\"",
                            "blob none: " + arrived + "\"text/xml\"",
                            "blob nonsense: " + arrived + "\"text/xml\"",
                            "blob octets: " + arrived + "\"application/octet-stream\"",
                            "blob png: " + arrived + "\"image/png\"",
                            "empty bytes: rsc2,rsc4,load,loadend 0",
                            "empty: rsc2,rsc4,load,loadend 0",
                            "object url: " + arrived + "\"text/plain\"",
                            "untyped object url: " + arrived + "\"\"",
                        }));
}

// A response type set while the answer's headers are in (state 2) is the type its body is
// read as, whichever way the request goes (its own answer in memory, a shared GET, a POST);
// once the body is arriving or in (state 3 or 4) setting it throws InvalidStateError and the
// type stays, as on the web.
TEST_F(WebGameNetTest, XhrResponseTypeSetWhileTheAnswerRunsAsTheWebTakesIt) {
    testsupport::ScriptedServer slow([](int, const std::string&, int fd, testsupport::ScriptedServer&) {
        testsupport::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                              "Content-Length: 4\r\nConnection: close\r\n\r\n\xff\x01");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        testsupport::ScriptedServer::send(fd, "ab");
    });
    startBlank();
    run(runtime, "function trace(name, method, own, from, to, atState) {"
                 "  var x = new XMLHttpRequest(), tried = '';"
                 "  x.open(method, '" + slow.url("/") + "' + name);"
                 "  if (own) x.setRequestHeader('X-Own', '1');"
                 "  x.responseType = from;"
                 "  x.onreadystatechange = function () {"
                 "    if (x.readyState !== atState || tried) return;"
                 "    try { x.responseType = to; tried = 'set'; } catch (e) { tried = e.name; }"
                 "  };"
                 "  x.onloadend = function () {"
                 "    var r = x.response;"
                 "    var got = r instanceof ArrayBuffer ? Array.prototype.join.call(new Uint8Array(r), '.') : JSON.stringify(r);"
                 "    record(name + ': ' + tried + ' ' + x.responseType + ' ' + got);"
                 "  };"
                 "  x.send(method === 'POST' ? 'body' : null);"
                 "}"
                 "trace('post', 'POST', false, '', 'arraybuffer', 2);"
                 "trace('own', 'GET', true, '', 'arraybuffer', 2);"
                 "trace('shared', 'GET', false, '', 'arraybuffer', 2);"
                 "trace('post-text', 'POST', false, 'arraybuffer', 'text', 2);"
                 "trace('loading', 'POST', false, '', 'arraybuffer', 3);"
                 "trace('done', 'GET', true, 'arraybuffer', '', 4);");
    ASSERT_TRUE(recorded(6)) << ::testing::PrintToString(records());
    EXPECT_EQ(sorted(), (std::vector<std::string>{
                            "done: InvalidStateError arraybuffer 255.1.97.98",
                            "loading: InvalidStateError  \"\xEF\xBF\xBD\\u0001ab\"",
                            "own: set arraybuffer 255.1.97.98",
                            "post-text: set text \"\xEF\xBF\xBD\\u0001ab\"",
                            "post: set arraybuffer 255.1.97.98",
                            "shared: set arraybuffer 255.1.97.98",
                        }));
}

// Headers the web forbids a page to set go nowhere: the transport sends the connection's
// own (Host, Content-Length, ...) as the request needs them, so the old form-post idiom that
// sets Content-length to the text's length in characters still delivers every byte of a
// body with Chinese in it, and a GET given a length completes. A name set twice in two
// cases goes out once with both values; names such as "constructor" are names like any
// other. The cookies a response sets stay hidden from the page, whose other headers it reads.
TEST_F(WebGameNetTest, XhrForbiddenHeadersAreDroppedAndResponseCookiesHidden) {
    std::mutex mutex;
    std::vector<std::string> arrived;
    auto note = [&](const devserver::Request& request) {
        std::lock_guard<std::mutex> lock(mutex);
        std::string line = request.method + " [" + request.body + "]";
        for (const char* name : {"Content-Length", "Host", "Origin", "Referer", "Connection", "Date",
                                 "Sec-Fetch-Mode", "Proxy-Authorization", "X-HTTP-Method-Override", "X-Case",
                                 "constructor", "toString"})
            if (!request.header(name).empty()) line += std::string(" ") + name + "=" + request.header(name);
        // The runtime's own cookies (the one a response set) go out; the page's never do.
        if (request.header("Cookie").find("stolen") != std::string::npos)
            line += " Cookie=" + request.header("Cookie");
        arrived.push_back(line);
    };
    for (const char* method : {"GET", "POST"}) {
        server.handle(method, "/form", [&](const devserver::Request& request, devserver::Response& response) {
            note(request);
            response.setHeader("Set-Cookie", "session=secret");
            response.setHeader("Set-Cookie2", "old=secret");
            response.setHeader("X-Visible", "yes");
            response.body = "ok";
        });
    }
    startBlank();
    run(runtime, "var params = 'name=\\u5f20\\u4e09&score=100';"
                 "var post = new XMLHttpRequest();"
                 "post.open('POST', '" + server.baseUrl() + "/form');"
                 "post.setRequestHeader('Content-type', 'application/x-www-form-urlencoded');"
                 "post.setRequestHeader('Content-length', params.length);"
                 "[['Host', 'evil.example'], ['Cookie', 'stolen=1'], ['Origin', 'http://evil.example'],"
                 " ['Referer', 'http://evil.example/'], ['Connection', 'close'], ['Date', 'yesterday'],"
                 " ['Sec-Fetch-Mode', 'cors'], ['Proxy-Authorization', 'Basic eA=='],"
                 " ['X-HTTP-Method-Override', 'GET, trace'], ['X-Case', 'a'], ['x-case', 'b'],"
                 " ['constructor', 'k'], ['toString', 't']].forEach(function (h) {"
                 "  post.setRequestHeader(h[0], h[1]);"
                 "});"
                 "post.onload = function () {"
                 "  record('post ' + post.status + ' ' + post.getResponseHeader('Set-Cookie') + ' ' +"
                 "         post.getResponseHeader('set-cookie2') + ' ' + post.getResponseHeader('X-Visible') + ' ' +"
                 "         /cookie/i.test(post.getAllResponseHeaders()) + ' ' + /x-visible: yes/.test(post.getAllResponseHeaders()));"
                 "};"
                 "post.send(params);"
                 "var get = new XMLHttpRequest();"
                 "get.open('GET', '" + server.baseUrl() + "/form?get');"
                 "get.setRequestHeader('Content-Length', '5');"
                 "get.onload = function () { record('get ' + get.status + ' ' + get.responseText); };"
                 "get.send();");
    ASSERT_TRUE(recorded(2)) << ::testing::PrintToString(records());
    EXPECT_EQ(sorted(), (std::vector<std::string>{"get 200 ok", "post 200 null null yes false true"}));
    std::lock_guard<std::mutex> lock(mutex);
    std::sort(arrived.begin(), arrived.end());
    const std::string host = "Host=" + server.baseUrl().substr(server.baseUrl().find("//") + 2);
    EXPECT_EQ(arrived, (std::vector<std::string>{
                           "GET [] " + host,
                           "POST [name=\xE5\xBC\xA0\xE4\xB8\x89&score=100] Content-Length=21 " + host +
                               " X-Case=a, b constructor=k toString=t",
                       }));
}

// Requests of a page run six to a host at once, as a browser runs them: a game's asset
// loading is neither queued one after the other nor a flood of connections that a small
// server drops. The server holds each request until six are in it together (or a long
// while has passed).
TEST_F(WebGameNetTest, TwelveSlowRequestsRunSideBySide) {
    std::mutex mutex;
    std::condition_variable arrived;
    int inside = 0, most = 0;
    server.get("/slow", [&](const devserver::Request&, devserver::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        most = std::max(most, ++inside);
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(20), [&] { return most >= 6; });
        --inside;
        response.body = "slow";
    });
    startBlank();
    run(runtime, "for (var i = 0; i < 12; i++) (function (i) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', '" + server.baseUrl() + "/slow?n=' + i);"
                 "  x.onloadend = function () { record('done ' + x.status); };"
                 "  x.send();"
                 "})(i);");
    ASSERT_TRUE(recorded(12)) << records().size();
    EXPECT_EQ(records(), std::vector<std::string>(12, "done 200"));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(most, 6);
}

// A page address set by the page is taken as a browser takes it: resolved against the
// page's own address; a change of fragment only moves to it.
TEST_F(WebGameNetTest, RelativeLocationsResolveAgainstThePage) {
    startBlank();
    run(runtime, "nimbo_native.reload = function (url) { record('reload ' + url); };"
                 "location.href = 'next.html?level=2';"
                 "location.assign('../up.html');"
                 "location = '/root.html';"
                 "document.location.replace('https://other.example/x');"
                 "location.href = '#chapter';"
                 "record('hash ' + location.hash + ' ' + location.pathname);"
                 "location.hash = 'verse';"
                 "record('hash ' + location.hash + ' ' + location.href);");
    std::vector<std::string> expected = {"reload " + url("next.html?level=2"), "reload " + server.baseUrl() + "/up.html",
                                         "reload " + server.baseUrl() + "/root.html", "reload https://other.example/x",
                                         "hash #chapter /p/blank.html", "hash #verse " + url("blank.html#verse")};
    EXPECT_EQ(records(), expected);
}

// The page's location keeps the fragment of the address it was started with (the request
// goes out without it), as a browser's does.
TEST_F(WebGameNetTest, TheLocationKeepsTheEntrysFragment) {
    nimbo::RuntimeOptions::set("Entry", url("blank.html?level=2#chapter"));
    runtime = makeRuntime();
    runtime->startScripts();
    ASSERT_TRUE(pumpFrames([&] { return runtime->state() != nimbo::NativeContext::Created; }));
    EXPECT_EQ(eval("location.hash + ' ' + location.search + ' ' + location.href"),
              "#chapter ?level=2 " + url("blank.html?level=2#chapter"));
}

// A synchronous request of an error without a body hears the real status, not a success.
TEST_F(WebGameNetTest, SynchronousRequestOfAnEmptyErrorGivesItsStatus) {
    server.get("/empty404", [](const devserver::Request&, devserver::Response& response) {
        response.status = 404;
        response.body.clear();
    });
    startBlank();
    run(runtime, "var x = new XMLHttpRequest();"
                 "x.open('GET', '" + server.baseUrl() + "/empty404', false);"
                 "x.send();"
                 "record('sync ' + x.readyState + ' ' + x.status + ' [' + x.responseText + ']');");
    ASSERT_TRUE(recorded(1));
    EXPECT_EQ(records()[0], "sync 4 404 []");
}

// The page's credentials stay with their origin: a request redirected to another origin
// arrives without its Authorization and token headers; within the origin it keeps them.
// Asynchronous and synchronous requests alike. (A Cookie header is never the page's to
// send.)
TEST_F(WebGameNetTest, RequestsRedirectedToAnotherOriginCarryNoCredentials) {
    std::mutex mutex;
    std::vector<std::string> arrived;
    server.get("/show", [&](const devserver::Request& request, devserver::Response& response) {
        std::string line = request.param("n") + " ";
        for (const char* name : {"Authorization", "Cookie", "X-Auth-Token", "X-Custom"})
            line += std::string(name) + "=" + request.header(name) + ";";
        std::lock_guard<std::mutex> lock(mutex);
        arrived.push_back(line);
    });
    server.get("/go", [](const devserver::Request& request, devserver::Response& response) {
        response.status = 302;
        response.setHeader("Location", request.param("to"));
    });
    startBlank();
    const std::string base = server.baseUrl();
    const std::string otherHost = "http://localhost:" + base.substr(base.rfind(':') + 1);
    run(runtime, "function send(name, to, sync) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', '" + base + "/go?to=' + encodeURIComponent(to + '?n=' + name), !sync);"
                 "  x.setRequestHeader('Authorization', 'Bearer s3cret');"
                 "  x.setRequestHeader('X-Auth-Token', 't0ken');"
                 "  x.setRequestHeader('X-Custom', 'kept');"
                 "  x.onloadend = function () { record(name + ' ' + x.status); };"
                 "  x.send();"
                 "}"
                 "send('same', '" + base + "/show', false);"
                 "send('other', '" + otherHost + "/show', false);"
                 "send('other-sync', '" + otherHost + "/show', true);");
    ASSERT_TRUE(recorded(3));
    EXPECT_EQ(sorted(), (std::vector<std::string>{"other 200", "other-sync 200", "same 200"}));
    std::lock_guard<std::mutex> lock(mutex);
    std::sort(arrived.begin(), arrived.end());
    const std::string credentials = "Authorization=Bearer s3cret;Cookie=;X-Auth-Token=t0ken;X-Custom=kept;";
    const std::string none = "Authorization=;Cookie=;X-Auth-Token=;X-Custom=kept;";
    EXPECT_EQ(arrived, (std::vector<std::string>{"other " + none, "other-sync " + none, "same " + credentials}));
}

// A redirected request hears the body of the address it ends at, asynchronously and
// synchronously, with responseURL naming that address.
TEST_F(WebGameNetTest, RedirectedRequestsReadTheBodyTheyEndAt) {
    server.get("/moved", [](const devserver::Request&, devserver::Response& response) {
        response.status = 302;
        response.setHeader("Location", "/target");
    });
    server.get("/target", [](const devserver::Request&, devserver::Response& response) {
        response.body = "arrived";
    });
    startBlank();
    run(runtime, "function send(name, sync) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', '" + server.baseUrl() + "/moved?' + name, !sync);"
                 "  x.onloadend = function () {"
                 "    record(name + ' ' + x.status + ' [' + x.responseText + '] ' + /\\/target$/.test(x.responseURL));"
                 "  };"
                 "  x.send();"
                 "}"
                 "send('async', false); send('sync', true);");
    ASSERT_TRUE(recorded(2));
    EXPECT_EQ(sorted(), (std::vector<std::string>{"async 200 [arrived] true", "sync 200 [arrived] true"}));
}

// Images of one URL wait on one request; a failure reaches every one of them, each broken
// and so complete, as on the web.
TEST_F(WebGameNetTest, ImageLoadsOfOneUrlShareARequestAndItsOutcome) {
    server.get("/img/red.png", [](const devserver::Request&, devserver::Response& response) {
        response.body.assign(kRedPng3x2, sizeof kRedPng3x2 - 1);
        response.contentType = "image/png";
    });
    startBlank();
    run(runtime, "function load(name, path) {"
                 "  var image = new Image();"
                 "  image.onload = function () { record(name + ' load ' + image.width + 'x' + image.height + ' ' + image.complete); };"
                 "  image.onerror = function () { record(name + ' error ' + image.complete); };"
                 "  image.src = '" + server.baseUrl() + "' + path;"
                 "  return image;"
                 "}"
                 "load('a', '/img/red.png'); load('b', '/img/red.png');"
                 "load('c', '/img/none.png'); load('d', '/img/none.png');"
                 "var f = document.createElement('img');"
                 "f.src = '" + server.baseUrl() + "/img/red.png';"
                 "f.decode().then(function () { record('f decoded ' + (f instanceof HTMLImageElement) + ' ' + f.width); });"
                 "var e = new ImageData(3, 2); record('imagedata ' + e.data.length);");
    ASSERT_TRUE(recorded(6)) << records().size();
    std::vector<std::string> list = sorted();
    EXPECT_EQ(list[0], "a load 3x2 true");
    EXPECT_EQ(list[1], "b load 3x2 true");
    EXPECT_EQ(list[2], "c error true");
    EXPECT_EQ(list[3], "d error true");
    EXPECT_EQ(list[4], "f decoded true 3");
    EXPECT_EQ(list[5], "imagedata 24");
    EXPECT_EQ(server.hitCount("/img/red.png"), 1);
    EXPECT_EQ(server.hitCount("/img/none.png"), 1);
}

// Only an image's latest source counts, as on the web: the answer for a source set before
// it (a slow 3 x 2 picture, a slow 404, held until the latest 2 x 2 picture has loaded) ends
// without an event, and neither takes the latest picture's place nor marks it broken.
TEST_F(WebGameNetTest, ImagesTakeOnlyTheirLatestSource) {
    auto gate = std::make_shared<testsupport::ReplyGate>();
    server.get("/held/(.*)", [gate](const devserver::Request& request, devserver::Response& response) {
        gate->wait();
        if (request.matches[0] != "red.png") {
            response.status = 404;
            return;
        }
        response.body.assign(kRedPng3x2, sizeof kRedPng3x2 - 1);
        response.contentType = "image/png";
    });
    serveTextures();
    startBlank();
    run(runtime, "var base = '" + server.baseUrl() + "', images = [];"
                 "function drawn(image) {"
                 "  try { document.createElement('canvas').getContext('2d').drawImage(image, 0, 0); } catch (e) {"
                 "    return e.name;"
                 "  }"
                 "  return 'drawn';"
                 "}"
                 "function repoint(name, sources) {"
                 "  var image = new Image(), heard = [];"
                 "  image.onload = function () { heard.push('load'); };"
                 "  image.onerror = function () { heard.push('error'); };"
                 "  sources.forEach(function (source) { image.src = base + source; });"
                 "  images.push({ name: name, image: image, heard: heard, held: base + sources[0] });"
                 "}"
                 "repoint('red then green', ['/held/red.png', '/textures/green.png']);"
                 "repoint('five sources', ['/held/red.png?0', '/textures/blue.png?1', '/textures/red.png?2',"
                 "                         '/textures/blue.png?3', '/textures/green.png?4']);"
                 "repoint('404 then green', ['/held/missing.png', '/textures/green.png?5']);"
                 // A second image of each held address: its answer is the held one's, or one
                 // asked after it.
                 "function afterHeld() {"
                 "  var left = images.length;"
                 "  images.forEach(function (each) {"
                 "    var probe = new Image();"
                 "    probe.onload = probe.onerror = function () {"
                 "      if (--left > 0) return;"
                 "      setTimeout(function () {"
                 "        images.forEach(function (each) {"
                 "          var image = each.image;"
                 "          record(each.name + ': ' + each.heard.join() + ' ' + image.complete + ' ' +"
                 "                 image.naturalWidth + 'x' + image.naturalHeight + ' ' + drawn(image));"
                 "        });"
                 "      }, 100);"
                 "    };"
                 "    probe.src = each.held;"
                 "  });"
                 "}");
    ASSERT_TRUE(pumpFrames([&] { return eval("images.every(function (each) { return each.heard.length; })") == "true"; }));
    gate->open();
    run(runtime, "afterHeld();");
    ASSERT_TRUE(recorded(3)) << records().size();
    EXPECT_EQ(records(), (std::vector<std::string>{"red then green: load true 2x2 drawn",
                                                   "five sources: load true 2x2 drawn",
                                                   "404 then green: load true 2x2 drawn"}));
}

// A source is text before it counts, as on the web: one whose toString throws leaves the
// load under way to end, and one whose toString sets another source replaces that one. The
// held picture is 3x2, the others 2x2.
TEST_F(WebGameNetTest, AnImageSourceIsMadeTextBeforeItReplacesTheLoadUnderWay) {
    auto gate = std::make_shared<testsupport::ReplyGate>();
    server.get("/held", [gate](const devserver::Request&, devserver::Response& response) {
        gate->wait();
        response.body.assign(kRedPng3x2, sizeof kRedPng3x2 - 1);
        response.contentType = "image/png";
        response.setHeader("Cache-Control", "no-store");
    });
    serveTextures();
    startBlank();
    run(runtime, "var base = '" + server.baseUrl() + "';"
                 "function watched() {"
                 "  var image = new Image();"
                 "  image.heard = [];"
                 "  image.onload = function () { image.heard.push('load ' + image.naturalWidth + 'x' + image.naturalHeight); };"
                 "  image.onerror = function () { image.heard.push('error'); };"
                 "  return image;"
                 "}"
                 "var throwing = watched(), setting = watched();"
                 "throwing.src = base + '/held?1';"
                 "try {"
                 "  throwing.src = { toString: function () { throw new Error('no text'); } };"
                 "} catch (e) {"
                 "  throwing.heard.push('set threw');"
                 "}"
                 "setting.src = {"
                 "  toString: function () { setting.src = base + '/held?2'; return base + '/textures/green.png'; }"
                 "};");
    ASSERT_TRUE(pumpFrames([&] { return eval("setting.heard.length") == "1"; }));
    gate->open();
    // A probe of the second held address hears its answer, or one asked after it.
    run(runtime, "var probe = new Image();"
                 "probe.onload = probe.onerror = function () { setTimeout(function () { record('probed'); }, 100); };"
                 "probe.src = base + '/held?2';");
    ASSERT_TRUE(pumpFrames([&] { return eval("throwing.heard.length") == "2"; })) << eval("throwing.heard");
    ASSERT_TRUE(recorded(1));
    EXPECT_EQ(eval("throwing.heard.join() + ', ' + throwing.complete + ', ' + throwing.src.replace(base, '')"),
              "set threw,load 3x2, true, /held?1");
    EXPECT_EQ(eval("setting.heard.join() + ', ' + setting.complete + ', ' + setting.src.replace(base, '')"),
              "load 2x2, true, /textures/green.png");
}

// Only a data: URL is decoded as one: an address with "base64," in it (a signed address, a
// query), relative or absolute, is fetched as any other, and every load ends in load or error.
TEST_F(WebGameNetTest, AnAddressWithBase64InItIsFetchedAndEveryLoadEnds) {
    server.get("/pics/(.*)", [](const devserver::Request&, devserver::Response& response) {
        response.body.assign(kRedPng3x2, sizeof kRedPng3x2 - 1);
        response.contentType = "image/png";
    });
    page("base64,red.png", std::string(kRedPng3x2, sizeof kRedPng3x2 - 1), "image/png");
    startBlank();
    run(runtime, "function load(name, src) {"
                 "  var image = new Image();"
                 "  image.onload = function () { record(name + ' load ' + image.width + 'x' + image.height); };"
                 "  image.onerror = function () { record(name + ' error'); };"
                 "  image.src = src;"
                 "}"
                 "var red = '" +
                     foundation::base64::encode(std::string(kRedPng3x2, sizeof kRedPng3x2 - 1)) + "';"
                 "load('absolute', '" + server.baseUrl() + "/pics/red.png?sig=base64,AAAA');"
                 "load('relative', 'base64,red.png');"
                 "load('data', 'data:image/png;base64,' + red);"
                 "load('data in capitals', ' DATA:image/png;base64,' + red);"
                 "load('data of no picture', 'data:image/png;base64,AAAA');");
    ASSERT_TRUE(recorded(5)) << records().size();
    EXPECT_EQ(sorted(), (std::vector<std::string>{"absolute load 3x2", "data in capitals load 3x2",
                                                  "data load 3x2", "data of no picture error",
                                                  "relative load 3x2"}));
    EXPECT_EQ(server.hitCount("/pics/red.png"), 1);
    EXPECT_EQ(server.hitCount("/p/base64,red.png"), 1);
}

// A source that no longer counts is not fetched: 200 sources set in one step ask the server
// for the last alone, as on the web; a request under way for a source replaced later is
// cancelled (the server holds it, and the runtime has no request left once the new picture
// came), unless another image still waits for its answer.
TEST_F(WebGameNetTest, SupersededImageSourcesAreNotFetched) {
    auto gate = std::make_shared<testsupport::ReplyGate>();
    std::atomic<int> served{0};
    server.get("/many/(.*)", [&served](const devserver::Request&, devserver::Response& response) {
        ++served;
        response.body.assign(kRedPng3x2, sizeof kRedPng3x2 - 1);
        response.contentType = "image/png";
    });
    server.get("/held/(.*)", [gate](const devserver::Request&, devserver::Response& response) {
        gate->wait();
        response.body.assign(kRedPng3x2, sizeof kRedPng3x2 - 1);
        response.contentType = "image/png";
    });
    startBlank();
    run(runtime, "var base = '" + server.baseUrl() + "', heard = [];"
                 "function watched() {"
                 "  var image = new Image();"
                 "  image.onload = function () { heard.push('load ' + image.src.replace(base, '')); };"
                 "  image.onerror = function () { heard.push('error ' + image.src.replace(base, '')); };"
                 "  return image;"
                 "}"
                 "var one = watched();"
                 "for (var i = 0; i < 200; i++) one.src = base + '/many/' + i + '.png';");
    ASSERT_TRUE(pumpFrames([&] { return eval("heard.length") == "1"; }));
    EXPECT_EQ(eval("heard.join()"), "load /many/199.png");
    EXPECT_EQ(served.load(), 1);

    // Replaced after its request went out: cancelled. Two images waiting for one answer: the
    // request goes on for the one that still waits.
    run(runtime, "heard = []; var two = watched(), three = watched(), four = watched();"
                 "two.src = base + '/held/two.png';"
                 "three.src = four.src = base + '/held/shared.png';");
    ASSERT_TRUE(pumpFrames([&] {
        return server.hitCount("/held/two.png") == 1 && server.hitCount("/held/shared.png") == 1;
    }));
    EXPECT_EQ(runtime->network->liveRequests(), 2u);
    run(runtime, "two.src = base + '/many/two.png'; three.src = base + '/many/three.png';");
    ASSERT_TRUE(
        pumpFrames([&] { return eval("heard.length") == "2" && runtime->network->liveRequests() == 1; }))
        << eval("heard.join()") << " " << runtime->network->liveRequests();
    gate->open();
    ASSERT_TRUE(pumpFrames([&] { return eval("heard.length") == "3"; }));
    EXPECT_EQ(eval("heard.sort().join()"), "load /held/shared.png,load /many/three.png,load /many/two.png");
    EXPECT_EQ(served.load(), 3);
}

// A synchronous GET with a range of the page's own is answered in memory, as an
// asynchronous one is: it hears the server's 206 with its part, from a server that answers
// a range whatever the validators and from one that answers 304 to them (the cache's
// validators never go with it), and the stored copy stays whole for a plain GET, in this
// run and the next.
TEST_F(WebGameNetTest, ASynchronousRangeHearsItsPartAndTheStoredCopyStaysWhole) {
    server.get("/digits", testsupport::tenBytesWithRanges("\"d1\"", false));
    server.get("/digits-304", testsupport::tenBytesWithRanges("\"d1\"", true));
    const std::string script = "function get(path, range) {"
                               "  var x = new XMLHttpRequest();"
                               "  x.open('GET', '" + server.baseUrl() + "' + path, false);"
                               "  if (range) x.setRequestHeader('Range', 'bytes=0-4');"
                               "  x.send();"
                               "  return x.status + ' ' + x.responseText + ' ' + x.getResponseHeader('Content-Length');"
                               "}";
    startBlank();
    run(runtime, script + "['/digits', '/digits-304'].forEach(function (path) {"
                          "  record(path + ': ' + [get(path), get(path, true), get(path)].join(', '));"
                          "});");
    EXPECT_EQ(records(), (std::vector<std::string>{"/digits: 200 0123456789 10, 206 01234 5, 200 0123456789 10",
                                                   "/digits-304: 200 0123456789 10, 206 01234 5, 200 0123456789 10"}));
    startBlank();
    run(runtime, script + "record(get('/digits') + ', ' + get('/digits-304'));");
    EXPECT_EQ(records(), (std::vector<std::string>{"200 0123456789 10, 200 0123456789 10"}));
}

// A page that keeps its own copy and asks the server whether it changed (its own
// If-None-Match, asynchronous or synchronous) hears the 304 as it came, with no body; the
// runtime's own revalidation of a plain GET still answers 200 from its copy, without the
// cache's bookkeeping fields.
TEST_F(WebGameNetTest, XhrConditionsOfThePageHearTheServersNotModified) {
    std::mutex mutex;
    std::vector<std::string> asked;
    server.get("/own", [&](const devserver::Request& request, devserver::Response& response) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            asked.push_back(request.header("If-None-Match"));
        }
        response.setHeader("ETag", "\"v7\"");
        response.setHeader("Cache-Control", "no-cache");
        if (request.header("If-None-Match") == "\"v7\"") {
            response.status = 304;
            return;
        }
        response.body = "hello";
    });
    startBlank();
    run(runtime, "var own = '" + server.baseUrl() + "/own';"
                 "function get(headers, then) {"
                 "  var x = new XMLHttpRequest();"
                 "  x.open('GET', own);"
                 "  for (var name in headers) x.setRequestHeader(name, headers[name]);"
                 "  x.onload = function () { then(x); };"
                 "  x.send();"
                 "}"
                 "function said(x) { return x.status + ' \"' + x.responseText + '\"'; }"
                 "get({}, function (first) {"
                 "  var tag = first.getResponseHeader('ETag');"
                 "  record('first ' + said(first));"
                 "  get({ 'If-None-Match': tag }, function (mine) {"
                 "    record('own ' + said(mine));"
                 "    var sync = new XMLHttpRequest();"
                 "    sync.open('GET', own, false);"
                 "    sync.setRequestHeader('If-None-Match', tag);"
                 "    sync.send();"
                 "    record('own synchronous ' + said(sync));"
                 "    get({}, function (plain) {"
                 "      record('plain ' + said(plain) + ' ' + /nimbo-/i.test(plain.getAllResponseHeaders()));"
                 "    });"
                 "  });"
                 "});");
    ASSERT_TRUE(recorded(4)) << records().size();
    EXPECT_EQ(records(), (std::vector<std::string>{"first 200 \"hello\"", "own 304 \"\"", "own synchronous 304 \"\"",
                                                   "plain 200 \"hello\" false"}));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(asked, (std::vector<std::string>{"", "\"v7\"", "\"v7\"", "\"v7\""}));
}

TEST_F(WebGameNetTest, WebSocketEchoesOnLoopbackAndClosesWithTheGivenCode) {
    startBlank();
    run(runtime, "var socket = new WebSocket('" + server.webSocketUrl() + "');"
                 "record('state ' + socket.readyState);"
                 "socket.onopen = function () { record('open'); socket.send('hello'); };"
                 "socket.onmessage = function (e) {"
                 "  if (typeof e.data === 'string') {"
                 "    record('text ' + e.data + ' ' + e.origin);"
                 "    socket.send(new DataView(new Uint8Array([1, 2, 3]).buffer));"
                 "  } else {"
                 "    record('bytes ' + new Uint8Array(e.data).join(','));"
                 "    socket.close(4000, 'done');"
                 "  }"
                 "};"
                 "socket.onclose = function (e) {"
                 "  record('close ' + e.code + ' [' + e.reason + '] ' + e.wasClean + ' ' + socket.readyState);"
                 "};");
    ASSERT_TRUE(recorded(5)) << records().size();
    // The echo answers the close with its code.
    std::vector<std::string> expected = {"state 0", "open", "text hello local", "bytes 1,2,3", "close 4000 [] true 3"};
    EXPECT_EQ(records(), expected);
}

// bufferedAmount counts the bytes of the messages sent and not yet written (text as UTF-8):
// it rises with each send (a server that reads nothing yet keeps them in the client), falls
// to 0 as they go out once it reads, and after close() counts what send adds, which never
// goes out.
TEST_F(WebGameNetTest, WebSocketBufferedAmountCountsWhatIsNotYetWritten) {
    testsupport::StalledWebSocket stalled;
    startBlank();
    run(runtime, "var socket = new WebSocket('" + stalled.url() + "'), size = 8 << 20;"
                 "socket.onopen = function () {"
                 "  var before = socket.bufferedAmount;"
                 "  socket.send(new Uint8Array(size)); socket.send('h\\u00e9llo \\ud83d\\ude00');"
                 "  record('sent ' + before + ' ' + (socket.bufferedAmount - size));"
                 "  (function wait() {"
                 "    if (socket.bufferedAmount > 0) return requestAnimationFrame(wait);"
                 "    record('written ' + socket.bufferedAmount);"
                 "    socket.close();"
                 "    socket.send('abc');"
                 "    record('closing ' + socket.bufferedAmount);"
                 "  })();"
                 "};"
                 "socket.onclose = function () {"
                 "  socket.send(new Uint16Array(2));"
                 "  record('closed ' + socket.bufferedAmount);"
                 "};");
    ASSERT_TRUE(recorded(1)) << ::testing::PrintToString(records());
    stalled.release();
    ASSERT_TRUE(recorded(4)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"sent 0 11", "written 0", "closing 3", "closed 7"}));
}

// Sockets end as the web reports it: a server's close code and reason (a kick is not a
// normal close), not clean when the server drops the connection without reading our
// answer to its close frame or resets it right after its close frame, a cut or refused connection as 1006 and not clean, a server
// that breaks the protocol as an error then 1006; a message the server sends after
// close() and before its close frame is dropped. The subprotocol the server chose is
// `protocol`. What the
// web refuses throws: a bad address or subprotocol list (SyntaxError), send() while
// connecting (InvalidStateError), a close code a page may not send (InvalidAccessError), a
// reason past 123 bytes (SyntaxError).
TEST_F(WebGameNetTest, WebSocketsEndAndRefuseAsTheWebReportsThem) {
    const std::string base = server.webSocketUrl();
    startBlank();
    run(runtime, "var events = {}, open = 0;"
                 "function watch(name, url, protocols, then) {"
                 "  var s = protocols === undefined ? new WebSocket(url) : new WebSocket(url, protocols), seen = [];"
                 "  events[name] = seen; open++;"
                 "  s.onopen = function () { seen.push('open' + (s.protocol ? ' ' + s.protocol : '')); if (then) then(s); };"
                 "  s.onmessage = function (e) { seen.push('message ' + e.data); };"
                 "  s.onerror = function () { seen.push('error'); };"
                 "  s.onclose = function (e) {"
                 "    seen.push('close ' + e.code + ' [' + e.reason + '] ' + e.wasClean);"
                 "    if (--open === 0) Object.keys(events).sort().forEach(function (n) { record(n + ': ' + events[n].join(', ')); });"
                 "  };"
                 "  return s;"
                 "}"
                 "function thrown(fn) { try { fn(); return 'none'; } catch (e) { return e.name; } }"
                 "watch('kick', '" + base + "/close/4001/kicked');"
                 "watch('slam', '" + base + "/slam/4002');"
                 "watch('reset', '" + base + "/reset/4003');"
                 "watch('cut', '" + base + "/cut');"
                 "watch('refused', 'ws://127.0.0.1:1/');"
                 "watch('late', '" + base + "/late', undefined, function (s) {"
                 "  s.close(4000, 'done'); s.close(4001, 'again');"
                 "});"
                 "watch('bad', '" + base + "/bad');"
                 "watch('proto', '" + base + "/echo?protocol=b', ['a', 'b'], function (s) {"
                 "  record('codes: ' + [thrown(function () { s.close(999); }), thrown(function () { s.close(2000, 'x'); }),"
                 "    thrown(function () { s.close(1000, new Array(125).join('x')); }),"
                 "    thrown(function () { s.close(1000, new Array(43).join('\\u4e2d')); })].join());"
                 "  s.close(1000, new Array(124).join('x'));"
                 "});"
                 "var early = watch('early', '" + base + "/echo');"
                 "record('early: ' + thrown(function () { early.send('x'); }));"
                 "early.close();"
                 "record('made: ' + ['ftp://h/', 'ws://', 'ws://:80/', 'wss://h:99999/', 'ws://h/#x', 'ws://h/x#'].map(function (u) {"
                 "  return thrown(function () { new WebSocket(u); }); }).join() + ' ' +"
                 "  thrown(function () { new WebSocket('ws://h/', ['a', 'a']); }) + ' ' +"
                 "  thrown(function () { new WebSocket('ws://h/', 'two words'); }));"
                 "var named = new WebSocket('HTTP://LocalHost:80/x?y'); record('url: ' + named.url); named.close();");
    ASSERT_TRUE(recorded(13)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "early: InvalidStateError",
                             "made: SyntaxError,SyntaxError,SyntaxError,SyntaxError,SyntaxError,SyntaxError SyntaxError "
                             "SyntaxError",
                             "url: ws://localhost/x?y",
                             "codes: InvalidAccessError,InvalidAccessError,SyntaxError,SyntaxError",
                             "bad: open, error, close 1006 [] false",
                             "cut: open, message bye, close 1006 [] false",
                             "early: error, close 1006 [] false",
                             "kick: open, close 4001 [kicked] true",
                             "late: open, close 4000 [] true",
                             "proto: open b, close 1000 [] true",
                             "refused: error, close 1006 [] false",
                             "reset: open, close 4003 [] false",
                             "slam: open, close 4002 [] false",
                         }));
    for (const char* seen : {"offered a, b", "close 4001 ", "close 4000 done", "close 1002 "}) {
        EXPECT_TRUE(pumpUntil([&] {
            std::vector<std::string> log = server.webSocketLog();
            return std::find(log.begin(), log.end(), seen) != log.end();
        })) << seen << " " << ::testing::PrintToString(server.webSocketLog());
    }
}

// Keys that differ only in a lone surrogate stay two keys in the next run too.
TEST_F(WebGameNetTest, LocalStorageSurvivesANewRuntimeAndSessionStorageDoesNot) {
    startBlank();
    run(runtime, "localStorage.setItem('best', 42); localStorage.setItem('gone', 'x'); localStorage.removeItem('gone');"
                 "localStorage.setItem('k\\ud800', 'low'); localStorage.setItem('k\\udbff', 'high');"
                 "sessionStorage.setItem('turn', '1');"
                 "record(localStorage.getItem('best') + ' ' + typeof localStorage.getItem('best') + ' ' +"
                 "       localStorage.getItem('gone') + ' ' + localStorage.length + ' ' + localStorage.key(0) + ' ' +"
                 "       sessionStorage.getItem('turn') + ' ' + sessionStorage.length);");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0], "42 string null 3 best 1 1");
    // The next run reads the store from its file, as after a restart of the app.
    foundation::UserDefaults::resetForTesting();
    startBlank();
    run(runtime, "var units = [];"
                 "for (var i = 0; i < localStorage.length; i++) {"
                 "  var k = localStorage.key(i); if (k.length === 2) units.push(k.charCodeAt(1).toString(16));"
                 "}"
                 "record(localStorage.getItem('best') + ' ' + localStorage.getItem('k\\ud800') + ' ' +"
                 "       localStorage.getItem('k\\udbff') + ' ' + units.sort().join());");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0], "42 low high d800,dbff");
}

// The keys a page set, in the order first set: a value set again keeps its key's place, a
// removed key leaves the list and comes back at its end, a quota refusal adds none. The
// items are the storage's own properties, to read, set, delete and list, as on the web.
TEST_F(WebGameNetTest, StorageKeysKeepTheOrderTheyWereFirstSetIn) {
    startBlank();
    for (const char* store : {"localStorage", "sessionStorage"}) {
        run(runtime, std::string("var s = ") + store + ";"
                     "function list() { var out = []; for (var i = 0; i < s.length; i++) out.push(s.key(i)); return out.join(); }"
                     "['a', 'b', 'c', 'd'].forEach(function (k) { s.setItem(k, k); });"
                     "s.setItem('a', 'again'); s.removeItem('b'); s.removeItem('none'); s.setItem('b', 'back');"
                     "try { s.setItem('huge', new Array(11 * 1024 * 1024).join('x')); } catch (e) {}"
                     "var before = list() + ' ' + s.key(3) + ' ' + s.key(4) + ' ' +"
                     // Indexes as the web converts them; the items as the object's properties.
                     "    [s.key(1.9), s.key('0'), s.key(NaN), s.key(-1)].join('/') + ' ' + Object.keys(s).join() + ' ' +"
                     "    s.a + ' ' + ('b' in s) + ' ' + ('huge' in s) + ' ' + s.huge;"
                     "s.e = 5; delete s.c;"
                     "var after = Object.keys(s).join() + ' ' + s.getItem('e') + ' ' + JSON.stringify(s); s.clear();"
                     "record(before + ' | ' + after + ' | ' + s.length + ' ' + s.key(0));");
    }
    std::vector<std::string> expected(
        2, "a,c,d,b b null c/a/a/ a,c,d,b again true false undefined | "
           "a,d,b,e 5 {\"a\":\"again\",\"d\":\"d\",\"b\":\"back\",\"e\":\"5\"} | 0 null");
    EXPECT_EQ(records(), expected);
}

// Each store takes 10,240 KiB of keys and values; a write past that throws the web's
// QuotaExceededError and changes nothing, while writes that do not grow the store go on.
TEST_F(WebGameNetTest, StoragePastItsQuotaThrowsQuotaExceededError) {
    startBlank();
    for (const char* store : {"localStorage", "sessionStorage"}) {
        run(runtime, std::string("var s = ") + store + ", big = new Array(6 * 1024 * 1024 + 1).join('x');"
                     "s.setItem('a', big);"
                     "try { s.setItem('b', big); record('stored'); }"
                     "catch (e) { record([e.name, e.code, e instanceof DOMException, String(s.getItem('b'))].join(' ')); }"
                     "s.setItem('a', 'small'); s.setItem('b', big);"
                     "record(s.getItem('a') + ' ' + s.getItem('b').length);"
                     "s.clear();");
    }
    std::vector<std::string> expected = {"QuotaExceededError 22 true null", "small 6291456",
                                         "QuotaExceededError 22 true null", "small 6291456"};
    EXPECT_EQ(records(), expected);
}

TEST_F(WebGameNetTest, IndexedDbStoresAndReadsRecordsThroughRequests) {
    startBlank();
    run(runtime, "var open = indexedDB.open('save', 1);"
                 "open.onupgradeneeded = function (e) {"
                 "  record('upgrade');"
                 "  e.target.result.createObjectStore('level', { keyPath: 'id' });"
                 "};"
                 "open.onsuccess = function () {"
                 "  var db = open.result;"
                 "  var tx = db.transaction(['level'], 'readwrite');"
                 "  var store = tx.objectStore('level');"
                 "  store.put({ id: 1, name: 'first' });"
                 "  store.put({ id: 2, name: 'second' });"
                 "  tx.oncomplete = function () {"
                 "    var read = db.transaction(['level']).objectStore('level');"
                 "    read.get(2).onsuccess = function (g) { record('get ' + g.target.result.name); };"
                 "    read.count().onsuccess = function (c) { record('count ' + c.target.result); };"
                 "    var names = [];"
                 "    read.openCursor().onsuccess = function (c) {"
                 "      var cursor = c.target.result;"
                 "      if (cursor) { names.push(cursor.value.name); cursor.continue(); }"
                 "      else record('cursor ' + names.join(','));"
                 "    };"
                 "  };"
                 "};");
    ASSERT_TRUE(recorded(4)) << records().size();
    std::vector<std::string> expected = {"upgrade", "get second", "count 2", "cursor first,second"};
    EXPECT_EQ(records(), expected);
}

// A record comes back with the types and the properties it was stored with.
TEST_F(WebGameNetTest, IndexedDbRecordsKeepTheirTypesAndFields) {
    startBlank();
    run(runtime, "var open = indexedDB.open('types', 1);"
                 "open.onupgradeneeded = function (e) {"
                 "  e.target.result.createObjectStore('s', { keyPath: 'id' });"
                 "};"
                 "open.onsuccess = function () {"
                 "  var db = open.result;"
                 "  var tx = db.transaction(['s'], 'readwrite');"
                 "  var s = tx.objectStore('s');"
                 "  s.put({ id: 1, on: true, off: false, nan: NaN, low: -Infinity, text: 'NaN' });"
                 "  s.put({ id: 2, other: 'x' });"
                 "  tx.oncomplete = function () {"
                 "    var read = db.transaction(['s']).objectStore('s');"
                 "    read.get(1).onsuccess = function (g) {"
                 "      var r = g.target.result;"
                 "      var seen = [r.on, r.off, Number.isNaN(r.nan), r.low, typeof r.text, 'other' in r];"
                 "      record(seen.join(' '));"
                 "    };"
                 "    read.getAll().onsuccess = function (g) { record(JSON.stringify(g.target.result[1])); };"
                 "  };"
                 "};");
    ASSERT_TRUE(recorded(2)) << records().size();
    std::vector<std::string> expected = {"true false true -Infinity string false",
                                         "{\"id\":2,\"other\":\"x\"}"};
    EXPECT_EQ(records(), expected);
}

// A record comes back in the next run as the web's structured clone keeps it: numbers to
// the last bit, null, nested objects, arrays (with their holes and own properties), typed
// arrays over their buffers, Dates, Maps, Sets, Blobs with their bytes, Errors, RegExps,
// wrapper objects, ImageData, undefined and shared and cyclic references; a put replaces
// the record; what cannot be cloned (a function, a weak map, a promise, a symbol, an
// element) throws DataCloneError and stores nothing.
TEST_F(WebGameNetTest, IndexedDbRecordsComeBackAsStoredInTheNextRun) {
    std::mutex mutex;
    std::string posted;
    server.post("/blob", [&](const devserver::Request& request, devserver::Response&) {
        std::lock_guard<std::mutex> lock(mutex);
        posted = request.body;
    });
    const std::string values =
        "function values() {"
        "  var buffer = new Uint8Array([1, 2, 3, 250, 0, 7]).buffer, shared = {n: 1}, cycle = {name: 'o'};"
        "  cycle.self = cycle;"
        "  return {id: 1, sum: 0.1 + 0.2, safe: Number.MAX_SAFE_INTEGER, id17: 12345678901234567, pi: Math.PI,"
        "    tiny: Number.MIN_VALUE, huge: Number.MAX_VALUE, negZero: -0, big: 1e21, small: 1e-7, nan: NaN,"
        "    nil: null, nested: {a: {b: [1, 'two', {c: true}]}, 'k y': -2.5}, list: [1, null, undefined, [], {}],"
        "    bytes: new Uint8Array([0, 255, 128]), floats: new Float32Array([1.5, -0.25]),"
        "    view: new Int16Array(buffer, 2, 2), raw: buffer, when: new Date(1700000000123), bad: new Date(NaN),"
        "    map: new Map([['a', 1], [2, {x: 'y'}]]), set: new Set([1, 'x']), none: undefined,"
        "    twice: [shared, shared], cycle: cycle, text: 'clone:{}',"
        "    blob: new Blob(['h\\u00e9', new Uint8Array([0, 255])], {type: 'Text/Plain'}), err: new RangeError('far'),"
        "    regex: /a+b/gi, num: new Number(5), str: new String('s'), flag: new Boolean(false), sparse: sparse(),"
        "    image: new ImageData(new Uint8ClampedArray([1, 2, 3, 4]), 1, 1)};"
        "}"
        "function sparse() { var a = [1, , 3]; a.extra = 'x'; a.length = 5; return a; }"
        "function same(a, b) {"
        "  var kind = Object.prototype.toString.call(a);"
        "  if (kind !== Object.prototype.toString.call(b)) return false;"
        "  if (typeof a !== 'object' || a === null) return Object.is(a, b);"
        "  if (a instanceof Date) return Object.is(a.getTime(), b.getTime());"
        "  if (a instanceof ArrayBuffer) return same(Array.from(new Uint8Array(a)), Array.from(new Uint8Array(b)));"
        "  if (ArrayBuffer.isView(a))"
        "    return a.byteOffset === b.byteOffset && same(a.buffer, b.buffer) && same(Array.from(a), Array.from(b));"
        "  if (a instanceof Map || a instanceof Set) return same(Array.from(a), Array.from(b));"
        "  if (a instanceof Blob) return b instanceof Blob && a.type === b.type && a.size === b.size;"
        "  if (a instanceof Error || a instanceof RegExp)"
        "    return Object.getPrototypeOf(a) === Object.getPrototypeOf(b) && String(a) === String(b);"
        "  if (/Number|String|Boolean/.test(kind)) return Object.is(a.valueOf(), b.valueOf());"
        "  if ((a instanceof ImageData) !== (b instanceof ImageData)) return false;"
        "  if (Array.isArray(a) && a.length !== b.length) return false;"
        "  var keys = Object.keys(a);"
        "  return keys.join() === Object.keys(b).join() && keys.every(function (k) {"
        "    return k === 'self' || same(a[k], b[k]);"
        "  });"
        "}"
        "function openStore(then) {"
        "  var open = indexedDB.open('clones', 1);"
        "  open.onupgradeneeded = function (e) { e.target.result.createObjectStore('s', { keyPath: 'id' }); };"
        "  open.onsuccess = function () { then(open.result); };"
        "}";
    startBlank();
    run(runtime, values +
                 "openStore(function (db) {"
                 "  var s = db.transaction(['s'], 'readwrite').objectStore('s');"
                 "  record([function () {}, new WeakMap(), Promise.resolve(), Symbol('s'), document.createElement('div')]"
                 "    .map(function (v) {"
                 "      try { s.put({id: 2, x: v}); return 'stored'; } catch (e) { return e.name; }"
                 "    }).join());"
                 "  s.put({id: 1, stale: 'gone'});"
                 "  s.put(values()).onsuccess = function () { record('stored'); };"
                 "  s.transaction.oncomplete = function () { record('complete'); };"
                 "});");
    ASSERT_TRUE(recorded(3)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "DataCloneError,DataCloneError,DataCloneError,DataCloneError,DataCloneError", "stored",
                             "complete"}));
    startBlank();
    run(runtime, values +
                 "openStore(function (db) {"
                 "  var s = db.transaction(['s']).objectStore('s'), expected = values();"
                 "  s.get(1).onsuccess = function (g) {"
                 "    var r = g.target.result;"
                 "    var wrong = Object.keys(expected).filter(function (k) { return !same(expected[k], r[k]); });"
                 "    record('wrong: ' + wrong.join() + ' | extra: ' + Object.keys(r).filter(function (k) {"
                 "      return !(k in expected); }).join() + ' | ' + ('none' in r) + ' ' + (r.cycle.self === r.cycle) +"
                 "      ' ' + (r.twice[0] === r.twice[1]) + ' ' + (r.view.buffer === r.raw) + ' ' + r.sum + ' ' + r.id17 +"
                 "      ' ' + r.blob.type + ' ' + (1 in r.sparse) + ' ' + Array.from(r.image.data));"
                 // The Blob's bytes, as a request sends them.
                 "    var x = new XMLHttpRequest();"
                 "    x.open('POST', '" + server.baseUrl() + "/blob');"
                 "    x.onload = function () { record('sent'); };"
                 "    x.send(r.blob);"
                 "  };"
                 "  s.count().onsuccess = function (c) { record('count ' + c.target.result); };"
                 "});");
    ASSERT_TRUE(recorded(3)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "wrong:  | extra:  | true true true true 0.30000000000000004 12345678901234568 "
                             "text/plain false 1,2,3,4",
                             "count 1", "sent"}));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(posted, std::string("h\xC3\xA9\x00\xFF", 5));
}

// A store without a key path keeps a value given with its key as that value: get, getAll
// and cursors give it back alone, in this run and the next (the key stays out of it, also
// from a value with properties named as the key column), in key order, cursors give the
// key, and a put replaces the value. A value given without a key there is refused.
TEST_F(WebGameNetTest, IndexedDbValuesGivenWithTheirKeyComeBackAsThemselves) {
    const std::string openStore =
        "function openStore(then) {"
        "  var open = indexedDB.open('outofline', 1);"
        "  open.onupgradeneeded = function (e) { e.target.result.createObjectStore('s'); };"
        "  open.onsuccess = function () { then(open.result); };"
        "}";
    startBlank();
    run(runtime, openStore +
                 "openStore(function (db) {"
                 "  var s = db.transaction(['s'], 'readwrite').objectStore('s');"
                 "  s.put({id: 'own', value: 'mine', n: [1, 2]}, 1); s.put('text', 'two'); s.add(0.1 + 0.2, 3);"
                 "  s.put(null, 4); s.put([1, {a: true}], 5); s.put('first', 6);"
                 "  try { s.add({id: 9, value: ['old']}); } catch (e) { record(e.name); }"
                 "  s.put('x', 6).onsuccess = function (e) { record('put ' + e.target.result); };"
                 "  s.transaction.oncomplete = function () { record('complete'); };"
                 "});");
    ASSERT_TRUE(recorded(3)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"DataError", "put 6", "complete"}));
    startBlank();
    run(runtime, openStore +
                 "function walk(request, name) {"
                 "  var seen = [];"
                 "  request.onsuccess = function (e) {"
                 "    var cursor = e.target.result;"
                 "    if (!cursor) return record(name + ' ' + seen.join(' '));"
                 "    seen.push(JSON.stringify(cursor.key) + (cursor.value === undefined ? '' : '=' + JSON.stringify(cursor.value)));"
                 "    cursor.continue();"
                 "  };"
                 "}"
                 "openStore(function (db) {"
                 "  var s = db.transaction(['s']).objectStore('s');"
                 "  s.get(1).onsuccess = function (g) { record('get ' + JSON.stringify(g.target.result)); };"
                 "  s.get(4).onsuccess = function (g) { record('null ' + g.target.result); };"
                 "  s.getAll().onsuccess = function (g) { record('all ' + JSON.stringify(g.target.result)); };"
                 "  walk(s.openCursor(), 'cursor');"
                 "  walk(s.openKeyCursor(), 'keys');"
                 "});");
    ASSERT_TRUE(recorded(5)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "get {\"id\":\"own\",\"value\":\"mine\",\"n\":[1,2]}",
                             "null null",
                             "all [{\"id\":\"own\",\"value\":\"mine\",\"n\":[1,2]},0.30000000000000004,null,"
                             "[1,{\"a\":true}],\"x\",\"text\"]",
                             "cursor 1={\"id\":\"own\",\"value\":\"mine\",\"n\":[1,2]} "
                             "3=0.30000000000000004 4=null 5=[1,{\"a\":true}] 6=\"x\" \"two\"=\"text\"",
                             "keys 1 3 4 5 6 \"two\""}));
}

TEST_F(WebGameNetTest, IndexedDbVersionsAreWholeNumbersUpToTwoToTheFiftyThree) {
    startBlank();
    run(runtime, "[0, -1, NaN, Math.pow(2, 53), 'x'].forEach(function (v) {"
                 "  try { indexedDB.open('save', v); record('opened ' + v); } catch (e) { record(e.name); }"
                 "});"
                 "var big = indexedDB.open('save', Math.pow(2, 40) + 0.5);"
                 "big.onupgradeneeded = function (e) { record('upgrade ' + e.newVersion); };"
                 "big.onsuccess = function () { record('version ' + big.result.version); };");
    ASSERT_TRUE(recorded(7)) << records().size();
    std::vector<std::string> expected = {"TypeError", "TypeError", "TypeError", "TypeError", "TypeError",
                                         "upgrade 1099511627776", "version 1099511627776"};
    EXPECT_EQ(records(), expected);
}

// Page helpers of the IndexedDB tests: open(name, version, upgrade(db, event), then(db)),
// and watch(transaction, name, seen), which records the name and what the transaction and
// its requests heard (`seen`) once it completes or aborts; ask(request, seen, label) adds
// a request's outcome to it.
const char* kIndexedDbHelpers =
    "function open(name, version, upgrade, then) {"
    "  var r = version === undefined ? indexedDB.open(name) : indexedDB.open(name, version);"
    "  r.onupgradeneeded = function (e) { upgrade(r.result, e); };"
    "  r.onsuccess = function () { then(r.result); };"
    "  r.onerror = function () { record('open ' + name + ' ' + version + ': ' + r.error.name); };"
    "}"
    "function watch(tx, name, seen) {"
    "  tx.oncomplete = function () { seen.push('complete'); record(name + ': ' + seen.join(', ')); };"
    "  tx.onabort = function () {"
    "    seen.push('abort ' + (tx.error && tx.error.name)); record(name + ': ' + seen.join(', '));"
    "  };"
    "}"
    "function ask(request, seen, label) {"
    "  request.onsuccess = function () { seen.push(label + ' ' + request.result); };"
    "  request.onerror = function () { seen.push(label + ' ' + request.error.name); };"
    "  return request;"
    "}";

// A transaction keeps all its writes or none, in this run and the next: abort() undoes what
// its requests wrote and fires "abort", never "complete", its pending requests hearing
// AbortError; a request that fails (an add of a key that is taken: ConstraintError) aborts
// its transaction unless the page prevents it, and so does a listener that throws; a write
// in a readonly transaction throws ReadOnlyError.
TEST_F(WebGameNetTest, IndexedDbTransactionsKeepAllTheirWritesOrNone) {
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) +
                 "open('tx', 1, function (db) { db.createObjectStore('s', {keyPath: 'id'}); }, function (db) {"
                 "  var t1 = db.transaction('s', 'readwrite'), e1 = [];"
                 "  watch(t1, 'kept', e1);"
                 "  ask(t1.objectStore('s').put({id: 1, v: 'first'}), e1, 'put');"
                 "  var t2 = db.transaction('s', 'readwrite'), e2 = [], s2 = t2.objectStore('s');"
                 "  watch(t2, 'aborted', e2);"
                 "  ask(s2.put({id: 2, v: 'gone'}), e2, 'put').onsuccess = function () { e2.push('put 2'); t2.abort(); };"
                 "  ask(s2.put({id: 1, v: 'changed'}), e2, 'change');"
                 "  var t3 = db.transaction('s', 'readwrite'), e3 = [], s3 = t3.objectStore('s');"
                 "  watch(t3, 'failed', e3);"
                 "  t3.onerror = function (e) { e3.push('heard ' + e.target.error.name); };"
                 "  ask(s3.put({id: 3}), e3, 'put');"
                 "  ask(s3.add({id: 1, v: 'again'}), e3, 'add');"
                 "  var t4 = db.transaction('s', 'readwrite'), e4 = [], s4 = t4.objectStore('s');"
                 "  watch(t4, 'prevented', e4);"
                 "  ask(s4.add({id: 1}), e4, 'add').onerror = function (e) { e4.push('add prevented'); e.preventDefault(); };"
                 "  ask(s4.put({id: 4}), e4, 'put');"
                 "  var t5 = db.transaction('s', 'readwrite'), e5 = [];"
                 "  watch(t5, 'threw', e5);"
                 "  ask(t5.objectStore('s').put({id: 5}), e5, 'put').onsuccess = function () { throw new Error('page fault'); };"
                 "  var t6 = db.transaction('s');"
                 "  try { t6.objectStore('s').put({id: 6}); record('readonly stored'); } catch (e) { record(e.name); }"
                 "  t6.oncomplete = function () {"
                 "    try { t6.objectStore('s').get(1); } catch (e) { record('finished ' + e.name); }"
                 "  };"
                 "});");
    ASSERT_TRUE(recorded(7)) << ::testing::PrintToString(records());
    EXPECT_EQ(sorted(), (std::vector<std::string>{
                            "ReadOnlyError",
                            "aborted: put 2, change AbortError, abort null",
                            "failed: put 3, add ConstraintError, heard ConstraintError, abort ConstraintError",
                            "finished InvalidStateError",
                            "kept: put 1, complete",
                            "prevented: add prevented, put 4, complete",
                            "threw: abort AbortError",
                        }));
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) +
                 "open('tx', 1, null, function (db) {"
                 "  db.transaction('s').objectStore('s').getAll().onsuccess = function (e) {"
                 "    record(JSON.stringify(e.target.result));"
                 "  };"
                 "});");
    ASSERT_TRUE(recorded(1)) << ::testing::PrintToString(records());
    EXPECT_EQ(records()[0], "[{\"id\":1,\"v\":\"first\"},{\"id\":4}]");
}

// Keys are numbers, Dates, strings, binary data and arrays of keys, kept so that a get finds
// them and listed in the web's order (in this run and the next); anything else (NaN, null,
// an object, a boolean, an invalid Date, an array holding one of these, an array holding
// itself, arrays nested more than 2000 deep, as in browsers) throws DataError,
// as does a value without a key where the store has no key path and no generator. A
// generator gives 1, 2, ..., moves past the numbers the page gives itself, and goes on
// from there in the next run; a generated key goes into the value at its key path. A
// cursor's continue() is a request like the others: its next record comes after the results
// of the requests placed before it.
TEST_F(WebGameNetTest, IndexedDbKeysOfEveryKindAreFoundAndListedInOrder) {
    const std::string stores =
        "function stores(db) {"
        "  db.createObjectStore('k'); db.createObjectStore('auto', {autoIncrement: true});"
        "  db.createObjectStore('inline', {keyPath: 'id', autoIncrement: true});"
        "  db.createObjectStore('nested', {keyPath: 'a.b'});"
        "}"
        "function describe(key) {"
        "  if (key instanceof Date) return 'date ' + key.getTime();"
        "  if (key instanceof ArrayBuffer) return 'bytes ' + Array.from(new Uint8Array(key));"
        "  if (Array.isArray(key)) return '[' + key.map(describe).join('; ') + ']';"
        "  return typeof key + ' ' + key;"
        "}";
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) + stores +
                 "open('keys', 1, stores, function (db) {"
                 "  var tx = db.transaction(['k', 'auto', 'inline', 'nested'], 'readwrite'), seen = [];"
                 "  var k = tx.objectStore('k'), auto = tx.objectStore('auto');"
                 "  watch(tx, 'written', seen);"
                 "  function nest(depth) { var key = [1]; while (--depth) key = [key]; return key; }"
                 "  var cyclic = [1]; cyclic.push(cyclic);"
                 "  record([NaN, null, {}, true, new Date(NaN), [1, {}], undefined, cyclic, nest(2001)].map(function (key) {"
                 "    try { k.put('x', key); return 'stored'; } catch (e) { return e.name; }"
                 "  }).join() + ' ' + indexedDB.cmp(nest(2000), nest(1999)));"
                 "  k.put('number', 5); k.put('string', 'a'); k.put('date', new Date(1000));"
                 "  k.put('bytes12', new Uint8Array([1, 2]).buffer); k.put('bytes13', new Uint8Array([1, 3]));"
                 "  k.put('view12', new Uint8Array([0, 1, 2]).subarray(1)); k.put('array', [1, 'x', new Date(0)]);"
                 "  ask(auto.add('a'), seen, 'a'); ask(auto.add('b'), seen, 'b'); ask(auto.add('c', 10), seen, 'c');"
                 "  ask(auto.add('d'), seen, 'd');"
                 "  var inline = tx.objectStore('inline');"
                 "  inline.add({name: 'x'}); ask(inline.add({id: 7.5, name: 'y'}), seen, 'y');"
                 "  inline.get(1).onsuccess = function (e) { seen.push('generated ' + JSON.stringify(e.target.result)); };"
                 "  var nested = tx.objectStore('nested');"
                 "  nested.put({a: {b: 'deep'}, v: 1});"
                 "  try { nested.put({a: {}}); } catch (e) { seen.push('nested ' + e.name); }"
                 "});");
    ASSERT_TRUE(recorded(2)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "DataError,DataError,DataError,DataError,DataError,DataError,DataError,DataError,"
                             "DataError 1",
                             "written: nested DataError, a 1, b 2, c 10, d 11, y 7.5, "
                             "generated {\"id\":1,\"name\":\"x\"}, complete"}));
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) + stores +
                 "open('keys', 1, stores, function (db) {"
                 "  var tx = db.transaction(['k', 'auto', 'inline', 'nested'], 'readwrite'), seen = [];"
                 "  var k = tx.objectStore('k');"
                 "  watch(tx, 'read', seen);"
                 "  k.getAllKeys().onsuccess = function (e) { seen.push(e.target.result.map(describe).join(' | ')); };"
                 "  k.getAll().onsuccess = function (e) { seen.push(e.target.result.join()); };"
                 "  [new Date(1000), new Uint8Array([1, 3]).buffer, [1, 'x', new Date(0)], new Date(1001), '5', 5]"
                 "    .forEach(function (key) { ask(k.get(key), seen, describe(key)); });"
                 "  var back = [];"
                 "  k.openCursor(null, 'prev').onsuccess = function (e) {"
                 "    var cursor = e.target.result;"
                 "    if (!cursor) return seen.push('prev ' + back.join());"
                 "    back.push(cursor.value); cursor.continue();"
                 "  };"
                 "  ask(tx.objectStore('auto').add('e'), seen, 'e');"
                 "  ask(tx.objectStore('inline').add({}), seen, 'inline');"
                 "  tx.objectStore('nested').get('deep').onsuccess = function (e) {"
                 "    seen.push(JSON.stringify(e.target.result));"
                 "  };"
                 "  seen.push('cmp ' + [indexedDB.cmp(1, 'a'), indexedDB.cmp(new Date(0), 1), indexedDB.cmp([1], [1]),"
                 "    indexedDB.cmp('b', 'a'), indexedDB.cmp(2, 10)]);"
                 "});");
    ASSERT_TRUE(recorded(1)) << ::testing::PrintToString(records());
    EXPECT_EQ(records()[0],
              "read: cmp -1,1,0,1,-1, number 5 | date 1000 | string a | bytes 1,2 | bytes 1,3 | "
              "[number 1; string x; date 0], number,date,string,view12,bytes13,array, date 1000 date, "
              "bytes 1,3 bytes13, [number 1; string x; date 0] array, date 1001 undefined, string 5 undefined, "
              "number 5 number, e 12, inline 8, {\"a\":{\"b\":\"deep\"},\"v\":1}, "
              "prev array,bytes13,view12,string,date,number, complete");
}

// An IndexedDB error that nothing heard (no handler or listener on the request, its
// transaction or its database) is told on the console once, not once for every step of its
// way; one the page heard is not, nor are the AbortErrors of the requests an abort ended.
TEST_F(WebGameNetTest, IndexedDbErrorsNobodyHeardAreLoggedOnce) {
    testsupport::LogCapture log;
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) +
                 "open('errors', 1, function (db) { db.createObjectStore('s', {keyPath: 'id'}); }, function (db) {"
                 "  var t0 = db.transaction('s', 'readwrite');"
                 "  t0.objectStore('s').put({id: 1});"
                 "  t0.oncomplete = function () {"
                 "    var t1 = db.transaction('s', 'readwrite');"
                 "    t1.objectStore('s').add({id: 1});"
                 "    t1.onabort = function () {"
                 "      var t2 = db.transaction('s', 'readwrite');"
                 "      t2.objectStore('s').add({id: 1}).onerror = function (e) { record('heard ' + e.target.error.name); };"
                 "      t2.onabort = function () {"
                 "        var t3 = db.transaction('s', 'readwrite');"
                 "        t3.objectStore('s').put({id: 3});"
                 "        t3.abort();"
                 "        t3.onabort = function () { record('aborted'); };"
                 "      };"
                 "    };"
                 "  };"
                 "});");
    ASSERT_TRUE(recorded(2)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"heard ConstraintError", "aborted"}));
    EXPECT_EQ(log.count("JS:INFO", "unhandled error event"), 1) << log.dump();
}

// An upgrade sees the version the database had (in the next run too) and every store it
// has; an upgrade that aborts leaves the database as it was (its version and stores), and
// its open fails with AbortError; opening at a lower version fails with VersionError.
TEST_F(WebGameNetTest, IndexedDbUpgradesSeeTheStoredDatabaseAndAbortWhole) {
    const std::string names = "function names(db) { return Array.from(db.objectStoreNames).join(); }";
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) + names +
                 "open('up', 1, function (db, e) {"
                 "  record('upgrade ' + e.oldVersion + ' to ' + e.newVersion);"
                 "  db.createObjectStore('b'); db.createObjectStore('a', {keyPath: 'id'});"
                 "}, function (db) { record('opened ' + db.version + ' ' + names(db)); db.close(); });");
    ASSERT_TRUE(recorded(2)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"upgrade 0 to 1", "opened 1 a,b"}));
    startBlank();
    run(runtime, std::string(kIndexedDbHelpers) + names +
                 "open('up', 2, function (db, e) {"
                 "  record('upgrade ' + e.oldVersion + ' to ' + e.newVersion + ' ' + names(db));"
                 "  db.createObjectStore('c');"
                 "}, function (db) {"
                 "  record('opened ' + db.version + ' ' + names(db)); db.close();"
                 "  open('up', 3, function (db, e) {"
                 "    db.createObjectStore('d');"
                 "    e.target.transaction.objectStore('a').put({id: 1}).onsuccess = function () {"
                 "      e.target.transaction.abort();"
                 "    };"
                 "  }, function () { record('aborted upgrade opened'); });"
                 "  open('up', undefined, null, function (db) {"
                 "    record('then ' + db.version + ' ' + names(db));"
                 "    db.transaction('a').objectStore('a').count().onsuccess = function (e) {"
                 "      record('records ' + e.target.result);"
                 "      open('up', 1, null, function () { record('older opened'); });"
                 "    };"
                 "  });"
                 "});");
    ASSERT_TRUE(recorded(6)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"upgrade 1 to 2 a,b", "opened 2 a,b,c",
                                                   "open up 3: AbortError", "then 2 a,b,c", "records 0",
                                                   "open up 1: VersionError"}));
    // Deleting tells the version the database had; deleting it again, none.
    startBlank();
    run(runtime,
        "function remove(then) {"
        "  indexedDB.deleteDatabase('up').onsuccess = function (e) {"
        "    record(e.type + ' ' + e.oldVersion + ' ' + e.newVersion + ' ' + (e instanceof IDBVersionChangeEvent));"
        "    if (then) then();"
        "  };"
        "}"
        "remove(remove);");
    ASSERT_TRUE(recorded(2)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"success 2 null true", "success 0 null true"}));
}

// String keys keep every UTF-16 unit, lone surrogates included, in this run and the next:
// 'k\uD800', 'k\uDC00', 'k\uFFFD' and a surrogate pair are four keys, each found by get,
// counted and listed by a cursor as it was given, in the web's order (by code units); so are
// in-line keys, and the text of the records' properties. Keys without a lone surrogate are
// kept as text, as earlier versions kept them.
TEST_F(WebGameNetTest, IndexedDbStringKeysKeepEveryUnitAcrossRuns) {
    const std::string helpers =
        std::string(kIndexedDbHelpers) +
        "function units(s) { return s.split('').map(function (c) { return c.charCodeAt(0).toString(16); }).join('.'); }"
        "function stores(db) { db.createObjectStore('k'); db.createObjectStore('i', {keyPath: 'id'}); }";
    startBlank();
    run(runtime, helpers +
                 "open('lone', 1, stores, function (db) {"
                 "  var tx = db.transaction(['k', 'i'], 'readwrite'), seen = [];"
                 "  var k = tx.objectStore('k'), i = tx.objectStore('i');"
                 "  watch(tx, 'written', seen);"
                 "  k.put('high', 'k\\uD800'); k.put('low', 'k\\uDC00'); k.put('replacement', 'k\\uFFFD');"
                 "  k.put('pair', 'k\\uD83D\\uDE00'); k.put('plain', 'k');"
                 "  i.put({id: 'x\\uD800', name: 'n\\uDC00', 'p\\uD800': 1}); i.put({id: 'x\\uDC00', name: 'm'});"
                 "  k.count().onsuccess = function (e) { seen.push('count ' + e.target.result); };"
                 "});");
    ASSERT_TRUE(recorded(1)) << ::testing::PrintToString(records());
    EXPECT_EQ(records(), (std::vector<std::string>{"written: count 5, complete"}));
    startBlank();
    run(runtime, helpers +
                 "open('lone', 1, stores, function (db) {"
                 "  var tx = db.transaction(['k', 'i']), seen = [];"
                 "  var k = tx.objectStore('k'), i = tx.objectStore('i');"
                 "  watch(tx, 'read', seen);"
                 "  k.count().onsuccess = function (e) { seen.push('count ' + e.target.result); };"
                 "  ['k\\uD800', 'k\\uDC00', 'k\\uFFFD', 'k\\uD83D\\uDE00', 'k', 'k\\uDBFF'].forEach(function (key) {"
                 "    k.get(key).onsuccess = function (e) { seen.push(units(key) + ' ' + e.target.result); };"
                 "  });"
                 "  k.count('k\\uD800').onsuccess = function (e) { seen.push('one ' + e.target.result); };"
                 "  var listed = [];"
                 "  k.openCursor().onsuccess = function (e) {"
                 "    var cursor = e.target.result;"
                 "    if (!cursor) return seen.push('listed ' + listed.join(' '));"
                 "    listed.push(units(cursor.key) + '=' + cursor.value); cursor.continue();"
                 "  };"
                 "  i.get('x\\uD800').onsuccess = function (e) {"
                 "    var r = e.target.result;"
                 "    seen.push('inline ' + units(r.id) + ' ' + units(r.name) + ' ' + r['p\\uD800'] + ' ' + ('p\\uDC00' in r));"
                 "  };"
                 "  i.getAllKeys().onsuccess = function (e) { seen.push('inline keys ' + e.target.result.map(units).join(' ')); };"
                 "});");
    ASSERT_TRUE(recorded(1)) << ::testing::PrintToString(records());
    EXPECT_EQ(records()[0],
              "read: count 5, 6b.d800 high, 6b.dc00 low, 6b.fffd replacement, 6b.d83d.de00 pair, 6b plain, "
              "6b.dbff undefined, one 1, inline 78.d800 6e.dc00 1 false, inline keys 78.d800 78.dc00, "
              "listed 6b=plain 6b.d800=high 6b.d83d.de00=pair 6b.dc00=low 6b.fffd=replacement, complete");
}

TEST_F(WebGameNetTest, CanvasKeepsItsFirstContextKindAndTheFirstCanvasInThePageIsTheMainOne) {
    startBlank();
    run(runtime, "var c = document.createElement('canvas');"
                 "record('size ' + c.width + 'x' + c.height);"
                 "c.width = 300; c.height = 200;"
                 "var ctx = c.getContext('2d');"
                 "record('2d ' + (ctx !== null) + ' ' + (c.getContext('2d') === ctx) + ' ' + c.getContext('webgl') + ' ' +"
                 "       c.getContext('bogus'));"
                 "document.body.appendChild(c);"
                 "record('main ' + nimbo_native.getCanvasStyleLeft() + ' ' + c.width + 'x' + c.height);");
    ASSERT_EQ(records().size(), 3u);
    EXPECT_EQ(records()[0], "size 300x150");  // HTML's size until the page gives one
    EXPECT_EQ(records()[1], "2d true true null null");
    EXPECT_EQ(records()[2], "main 0 300x200");
}

// A transform the page takes off the game's canvas (none, an empty one, the identity, a
// whole turn) leaves it at its own box, unmirrored, as on the web, where it stayed at the
// size and mirroring the last transform gave it, and that transform's scale went on sizing
// the box at every later size.
TEST_F(WebGameNetTest, ATransformTakenOffTheCanvasLeavesItAtItsBox) {
    startBlank();
    run(runtime, "var c = document.createElement('canvas'); c.width = 200; c.height = 100;"
                 "document.body.appendChild(c);"
                 "function box(what) { record(what + ' ' + nimbo_native.getCanvasStyleWidth() + 'x' +"
                 "  nimbo_native.getCanvasStyleHeight()); }"
                 "['', 'none', 'matrix(1, 0, 0, 1, 0, 0)', 'rotate(360deg)'].forEach(function (off) {"
                 "  c.style.transform = 'matrix(0.5, 0, 0, 0.5, 10, 0)'; box('scaled');"
                 "  c.style.transform = off; box('off \\'' + off + '\\'');"
                 "});"
                 "c.style.width = '300px'; c.width = 400; box('styled');"
                 "c.style.transform = 'rotate(180deg)';");
    EXPECT_TRUE(nimbo::CanvasLayout::mirroredX());
    run(runtime, "c.style.transform = 'rotate(0deg)'; box('turned back');");
    EXPECT_FALSE(nimbo::CanvasLayout::mirroredX());
    EXPECT_FALSE(nimbo::CanvasLayout::mirroredY());
    const std::vector<std::string> expected = {
        "scaled 100x50", "off '' 200x100", "scaled 100x50", "off 'none' 200x100",
        "scaled 100x50", "off 'matrix(1, 0, 0, 1, 0, 0)' 200x100", "scaled 100x50",
        "off 'rotate(360deg)' 200x100", "styled 300x100", "turned back 300x100"};
    EXPECT_EQ(records(), expected);
}

TEST_F(WebGameNetTest, UrlsResolveAgainstTheirBase) {
    startBlank();
    const std::string base = url("dir/page.html?q=1#top");
    const std::pair<const char*, std::string> cases[] = {
        {"'a/b.png'", url("dir/a/b.png")},
        {"'../up.png?x=2'", url("up.png?x=2")},
        {"'/root/./c.js'", server.baseUrl() + "/root/c.js"},
        {"'?other'", url("dir/page.html?other")},
        {"'#frag'", url("dir/page.html?q=1#frag")},
        {"'//example.org/x'", "http://example.org/x"},
        {"'data:image/png;base64,AAAA'", "data:image/png;base64,AAAA"},
    };
    for (const auto& [relative, expected] : cases)
        EXPECT_EQ(eval("new URL(" + std::string(relative) + ", '" + base + "').href"), expected) << relative;
    // An element's URL property (and a URL's href) reads as a browser's parser leaves the
    // address (the results are a browser's): percent-encoded by part, the scheme and host in
    // lower case, dot segments resolved, default ports dropped, backslashes as slashes.
    const std::string root = server.baseUrl();
    const std::pair<const char*, std::string> written[] = {
        {"a b/\\u00fc.png?x y=\\u00e9&q=\\'\\\"<>`{}#f g<>`",
         url("a%20b/%C3%BC.png?x%20y=%C3%A9&q=%27%22%3C%3E`{}#f%20g%3C%3E%60")},
        {"HTTP://Example.ORG:80/a/./b/../c/%2e%2E/d", "http://example.org/a/d"},
        {"HTTPS://x.org:443", "https://x.org/"},
        {"../up\\\\back.png", root + "/up/back.png"},
        {"http://h/a/b/..", "http://h/a/"},
        {"data:Text/plain,A B", "data:Text/plain,A B"},
        {"Blob:http://h/x", "blob:http://h/x"},
        {"http://h:8080/p?a=%20b", "http://h:8080/p?a=%20b"},
        {"file:///C:/a b", "file:///C:/a%20b"},
        {"/x/%zz/{}", root + "/x/%zz/%7B%7D"},
        {" \\tHTTP://h/a\\tb\\r\\n/c.png\\n", "http://h/ab/c.png"},
    };
    for (const auto& [text, expected] : written) {
        const std::string given = "'" + std::string(text) + "'";
        EXPECT_EQ(eval("(function (img) { img.setAttribute('src', " + given + "); return img.src; })"
                       "(document.createElement('img'))"),
                  expected)
            << text;
        EXPECT_EQ(eval("new URL(" + given + ", location.href).href"), expected) << text;
    }
    EXPECT_EQ(eval("[new URL('" + base + "').pathname, new URL('" + base + "').search, new URL('" + base +
                   "').origin].join(' ')"),
              "/p/dir/page.html ?q=1 " + server.baseUrl());
    EXPECT_EQ(eval("(function () { try { new URL('relative'); return 'parsed'; } catch (e) { return e.name; } })()"),
              "TypeError");
    EXPECT_EQ(eval("new URL('x.png', document.baseURI).href"), url("x.png"));
    // An object URL is the page's: its URL's origin is the page's.
    EXPECT_EQ(eval("(function (u) { var parsed = new URL(u); return [u.indexOf('blob:' + location.origin + '/'),"
                   " parsed.protocol, parsed.origin === location.origin].join(' '); })"
                   "(URL.createObjectURL(new Blob(['x'])))"),
              "0 blob: true");
}

TEST_F(WebGameNetTest, AudioLoadsItsFileAndReportsEventsOnALaterTurn) {
    server.addStaticRoot("/sound", NIMBO_SOURCE_DIR "/tools/devserver/sample-game");
    startBlank();
    run(runtime, "var a = new Audio('" + server.baseUrl() + "/sound/tap.wav');"
                 "a.oncanplaythrough = function () { record('canplay ' + (a.duration > 0)); a.play(); };"
                 "a.onplay = function () { record('play ' + a.paused); a.pause(); };"
                 "a.onpause = function () { record('pause ' + a.paused); };"
                 "var b = new Audio('" + server.baseUrl() + "/sound/none.wav');"
                 "b.onerror = function () { record('missing error'); };");
    ASSERT_TRUE(recorded(4)) << records().size();
    std::vector<std::string> expected = {"canplay true", "missing error", "pause true", "play false"};
    EXPECT_EQ(sorted(), expected);
}

// A new src loads the new sound: the element plays it, and nothing of the old one (its
// events, its download) reaches the page any more.
TEST_F(WebGameNetTest, AudioTakesANewSourceAndPlaysIt) {
    server.addStaticRoot("/sound", NIMBO_SOURCE_DIR "/tools/devserver/sample-game");
    startBlank();
    run(runtime, "var base = '" + server.baseUrl() + "/sound/';"
                 "var a = new Audio(base + 'none.wav');"
                 "a.volume = 0.5;"
                 "a.onerror = function () { record('error ' + a.src.slice(base.length)); };"
                 "a.oncanplaythrough = function () { record('canplay ' + a.src.slice(base.length)); };"
                 "a.onplay = function () { record('play ' + a.src.slice(base.length) + ' ' + a.volume); };"
                 "a.src = base + 'tap.wav';"
                 "a.play();");
    ASSERT_TRUE(recorded(2)) << ::testing::PrintToString(records());
    for (int i = 0; i < 10; ++i) pumpFrames([] { return true; });
    EXPECT_EQ(sorted(), (std::vector<std::string>{"canplay tap.wav", "play tap.wav 0.5"}));
}

// What the web's audio objects refuse, they refuse here: a start or stop time that is not
// finite (TypeError) or below 0 (RangeError), a volume outside 0 to 1 (IndexSizeError) or
// not finite (TypeError); refused values change nothing. An element's src reads back as
// the address it resolved to.
TEST_F(WebGameNetTest, AudioRefusesTimesAndVolumesTheWebRefuses) {
    startBlank();
    run(runtime, "var context = new AudioContext(), audio = new Audio();"
                 "function attempt(fn) { try { fn(); return 'ok'; } catch (e) { return e.name; } }"
                 "function source() { var s = context.createBufferSource(); s.buffer = context.createBuffer(1, 10, 44100); return s; }"
                 "var started = source(); started.start(0);"
                 "record([attempt(function () { source().start(NaN); }), attempt(function () { source().start(Infinity); }),"
                 "        attempt(function () { source().start(-1); }), attempt(function () { source().start(0, -1); }),"
                 "        attempt(function () { source().start(0, 0, -0.5); }), attempt(function () { started.stop(-1); }),"
                 "        attempt(function () { started.stop(NaN); }), attempt(function () { source().start('0.5'); }),"
                 "        attempt(function () { started.start(0); })].join());"
                 "record([attempt(function () { audio.volume = 2; }), attempt(function () { audio.volume = -0.1; }),"
                 "        attempt(function () { audio.volume = NaN; }), audio.volume,"
                 "        attempt(function () { audio.volume = 0.25; }), audio.volume].join());"
                 // A volume reads back as set, muting keeps it, and a time must be finite.
                 "audio.volume = 0.333; var read = [audio.volume]; audio.muted = true; read.push(audio.volume);"
                 "audio.muted = false; read.push(audio.volume, attempt(function () { audio.currentTime = NaN; }),"
                 "  attempt(function () { audio.currentTime = Infinity; }), attempt(function () { audio.currentTime = 0; }));"
                 "record(read.join());"
                 "audio.src = 'sounds/tap.wav';"
                 "record(audio.src);");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "TypeError,TypeError,RangeError,RangeError,RangeError,RangeError,TypeError,ok,InvalidStateError",
                             "IndexSizeError,IndexSizeError,TypeError,1,ok,0.25", "0.333,0.333,0.333,TypeError,TypeError,ok",
                             url("sounds/tap.wav")}));
}

// The page's audio context: sound files fetched as bytes (or bytes the page made itself)
// decode into buffers of their length, a buffer source plays once and ends, stops on
// demand, and bytes that are no sound fail to decode.
TEST_F(WebGameNetTest, AudioContextDecodesFetchedSoundsAndPlaysThem) {
    server.addStaticRoot("/sound", NIMBO_SOURCE_DIR "/tools/devserver/sample-game");
    startBlank();
    run(runtime, "var ctx = new AudioContext();"
                 "record('state ' + ctx.state + ' ' + ctx.sampleRate + ' ' + (webkitAudioContext === AudioContext));"
                 "var gain = ctx.createGain(); gain.gain.value = 0.5; gain.connect(ctx.destination);"
                 "var x = new XMLHttpRequest();"
                 "x.open('GET', '" + server.baseUrl() + "/sound/tap.wav'); x.responseType = 'arraybuffer';"
                 "x.onload = function () {"
                 "  var copy = x.response.slice(0);"
                 "  ctx.decodeAudioData(x.response).then(function (buffer) {"
                 "    record('decoded ' + (buffer.duration > 0) + ' ' + buffer.sampleRate + ' ' + (buffer instanceof AudioBuffer));"
                 "    var source = ctx.createBufferSource(); source.buffer = buffer; source.connect(gain);"
                 "    source.onended = function (e) { record('ended ' + (e.target === source)); };"
                 "    source.start();"
                 "    try { source.start(); } catch (e) { record('again ' + e.name); }"
                 "  });"
                 "  ctx.decodeAudioData(copy, function (buffer) {"
                 "    record('copy decoded ' + (buffer.duration > 0));"
                 "    var looping = ctx.createBufferSource(); looping.buffer = buffer; looping.loop = true;"
                 "    looping.connect(ctx.destination); looping.start(0, 0.01);"
                 "    looping.addEventListener('ended', function () { record('stopped'); });"
                 "    looping.stop(ctx.currentTime + 0.05);"
                 "  });"
                 "  ctx.decodeAudioData(new Uint8Array([1, 2, 3]).buffer, null, function (e) { record('bad ' + e.name); })"
                 "    .catch(function () {});"
                 "};"
                 "x.send();"
                 "ctx.suspend().then(function () { record('suspended ' + ctx.state); return ctx.resume(); })"
                 "  .then(function () { record('resumed ' + ctx.state); });");
    ASSERT_TRUE(recorded(9)) << ::testing::PrintToString(records());
    std::vector<std::string> expected = {"again InvalidStateError", "bad EncodingError", "copy decoded true",
                                         "decoded true 44100 true", "ended true", "resumed running",
                                         "state running 44100 true", "stopped", "suspended suspended"};
    EXPECT_EQ(sorted(), expected);
}

TEST_F(WebGameNetTest, EngineFpsDisplaySendsItsLinesToTheFpsBoard) {
    startBlank();
    run(runtime, "var lines = [];"
                 "nimbo_native.sendFpsLog = function (text, level) { lines.push(level + ':' + text); };"
                 "nimbo = { FPSDisplay: function () {} };"
                 "nimbo.FPSDisplay.prototype.update = function () { throw new Error('drawn'); };"
                 "var shown = nimbo.FPSDisplay;"
                 "document.createElement('canvas').getContext('2d');"
                 "var display = new nimbo.FPSDisplay();"
                 "display.update(); display.updateInfo('i'); display.updateWarn('w'); display.updateError('e');"
                 "record((nimbo.FPSDisplay !== shown) + ' ' + lines.join(' '));");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0], "true 0:i 1:w 2:e");
}

}  // namespace
}  // namespace runtimetest
