// Requests, images, sockets, storage and canvas elements of the page environment, run in a
// runtime whose entry page and resources come from the dev server on 127.0.0.1. Scripts
// report what they see with record(text); frames run on the manual clock while the
// network answers in real time.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/tasks/AsyncTaskManager.h"
#include "tests/runtime/context/page/PageFixture.h"

namespace runtimetest {
namespace {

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
    bool recorded(size_t count) {
        return pumpFrames([&] { return records().size() >= count; });
    }
    std::vector<std::string> sorted() {
        std::vector<std::string> list = records();
        std::sort(list.begin(), list.end());
        return list;
    }
};

// GETs of one URL at the same time share a request; methods that change the resource never do.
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
                 "request('GET', '/data'); request('GET', '/data', null, 'arraybuffer');"
                 "request('PUT', '/item', 'a'); request('PUT', '/item', 'b');"
                 "request('DELETE', '/gone', 'x'); request('DELETE', '/gone', 'y');");
    ASSERT_TRUE(recorded(6)) << records().size();
    std::vector<std::string> expected = {
        "DELETE 200 4 DELETE x", "DELETE 200 4 DELETE y", "GET 200 4 shared body data", "GET 200 4 shared body data",
        "PUT 200 4 PUT a",      "PUT 200 4 PUT b",
    };
    EXPECT_EQ(sorted(), expected);
    EXPECT_EQ(server.hitCount("/data"), 1);
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(server.hitCount("/gone"), 2);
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
                 "try { new XMLHttpRequest().open('GET /x HTTP/1.1', '/x'); record('opened'); } catch (e) {"
                 "  record([e.name, e instanceof DOMException, e instanceof Error, e.code].join(' ')); }");
    EXPECT_EQ(records(), (std::vector<std::string>{"true,true,true,1,true,,true,string,false,true",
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
// arrives without its Authorization, Cookie and token headers; within the origin it keeps
// them. Asynchronous and synchronous requests alike.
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
                 "  x.setRequestHeader('Cookie', 'sid=42');"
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
    const std::string credentials = "Authorization=Bearer s3cret;Cookie=sid=42;X-Auth-Token=t0ken;X-Custom=kept;";
    const std::string none = "Authorization=;Cookie=;X-Auth-Token=;X-Custom=kept;";
    EXPECT_EQ(arrived, (std::vector<std::string>{"other " + none, "other-sync " + none, "same " + credentials}));
}

// Images of one URL wait on one request; a failure reaches every one of them.
TEST_F(WebGameNetTest, ImageLoadsOfOneUrlShareARequestAndItsOutcome) {
    // A red PNG of 3 x 2 pixels.
    static const char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06\x00\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x86\x19\x90\x39\x00\x9b\x7e\x0b\xf5\x72\xb0\xb9\x3c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    server.get("/img/red.png", [](const devserver::Request&, devserver::Response& response) {
        response.body.assign(kPng, sizeof kPng - 1);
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
    EXPECT_EQ(list[2], "c error false");
    EXPECT_EQ(list[3], "d error false");
    EXPECT_EQ(list[4], "f decoded true 3");
    EXPECT_EQ(list[5], "imagedata 24");
    EXPECT_EQ(server.hitCount("/img/red.png"), 1);
    EXPECT_EQ(server.hitCount("/img/none.png"), 1);
}

TEST_F(WebGameNetTest, WebSocketEchoesOnLoopbackAndClosesWithTheGivenCode) {
    startBlank();
    run(runtime, "var socket = new WebSocket('" + server.webSocketUrl() + "', ['a', 'b']);"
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
                 "socket.onclose = function (e) { record('close ' + e.code + ' ' + e.reason + ' ' + socket.readyState); };");
    ASSERT_TRUE(recorded(5)) << records().size();
    std::vector<std::string> expected = {"state 0", "open", "text hello local", "bytes 1,2,3", "close 4000 done 3"};
    EXPECT_EQ(records(), expected);
}

TEST_F(WebGameNetTest, LocalStorageSurvivesANewRuntimeAndSessionStorageDoesNot) {
    startBlank();
    run(runtime, "localStorage.setItem('best', 42); localStorage.setItem('gone', 'x'); localStorage.removeItem('gone');"
                 "sessionStorage.setItem('turn', '1');"
                 "record(localStorage.getItem('best') + ' ' + typeof localStorage.getItem('best') + ' ' +"
                 "       localStorage.getItem('gone') + ' ' + localStorage.length + ' ' + localStorage.key(0) + ' ' +"
                 "       sessionStorage.getItem('turn') + ' ' + sessionStorage.length);");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0], "42 string null 1 best 1 1");
    startBlank();
    run(runtime, "record(localStorage.getItem('best'));");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0], "42");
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

TEST_F(WebGameNetTest, CanvasKeepsItsFirstContextKindAndTheFirstCanvasInThePageIsTheMainOne) {
    startBlank();
    run(runtime, "var c = document.createElement('canvas');"
                 "record('size ' + (c.width === innerWidth) + ' ' + (c.height === innerHeight));"
                 "c.width = 300; c.height = 200;"
                 "var ctx = c.getContext('2d');"
                 "record('2d ' + (ctx !== null) + ' ' + (c.getContext('2d') === ctx) + ' ' + c.getContext('webgl') + ' ' +"
                 "       c.getContext('bogus'));"
                 "document.body.appendChild(c);"
                 "record('main ' + nimbo_native.getCanvasStyleLeft() + ' ' + c.width + 'x' + c.height);");
    ASSERT_EQ(records().size(), 3u);
    EXPECT_EQ(records()[0], "size true true");
    EXPECT_EQ(records()[1], "2d true true null null");
    EXPECT_EQ(records()[2], "main 0 300x200");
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
    EXPECT_EQ(eval("[new URL('" + base + "').pathname, new URL('" + base + "').search, new URL('" + base +
                   "').origin].join(' ')"),
              "/p/dir/page.html ?q=1 " + server.baseUrl());
    EXPECT_EQ(eval("(function () { try { new URL('relative'); return 'parsed'; } catch (e) { return e.name; } })()"),
              "TypeError");
    EXPECT_EQ(eval("new URL('x.png', document.baseURI).href"), url("x.png"));
    EXPECT_EQ(eval("URL.createObjectURL('blob')"), "blob");
}

TEST_F(WebGameNetTest, AudioLoadsItsFileAndReportsEventsOnALaterTurn) {
    server.addStaticRoot("/sound", NIMBO_SOURCE_DIR "/tools/devserver/sample-game");
    startBlank();
    run(runtime, "var a = new Audio('" + server.baseUrl() + "/sound/tap.wav');"
                 "a.oncanplaythrough = function () { record('canplay ' + (a.duration > 0)); a.play(); };"
                 "a.onplay = function () { record('play ' + a.paused); a.pause(); };"
                 "a.onpause = function () { record('pause ' + a.paused); };"
                 "var b = new Audio('" + server.baseUrl() + "/sound/none.wav');"
                 "b.onerror = function () { record('missing error'); };"
                 "a.src = 'ignored.wav'; record('src kept ' + /tap.wav$/.test(a.src));");
    ASSERT_TRUE(recorded(5)) << records().size();
    std::vector<std::string> expected = {"canplay true", "missing error", "pause true", "play false", "src kept true"};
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
