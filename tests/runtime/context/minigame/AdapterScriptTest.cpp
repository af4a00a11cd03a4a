// The mini-game adapter script: modules, lifecycle, host messages, storage, files, keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <rapidjson/document.h>

#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Value.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/services/storage/WebStorage.h"
#include "tests/runtime/context/minigame/MiniGameFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using minigametest::MiniGameTest;
using runtimetest::calls;

std::vector<std::string> recorded(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

// Bridge messages to the host, recorded in order as "name value" when sent.
class AdapterTest : public MiniGameTest {
protected:
    void recordBridge() {
        // The bridge reports a message only to a host that handles its name.
        for (const char* name : {"RTObjCreate", "RTObjMsg", "RTObjDestroy", "RTGlobalCallback", "exitRuntime"})
            nimbo::ExternalInterface::registerHandler(name, [](const std::string&) {});
        token_ = foundation::NotificationCenter::defaultCenter().addObserver(
            nimbo::ExternalInterface::kNotification, nullptr, [](const foundation::Notification& n) {
                if (n.userInfo["op"].asString() == "callnative")
                    calls().push_back(n.userInfo["name"].asString() + " " + n.userInfo["value"].asString());
            });
    }
    // A message from the host, delivered as the bridge does on the next frame.
    void fromHost(const std::string& name, const std::string& value) {
        nimbo::ExternalInterface::toJS(name, value, runtime_);
    }
    nimbo::NativeContext* runtime_ = nullptr;
    foundation::ObserverToken token_ = 0;
};

TEST_F(AdapterTest, RequireResolvesPathsCachesModulesAndLaunchesGameJs) {
    testsupport::LogCapture log;
    runtime_ = startGame({
        {"game.json", "{}"},
        {"game.js",
         "record('game:' + typeof nimbo_native);"
         "wx.onShow(function () { record('show'); });"
         "var a = require('./js/a');"
         "record('a:' + a.name + ' again:' + (require('js/a.js') === a));"
         "record('missing:' + require('js/none'));"},
        {"js/a.js",
         "var c = require('../lib/c'); var d = require('/lib/./d.js');"
         "module.exports = { name: 'a' + c.v + d.v + require('b').fromB };"},
        {"js/b.js", "exports.fromB = 'b' + (typeof require('./a'));"},
        {"lib/c.js", "exports.v = 'c';"},
        {"lib/d.js", "exports.v = 'd';"},
    });
    // The game runs once at launch, then "show" fires; the module that is still loading
    // (a, required back from b) answers its exports so far.
    EXPECT_EQ(calls(), recorded({"game:undefined", "a:acdbobject again:true", "missing:undefined", "show"}));
    EXPECT_TRUE(log.contains("JS:ERROR", "module \"js/none\" is not defined"));
}

// A module that throws while it loads is not kept half made: whoever requires it hears the
// exception, and the next require runs it again (the flaky module loads whole the second
// time, the broken one throws every time).
TEST_F(AdapterTest, ModulesThatThrowWhileTheyLoadAreRunAgain) {
    runtime_ = startGame({
        {"game.json", "{}"},
        {"game.js",
         "function attempt(path) {"
         "  try { var m = require(path); record(path + ' ' + JSON.stringify(m)); }"
         "  catch (e) { record(path + ' threw ' + e.message); }"
         "}"
         "['./js/flaky', './js/flaky', 'js/broken', 'js/broken', './js/flaky'].forEach(attempt);"},
        {"js/flaky.js",
         "exports.partial = true;"
         "if (!GameGlobal.tried) { GameGlobal.tried = true; throw new Error('not yet'); }"
         "exports.whole = true;"},
        {"js/broken.js", "exports.partial = true; throw new Error('never');"},
    });
    EXPECT_EQ(scriptCalls(), recorded({"./js/flaky threw not yet", "./js/flaky {\"partial\":true,\"whole\":true}",
                                       "js/broken threw never", "js/broken threw never",
                                       "./js/flaky {\"partial\":true,\"whole\":true}"}));
}

TEST_F(AdapterTest, StorageKeepsJsonValuesAndAnswersMissingAndBrokenValues) {
    nimbo::RuntimeOptions::set("localStorageDb", "storage.db");
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"(wx.setStorageSync('n', {a: [1, 'x']}), JSON.stringify(wx.getStorageSync('n')))", "{\"a\":[1,\"x\"]}"},
        {"(wx.setStorageSync('s', 'text'), typeof wx.getStorageSync('s'))", "string"},
        {"JSON.stringify(wx.getStorageSync('absent'))", "\"\""},
        {"String(wx.getStorageSync('bad'))", "undefined"},
        {"(wx.removeStorageSync('s'), JSON.stringify(wx.getStorageSync('s')))", "\"\""},
        {"wx.getStorageInfoSync().keys.sort().join()", "bad,n"},
        {"(wx.clearStorageSync(), wx.getStorageInfoSync().keys.length)", "0"},
        // Past the store's quota the value is refused, and the game is told so.
        {"(function () {"
         "  try { wx.setStorageSync('big', new Array(11 * 1024 * 1024).join('x')); return 'stored'; }"
         "  catch (e) { return e.message + ' ' + JSON.stringify(wx.getStorageSync('big')); }"
         "})()",
         "setStorageSync:fail exceed storage max size 10MB \"\""},
    };
    // A stored value that is no JSON text.
    nimbo::WebStorage::localSetItem("bad", "{not json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(eval(runtime_, c.expression), c.expected);
    }
}

