// The service groups of the mini-game `wx` API: callback conventions, requests and
// downloads against the dev server, a socket echo, an audio context and canvas exports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "platform/foundation/Base64.h"
#include "runtime/context/input/Sensors.h"
#include "runtime/context/input/TouchEventArray.h"
#include "runtime/context/input/TouchSystem.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/services/files/FileExpectation.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/media/MediaSystem.h"
#include "support/Patience.h"
#include "support/ReplyGate.h"
#include "tests/runtime/context/minigame/MiniGameFixture.h"
#include "tests/runtime/services/files/resources/ZipFixture.h"
#include "tools/devserver/DevServer.h"

namespace {

using minigametest::MiniGameTest;
using runtimetest::calls;

// A mono 16-bit WAV of `samples` silent samples at 8 kHz.
std::string silentWav(std::uint32_t samples) {
    // Appends `value` little-endian, low byte first, for `bytes` bytes. For example, 16000 in four
    // bytes becomes 0x80, 0x3E, 0, 0.
    auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string wav = "RIFF";
    // The RIFF size counts everything after its own 8-byte header: 4 for "WAVE", 24 for the fmt
    // chunk and 8 for the data header, plus the samples. silentWav(400) gives 36 + 800 = 836.
    le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    // The fmt chunk fields follow the WAV layout: chunk size 16, format 1 (PCM), one channel, 8000
    // Hz, byte rate 8000 × 2 = 16000, block align 2, and 16 bits per sample.
    le(wav, 16, 4);
    le(wav, 1, 2);
    le(wav, 1, 2);
    le(wav, 8000, 4);
    le(wav, 16000, 4);
    le(wav, 2, 2);
    le(wav, 16, 2);
    wav += "data";
    le(wav, samples * 2, 4);
    // Zero bytes are silence in signed 16-bit PCM. The 400 samples used by the fixture last 50 ms
    // at 8 kHz, short enough for onEnded to arrive quickly.
    wav.append(samples * 2, '\0');
    return wav;
}

// A 1 x 1 PNG.
const char kDotPng[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\xf8\xcf\x50\x0f\x00\x03\x86\x01\x80\x5a\x34\x7d\x6b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// Each test gets a dev server with fixed routes, two zipped sub-packages served from memory, a
// started mode-1 game whose game.json lists sub-packages, and a script helper `cb`.
class WxServicesTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        calls().clear();
        // /json and /text return the same body; only the content type differs, so the request test
        // can show that parsing follows the answer's type.
        server.get("/json", [](const devserver::Request&, devserver::Response& response) {
            response.setJson(R"({"n":7})");
        });
        server.get("/text", [](const devserver::Request&, devserver::Response& response) {
            response.body = "{\"n\":7}";
            response.contentType = "text/plain";
        });
        // Echoes the request's content type and body joined by "|", accepting either header
        // spelling.
        server.post("/echo", [](const devserver::Request& request, devserver::Response& response) {
            std::string type;
            for (const auto& [name, value] : request.headers)
                if (name == "content-type" || name == "Content-Type") type = value;
            response.body = type + "|" + request.body;
        });
        // What a request carried: its method, its query pairs in order and its body.
        auto carried = [](const devserver::Request& request, devserver::Response& response) {
            std::string pairs;
            // Joins the query pairs with "&" in the order the server lists them, followed by the
            // method and body, so one answer shows where the data went.
            for (const auto& [name, value] : request.params) pairs += (pairs.empty() ? "" : "&") + name + "=" + value;
            response.body = request.method + " " + pairs + " " + request.body;
            response.contentType = "text/plain";
        };
        server.get("/carried", carried);
        // The same handler serves GET and DELETE, so both methods can be compared on one address.
        server.handle("DELETE", "/carried", carried);
        // An upload the server takes (201) and one it refuses (507).
        server.post("/upload/taken", [](const devserver::Request& request, devserver::Response& response) {
            response.status = 201;
            // Counts the multipart parts, so a single uploaded file answers "took 1".
            response.body = "took " + std::to_string(request.parts.size());
        });
        server.post("/upload/refused", [](const devserver::Request&, devserver::Response& response) {
            response.status = 507;
            response.body = "no room";
        });
        server.get("/file.bin", [](const devserver::Request&, devserver::Response& response) {
            response.body = "0123456789";
            response.contentType = "application/octet-stream";
        });
        // The handlers read stagePack and forgedPack through `this` when a request arrives, so
        // filling them after the server starts is fine; requests only come once the game runs.
        server.get("/packs/stage/.zip", [this](const devserver::Request&, devserver::Response& response) {
            response.body = stagePack;
            response.contentType = "application/zip";
        });
        server.get("/packs/forged/.zip", [this](const devserver::Request&, devserver::Response& response) {
            response.body = forgedPack;
            response.contentType = "application/zip";
        });
        // Started before the packs are written, so a failed start ends SetUp before any file work.
        ASSERT_TRUE(server.start());
        // The stage script records `typeof require`, which shows whether require exists when a
        // sub-package runs.
        ASSERT_TRUE(testsupport::writeZip(home + "/stage.zip", {{"stage/game.js", "record('stage ' + typeof require);"}}));
        std::ifstream in(home + "/stage.zip", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        stagePack = bytes.str();
        ASSERT_TRUE(testsupport::writeZip(home + "/forged.zip", {{"forged/game.js", "record('forged ran');"}}));
        forgedPack = testsupport::readBytes(home + "/forged.zip");
        // Set before startGame so the launch and the sub-package loader see the dev server's
        // address. The "gone" entry has no route, and "forged" carries the stage package's digest,
        // which its own bytes can't match.
        nimbo::RuntimeOptions::set("wx.packHost", server.baseUrl() + "/packs/");
        nimbo::RuntimeOptions::set("wx.packExt", ".zip");
        // The stage package is the one game.json names; the forged one is not.
        std::string subpackages = "[{\"name\":\"stage\",\"root\":\"stage/\",\"size\":" + std::to_string(stagePack.size()) +
                                  ",\"sha256\":\"" + nimbo::sha256Hex(stagePack) + "\"},{\"name\":\"gone\",\"root\":\"gone/\"},"
                                  "{\"name\":\"forged\",\"root\":\"forged/\",\"sha256\":\"" + nimbo::sha256Hex(stagePack) + "\"}]";
        // game.json as some editors save it, behind a byte-order mark: the launch and the
        // sub-package loader both read it.
        runtime = startGame({{"game.json", "\xEF\xBB\xBF{\"subpackages\":" + subpackages + "}"},
                             {"game.js", ""},
                             {"audio/beep.wav", silentWav(400)},
                             {"img/dot.png", std::string(kDotPng, sizeof kDotPng - 1)},
                             {"img/base64,dot.png", std::string(kDotPng, sizeof kDotPng - 1)}});
        ASSERT_NE(runtime, nullptr);
        installRecorder(runtime);
        // cb(tag) builds options that record the tag, the callback's name and errMsg, so each test
        // can see which of success, fail and complete fired, and in what order.
        run(runtime,
            "function cb(tag) { return {"
            "  success: function (r) { record(tag + ' success ' + r.errMsg); },"
            "  fail: function (r) { record(tag + ' fail ' + r.errMsg); },"
            "  complete: function (r) { record(tag + ' complete ' + r.errMsg); } }; }");
    }
    void TearDown() override {
        MiniGameTest::TearDown();
        server.stop();
    }
    // Runs the main-thread callbacks and the due timers (real time, at most `seconds`).
    bool pumpUntil(const std::function<bool()>& done, double seconds = testsupport::kPatienceSeconds) {
        // Real time bounds the loop; the timers below advance by 1 ms per pass whatever time has
        // actually passed.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            // Each pass delivers worker results to the main thread, drains its queue, steps timers
            // and media, and only then checks `done`, so work finished in this pass is seen right
            // away.
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            drainMainQueue();
            runtime->timers->tick(0.001f);
            // Media advances by a 60 Hz frame per pass, which is what lets the audio test reach
            // onEnded.
            if (runtime->mediaSystem) runtime->mediaSystem->update(1.0 / 60);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The short sleep gives the server's threads time to answer between passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Requires an exact match, not a prefix.
    bool recorded(const std::string& text) {
        for (const std::string& call : calls())
            if (call == text) return true;
        return false;
    }
    bool waitFor(const std::string& text, double seconds = testsupport::kPatienceSeconds) {
        return pumpUntil([&] { return recorded(text); }, seconds);
    }
    std::string value(const std::string& expression) {
        // Wrapping the expression in String() makes a successful result text. A non-Raw result,
        // such as a thrown error, becomes "(exception)".
        nimbo::NativeValue result = runtime->scriptEngine->evaluate("String(" + expression + ")", "eval.js");
        std::string text = result.tag == nimbo::NativeValue::Raw
                               ? nimbo::ScriptValue::toStdString(runtime->scriptEngine->context(), result.payload.raw)
                               : "(exception)";
        // The result is released after its text is copied, on both paths.
        nimbo::NativeValue::release(result);
        return text;
    }
    // Each record is followed by a newline, which is why the expected strings end with "\n".
    std::string joined() {
        std::string out;
        for (const std::string& call : calls()) out += call + "\n";
        return out;
    }

    devserver::DevServer server;
    std::string stagePack;
    std::string forgedPack;
    nimbo::iOSNativeContext* runtime = nullptr;
};

// Each call must produce exactly two records: success or fail, then complete, with the same
// errMsg. "nope" is not listed in game.json, while "gone" is listed but has no route on the
// server.
TEST_F(WxServicesTest, CallbackConventions) {
    struct Case {
        const char* call;  // script with `o` the options
        bool ok;
        const char* errMsg;
    };
    const Case cases[] = {
        {"wx.sendSocketMessage(o)", false, "SocketTask.send:fail SocketTask.readState is not OPEN"},
        {"wx.setUserCloudStorage(o)", true, "setUserCloudStorage:ok"},
        {"wx.removeUserCloudStorage(o)", true, "removeUserCloudStorage:ok"},
        {"wx.startAccelerometer(o)", true, "startAccelerometer:ok"},
        {"wx.stopGyroscope(o)", true, "stopGyroscope:ok"},
        {"wx.loadSubpackage(Object.assign(o, {name: 'nope'}))", false, "loadSubpackage:fail subpackage(nope) not found"},
        {"wx.loadSubpackage(Object.assign(o, {name: 'gone'}))", false, "loadSubpackage:fail download subpackage failed"},
        {"wx.createCanvas().toTempFilePath(o)", false, "canvasToTempFilePath:fail"},
        {"wx.connectSocket(Object.assign(o, {url: 'ws://127.0.0.1:1/'}))", true, "connectSocket:ok"},
        {"wx.request(Object.assign(o, {url: 'unknown://x'})).abort()", false, "request:fail abort"},
        {"wx.createInnerAudioContext().destroy(); wx.closeSocket(o)", true, "closeSocket:ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        calls().clear();
        run(runtime, std::string("(function () { var o = cb('t'); ") + c.call + "; })();");
        std::string expected = std::string("t ") + (c.ok ? "success " : "fail ") + c.errMsg;
        // Some callbacks arrive later, so the test pumps until complete appears before counting.
        ASSERT_TRUE(waitFor("t complete " + std::string(c.errMsg))) << joined();
        // Exactly two records shows that no callback fired twice and that success and fail did not
        // both fire.
        ASSERT_EQ(calls().size(), 2u) << joined();
        EXPECT_EQ(calls()[0], expected);
    }
}

TEST_F(WxServicesTest, RequestParsesJsonUnlessTheAnswerIsAnotherTypeAndSendsBodies) {
    std::string base = server.baseUrl();
    // Lowercase 'post' is accepted. Object data goes out as JSON by default; with a form content
    // type it is URL-encoded, so 'x y' becomes "x%20y". JSON is parsed only from the JSON-typed
    // answer.
    run(runtime, "wx.request({url: '" + base + "/json', success: function (r) {"
                 "  record('json ' + typeof r.data + ' ' + r.data.n + ' ' + r.statusCode); }});"
                 "wx.request({url: '" + base + "/text', success: function (r) {"
                 "  record('text ' + typeof r.data + ' ' + r.data); }});"
                 "wx.request({url: '" + base + "/echo', method: 'post', data: {a: 1, b: 'x y'},"
                 "  success: function (r) { record('post ' + r.data); }});"
                 "wx.request({url: '" + base + "/echo', method: 'POST', data: {a: 1, b: 'x y'},"
                 "  header: {'Content-Type': 'application/x-www-form-urlencoded'},"
                 "  success: function (r) { record('form ' + r.data); }});");
    // Pumps until all four requests have recorded something.
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 4; })) << joined();
    EXPECT_TRUE(recorded("json object 7 200")) << joined();
    EXPECT_TRUE(recorded("text string {\"n\":7}")) << joined();
    EXPECT_TRUE(recorded("post application/json|{\"a\":1,\"b\":\"x y\"}")) << joined();
    EXPECT_TRUE(recorded("form application/x-www-form-urlencoded|a=1&b=x%20y")) << joined();
}

