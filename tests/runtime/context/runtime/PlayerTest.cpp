// The player and its frame loop: one frame's order, the display link's ticks and reloads,
// the frame interval, pause and resume, memory warnings, destroy.
#include "RuntimeFixture.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/ios/MemoryUsageInfo.h"
#include "runtime/ios/NimboRenderTicker.h"
#include "support/LogCapture.h"

namespace runtimetest {
namespace {

using nimbo::NimboNativePlayer_ios;
using nimbo::NimboRenderTicker;
using nimbo::RuntimeOptions;

// One display refresh at 60 Hz. Each advance(kRefresh) steps the manual clock by one display-link
// tick.
constexpr double kRefresh = 1.0 / 60.0;

// The frame's pending-reject hook, a queued main-thread task, a frame callback and a zero-delay
// timer are all set up first. Then calls() is cleared so only the update's own steps are compared.
TEST_F(RuntimeTest, PlayerFrameRunsInOrderAndPresents) {
    NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    run(runtime, "nimbo_native.tickPendingReject = function() { record('reject'); };");
    nimbo::AsyncTaskManager::runOnMainThread([] { calls().push_back("task"); });
    setFrameCallback(runtime, "function() { record('frame'); }");
    addRecordingTimer(runtime);
    calls().clear();

    player->update();
    // makeCurrent, clear and bind come from FakeScreen::beginFrame; bind appears only because a
    // frame callback is pending. After that come the reject hook, the task, the frame callback,
    // the timer, endFrame and present. Any reordering inside update fails this list.
    EXPECT_EQ(calls(), (std::vector<std::string>{"makeCurrent", "clear", "bind", "reject", "task", "frame", "timer",
                                                 "endFrame", "present"}));
    // The frame presented: the next one clears first; without a frame callback nothing is
    // bound for the game.
    calls().clear();
    player->update();
    // The frame callback, the task and the timer have each run once and do not come back. The
    // reject hook runs on every frame.
    EXPECT_EQ(calls(), (std::vector<std::string>{"makeCurrent", "clear", "reject", "endFrame", "present"}));
}

// On the real GL context (Mesa's software rasteriser): frames reach the view's layer, and a
// frame the game did not draw into shows the cleared screen.
TEST_F(RuntimeTest, PlayerOnGLPresentsIntoTheViewLayer) {
    // A null factory replaces the FakeScreen factory from SetUp, so the player builds its real GL
    // context; TearDown puts the saved factory back.
    nimbo::ScreenGLContext::setFactory(nullptr);
    NimboNativePlayer_ios* player = startPlayer();
    auto sink = std::make_shared<gl::HeadlessFrameSink>();
    player->eaglLayer()->setFrameSink(sink);
    player->update();
    player->update();
    EXPECT_EQ(sink->frameCount(), 2u);
    gl::Frame frame = sink->lastFrame();
    EXPECT_EQ(frame.width, player->eaglLayer()->pixelWidth());
    // The mask keeps the upper three bytes of the centre pixel. The game drew nothing, so the
    // pixel comes from the clear alone.
    EXPECT_EQ(frame.pixel(frame.width / 2, frame.height / 2) & 0xFFFFFF00u, 0u);
    ASSERT_NE(player->getContext()->glContext->context(), nullptr);
}

TEST_F(RuntimeTest, PlayerStartRecordsAppOptionsAndCanvasMetrics) {
    NimboNativePlayer_ios* player = startPlayer();
    EXPECT_NE(RuntimeOptions::get("app.name"), nullptr);
    EXPECT_NE(RuntimeOptions::get("app.verCode"), nullptr);
    double scale = player->getContentScaleFactor();
    EXPECT_GT(nimbo::CanvasLayout::viewWidth(), 0);
    // Drawable width is the view width times the scale, truncated by the cast; a 320-point view at
    // scale 2 gives 640.
    EXPECT_EQ(nimbo::CanvasLayout::drawableWidth(), static_cast<int>(nimbo::CanvasLayout::viewWidth() * scale));
    EXPECT_FLOAT_EQ(nimbo::CanvasLayout::devicePixelRatio(), static_cast<float>(scale));
}

TEST_F(RuntimeTest, FrameDeltaIsZeroFirstThenTheRefreshTime) {
    NimboNativePlayer_ios* player = startPlayer();
    // The application must be active for ticks to run frames.
    ui::Application::shared().launch();
    player->startMainLoop();
    advance(kRefresh);
    // The first tick has no earlier frame to measure from, so its delta is 0.
    EXPECT_DOUBLE_EQ(player->getContext()->frameDelta, 0);
    advance(kRefresh);
    EXPECT_NEAR(player->getContext()->frameDelta, kRefresh, 2e-6);
    // Advancing three refreshes at once still leaves the last delta at one refresh, because each
    // refresh is a separate tick. The 2e-6 margin allows for floating-point error.
    advance(3 * kRefresh);
    EXPECT_NEAR(player->getContext()->frameDelta, kRefresh, 2e-6);
}

TEST_F(RuntimeTest, ReloadRequestedInAFrameReplacesTheNextTick) {
    RuntimeOptions::set("Entry", "http://game/a.html");
    NimboNativePlayer_ios* player = startPlayer();
    ui::Application::shared().launch();
    nimbo::iOSNativeContext* first = player->getContext();
    setFrameCallback(first, "function() { record('frame'); reload('http://game/b.html'); }");
    player->startMainLoop();
    calls().clear();

    // The reload is only requested here; this frame still runs and presents.
    advance(kRefresh);  // the frame that asks for the reload, presented
    EXPECT_EQ(calls(), (std::vector<std::string>{"makeCurrent", "clear", "bind", "frame", "present"}));
    EXPECT_EQ(FakeScreen::made, 1);

    calls().clear();
    // A second FakeScreen shows a new runtime was built, and no frame callback runs on this tick.
    // Entry holds the requested url, and app.id survived the reload.
    advance(kRefresh);  // the reload in place of a frame: a new runtime, the options kept
    EXPECT_EQ(FakeScreen::made, 2);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "frame"), 0);
    nimbo::iOSNativeContext* second = player->getContext();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->reloadRequested);
    EXPECT_TRUE(second->running);
    EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://game/b.html");
    EXPECT_NE(RuntimeOptions::get("app.id"), nullptr);

    // The new runtime's script globals lack record until it is installed again.
    installRecorder(second);
    setFrameCallback(second, "function() { record('frame2'); }");
    calls().clear();
    advance(kRefresh);  // the new runtime's first frame
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "frame2"), 1);
}