TEST_F(AdapterTest, AsyncStorageAnswersOnALaterTurn) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    run(runtime_,
        "wx.setStorage({key: 'k', data: 5, success: function (r) { record(r.errMsg); }});"
        "wx.setStorage({key: 'big', data: new Array(11 * 1024 * 1024).join('x'),"
        "               success: function () { record('big stored'); }, fail: function (r) { record(r.errMsg); }});"
        "wx.getStorage({key: 'k', success: function (r) { record(r.errMsg + ' ' + r.data); }});"
        "wx.getStorage({key: 'none', fail: function (r) { record(r.errMsg); },"
        "               complete: function () { record('complete'); }});"
        "record('sync');");
    advance(0.02);
    runtime_->tick(0.016f);
    EXPECT_EQ(scriptCalls(), recorded({"sync", "setStorage:ok", "setStorage:fail exceed storage max size 10MB", "getStorage:ok 5",
                                        "getStorage:fail data not found", "complete"}));
}

// With the default store a game that lists its save slots finds them, with the size they
// take and the store's limit; data that has no JSON text (a cycle) is refused through fail,
// or the synchronous form's exception, and stores nothing.
TEST_F(AdapterTest, StorageInfoListsTheSavedSlotsAndDataWithoutJsonFails) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    run(runtime_,
        "['slot1', 'slot2', 'slot3'].forEach(function (key) { wx.setStorageSync(key, new Array(600).join('x')); });"
        "wx.setStorage({key: 'settings', data: {sound: true}});"
        "var info = wx.getStorageInfoSync();"
        "record(info.keys.sort().join() + ' ' + info.currentSize + ' ' + info.limitSize);"
        "var cyclic = {}; cyclic.self = cyclic;"
        "try { wx.setStorageSync('cycle', cyclic); record('stored'); } catch (e) { record(e.message); }"
        "wx.setStorage({key: 'cycle', data: cyclic, success: function () { record('stored'); },"
        "               fail: function (r) { record(r.errMsg); }, complete: function () { record('complete'); }});"
        "wx.getStorageInfo({success: function (r) { record(r.errMsg + ' ' + r.keys.sort().join()); }});");
    advance(0.02);
    runtime_->tick(0.016f);
    const std::string refused = "fail TypeError: JSON.stringify cannot serialize cyclic structures.";
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"settings,slot1,slot2,slot3 1 10240", "setStorageSync:" + refused,
                                                       "setStorage:" + refused, "complete",
                                                       "getStorageInfo:ok settings,slot1,slot2,slot3"}));
}