// A GET's data goes into the query string (after a query already there); another method
// goes out as itself with its data as the body; a method that is no HTTP token, or whose
// conversion throws, fails the request once (one aborted first hears only its abort).
TEST_F(WxServicesTest, RequestDataGoesIntoTheQueryOfAGetAndMethodsGoOutAsThemselves) {
    std::string base = server.baseUrl();
    run(runtime, "wx.request({url: '" + base + "/carried?z=0', data: {a: 1, b: 'x y'}, dataType: 'text',"
                 "  success: function (r) { record('get ' + r.data); }});"
                 "wx.request({url: '" + base + "/carried', data: 'q=2', dataType: 'text',"
                 "  success: function (r) { record('text ' + r.data); }});"
                 "wx.request({url: '" + base + "/carried', method: 'delete', data: 'gone', dataType: 'text',"
                 "  header: {'Content-Type': 'text/plain'},"
                 "  success: function (r) { record('delete ' + r.data); }});"
                 "wx.request({url: '" + base + "/carried', method: 'GET /x HTTP/1.1',"
                 "  fail: function (r) { record(r.errMsg); }});"
                 "wx.request({url: '" + base + "/carried', method: 'GET /x HTTP/1.1',"
                 "  fail: function (r) { record('aborted ' + r.errMsg); },"
                 "  complete: function () { record('aborted complete'); }}).abort();"
                 "try {"
                 "  wx.request({url: '" + base + "/carried', method: {toString: function () { throw new Error('no method'); }},"
                 "    fail: function (r) { record(r.errMsg); }});"
                 "} catch (e) { record('threw ' + e.message); }"
                 // A turn after the requests' own: every failure has been heard by then.
                 "setTimeout(function () { record('a turn later'); }, 0);");
    // Eight records are expected: get, text, delete, two invalid-method failures, the aborted
    // request's complete, "a turn later", and the throwing method's failure. The "a turn later"
    // record ensures late failures are in.
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 8 && recorded("a turn later"); })) << joined();
    // The object data is added to the existing query. The server lists pairs by name, so a and b
    // come before z, and the space arrives decoded.
    EXPECT_TRUE(recorded("get GET a=1&b=x y&z=0 ")) << joined();  // the server lists pairs by name
    EXPECT_TRUE(recorded("text GET q=2 ")) << joined();
    // DELETE carries no query pairs, so two spaces separate the method from the body.
    EXPECT_TRUE(recorded("delete DELETE  gone")) << joined();
    // The errMsg shows the method upper-cased: 'GET /x HTTP/1.1' becomes "GET /X HTTP/1.1".
    EXPECT_TRUE(recorded("request:fail invalid method GET /X HTTP/1.1")) << joined();
    // The error thrown by the method's toString becomes the request's fail message.
    EXPECT_TRUE(recorded("request:fail Error: no method")) << joined();
    std::vector<std::string> aborted;
    for (const std::string& call : calls())
        if (call.rfind("aborted ", 0) == 0) aborted.push_back(call);
    // The aborted request hears only its abort and its complete, never the invalid-method failure.
    EXPECT_EQ(aborted, (std::vector<std::string>{"aborted request:fail abort", "aborted complete"}));
}