// The display-list renderer's GL objects live in the runtime's context: a reload shuts the
// renderer down while that context is still current, and leaves nothing for the next page
// (which starts a renderer of its own), as the player's destroy does.
TEST_F(RuntimeTest, ReloadAndDestroyShutTheNativeRendererDownWithItsContext) {
    nimbo::ScreenGLContext::setFactory(nullptr);
    RuntimeOptions::set("nativeRender", "true");
    NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* first = player->getContext();
    run(first, "nimbo_native.nrInit(); nimbo_native.nrResize(32, 32);"
               "var root = new nimbo_native.NrNode(13), bitmap = new nimbo_native.NativeBitmapData();"
               "nimbo_native.nrSetCustomFont('Title', 'title.ttf');");
    setFrameCallback(first, "function() { nimbo_native.nrRender(); }");
    player->update();
    ASSERT_NE(nimbo::NativeRenderer::renderer(), nullptr);
    ASSERT_EQ(nimbo::NativeRenderer::mappedFont("Title"), "title.ttf");

    // Reload clears the renderer and its display list. mappedFont("Title") then returns the name
    // itself, showing the font mapping is gone too.
    player->reload();
    EXPECT_EQ(nimbo::NativeRenderer::renderer(), nullptr);
    EXPECT_EQ(nimbo::NativeRenderer::displayList(), nullptr);
    EXPECT_EQ(nimbo::NativeRenderer::mappedFont("Title"), "Title");

    nimbo::iOSNativeContext* second = player->getContext();
    installRecorder(second);
    run(second, "nimbo_native.nrInit(); var root = new nimbo_native.NrNode(13);");
    setFrameCallback(second, "function() { nimbo_native.nrRender(); record('drew'); }");
    player->update();
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "drew"), 1);
    EXPECT_NE(nimbo::NativeRenderer::renderer(), nullptr);

    // playerIfAny also clears the stored player, so TearDown does not destroy it a second time.
    playerIfAny()->destroy();
    EXPECT_EQ(nimbo::NativeRenderer::renderer(), nullptr);
    EXPECT_EQ(nimbo::NativeRenderer::displayList(), nullptr);
}