// A value that JSON cannot write (a cycle, an object 100,000 deep) given to a call that sends
// or stores it as JSON fails that call as setStorage fails: nothing is thrown out of the call,
// nothing reaches the host, and its fail and complete callbacks hear why on a later turn. An
// ad hears it through onError, and its show() rejects. What goes to the host is refused past
// the nesting the host reads (as soon as it gets there); a request's body is the engine's to
// refuse.
TEST_F(AdapterTest, ValuesWithoutJsonTextFailTheCallsGivenThem) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    recordBridge();
    run(runtime_,
        "var cyclic = {}; cyclic.self = cyclic;"
        "var deep = {}; for (var i = 0, o = deep; i < 100000; i++) o = o.next = {};"
        "var calls = {"
        "  request: function (o, v) { o.url = 'http://127.0.0.1:9/'; o.method = 'POST'; o.data = v; wx.request(o); },"
        "  showModal: function (o, v) { o.title = 't'; o.content = v; wx.showModal(o); },"
        "  showKeyboard: function (o, v) { o.defaultValue = v; wx.showKeyboard(o); },"
        "  uploadFile: function (o, v) { o.url = 'http://127.0.0.1:9/'; o.filePath = 'game.js'; o.formData = v; wx.uploadFile(o); },"
        "  setStorage: function (o, v) { o.key = 'k'; o.data = v; wx.setStorage(o); }"
        "};"
        // The engine takes a second to refuse the deep value: setStorage's is not asked again.
        "[['cycle', cyclic], ['deep', deep]].forEach(function (value) {"
        "  Object.keys(calls).forEach(function (name) {"
        "    var tag = value[0] + ' ' + name;"
        "    if (tag === 'deep setStorage') return;"
        "    try {"
        "      calls[name]({ success: function () { record(tag + ' success'); },"
        "                    fail: function (r) { record(tag + ' ' + r.errMsg); },"
        "                    complete: function () { record(tag + ' complete'); } }, value[1]);"
        "    } catch (e) { record(tag + ' threw ' + e); }"
        "  });"
        "  try {"
        "    var ad = wx.createBannerAd({adUnitId: 'u', style: {left: value[1]}});"
        "    ad.onError(function (e) { record(value[0] + ' ad ' + e.errMsg); });"
        "    ad.show().catch(function (e) { record(value[0] + ' ad show ' + e.errMsg); });"
        "  } catch (e) { record(value[0] + ' ad threw ' + e); }"
        "});"
        "record('returned');");
    advance(0.02);
    runtime_->tick(0.016f);
    const std::string cycle = "TypeError: JSON.stringify cannot serialize cyclic structures.";
    const std::string tooDeep = "RangeError: nesting deeper than 512 levels";
    std::vector<std::string> expected = {"returned", "cycle ad show createBannerAd:fail " + cycle,
                                         "deep ad show createBannerAd:fail " + tooDeep};
    for (const char* api : {"request", "showModal", "showKeyboard", "uploadFile", "setStorage"}) {
        expected.push_back(std::string("cycle ") + api + " " + api + ":fail " + cycle);
        expected.push_back(std::string("cycle ") + api + " complete");
    }
    expected.push_back("cycle ad createBannerAd:fail " + cycle);
    for (const char* api : {"request", "showModal", "showKeyboard", "uploadFile"}) {
        std::string reason = std::string(api) == "request" ? "RangeError: Maximum call stack size exceeded." : tooDeep;
        expected.push_back(std::string("deep ") + api + " " + api + ":fail " + reason);
        expected.push_back(std::string("deep ") + api + " complete");
    }
    expected.push_back("deep ad createBannerAd:fail " + tooDeep);
    EXPECT_EQ(scriptCalls(), expected);
}