// A finger's start, move and end through the runtime's touch system reach the wx listeners
// of those types, in that order.
TEST_F(WxServicesTest, TouchSequenceThroughTheTouchSystem) {
    run(runtime, "['Start', 'Move', 'End', 'Cancel'].forEach(function (n) { wx['onTouch' + n](function (e) {"
                 "  record(e.type + ' ' + e.touches.length + ' ' + e.changedTouches.length); }); });");
    nimbo::TouchEventArray start, move, end;
    start.add(1, 10, 20, 0.0);
    move.add(1, 80, 20, 0.1);
    end.add(1, 80, 20, 0.2);
    // The move is flushed before the end arrives, giving the order start, move, end. touchEnd
    // reports 0 touches because the finger has lifted, but 1 changed touch.
    runtime->touchSystem->began(start);
    runtime->touchSystem->moved(move);
    runtime->touchSystem->flushPendingMoves();
    runtime->touchSystem->ended(end);
    EXPECT_EQ(joined(), "touchStart 1 1\ntouchMove 1 1\ntouchEnd 0 1\n");
}

TEST_F(WxServicesTest, DownloadGivesATemporaryFileWithItsBytes) {
    // The temporary file is read synchronously inside success, so its bytes are checked while the
    // path is current.
    run(runtime, "wx.downloadFile({url: '" + server.baseUrl() + "/file.bin', success: function (r) {"
                 "  record('status ' + r.statusCode);"
                 "  record('data ' + wx.getFileSystemManager().readFileSync(r.tempFilePath, 'utf8')); },"
                 "  fail: function (r) { record('fail ' + r.errMsg); }});");
    // Stops on two records or on any record equal to "fail". Either way the exact join below
    // decides the result.
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 2 || recorded("fail"); })) << joined();
    EXPECT_EQ(joined(), "status 200\ndata 0123456789\n");
}