TEST_F(RuntimeTest, FrameIntervalFromTheFrameTime) {
    struct Case {
        double seconds;
        int interval;
    };
    // The interval counts display refreshes per frame: 1/30 s gives two and 0.5 s gives thirty.
    // 1/40 s lies between one and two refreshes and gives one. One refresh or less, including 0,
    // gives one.
    for (Case c : {Case{1.0 / 30, 2}, {1.0 / 40, 1}, {1.0 / 120, 1}, {1.0 / 60, 1}, {0.5, 30}, {0, 1}})
        EXPECT_EQ(NimboRenderTicker::frameIntervalFor(c.seconds), c.interval) << c.seconds;

    NimboNativePlayer_ios* player = startPlayer();
    ui::Application::shared().launch();
    player->startMainLoop();
    player->setAnimationInterval(1.0 / 30);
    NimboRenderTicker* ticker = player->getDirectorCaller();
    ASSERT_TRUE(ticker->displayLink());
    EXPECT_EQ(ticker->displayLink()->frameInterval(), 2);
    setFrameCallback(player->getContext(), "function f() { record('frame'); }");
    calls().clear();
    // With an interval of 2, four refreshes fire the link twice.
    advance(4 * kRefresh);
    // Two fires in four refreshes; the one-shot callback runs in the first.
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "present"), 2);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "frame"), 1);
}

TEST_F(RuntimeTest, NoFrameRunsWhileTheAppIsInactive) {
    NimboNativePlayer_ios* player = startPlayer();
    player->startMainLoop();  // the application was never made active
    calls().clear();
    advance(3 * kRefresh);
    EXPECT_TRUE(calls().empty());
    ui::Application::shared().launch();
    advance(kRefresh);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "present"), 1);
    // Resigning active stops the frames again.
    ui::Application::shared().resignActive();
    calls().clear();
    advance(3 * kRefresh);
    EXPECT_TRUE(calls().empty());
}

// Pausing also pauses the sensors. An update while paused records nothing, not even makeCurrent,
// and resume undoes both.
TEST_F(RuntimeTest, PausedPlayerSkipsFramesUntilResumed) {
    NimboNativePlayer_ios* player = startPlayer();
    calls().clear();
    player->pause();
    EXPECT_TRUE(player->getContext()->sensors->paused());
    player->update();
    EXPECT_TRUE(calls().empty());
    player->resume();
    EXPECT_FALSE(player->getContext()->sensors->paused());
    player->update();
    EXPECT_EQ(calls().back(), "present");
}

// Destroy empties RuntimeOptions, drops registered handlers and clears the current context.
TEST_F(RuntimeTest, DestroyClearsOptionsAndHandlersAndTheNextPlayerIsFresh) {
    NimboNativePlayer_ios* player = startPlayer();
    player->setRuntimeInterface("__login", [](const std::string&) {});
    RuntimeOptions::set("Entry", "http://game/a.html");
    playerIfAny()->destroy();
    EXPECT_EQ(RuntimeOptions::size(), 0u);
    EXPECT_FALSE(nimbo::ExternalInterface::hasHandler("__login"));
    EXPECT_EQ(nimbo::NativeContext::current(), nullptr);

    NimboNativePlayer_ios* fresh = startPlayer();
    ASSERT_NE(fresh->getContext(), nullptr);
    EXPECT_EQ(fresh->getContext()->state(), nimbo::NativeContext::Created);
    // made counts since SetUp, so 2 means the fresh player built its own screen rather than
    // reusing the old one.
    EXPECT_EQ(FakeScreen::made, 2);
}