// The host reads JSON nested 512 levels deep: a modal whose content nests 510 levels (the
// message's 512th) goes to the host, which reads it; one level more fails the call.
TEST_F(AdapterTest, HostMessagesNestAsDeepAsTheHostReads) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    recordBridge();
    run(runtime_,
        "function nested(levels) { var top = {}; for (var i = 1, o = top; i < levels; i++) o = o.next = {}; return top; }"
        "[510, 511].forEach(function (levels) {"
        "  wx.showModal({ content: nested(levels), fail: function (r) { record(levels + ' ' + r.errMsg); } });"
        "});");
    advance(0.02);
    runtime_->tick(0.016f);
    std::vector<std::string> seen = scriptCalls();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "511 showModal:fail RangeError: nesting deeper than 512 levels");
    ASSERT_EQ(seen[0].rfind("RTObjCreate ", 0), 0u) << seen[0];
    rapidjson::Document message;
    std::string error;
    EXPECT_TRUE(foundation::parseJsonDocument(message, seen[0].substr(12), &error)) << error;
}

// A toJSON in a call's value may call wx while the value is written: the host request it
// makes has an id of its own, and each request hears its own answer.
TEST_F(AdapterTest, AHostRequestMadeWhileAnotherIsWrittenHasAnIdOfItsOwn) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    recordBridge();
    run(runtime_,
        "wx.showModal({title: {toJSON: function () {"
        "                wx.showToast({title: 'inner', success: function (r) { record('toast ' + r.errMsg); }});"
        "                return 'outer';"
        "              }},"
        "              success: function (r) { record('modal ' + r.errMsg); }});");
    EXPECT_EQ(calls(), recorded({"RTObjCreate {\"type\":\"ShowToast@\",\"obj\":1,\"data\":{\"title\":\"inner\"}}",
                                 "RTObjCreate {\"type\":\"ShowModal@\",\"obj\":2,\"data\":{\"title\":\"outer\"}}"}));
    calls().clear();
    fromHost("RTObjMsg", R"({"obj":2,"cmd":"success","data":{}})");
    fromHost("RTObjMsg", R"({"obj":1,"cmd":"success","data":{}})");
    run(runtime_, "record('drained');");
    advance(0.02);
    runtime_->tick(0.016f);
    EXPECT_EQ(scriptCalls(), recorded({"RTObjDestroy {\"obj\":2}", "modal showModal:ok", "RTObjDestroy {\"obj\":1}",
                                       "toast showToast:ok", "drained"}));
}

TEST_F(AdapterTest, ExitMiniProgramAnswersBeforeExitRuntimeIsSent) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    recordBridge();
    run(runtime_,
        "wx.exitMiniProgram({success: function (r) { record(r.errMsg); },"
        "                    complete: function () { record('complete'); }});");
    EXPECT_EQ(calls(), recorded({"exitMiniProgram:ok", "complete", "exitRuntime "}));
}

TEST_F(AdapterTest, WithoutThePageRejectionsReachTheGameAndTextTimersRun) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    run(runtime_,
        "wx.onUnhandledRejection(function (r) { record('rejected ' + r.reason); });"
        "Promise.reject('late').catch(function () {});"  // handled: not reported
        "new Promise(function (resolve, reject) { reject('lost'); });"
        "setTimeout(\"record('text timer')\", 0);");
    advance(0.02);
    runtime_->tick(0.016f);
    EXPECT_EQ(scriptCalls(), recorded({"rejected lost", "text timer"}));
}