// An upload's answer carries the server's status: a refused upload is not told as stored.
TEST_F(WxServicesTest, UploadGivesTheServersStatus) {
    // The same game.js is uploaded to both routes.
    for (const char* path : {"/upload/taken", "/upload/refused"})
        run(runtime, std::string("wx.uploadFile({url: '") + server.baseUrl() + path + "', filePath: 'game.js', name: 'f',"
                     "  success: function (r) { record('" + path + " ' + r.statusCode + ' ' + r.data); },"
                     "  fail: function (r) { record('fail ' + r.errMsg); }});");
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 2; })) << joined();
    // Both uploads reach success; the server's status and body come through unchanged, 201 for one
    // and 507 for the other.
    EXPECT_TRUE(recorded("/upload/taken 201 took 1")) << joined();
    EXPECT_TRUE(recorded("/upload/refused 507 no room")) << joined();
}

TEST_F(WxServicesTest, SocketEchoesAMessageAndCloses) {
    // The early send happens before the socket opens, so it fails. onOpen sends "hello"; the
    // echoed message closes the task with code 1000.
    run(runtime, "var task = wx.connectSocket({url: '" + server.webSocketUrl() + "'});"
                 "wx.sendSocketMessage({data: 'early', fail: function (r) { record('early ' + r.errMsg); }});"
                 "task.onOpen(function () { record('open'); task.send({data: 'hello', success: function (r) {"
                 "  record(r.errMsg); }}); });"
                 "task.onMessage(function (m) { record('message ' + m.data);"
                 "  task.close({code: 1000, reason: 'done'}); });"
                 "task.onClose(function (e) { record('close ' + e.code + ' ' + e.reason); });"
                 "wx.onSocketMessage(function (m) { record('global message ' + m.data); });");
    // The close is the server's answer: the echo sends back the code.
    ASSERT_TRUE(waitFor("close 1000 ")) << joined();
    // The task's own onMessage is heard before the global onSocketMessage, and the close reason
    // comes back empty.
    EXPECT_EQ(joined(),
              "early SocketTask.send:fail SocketTask.readState is not OPEN\nopen\nsendSocket:ok\nmessage hello\n"
              "global message hello\n"
              "close 1000 \n");
}