TEST_F(RuntimeTest, RotatedCanvasRefitsTheHostControllersView) {
    NimboNativePlayer_ios* player = startPlayer();
    auto controller = ui::make<ui::ViewController>();
    player->initWithViewController(controller);
    ASSERT_EQ(player->getViewController(), controller);
    // adjustViewFrame sets the controller's view frame to turnedViewFrame for the screen size.
    player->getContext()->adjustViewFrame();
    ui::Rect screen = ui::Screen::main().bounds();
    auto expected = nimbo::iOSNativeContext::turnedViewFrame(screen.size.width, screen.size.height);
    ui::Rect frame = controller->view()->frame();
    EXPECT_DOUBLE_EQ(frame.size.width, expected.width);
    EXPECT_DOUBLE_EQ(frame.size.height, expected.height);
    EXPECT_DOUBLE_EQ(frame.origin.y, expected.y);
}

TEST_F(RuntimeTest, RuntimeVersionTexts) {
    // Argument 1 gives one text; arguments 0 and 2 both give the same other text.
    EXPECT_EQ(NimboNativePlayer_ios::getRuntimeVersion(1), "108e5cfb");
    EXPECT_EQ(NimboNativePlayer_ios::getRuntimeVersion(0), "1.1.1");
    EXPECT_EQ(NimboNativePlayer_ios::getRuntimeVersion(2), "1.1.1");
}

TEST_F(RuntimeTest, LowMemoryStateFollowsWarningsAndRecovery) {
    double used = 900;  // of 1000 MB
    // Total and used memory, in MB, are read through the lambdas. used is captured by reference,
    // so each step's value is seen.
    nimbo::MemoryUsageInfo info([] { return 1000.0; }, [&used] { return used; });
    struct Step {
        const char* name;
        bool warning;
        double used;
        bool low;
    };
    // Low starts only at a warning. It stays while use is above 40% of 1000 MB and ends at 399. A
    // warning while use is at 100 makes it low for a single check.
    const Step steps[] = {
        {"normal", false, 900, false},
        {"a warning makes it low", true, 900, true},
        {"still high: stays low", false, 900, true},
        {"another warning while low and high: low", true, 900, true},
        {"under 40%: normal again", false, 399, false},
        {"normal without a warning even when high", false, 900, false},
        {"a warning while memory is fine: low for one frame", true, 100, true},
        {"then recovered", false, 100, false},
        {"a warning while low is cleared once memory recovers", true, 900, true},
        {"second warning while low", true, 900, true},
        {"recovery ends it for good", false, 100, false},
        {"and it stays normal", false, 100, false},
    };
    for (const Step& s : steps) {
        // Each step posts its warning before setting use, then reads the state.
        if (s.warning) ui::Application::shared().receiveMemoryWarning();
        used = s.used;
        EXPECT_EQ(info.lowMemory(), s.low) << s.name;
    }
}

// The warning is logged once and handed to the image cache. On the next update the process is
// under 40%, so the cache turns normal with no second log.
TEST_F(RuntimeTest, LowMemoryIsLoggedAndHandedToTheImageCacheUntilMemoryRecovers) {
    NimboNativePlayer_ios* player = startPlayer();
    testsupport::LogCapture log;
    ui::Application::shared().receiveMemoryWarning();
    player->update();
    EXPECT_EQ(log.count("WARNING", "getMemoryWarning"), 1);
    EXPECT_TRUE(player->getContext()->imageCache->lowMemory());
    // This process uses far less than 40% of the machine's memory: normal at the next frame.
    player->update();
    EXPECT_EQ(log.count("WARNING", "getMemoryWarning"), 1);
    EXPECT_FALSE(player->getContext()->imageCache->lowMemory());
}

TEST_F(RuntimeTest, ConsoleLogsGoToTheConsoleViewOnly) {
    NimboNativePlayer_ios* player = startPlayer();
    std::vector<std::string> seen;
    foundation::NotificationCenter::defaultCenter().addObserver(
        "NimboJSConsoleEvent", nullptr, [&seen](const foundation::Notification& n) {
            seen.push_back(n.userInfo["op"].stringValue() + ":" + n.userInfo["value"].stringValue());
        });
    // This log arrives before any console view is set, so it is dropped; the one sent after the
    // view is set is posted as an addLog event.
    player->addJSConsoleLog("dropped");
    player->setJSConsoleView(ui::make<ui::View>());
    player->addJSConsoleLog("{\"type\":\"log\"}");
    EXPECT_EQ(seen, (std::vector<std::string>{"addLog:{\"type\":\"log\"}"}));
}

}  // namespace
}  // namespace runtimetest