TEST_F(AdapterTest, HostObjectsAndGlobalEventsTravelOverTheBridge) {
    // The custom functions exist for the plugin only; the plugin asks the host.
    nimbo::RuntimeOptions::set(
        "wx.pluginPath",
        writePackage("plugin.zip",
                     {{"plugin.js",
                       "wx.customPromise('pay', {n: 1}).then(function (r) { record('paid ' + r.errMsg + ' ' + r.n); });"
                       "wx.onCustomEvent('tick', function (d) { record('tick ' + d.k); return d.k * 2; });"
                       // Data and results that JSON cannot write: the request is refused, the
                       // result is answered as null.
                       "var loop = {}; loop.loop = loop;"
                       "wx.customPromise('loop', loop).catch(function (r) { record('refused ' + r.errMsg); });"
                       "wx.onCustomEvent('tick', function () { return loop; });"}}));
    recordBridge();
    runtime_ = startGame({{"game.json", "{}"},
                          {"game.js",
                           "record('custom:' + typeof wx.customPromise);"
                           "var m = wx.getUpdateManager(); m.onUpdateReady(function (d) { record('ready ' + d.v); });"
                           "record('same:' + (m === wx.getUpdateManager()));"}});
    EXPECT_EQ(calls(), recorded({"RTObjCreate {\"type\":\"custom.pay\",\"obj\":1,\"data\":{\"n\":1}}", "custom:undefined",
                                 "RTObjCreate {\"type\":\"UpdateManager\",\"obj\":2,\"data\":{}}", "same:true"}));
    calls().clear();

    testsupport::LogCapture log;
    fromHost("RTObjMsg", R"({"obj":2,"cmd":"ready","data":{"v":3}})");
    fromHost("RTObjMsg", R"({"obj":1,"cmd":"success","data":{"n":7}})");
    fromHost("RTObjMsg", R"({"obj":1,"cmd":"success","data":{"n":8}})");  // destroyed: ignored
    fromHost("RTGlobalEvent", R"({"cmd":"custom.tick","data":{"k":4},"id":9})");
    fromHost("RTGlobalEvent", R"({"cmd":"custom.tick","data":{"k":1}})");
    run(runtime_, "record('drained');");
    advance(0.02);
    runtime_->tick(0.016f);
    std::vector<std::string> seen = scriptCalls();
    const std::string cyclic = "TypeError: JSON.stringify cannot serialize cyclic structures.";
    auto refused = std::find(seen.begin(), seen.end(), "refused customPromise:fail " + cyclic);
    ASSERT_NE(refused, seen.end());
    seen.erase(refused);
    // The promise's reaction runs as soon as the message that settled it has been handled.
    EXPECT_EQ(seen, recorded({"ready 3", "RTObjDestroy {\"obj\":1}", "paid customPromise:ok 7", "tick 4",
                              "RTGlobalCallback {\"cmd\":\"custom.tick\",\"id\":9,\"ret\":[8,null]}",
                              "tick 1", "drained"}));
    EXPECT_TRUE(log.contains("JS:ERROR", "custom.tick: " + cyclic));
}

TEST_F(AdapterTest, ShowCarriesTheLaunchOptionsOnEveryResumeAndHideEveryPause) {
    nimbo::RuntimeOptions::set("wx.launchOptions", R"({"scene":1001,"query":{"a":"b"}})");
    runtime_ = startGame({{"game.json", "{}"},
                          {"game.js",
                           "wx.onShow(function (o) { record('show ' + JSON.stringify(o)); });"
                           "wx.onHide(function () { record('hide'); });"
                           "record('sync ' + wx.getLaunchOptionsSync().scene);"}});
    runtime_->pause();
    runtime_->resume();
    EXPECT_EQ(scriptCalls(), recorded({"sync 1001", "show {\"scene\":1001,\"query\":{\"a\":\"b\"}}", "hide",
                                       "show {\"scene\":1001,\"query\":{\"a\":\"b\"}}"}));
    // Without the option, or with one that is no JSON object, the options are empty.
    nimbo::RuntimeOptions::set("wx.launchOptions", "[1]");
    EXPECT_EQ(eval(runtime_, "JSON.stringify(wx.getLaunchOptionsSync())"), "{}");
}