TEST_F(WxServicesTest, AudioContextPlaysAndEnds) {
    // Listeners are attached before src, because setting src starts the load. canplay calls play,
    // and the short silent WAV then ends.
    run(runtime, "var audio = wx.createInnerAudioContext();"
                 "audio.onCanplay(function () { record('canplay'); audio.play(); });"
                 "audio.onPlay(function () { record('play'); });"
                 "audio.onEnded(function () { record('ended'); });"
                 "audio.onError(function (e) { record('error ' + e.errMsg + ' ' + e.errCode); });"
                 "audio.src = 'audio/beep.wav';");
    ASSERT_TRUE(waitFor("ended")) << joined();
    EXPECT_EQ(joined(), "canplay\nplay\nended\n");
    calls().clear();
    run(runtime, "var lost = wx.createInnerAudioContext();"
                 "lost.onError(function (e) { record('error ' + e.errMsg + ' ' + e.errCode); });"
                 "lost.src = 'audio/missing.wav';");
    // A missing file reaches onError with the runtime's generic message and code -1.
    EXPECT_TRUE(waitFor("error 未知错误 -1")) << joined();
}

TEST_F(WxServicesTest, CanvasExportGivesAGamePath) {
    // getContext('2d') twice returns the same object, and 'webgl' on a 2d canvas gives null. The
    // synchronous export is PNG; the asynchronous one is JPG at quality 0.5.
    run(runtime, "var canvas = wx.createCanvas(); var off = wx.createCanvas(); off.width = 8; off.height = 4;"
                 "var ctx = off.getContext('2d'); ctx.fillStyle = '#ff0000'; ctx.fillRect(0, 0, 8, 4);"
                 "record('same ' + (off.getContext('2d') === ctx) + ' ' + off.getContext('webgl'));"
                 "record('sync ' + off.toTempFilePathSync({fileType: 'png'}));"
                 "off.toTempFilePath({fileType: 'jpg', quality: 0.5, success: function (r) {"
                 "  record(r.errMsg + ' ' + r.tempFilePath); }, fail: function (r) { record(r.errMsg); }});");
    // The third record comes from the asynchronous export.
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 3; })) << joined();
    EXPECT_EQ(calls()[0], "same true null");
    EXPECT_EQ(calls()[1].rfind("sync user://", 0), 0u) << joined();
    EXPECT_EQ(calls()[1].substr(calls()[1].size() - 4), ".png");
    EXPECT_EQ(calls()[2].rfind("canvasToTempFilePath:ok user://", 0), 0u) << joined();
    EXPECT_EQ(calls()[2].substr(calls()[2].size() - 4), ".jpg");
}

TEST_F(WxServicesTest, MainCanvasTakesTheWindowSizeAndWebGLContextsTheirConstants) {
    nimbo::CanvasLayout::setViewSize(320, 480);
    // The first canvas takes the 320×480 view, while later ones start at 300×150. 3553 and 6408
    // are WebGL's TEXTURE_2D and RGBA. The 2d context requested after webgl is null, which join
    // prints as empty, hence the trailing space.
    EXPECT_EQ(value("(function () { var main = wx.createCanvas(), other = wx.createCanvas();"
                    " var gl = main.getContext('webgl');"
                    " return [main.width, main.height, other.width, other.height, gl && gl.TEXTURE_2D,"
                    "         WebGLRenderingContext.RGBA, gl && gl.drawingBufferWidth, main.getContext('2d')].join(' '); })()"),
              "320 480 300 150 3553 6408 320 ");
    // A canvas wider than the GL's largest texture reports the drawing buffer it gets.
    EXPECT_EQ(value("(function () { var c = wx.createCanvas(); c.width = 100000; var gl = c.getContext('webgl');"
                    " var largest = Math.min(gl.getParameter(gl.MAX_TEXTURE_SIZE), gl.getParameter(gl.MAX_RENDERBUFFER_SIZE));"
                    " return [largest > 0, gl.drawingBufferWidth === largest, gl.drawingBufferHeight].join(' '); })()"),
              "true true 150");
    // The launch made the shared canvas of the open data before the game's first canvas.
    EXPECT_EQ(value("sharedCanvas === wx.getOpenDataContext().canvas"), "true");
}

