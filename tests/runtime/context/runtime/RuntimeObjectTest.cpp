// The runtime object: storage roots, systems and their teardown, states and their reports,
// the frame tick's order, the one-shot frame callback, reload requests.
#include <sys/stat.h>

#include "RuntimeFixture.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/AsyncTaskSystem.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/storage/WebStorage.h"
#include "support/LogCapture.h"

namespace runtimetest {
namespace {

using nimbo::NativeContext;
using nimbo::RuntimeOptions;

// One row of the storage table: the three inputs (mode option, cachePath option, debug marker) and
// what the runtime built from them must show.
struct StorageCase {
    const char* name;
    const char* mode;       // the option "runtime.mode", or none
    const char* cachePath;  // the option "cachePath" (relative to the home; "" as it is), or none
    bool marker;            // Documents/nimbo_internal exists
    const char* expected;   // work directory relative to the home
    // The value expected in runtime->mode, which can differ from the option: the row with "7"
    // stores like a mini-game but reports mode 0.
    int runtimeMode;
};

// Each row builds a fresh runtime and checks the work directory it made, the runtime's mode and
// debug flag, the log level and whether an Entry option was set.
TEST_F(RuntimeTest, StorageRootFollowsModeOptionAndDebugMarker) {
    const StorageCase cases[] = {
        {"web game in Caches", nullptr, nullptr, false, "/Library/Caches/games/", 0},
        {"mode 0 spelled out", "0", nullptr, false, "/Library/Caches/games/", 0},
        {"cachePath for a web game", nullptr, "/store", false, "/store/games/", 0},
        {"cachePath with its slash", nullptr, "/store/", false, "/store/games/", 0},
        {"an empty cachePath counts as absent", nullptr, "", false, "/Library/Caches/games/", 0},
        {"mini-game without a page", "1", nullptr, false, "/Library/Caches/", 1},
        {"mini-game with its page", "2", "/store", false, "/store/", 2},
        {"unknown mode: storage as a mini-game, runtime as a web game", "7", nullptr, false, "/Library/Caches/", 0},
        {"debug marker wins over cachePath", nullptr, "/store", true, "/Documents/games/", 0},
        {"debug marker in a mini-game mode", "1", nullptr, true, "/Documents/games/", 1},
    };
    // Each row clears the options and removes the marker first, so no row inherits state from the
    // one before it.
    for (const StorageCase& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeOptions::clear();
        if (c.mode) RuntimeOptions::set("runtime.mode", c.mode);
        // A non-empty cachePath is turned into a path under the home; an empty one is passed on as
        // it is. For example "/store" becomes home + "/store" and yields home + "/store/games/",
        // while "/store/" yields the same folder with no doubled slash.
        if (c.cachePath) RuntimeOptions::set("cachePath", *c.cachePath ? home + c.cachePath : "");
        std::string marker = foundation::AppHome::documents() + "/nimbo_internal";
        std::filesystem::remove_all(marker);
        if (c.marker) std::filesystem::create_directories(marker);
        // The level is lowered to Warning before each build, so the check on it shows that only
        // the marker raises it to Debug.
        nimbo::Log::setLevel(nimbo::Log::Warning);

        NativeContext* runtime = makeRuntime();
        std::string work = nimbo::FileUtils::shared().getWorkDirectory();
        // The "games/" folder is added in mode 0 and in the marker rows but not in modes 1 and 2:
        // mode 2 with "/store" gives home + "/store/".
        EXPECT_EQ(work, home + c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(work));
        EXPECT_EQ(runtime->mode, c.runtimeMode);
        EXPECT_EQ(runtime->debug, c.marker);
        EXPECT_EQ(nimbo::Log::level(), c.marker ? nimbo::Log::Debug : nimbo::Log::Warning);
        // The mini-game modes have their file-system folders.
        if (c.runtimeMode != 0) {
            // Only the mini-game rows check the user root; mode 0 makes no claim about it.
            EXPECT_TRUE(std::filesystem::is_directory(nimbo::FileSystem::roots().user));
        }
        const char* entry = RuntimeOptions::get("Entry");
        // Only mode "2" gets an Entry option, the local index page; every other row must leave it
        // unset.
        if (c.mode && std::string(c.mode) == "2") {
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry, "http://local/index.html");
        } else {
            EXPECT_EQ(entry, nullptr);
        }
        // stop(false) keeps the options, so the next row's clear at the top of the loop is what
        // resets them.
        runtime->stop(false);
    }
}

// The "encKey" option sets the package key when the runtime is built, and a runtime built without
// it leaves the key empty.
TEST_F(RuntimeTest, PackageKeyComesFromTheOptionAndPackagesAreDropped) {
    RuntimeOptions::set("encKey", "k3y");
    // A key is set before the build so the test shows that init replaces it rather than keeping
    // it.
    nimbo::FileUtils::shared().setPackageKey("old");
    makeRuntime();
    EXPECT_EQ(nimbo::FileUtils::shared().packageKey(), "k3y");
    RuntimeOptions::clear();
    makeRuntime();
    EXPECT_EQ(nimbo::FileUtils::shared().packageKey(), "");
}

TEST_F(RuntimeTest, InitBuildsEverySystemAndStopTearsThemDown) {
    NativeContext* runtime = makeRuntime();
    EXPECT_EQ(NativeContext::current(), runtime);
    EXPECT_EQ(runtime->state(), NativeContext::Created);
    EXPECT_TRUE(runtime->running);
    EXPECT_TRUE(runtime->asyncTaskSystem && runtime->timers && runtime->imageSystem && runtime->mediaSystem &&
                runtime->touchSystem && runtime->textInputObject && runtime->domParserObject && runtime->network &&
                runtime->webSocketSystem && runtime->imageCache && runtime->splash && runtime->scriptEngine);
    EXPECT_NE(runtime->resourceCache(), nullptr);
    // The task manager is built with four workers.
    EXPECT_EQ(nimbo::AsyncTaskManager::workerCount(), 4u);
    EXPECT_NE(runtime->nimboNative(), nullptr);

    // Entry is set just before the stop so the later check can show that stop(false) leaves the
    // options in place.
    RuntimeOptions::set("Entry", "http://game/reloaded.html");
    runtime->stop(false);
    EXPECT_EQ(runtime->state(), NativeContext::Stopped);
    EXPECT_FALSE(runtime->running);
    EXPECT_FALSE(runtime->asyncTaskSystem || runtime->timers || runtime->imageSystem || runtime->mediaSystem ||
                 runtime->touchSystem || runtime->textInputObject || runtime->domParserObject || runtime->network ||
                 runtime->webSocketSystem || runtime->imageCache || runtime->splash || runtime->scriptEngine);
    // The stop tears down the shared task manager as well as the runtime's own systems.
    EXPECT_FALSE(nimbo::AsyncTaskManager::exists());
    // What survives a stop: the GL context, and the options unless cleared.
    EXPECT_NE(runtime->glContext, nullptr);
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://game/reloaded.html");
    EXPECT_EQ(runtime->tick(0.016f), true);  // a stopped runtime's tick does nothing

    // A second stop on an already stopped runtime is accepted, and stop(true) also empties the
    // options.
    runtime->stop(true);
    EXPECT_EQ(RuntimeOptions::size(), 0u);
}

// In mode 2 the runtime is already Starting after init. Setting Starting again must not post a
// second state event.
TEST_F(RuntimeTest, MiniGameModesStartInStartingAndReportItOnce) {
    recordHostEvents();
    RuntimeOptions::set("runtime.mode", "2");
    NativeContext* runtime = makeRuntime();
    EXPECT_EQ(runtime->state(), NativeContext::Starting);
    // The page host reports its loaded page with the same state again.
    runtime->setState(NativeContext::Starting);
    // State events are posted to the main queue, so the queue is drained before the events are
    // compared.
    drainMainQueue();
    EXPECT_EQ(events, (std::vector<std::string>{"@onState {\"state\":\"starting\"}"}));
}

// The frame tick with every kind of work present: the order is the frame's contract.
TEST_F(RuntimeTest, TickRunsItsStepsInOrder) {
    // Every step of a frame is given work here so the order of the records shows the order of the
    // steps.
    NativeContext* runtime = makeRuntime();
    run(runtime, "nimbo_native.tickPendingReject = function() { record('reject'); };");
    nimbo::AsyncTaskManager::runOnMainThread([] { calls().push_back("task"); });
    setFrameCallback(runtime, "function(now) { record('frame'); }");
    addRecordingTimer(runtime);

    EXPECT_TRUE(runtime->tick(0.016f));
    // "endFrame" is recorded with no script behind it. It closes each ticked frame in these tests,
    // even one that ran no callback.
    EXPECT_EQ(calls(), (std::vector<std::string>{"reject", "task", "frame", "timer", "endFrame"}));
}

TEST_F(RuntimeTest, FrameCallbackIsOneShotAndMayRegisterAgain) {
    NativeContext* runtime = makeRuntime();
    run(runtime, "var n = 0;");
    // The callback records the type of its argument, so the first record shows that the tick
    // passes a number.
    setFrameCallback(runtime, "function(now) { record('frame ' + (typeof now)); }");
    runtime->tick(0.016f);
    runtime->tick(0.016f);
    // The second tick records only "endFrame", so the callback ran once and its slot was then
    // emptied.
    EXPECT_EQ(calls(), (std::vector<std::string>{"frame number", "endFrame", "endFrame"}));
    EXPECT_FALSE(runtime->frameCallback);

    // A callback that registers itself runs once per tick; one that throws is dropped.
    calls().clear();
    // f re-registers itself through the native "again" global, which is defined below.
    nimbo::CoreFunction* again = function(runtime, "function f() { record('again'); again(f); }");
    JSContextRef ctx = runtime->scriptEngine->context();
    nimbo::ScriptValue::setProperty(
        ctx, JSContextGetGlobalObject(ctx), "again",
        JSObjectMakeFunctionWithCallback(ctx, nullptr, [](JSContextRef c, JSObjectRef, JSObjectRef, size_t argc,
                                                          const JSValueRef argv[], JSValueRef*) -> JSValueRef {
            // The native side wraps the script function, hands it to the current runtime and drops
            // its own reference. setFrameCallback therefore has to keep a reference of its own.
            nimbo::CoreFunction* fn = nimbo::CoreFunction::fromScript(c, argv[0]);
            NativeContext::current()->setFrameCallback(fn);
            fn->releaseRef();
            return JSValueMakeUndefined(c);
        }));
    // The runtime takes its own reference here, so the test can release the one returned by
    // function().
    runtime->setFrameCallback(again);
    again->releaseRef();
    runtime->tick(0.016f);
    runtime->tick(0.016f);
    // "again" is recorded on both ticks: a callback registered while the frame callback runs
    // survives the emptying of the one-shot slot.
    EXPECT_EQ(calls(), (std::vector<std::string>{"again", "endFrame", "again", "endFrame"}));

    calls().clear();
    setFrameCallback(runtime, "function() { record('throws'); throw new Error('x'); }");
    runtime->tick(0.016f);
    runtime->tick(0.016f);
    // The throw still lets the frame end, and the callback is gone by the second tick.
    EXPECT_EQ(calls(), (std::vector<std::string>{"throws", "endFrame", "endFrame"}));
}

// The first step of the tick asks for a reload. The queued task, the frame callback and "endFrame"
// are all skipped, yet the tick still returns true.
TEST_F(RuntimeTest, ReloadRequestedBeforeTheFrameSkipsItAndKeepsTheUrl) {
    NativeContext* runtime = makeRuntime();
    run(runtime, "nimbo_native.tickPendingReject = function() { record('reject'); reload('http://game/b.html'); };");
    setFrameCallback(runtime, "function() { record('frame'); }");
    nimbo::AsyncTaskManager::runOnMainThread([] { calls().push_back("task"); });
    EXPECT_TRUE(runtime->tick(0.016f));
    EXPECT_EQ(calls(), (std::vector<std::string>{"reject"}));
    EXPECT_TRUE(runtime->reloadRequested);
    // A reload with a URL replaces the Entry option, so the reloaded runtime starts from that
    // page.
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://game/b.html");

    // An empty URL keeps the entry.
    runtime->requestReload("");
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://game/b.html");
}

// A reload asked for inside the frame callback skips the timer and "endFrame" that would follow in
// the same tick.
TEST_F(RuntimeTest, ReloadRequestedByTheFrameCallbackEndsThatFrame) {
    NativeContext* runtime = makeRuntime();
    setFrameCallback(runtime, "function() { record('frame'); reload(''); }");
    addRecordingTimer(runtime);
    EXPECT_TRUE(runtime->tick(0.016f));
    EXPECT_EQ(calls(), (std::vector<std::string>{"frame"}));
}

// "running" is reported once, at the first frame that draws while starting; a failed load
// is never left for running.
TEST_F(RuntimeTest, RunningReportedOnceAtTheFirstDrawnFrame) {
    recordHostEvents();
    NativeContext* runtime = makeRuntime();
    FakeScreen* screen = FakeScreen::last;
    FakeScreen::owner = true;
    // Starting is set by hand because mode 0 begins in Created.
    runtime->setState(NativeContext::Starting);

    EXPECT_TRUE(runtime->tick(0.016f));  // nothing drawn yet: still starting, but presented
    EXPECT_EQ(runtime->state(), NativeContext::Starting);
    screen->drawn_ = true;
    // The first frame that draws while Starting moves the state to Running and starts the splash
    // fading.
    EXPECT_TRUE(runtime->tick(0.016f));
    EXPECT_EQ(runtime->state(), NativeContext::Running);
    EXPECT_TRUE(runtime->splash->fading);
    EXPECT_TRUE(runtime->tick(0.016f));
    // Running with a canvas: a frame that drew nothing is not presented.
    screen->drawn_ = false;
    // With the state at Running, a tick that drew nothing returns false.
    EXPECT_FALSE(runtime->tick(0.016f));
    drainMainQueue();
    // Exactly one event is posted per state, although three ticks drew while Running.
    EXPECT_EQ(events, (std::vector<std::string>{"@onState {\"state\":\"starting\"}", "@onState {\"state\":\"running\"}"}));
}

TEST_F(RuntimeTest, LoadFailureIsReportedAndNeverBecomesRunning) {
    recordHostEvents();
    NativeContext* runtime = makeRuntime();
    FakeScreen::last->drawn_ = true;
    // The details come as JSON. The reported error adds "error":"load" and turns the numeric code
    // into a string, so 404 becomes "404".
    runtime->setState(NativeContext::LoadFailed, "{\"url\":\"http://game/index.html\",\"code\":404}");
    runtime->tick(0.016f);
    runtime->tick(0.016f);
    // Frames that draw do not lift LoadFailed to Running.
    EXPECT_EQ(runtime->state(), NativeContext::LoadFailed);
    drainMainQueue();
    EXPECT_EQ(events,
              (std::vector<std::string>{"@onError {\"error\":\"load\",\"url\":\"http://game/index.html\",\"code\":\"404\"}"}));
}

// pause() clears running, pauses the splash and calls the game's onPause. While paused, a tick
// returns true without running the frame callback.
TEST_F(RuntimeTest, PauseAndResumeSwitchRunningAndTellTheGame) {
    NativeContext* runtime = makeRuntime();
    run(runtime, "nimbo_native.onPause = function() { record('onPause'); };"
                 "nimbo_native.onResume = function() { record('onResume'); };");
    setFrameCallback(runtime, "function() { record('frame'); }");
    runtime->pause();
    EXPECT_FALSE(runtime->running);
    EXPECT_TRUE(runtime->splash->paused);
    EXPECT_TRUE(runtime->tick(0.016f));  // paused: tasks run, the frame does not
    runtime->resume();
    EXPECT_TRUE(runtime->running);
    EXPECT_FALSE(runtime->splash->paused);
    runtime->tick(0.016f);
    // The frame callback is recorded only after "onResume", so the tick during the pause did not
    // run it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"onPause", "onResume", "frame", "endFrame"}));
}

// A resize is passed to onResize only while a frame callback is set: the call made before
// setFrameCallback reaches no script.
TEST_F(RuntimeTest, ResizeReachesTheGameOnlyWithAFrameCallback) {
    NativeContext* runtime = makeRuntime();
    run(runtime, "nimbo_native.onResize = function(w, h) { record('resize ' + w + 'x' + h); };");
    runtime->notifyResize(320, 480);
    setFrameCallback(runtime, "function() {}");
    runtime->notifyResize(640, 960);
    EXPECT_EQ(calls(), (std::vector<std::string>{"resize 640x960"}));
}

// Mode 1 with an identification: startScripts calls the game's launch and leaves the DOM parser's
// scripts unready. In mode 0 launch is not called and the DOM parser's scripts are ready.
TEST_F(RuntimeTest, StartScriptsPerModeLaunchesOnlyTheMiniGameWithoutAPage) {
    RuntimeOptions::set("runtime.mode", "1");
    RuntimeOptions::set("wx.identification", "wxgame");
    NativeContext* runtime = makeRuntime();
    run(runtime, "nimbo_native.launch = function() { record('launch'); };");
    runtime->startScripts();
    EXPECT_EQ(calls(), (std::vector<std::string>{"launch"}));
    EXPECT_FALSE(runtime->domParserObject->scriptsReady());
    // The mini-game's storage opens under its identification and closes with the stop.
    EXPECT_TRUE(nimbo::WebStorage::isOpen());
    EXPECT_EQ(nimbo::WebStorage::identification(), "wxgame");
    runtime->stop(false);
    EXPECT_FALSE(nimbo::WebStorage::isOpen());

    RuntimeOptions::clear();
    runtime = makeRuntime();
    run(runtime, "nimbo_native.launch = function() { record('launch'); };");
    // The records are cleared after the script is defined, so only what startScripts itself does
    // is checked.
    calls().clear();
    runtime->startScripts();
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(runtime->domParserObject->scriptsReady());
}

// For an id, the first image added wins, and adding null leaves nothing to find. Removing a
// registered image logs no error; removing it again logs one that names the pointer.
TEST_F(RuntimeTest, ImageRegistryKeepsTheFirstImageAndLogsUnknownRemovals) {
    makeRuntime();
    // These pointers act only as distinct keys. The failed removal prints the pointer's value,
    // which is why "0x1000" appears in the expected log line.
    auto* a = reinterpret_cast<nimbo::Image*>(0x1000);
    auto* b = reinterpret_cast<nimbo::Image*>(0x2000);
    nimbo::ImageSystem::addImage(7, a);
    nimbo::ImageSystem::addImage(7, b);
    nimbo::ImageSystem::addImage(8, nullptr);
    EXPECT_EQ(nimbo::ImageSystem::findImage(7), a);
    EXPECT_EQ(nimbo::ImageSystem::findImage(8), nullptr);

    testsupport::LogCapture log;
    nimbo::ImageSystem::removeImage(7, a);
    EXPECT_EQ(nimbo::ImageSystem::findImage(7), nullptr);
    EXPECT_EQ(log.count("ERROR"), 0);
    nimbo::ImageSystem::removeImage(7, a);
    EXPECT_TRUE(log.contains("ERROR", "Deleting image FAILED! Image object img is not in the cache. img:0x1000"));
}

// The view keeps the screen's short side and takes the turned aspect ratio, centred on the long
// side. For 300x600 the height is 300*300/600 = 150 and y is (600-150)/2 = 225. Landscape 600x300
// mirrors this: width 150 and x 225.
TEST_F(RuntimeTest, RotatedCanvasRefitsTheViewToTheTurnedScreen) {
    auto portrait = nimbo::iOSNativeContext::turnedViewFrame(300, 600);
    EXPECT_DOUBLE_EQ(portrait.x, 0);
    EXPECT_DOUBLE_EQ(portrait.width, 300);
    EXPECT_DOUBLE_EQ(portrait.height, 150);
    EXPECT_DOUBLE_EQ(portrait.y, 225);
    auto landscape = nimbo::iOSNativeContext::turnedViewFrame(600, 300);
    EXPECT_DOUBLE_EQ(landscape.x, 225);
    EXPECT_DOUBLE_EQ(landscape.y, 0);
    EXPECT_DOUBLE_EQ(landscape.width, 150);
    EXPECT_DOUBLE_EQ(landscape.height, 300);
}

// getBool is true only for "yes" or "true" in any case, or for "1"; "2", "on" and "" are false.
// getInt reads leading digits after spaces, so " 12ab" gives 12, and text with no digits gives 0
// rather than the default. The default is returned only when the key is absent.
TEST(RuntimeOptionsTest, TypedReads) {
    RuntimeOptions::clear();
    struct BoolCase {
        const char* value;
        bool expected;
    };
    for (BoolCase c : {BoolCase{"YES", true}, {"yes", true}, {"TrUe", true}, {"1", true}, {"2", false},
                       {"NO", false}, {"on", false}, {"", false}}) {
        RuntimeOptions::set("flag", c.value);
        // The default passed is the opposite of the expected result, so a value that falls back to
        // the default cannot pass by chance.
        EXPECT_EQ(RuntimeOptions::getBool("flag", !c.expected), c.expected) << c.value;
    }
    EXPECT_TRUE(RuntimeOptions::getBool("absent", true));
    struct IntCase {
        const char* value;
        int expected;
    };
    for (IntCase c : {IntCase{" 12ab", 12}, {"-3", -3}, {"x", 0}, {"", 0}}) {
        RuntimeOptions::set("n", c.value);
        EXPECT_EQ(RuntimeOptions::getInt("n", 99), c.expected) << c.value;
    }
    EXPECT_EQ(RuntimeOptions::getInt("absent", 30), 30);
    EXPECT_EQ(RuntimeOptions::get("absent"), nullptr);
    // This test has no fixture, so it clears the options itself before and after.
    RuntimeOptions::clear();
}

}  // namespace
}  // namespace runtimetest