TEST_F(AdapterTest, AnimationFramesRunOncePerFrameWithoutThePageScript) {
    runtime_ = startGame({{"game.json", "{}"},
                          {"game.js",
                           "function loop() { record('frame'); requestAnimationFrame(loop); }"
                           "requestAnimationFrame(loop);"
                           "var dropped = requestAnimationFrame(function () { record('cancelled'); });"
                           "cancelAnimationFrame(dropped);"}});
    runtime_->tick(0.016f);
    runtime_->tick(0.016f);
    EXPECT_EQ(scriptCalls(), recorded({"frame", "frame"}));
}

TEST_F(AdapterTest, WxFunctionsAreReadOnly) {
    testsupport::LogCapture log;
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    EXPECT_EQ(eval(runtime_, "(wx.getStorageSync = null, typeof wx.getStorageSync)"), "function");
    EXPECT_TRUE(log.contains("JS:WARNING", "try to set readonly getStorageSync"));
    EXPECT_EQ(eval(runtime_, "wx.env.USER_DATA_PATH"), "user://user");
}

TEST_F(AdapterTest, FilesGoThroughTheGameFileSystem) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}, {"data/level.txt", "L1"}});
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"(wx.getFileSystemManager().writeFileSync('user://user/a.txt', 'hello', 'utf8'),"
         " wx.getFileSystemManager().readFileSync('user://user/a.txt', 'utf8'))",
         "hello"},
        {"wx.getFileSystemManager().readFileSync('data/level.txt', 'utf8')", "L1"},
        {"wx.getFileSystemManager().readFileSync('user://user/a.txt').byteLength", "5"},
        {"(function () { try { wx.getFileSystemManager().readFileSync('user://user/none', 'utf8'); }"
         " catch (e) { return e.message; } })()",
         "readFile:fail no such file or directory user://user/none"},
        {"(wx.getFileSystemManager().mkdirSync('user://user/d'),"
         " wx.getFileSystemManager().readdirSync('user://user').sort().join())",
         "a.txt,d"},
        {"wx.getFileSystemManager().statSync('user://user/d').isDirectory()", "true"},
        // A text in one of the platform's encodings stands for bytes, both ways.
        {"(wx.getFileSystemManager().writeFileSync('user://user/b.bin', 'AAEC/w==', 'base64'),"
         " new Uint8Array(wx.getFileSystemManager().readFileSync('user://user/b.bin')).join())",
         "0,1,2,255"},
        {"wx.getFileSystemManager().readFileSync('user://user/b.bin', 'base64')", "AAEC/w=="},
        {"wx.getFileSystemManager().readFileSync('user://user/b.bin', 'hex')", "000102ff"},
        {"(wx.getFileSystemManager().writeFileSync('user://user/b.bin', '68e9ZZ', 'hex'),"
         " wx.getFileSystemManager().readFileSync('user://user/b.bin', 'latin1'))",
         "h\u00e9"},
        {"(wx.getFileSystemManager().appendFileSync('user://user/b.bin', 'h\u00e9', 'utf8'),"
         " new Uint8Array(wx.getFileSystemManager().readFileSync('user://user/b.bin')).join())",
         "104,233,104,195,169"},
        {"(wx.getFileSystemManager().writeFileSync('user://user/b.bin', 'h\u00e9', 'utf-16le'),"
         " wx.getFileSystemManager().readFileSync('user://user/b.bin', 'ucs2'))",
         "h\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(eval(runtime_, c.expression), c.expected);
    }
    run(runtime_,
        "wx.access({path: 'user://user/zz', fail: function (r) { record(r.errMsg); }});"
        "wx.getFileSystemManager().access({path: 'user://user/a.txt', success: function (r) { record(r.errMsg); }});");
    std::vector<std::string> answers;
    // The asynchronous forms run on the workers and answer on the main thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answers.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        drainMainQueue();
        runtime_->tick(0.016f);
        answers = scriptCalls();
    }
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, recorded({"access:fail no such file or directory user://user/zz", "access:ok"}));
}