TEST_F(WxServicesTest, SensorChangeListenersStartTheirSensorAndHearItsEvents) {
    // Registering a change listener starts its sensor. RTGlobalEvent then delivers each command to
    // the listener of that name.
    run(runtime, "wx.onGyroscopeChange(function (e) { record('gyro ' + e.x); });"
                 "wx.onCompassChange(function (e) { record('compass ' + e.direction); });"
                 "RTGlobalEvent(JSON.stringify({cmd: 'GyroscopeChange', data: {x: 2}}));"
                 "RTGlobalEvent(JSON.stringify({cmd: 'CompassChange', data: {direction: 90}}));");
    EXPECT_EQ(joined(), "gyro 2\ncompass 90\n");
    EXPECT_EQ(runtime->sensors->isStarted(nimbo::Sensors::Gyroscope), true);
    run(runtime, "wx.stopGyroscope({});");
    // stopGyroscope turns the sensor off again.
    EXPECT_EQ(runtime->sensors->isStarted(nimbo::Sensors::Gyroscope), false);
}

TEST_F(WxServicesTest, ScriptErrorsAndWindowResizesReachTheirListeners) {
    // The error thrown inside a timer reaches onError with its message and a non-empty stack.
    run(runtime, "wx.onError(function (e) { record('error ' + e.message + ' ' + (e.stack.length > 0)); });"
                 "wx.onWindowResize(function (e) { record('resize ' + e.windowWidth + 'x' + e.windowHeight); });"
                 "setTimeout(function () { throw new Error('boom'); }, 0);");
    ASSERT_TRUE(waitFor("error boom true")) << joined();
    setFrameCallback(runtime, "function () {}");
    // The resize passes the new size to onWindowResize as windowWidth by windowHeight.
    runtime->notifyResize(200, 100);
    EXPECT_EQ(joined(), "error boom true\nresize 200x100\n");
}

TEST_F(WxServicesTest, ImagesLoadFromThePackageOrFail) {
    // A packaged PNG loads at its 1×1 size; a missing file fires onerror with `complete` false.
    run(runtime, "var dot = wx.createImage(); dot.onload = function () { record('load ' + dot.width + 'x' + dot.height); };"
                 "dot.src = 'img/dot.png';"
                 "var lost = wx.createImage(); lost.onerror = function () { record('error ' + lost.complete); };"
                 "lost.src = 'img/missing.png';");
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 2; })) << joined();
    EXPECT_TRUE(recorded("load 1x1")) << joined();
    EXPECT_TRUE(recorded("error false")) << joined();
}

// Only a data: URL is decoded as one, as the web reads it (any media type, any letter case,
// Base64 by the web's rules): a package file or an address with "base64," in its name or
// query loads as any other, and every load ends in load or error.
TEST_F(WxServicesTest, OnlyADataUrlIsDecodedAsOne) {
    // Every /cdn/ address serves the 2×2 fixture PNG, so "absolute load 2x2" shows the download
    // happened and no data: decoding took place.
    server.get("/cdn/(.*)", [](const devserver::Request&, devserver::Response& response) {
        response.body = testsupport::readBytes(NIMBO_FIXTURES_DIR "/pages/textures/red.png");
        response.contentType = "image/png";
    });
    run(runtime, "function load(name, src) {"
                 "  var image = wx.createImage();"
                 "  image.onload = function () { record(name + ' load ' + image.width + 'x' + image.height); };"
                 "  image.onerror = function () { record(name + ' error'); };"
                 "  image.src = src;"
                 "}"
                 "load('package', 'img/base64,dot.png');"
                 "load('absolute', '" + server.baseUrl() + "/cdn/red.png?sig=base64,AAAA');"
                 "load('data', 'data:image/png;base64," +
                     foundation::base64::encode(std::string(kDotPng, sizeof kDotPng - 1)) + "');"
                 "load('data of no picture', 'data:image/png;base64,AAAA');"
                 "load('data of a download\\'s type', ' DATA:application/octet-stream;BASE64," +
                     foundation::base64::encode(std::string(kDotPng, sizeof kDotPng - 1)) + "');"
                 "load('data of broken Base64', 'data:image/png;base64,!!**" +
                     foundation::base64::encode(std::string(kDotPng, sizeof kDotPng - 1)) + "');");
    // Six loads, six records. "AAAA" decodes to three zero bytes, which are no picture. A leading
    // space, upper case and another media type are still decoded, while '!!**' breaks the Base64.
    ASSERT_TRUE(pumpUntil([&] { return calls().size() >= 6; })) << joined();
    for (const char* line : {"package load 1x1", "absolute load 2x2", "data load 1x1", "data of no picture error",
                             "data of a download's type load 1x1", "data of broken Base64 error"})
        EXPECT_TRUE(recorded(line)) << line << ": " << joined();
}

