// The functions of nimbo_native: fixed results, device and system facts, Base64, options,
// the frame loop and timers, storage, logging, reload and the pixel-buffer checks.
#include "NativeFixture.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "runtime/context/native/NimboNative.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/ios/NimboRenderTicker.h"
#include "runtime/services/storage/WebStorage.h"
#include "support/LogCapture.h"

namespace nativetest {
namespace {

using nimbo::NimboNative;
using nimbo::RuntimeOptions;

// Each unserved function must return its fixed result, log exactly one ERROR line that names it,
// and never run a callback it was handed.
TEST_F(NativeTest, UnservedDeviceFunctionsLogTheirNameAndGiveFixedResults) {
    struct Case {
        const char* call;
        const char* result;  // typeof + ':' + value
        const char* line;
    };
    // The results are checked as typeof joined with the value; for example, getClipboardData gives
    // "string:" because it returns an empty string, and getScreenBrightness gives "number:1".
    const Case cases[] = {
        {"getBatteryInfo({ success: function () { called = true; } })", "undefined:undefined",
         "NimboNative::getBatteryInfo"},
        {"setClipboardData('secret')", "boolean:true", "NimboNative::setClipboardData"},
        {"getClipboardData()", "string:", "NimboNative::getClipboardData"},
        {"onNetworkStatusChange(function () { called = true; })", "undefined:undefined",
         "NimboNative::onNetworkStatusChange"},
        {"getNetworkType()", "string:", "NimboNative::getNetworkType"},
        {"setScreenBrightness(0.5)", "undefined:undefined", "NimboNative::setScreenBrightness"},
        {"getScreenBrightness()", "number:1", "NimboNative::getScreenBrightness"},
        {"vibrate(15)", "undefined:undefined", "NimboNative::vibrate"},
    };
    // The flag is global so the callbacks given to getBatteryInfo and onNetworkStatusChange could
    // set it if they were ever invoked.
    eval("var called = false;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh capture for each case means the check that exactly one line was logged counts
        // only this call's output.
        testsupport::LogCapture log;
        // Wrapping the call in a function lets its typeof and its value come back as one string.
        EXPECT_EQ(str(std::string("(function () { var r = nimbo_native.") + c.call +
                      "; return typeof r + ':' + r; })()"),
                  c.result);
        EXPECT_TRUE(log.contains("ERROR", c.line));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Draining the main queue and then running main-thread callbacks gives any deferred callback
    // its chance to run before the flag is read.
    drainMainQueue();
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(str("called"), "false");  // no callback is ever called
}

TEST_F(NativeTest, UserAgentAndSystemInfoOfAnIPad) {
    // These settings are the inputs to buildUserAgent and getSystemInfo: model, machine, system
    // name and version.
    auto& settings = foundation::Settings::shared();
    settings.set("device.model", "iPad");
    settings.set("device.machine", "iPad7,5");
    settings.set("device.systemName", "iOS");
    settings.set("device.systemVersion", "12.4");
    // The version appears with dots turned into underscores ("12.4" becomes "12_4"), and an iPad
    // gets "CPU OS".
    EXPECT_EQ(NimboNative::buildUserAgent(),
              "Mozilla/5.0 (iPad; CPU OS 12_4 like Mac OS X) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/61.0.2883.95 Mobile Safari/537.36 NimboNative");
    EXPECT_EQ(str("nimbo_native.getPlatform()"), "iPad");
    // Built once per process: the script sees the cached text.
    EXPECT_EQ(str("nimbo_native.getUserAgent()"), NimboNative::userAgent());

    // The recorded screen size becomes physicalScreen, and LandscapeRight reads as
    // "landscapeRight".
    nimbo::PlatformFiles::recordScreenSize(768, 1024);
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    eval("var info = JSON.parse(nimbo_native.getSystemInfo());");
    // The key order is checked too; without a cutout there is no cutout member.
    EXPECT_EQ(str("Object.keys(info).join()"), "brand,model,platform,system,orientation,language,physicalScreen,idfv");
    // The machine "iPad7,5" holds a comma of its own, so it fills two slots of the joined text.
    // The system reads "iOS 12.4", the language defaults to zh, and the idfv has 36 characters.
    EXPECT_EQ(str("[info.brand, info.model, info.platform, info.system, info.orientation, info.language,"
                  " info.physicalScreen.width, info.physicalScreen.height, info.idfv.length].join()"),
              "Apple,iPad7,5,ios,iOS 12.4,landscapeRight,zh,768,1024,36");

    // Upside down reads as portrait; a cutout adds its member; the language option wins.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    // A cutout of 34 appears as {"width":0,"height":34}, placed just before idfv.
    nimbo::PlatformFiles::recordCutout(true, 34);
    RuntimeOptions::set("systemLanguage", "en");
    eval("info = JSON.parse(nimbo_native.getSystemInfo());");
    EXPECT_EQ(str("[info.orientation, info.language, JSON.stringify(info.cutout)].join()"),
              "portrait,en,{\"width\":0,\"height\":34}");
    EXPECT_EQ(str("Object.keys(info).slice(-2).join()"), "cutout,idfv");
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(str("JSON.parse(nimbo_native.getSystemInfo()).orientation"), "landscapeLeft");
    // Resets the recorded cutout and screen size.
    nimbo::PlatformFiles::recordCutout(false, 0);
    nimbo::PlatformFiles::recordScreenSize(0, 0);

    // A phone says "iPhone OS".
    settings.set("device.model", "iPhone");
    settings.set("device.systemVersion", "14.4.1");
    // Every dot in "14.4.1" becomes an underscore, and an iPhone gets "CPU iPhone OS".
    EXPECT_NE(NimboNative::buildUserAgent().find("(iPhone; CPU iPhone OS 14_4_1 like Mac OS X)"), std::string::npos);
}

// A truthy second argument encodes and a falsy one decodes. Input with a code point above 255, or
// empty input, gives empty text.
TEST_F(NativeTest, Base64OfCodePointsUpTo255) {
    struct Case {
        const char* call;
        const char* expected;
    };
    // For example, é is code point 233, which is one byte 0xE9 and encodes to "6Q=="; "abc"
    // encodes to "YWJj". The flag 1 counts as true.
    const Case cases[] = {
        {"nimbo_native.btoa_atob('\\u00e9', true)", "6Q=="},
        {"nimbo_native.btoa_atob('abc', 1)", "YWJj"},
        {"nimbo_native.btoa_atob('a\\u0101', true)", ""},     // above 255
        {"nimbo_native.btoa_atob('\\ud83d\\ude00', true)", ""},  // above 255, four UTF-8 bytes
        {"nimbo_native.btoa_atob('', true)", ""},
        {"nimbo_native.btoa_atob('', false)", ""},
        {"nimbo_native.btoa_atob('YWJj', false)", "abc"},
        {"escape(nimbo_native.btoa_atob('6Q==', false))", "%E9"},  // one character é
        {"nimbo_native.btoa_atob('/w==', false).charCodeAt(0)", "255"},
        {"nimbo_native.btoa_atob(nimbo_native.btoa_atob('\\u00ff\\u0000\\u0080x', true), false) === "
         "'\\u00ff\\u0000\\u0080x'",
         "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(str(c.call), c.expected) << c.call;
    // é decoded is written as two UTF-8 bytes.
    EXPECT_EQ(NimboNative::btoaAtob("6Q==", false), "\xC3\xA9");
}

// getOption gives null for a key never set and an empty string for a key set to "". It also gives
// null for encKey while encKey holds a value.
TEST_F(NativeTest, OptionsVersionAndCapability) {
    EXPECT_EQ(str("nimbo_native.getOption('nothing') === null"), "true");
    RuntimeOptions::set("Entry", "http://game/index.html");
    RuntimeOptions::set("empty", "");
    EXPECT_EQ(str("nimbo_native.getOption('Entry')"), "http://game/index.html");
    EXPECT_EQ(str("typeof nimbo_native.getOption('empty') + ':' + nimbo_native.getOption('empty')"), "string:");
    // The package key stays inside the runtime.
    RuntimeOptions::set("encKey", "k3y");
    EXPECT_EQ(str("nimbo_native.getOption('encKey') === null"), "true");
    // Clears encKey again so it does not remain set in the options.
    RuntimeOptions::set("encKey", "");
    EXPECT_EQ(str("nimbo_native.capability('Promise')"), "false");
    EXPECT_EQ(str("nimbo_native.getVersion()"), "1.1.1");
    EXPECT_EQ(str("nimbo_native.loglevel(3)"), "undefined");
    // requireSource evaluates the text and returns its value (6 * 7 gives 42), or undefined when
    // the script throws.
    EXPECT_EQ(str("nimbo_native.requireSource('6 * 7', 'inline.js')"), "42");
    EXPECT_EQ(str("nimbo_native.requireSource('throw new Error(\"x\")', 'bad.js')"), "undefined");
}

TEST_F(NativeTest, ScriptLogLevelsPrintWhateverTheThreshold) {
    // The capture is limited to Error, yet all script lines still appear, so nimbo_native.log is
    // not filtered by the threshold.
    testsupport::LogCapture log(nimbo::Log::Error);
    // Levels -1 and 4 print nothing. Levels 0 to 3 map to DEBUG, INFO, WARNING and ERROR, and 2.9
    // is truncated to 2, giving WARNING.
    eval("for (var i = -1; i <= 4; ++i) nimbo_native.log(i, 'line ' + i); nimbo_native.log(2.9, 'truncated');");
    std::vector<std::string> got;
    for (const auto& line : log.lines()) got.push_back(line.level + " " + line.text);
    EXPECT_EQ(got, (std::vector<std::string>{"JS:DEBUG line 0", "JS:INFO line 1", "JS:WARNING line 2",
                                              "JS:ERROR line 3", "JS:WARNING truncated"}));
}

TEST_F(NativeTest, TimersFrameCallbackAndPerformanceClock) {
    // Without a function, addTimer returns 0 and adds no timer.
    EXPECT_EQ(str("nimbo_native.addTimer(undefined, 0, false)"), "0");
    EXPECT_EQ(rt->timers->size(), 0u);
    eval("var fired = []; var once = nimbo_native.addTimer(function () { fired.push('once'); }, 10, false);"
         "var gone = nimbo_native.addTimer(function () { fired.push('gone'); }, 0, false);"
         "nimbo_native.removeTimer(gone);");
    // Ids count up from 1, and removing a timer does not hand its id back.
    EXPECT_EQ(str("[once, gone].join()"), "1,2");
    // The timers run on the page's clock.
    advance(0.005);
    // After the first 5 ms tick, only 5 of the 10 ms have passed and nothing fires. After the
    // second tick, 10 ms is reached and "once" fires, while the removed "gone" never does.
    rt->timers->tick(0.005f);
    EXPECT_EQ(str("fired.join()"), "");
    advance(0.005);
    rt->timers->tick(0.005f);
    EXPECT_EQ(str("fired.join()"), "once");

    eval("var frames = 0; nimbo_native.setOnUpdate(function () { frames++; });");
    // The first frame call runs the callback and drops it, so the second call finds nothing to
    // run.
    rt->callFrameCallback();
    rt->callFrameCallback();  // one-shot
    EXPECT_EQ(str("frames"), "1");

    // performanceNow is non-negative, and after the manual clock moves 0.25 s it still equals
    // rt->performance.now() within 1e-9.
    EXPECT_GE(std::stod(str("nimbo_native.performanceNow()")), 0.0);
    advance(0.25);
    EXPECT_NEAR(std::stod(str("nimbo_native.performanceNow()")) - rt->performance.now(), 0.0, 1e-9);
}

TEST_F(NativeTest, FrameRateSetsTheDisplayLinkInterval) {
    // This test needs a player, so rt and ctx are switched to the player's context, where the
    // scripts reach its ticker.
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    rt = player->getContext();
    ctx = rt->scriptEngine->context();
    nimbo::NimboRenderTicker* ticker = player->getDirectorCaller();
    eval("nimbo_native.setFrameRate(30)");
    // 30 fps gives interval 2 and 60 fps gives interval 1.
    EXPECT_EQ(ticker->interval(), 2);
    // Zero, negative and non-numeric rates are ignored and leave the interval at 2.
    eval("nimbo_native.setFrameRate(0); nimbo_native.setFrameRate(-5); nimbo_native.setFrameRate('x');");
    EXPECT_EQ(ticker->interval(), 2);
    eval("nimbo_native.setFrameRate(60)");
    EXPECT_EQ(ticker->interval(), 1);
}

TEST_F(NativeTest, StorageGettersGiveNullForMissingKeys) {
    // WebStorage is opened with a page URL before use and closed when the test ends.
    nimbo::WebStorage::open("http://127.0.0.1/game/index.html");
    eval("var s = nimbo_native;"
         "s.localStorageClear(); s.sessionStorageClear();"
         "s.localStorageSetItem('a', 1); s.localStorageSetItem('b', 'two');"
         "s.sessionStorageSetItem('k', 'v'); s.sessionStorageSetItem('gone', 'x'); s.sessionStorageRemoveItem('gone');");
    // map(String) renders the nulls of missing or removed keys as "null", and the number 1 that
    // was stored reads back as "1".
    EXPECT_EQ(str("[s.localStorageGetItem('a'), s.localStorageGetItem('b'), s.localStorageGetItem('none'),"
                  " s.sessionStorageGetItem('k'), s.sessionStorageGetItem('gone')].map(String).join()"),
              "1,two,null,v,null");
    // This checks for a real null rather than the text "null".
    EXPECT_EQ(str("s.localStorageGetItem('none') === null"), "true");
    EXPECT_EQ(str("s.localStorageGetItemKeyList()"), nimbo::WebStorage::localGetItemKeyList());
    eval("s.localStorageRemoveItem('a'); s.sessionStorageClear();");
    EXPECT_EQ(str("String(s.localStorageGetItem('a')) + ',' + String(s.sessionStorageGetItem('k'))"), "null,null");
    nimbo::WebStorage::close();
}

// Only http and https addresses are taken. Others log one ERROR each and leave both the reload
// flag and Entry as they were.
TEST_F(NativeTest, ReloadTakesOnlyWebPages) {
    testsupport::LogCapture log;
    RuntimeOptions::set("Entry", "http://game/a.html");
    eval("nimbo_native.reload('file:///etc/passwd'); nimbo_native.reload('javascript:alert(1)');");
    EXPECT_FALSE(rt->reloadRequested);
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://game/a.html");
    EXPECT_EQ(log.count("ERROR"), 2);

    // With no argument, a reload is requested and Entry is kept.
    eval("nimbo_native.reload()");
    EXPECT_TRUE(rt->reloadRequested);
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://game/a.html");
    // The scheme check ignores case, and the address is stored as given.
    eval("nimbo_native.reload('HTTPS://game/b.html')");
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "HTTPS://game/b.html");
}

TEST_F(NativeTest, PixelBuffersAreCheckedAgainstTheirSizes) {
    testsupport::LogCapture log;
    // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes; 15 are given, so the result is empty and an ERROR
    // is logged. The negative size and the plain array fail the same way.
    EXPECT_EQ(str("nimbo_native.toDataUrl(new Uint8Array(2 * 2 * 4 - 1), 2, 2)"), "");
    EXPECT_EQ(str("nimbo_native.toDataUrl(new Uint8Array(4), -1, -1)"), "");
    EXPECT_EQ(str("nimbo_native.toDataUrl([255, 0, 0, 255], 1, 1)"), "");
    EXPECT_EQ(log.count("ERROR"), 3);
    // 2 x 1 pixels need exactly 8 bytes. The result is a PNG data URL, whose Base64 begins with
    // the PNG signature.
    std::string url = str("nimbo_native.toDataUrl(new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255]), 2, 1)");
    EXPECT_EQ(url.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << url;

    // Without the whole rectangle in the array nothing is read into it.
    eval("var px = new Uint8Array(15).fill(7); nimbo_native.nrGetPixels(0, 0, 2, 2, px);");
    EXPECT_EQ(str("px.every(function (b) { return b === 7; })"), "true");
    EXPECT_TRUE(log.contains("ERROR", "NimboNative::nrGetPixels: the array does not hold 2 x 2 pixels"));
    EXPECT_EQ(str("nimbo_native.nrAddCustomImageData(42, 4, 4, 1, 0)"), "-1");
}

TEST_F(NativeTest, CanvasMetricsAndKeepScreenOn) {
    // The setters truncate toward zero (3.9 becomes 3, -2.5 becomes -2), store the absolute width
    // (-320 becomes 320), and turn NaN into 0.
    eval("var n = nimbo_native; n.setCanvasStyleLeft(3.9); n.setCanvasStyleTop(-2.5); n.setCanvasStyleWidth(-320);"
         "n.setCanvasStyleHeight(NaN);");
    EXPECT_EQ(str("[n.getCanvasStyleLeft(), n.getCanvasStyleTop(), n.getCanvasStyleWidth(), n.getCanvasStyleHeight()]"
                  ".join()"),
              "3,-2,320,0");
    // A truthy argument disables the idle timer, and 0 turns it back on.
    eval("n.setKeepScreenOn(1)");
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    eval("n.setKeepScreenOn(0)");
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
}

}  // namespace
}  // namespace nativetest