// A font of the package loads under its family name, which a canvas font then names; a path
// that is no font gives null.
TEST_F(AdapterTest, ALoadedFontIsNamedByItsFamily) {
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(font.empty());
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}, {"fonts/title.ttf", font}});
    EXPECT_EQ(eval(runtime_, "wx.loadFont('fonts/title.ttf')"), "DejaVuSerif-Bold");
    EXPECT_EQ(eval(runtime_, "wx.loadFont('fonts/none.ttf')"), "null");
    EXPECT_EQ(eval(runtime_,
                   "(function () { var ctx = wx.createCanvas().getContext('2d');"
                   "  ctx.font = '30px DejaVuSerif-Bold'; var own = ctx.measureText('WWii').width;"
                   "  ctx.font = '30px sans-serif'; return own > ctx.measureText('WWii').width; })()"),
              "true");
}

// A game image that loaded a 2 x 1 picture and then fails to load another has no size any
// more, as on the web (it reported 2 x 1 with no picture).
TEST_F(AdapterTest, AnImageWhoseNextLoadFailsHasNoSize) {
    runtime_ = startGame({{"game.json", "{}"}, {"game.js", ""}});
    run(runtime_,
        "var image = wx.createImage();"
        "image.onload = function () {"
        "  record('load ' + image.width + 'x' + image.height);"
        "  image.src = 'data:image/png;base64,AAAA';"
        "};"
        "image.onerror = function () {"
        "  record('error ' + image.width + 'x' + image.height + ' natural ' + image.naturalWidth + 'x' +"
        "         image.naturalHeight);"
        "};"
        "image.src = 'data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQv8BD/kD/YURmXYAAAAASUVORK5CYII=';");
    // The loads run on the workers and answer on the main thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (scriptCalls().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        drainMainQueue();
        runtime_->tick(0.016f);
    }
    EXPECT_EQ(scriptCalls(), recorded({"load 2x1", "error 0x0 natural 0x0"}));
}

TEST_F(AdapterTest, KeyboardAnswersWaitingShowsAndForwardsBarEvents) {
    runtime_ = startGame({{"game.json", "{}"},
                          {"game.js",
                           "['Input', 'Confirm', 'Complete'].forEach(function (n) {"
                           "  wx['onKeyboard' + n](function (e) { record(n + ' ' + JSON.stringify(e)); }); });"
                           "function show(tag) { wx.showKeyboard({defaultValue: 'x',"
                           "  success: function (r) { record(tag + ' ' + r.errMsg + ' ' + r.height); },"
                           "  fail: function (r) { record(tag + ' ' + r.errMsg); }}); }"
                           "GameGlobal.show = show; show('first'); show('second');"}});
    nimbo::ScriptObject* textInput = runtime_->textInput();
    ASSERT_NE(textInput, nullptr);
    ASSERT_TRUE(calls().empty());
    int height = static_cast<int>(nimbo::CanvasLayout::viewHeight());
    textInput->callMethodIntString("wxnotify", 1, std::to_string(height - 300).c_str());
    EXPECT_EQ(calls(), recorded({"first showKeyboard:ok 300", "second showKeyboard:ok 300"}));
    calls().clear();

    run(runtime_, "show('third');");  // already up: answered at once
    textInput->callMethodIntString("wxnotify", 2, "ab");
    textInput->callMethodIntString("wxnotify", 3, "ab");
    textInput->callMethodIntString("wxnotify", 4, "ab");
    EXPECT_EQ(calls(), recorded({"third showKeyboard:ok 300", "Input {\"value\":\"ab\"}",
                                 "Confirm {\"value\":\"ab\",\"inputId\":0}", "Complete {\"value\":\"ab\"}"}));
    calls().clear();

    // After completion the next show waits again; a bar at the screen's bottom fails it.
    run(runtime_, "show('fourth');");
    EXPECT_TRUE(calls().empty());
    textInput->callMethodIntString("wxnotify", 1, std::to_string(height).c_str());
    EXPECT_EQ(calls(), recorded({"fourth showKeyboard:fail"}));
}

}  // namespace