// Only an image's latest source counts: the download of a source set before it, held until
// the latest picture has loaded, ends without an event and leaves that picture in place.
TEST_F(WxServicesTest, ImagesTakeOnlyTheirLatestSource) {
    // The gate holds /held.png's reply until open(), so the stale download is still under way when
    // the newer source loads.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    server.get("/held.png", [gate](const devserver::Request&, devserver::Response& response) {
        gate->wait();
        response.body = testsupport::readBytes(NIMBO_FIXTURES_DIR "/pages/textures/red.png");
        response.contentType = "image/png";
    });
    const std::string held = server.baseUrl() + "/held.png";
    run(runtime, "var image = wx.createImage(), heard = [];"
                 "image.onload = function () { heard.push('load ' + image.width + 'x' + image.height); };"
                 "image.onerror = function () { heard.push('error'); };"
                 "image.src = '" + held + "';"
                 "image.src = 'img/dot.png';");
    // Waits for the packaged picture's load before releasing the held answer.
    ASSERT_TRUE(pumpUntil([&] { return value("heard.length") == "1"; })) << value("heard");
    gate->open();
    // A second image of the held address hears its answer, or one asked after it; a few
    // turns more give the first answer's picture time to load, were it taken.
    run(runtime, "var probe = wx.createImage(); probe.onload = function () { record('probe'); };"
                 "probe.src = '" + held + "';");
    ASSERT_TRUE(waitFor("probe")) << joined();
    int turns = 0;
    // Fifty extra passes, each sleeping at least 1 ms, give a stale picture time to land if it
    // were taken.
    pumpUntil([&] { return ++turns > 50; });
    // Only one load was heard, and the image is still 1×1.
    EXPECT_EQ(value("heard.join() + ', now ' + image.width + 'x' + image.height"), "load 1x1, now 1x1");
}

// A source is text before it counts: one whose toString throws leaves the load under way to
// end, and one whose toString sets another source replaces that one (the held picture is
// 2x2, the packaged one 1x1).
TEST_F(WxServicesTest, AnImageSourceIsMadeTextBeforeItReplacesTheLoadUnderWay) {
    auto gate = std::make_shared<testsupport::ReplyGate>();
    server.get("/held.png", [gate](const devserver::Request&, devserver::Response& response) {
        gate->wait();
        response.body = testsupport::readBytes(NIMBO_FIXTURES_DIR "/pages/textures/red.png");
        response.contentType = "image/png";
        // no-store keeps the probe's "?2" answer from being served by any stored copy.
        response.setHeader("Cache-Control", "no-store");
    });
    const std::string held = server.baseUrl() + "/held.png";
    run(runtime, "function watched() {"
                 "  var image = wx.createImage();"
                 "  image.heard = [];"
                 "  image.onload = function () { image.heard.push('load ' + image.width + 'x' + image.height); };"
                 "  image.onerror = function () { image.heard.push('error'); };"
                 "  return image;"
                 "}"
                 "var throwing = watched(), setting = watched();"
                 "throwing.src = '" + held + "?1';"
                 "try {"
                 "  throwing.src = { toString: function () { throw new Error('no text'); } };"
                 "} catch (e) {"
                 "  throwing.heard.push('set threw');"
                 "}"
                 "setting.src = { toString: function () { setting.src = '" + held + "?2'; return 'img/dot.png'; } };");
    // Waits until `setting` has heard its one load before releasing the gate.
    ASSERT_TRUE(pumpUntil([&] { return value("setting.heard.length") == "1"; })) << value("setting.heard");
    gate->open();
    run(runtime, "var probe = wx.createImage(); probe.onload = function () { record('probe'); };"
                 "probe.src = '" + held + "?2';");
    ASSERT_TRUE(waitFor("probe")) << joined();
    // `throwing` then hears its second entry, the 2×2 load, after the gate opens.
    ASSERT_TRUE(pumpUntil([&] { return value("throwing.heard.length") == "2"; })) << value("throwing.heard");
    int turns = 0;
    pumpUntil([&] { return ++turns > 50; });
    // src still reads held?1, because the throwing assignment never changed it.
    EXPECT_EQ(value("throwing.heard.join() + ', ' + throwing.src"), "set threw,load 2x2, " + held + "?1");
    EXPECT_EQ(value("setting.heard.join() + ', now ' + setting.width + 'x' + setting.height + ', ' + setting.src"),
              "load 1x1, now 1x1, img/dot.png");
}

TEST_F(WxServicesTest, MenuButtonRectangleFollowsTheScreenWidth) {
    nimbo::CanvasLayout::setViewSize(375, 667);
    double w = 375;
    run(runtime, "var r = wx.getMenuButtonBoundingClientRect(); record([r.width, r.height, r.top, r.right].join(' '));");
    ASSERT_EQ(calls().size(), 1u);
    // For a width of 375: width = 375/5 = 75, height = 75/2.5 = 30, and top and right are both
    // 30/2 = 15.
    double width5 = w / 5, height = width5 / 2.5;
    char expected[128];
    std::snprintf(expected, sizeof expected, "%g %g %g %g", width5, height, height / 2, height / 2);
    EXPECT_EQ(calls()[0], expected);
    EXPECT_EQ(calls()[0], "75 30 15 15");
}

TEST_F(WxServicesTest, AdsAndRequestsAreHostObjects) {
    // The test expects the banner ad to be host object 1 and the toast request object 2. RTObjMsg
    // routes a command by that id; the second success for object 2 adds nothing.
    run(runtime, "var ad = wx.createBannerAd({adUnitId: 'u'}); ad.onLoad(function (d) { record('load ' + d.x); });"
                 "RTObjMsg(JSON.stringify({obj: 1, cmd: 'load', data: {x: 3}}));"
                 "wx.showToast(Object.assign(cb('toast'), {title: 'hi'}));"
                 "RTObjMsg(JSON.stringify({obj: 2, cmd: 'success', data: {}}));"
                 "RTObjMsg(JSON.stringify({obj: 2, cmd: 'success', data: {}}));");
    EXPECT_EQ(joined(), "load 3\ntoast success showToast:ok\ntoast complete showToast:ok\n");
    // wx.cloud.callFunction exists, and init returns undefined.
    EXPECT_EQ(value("typeof wx.cloud.callFunction + ' ' + wx.cloud.init()"), "function undefined");
}

TEST_F(WxServicesTest, SubpackageIsDownloadedLoadedAndRequiredOnce) {
    // The stage sub-package is downloaded, checked against game.json's size and digest, and run;
    // its script records "stage function". Progress is reported too.
    run(runtime, "var task = wx.loadSubpackage({name: 'stage', success: function (r) { record(r.errMsg); },"
                 "  fail: function (r) { record(r.errMsg); }});"
                 "task.onProgressUpdate(function (p) { if (p.progress === 100) record('progress 100'); });");
    ASSERT_TRUE(waitFor("loadSubpackage:ok")) << joined();
    EXPECT_TRUE(recorded("stage function")) << joined();
    calls().clear();
    // A second load of the same name reports ok without running the script again.
    run(runtime, "wx.loadSubpackage({name: 'stage', complete: function (r) { record(r.errMsg); }});");
    ASSERT_TRUE(waitFor("loadSubpackage:ok")) << joined();
    EXPECT_EQ(joined(), "loadSubpackage:ok\n");  // not run again
}

TEST_F(WxServicesTest, SubpackageThatIsNotTheOneGameJsonNamesNeverRuns) {
    // forged's bytes don't match the listed digest, so the load fails, its script never runs, no
    // file stays at the checked path, and its game.js is not a package file.
    run(runtime, "wx.loadSubpackage({name: 'forged', complete: function (r) { record(r.errMsg); }});");
    ASSERT_TRUE(waitFor("loadSubpackage:fail download subpackage failed")) << joined();
    EXPECT_FALSE(recorded("forged ran")) << joined();
    // The refused file is not kept, nor loaded as a package.
    EXPECT_FALSE(std::filesystem::exists(nimbo::FileSystem::roots().subpacks + ".zip"));
    EXPECT_FALSE(nimbo::FileUtils::shared().isPackageFile("forged/game.js"));
}

TEST_F(WxServicesTest, TouchesOfTheFourTypesButNotTaps) {
    run(runtime, "['Start', 'Move', 'End', 'Cancel'].forEach(function (n) { wx['onTouch' + n](function (e) {"
                 "  record(e.type + ' ' + e.touches.length + ' ' + e.changedTouches[0].identifier + ' ' +"
                 "         e.changedTouches[0].clientX + ',' + e.changedTouches[0].pageY); }); });");
    const int64_t ids[] = {5};
    const float xs[] = {10}, ys[] = {20}, moved[] = {30};
    // The touch system's types: 0 start, 1 end, 2 move, 3 cancel, 4 tap.
    runtime->scriptEngine->onTouch(0, 1, ids, xs, ys);
    runtime->scriptEngine->onTouch(2, 1, ids, moved, ys);
    runtime->scriptEngine->onTouch(4, 1, ids, xs, ys);
    runtime->scriptEngine->onTouch(1, 1, ids, moved, ys);
    runtime->scriptEngine->onTouch(3, 1, ids, xs, ys);
    EXPECT_EQ(joined(), "touchStart 1 5 10,20\ntouchMove 1 5 30,20\ntouchEnd 0 5 30,20\ntouchCancel 0 5 10,20\n");
}

TEST_F(WxServicesTest, SystemInfoAndLogLines) {
    nimbo::CanvasLayout::setViewSize(320, 480);
    // System info gives SDK "2.6.2", benchmark 100, a status bar height of 0, the 320×480 view, an
    // empty font setting and a string language.
    EXPECT_EQ(value("(function (i) { return [i.SDKVersion, i.benchmarkLevel, i.statusBarHeight, i.windowWidth,"
                    " i.screenHeight, i.fontSizeSetting === '', typeof i.language].join(' '); })(wx.getSystemInfoSync())"),
              "2.6.2 100 0 320 480 true string");
    // console.warn is replaced so the log manager's line is recorded. That line holds a timestamp,
    // "[warn]", and the arguments with objects written as JSON.
    run(runtime, "console.warn = function (line) { record(line); };"
                 "wx.getLogManager().warn('a', 2, {b: [1]});");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_TRUE(std::regex_match(calls()[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[warn\] a 2 \{"b":\[1\]\})")))
        << calls()[0];
}

}  // namespace
