// Whole game pages run headless in nimbo-run against the dev server: the frames the runner
// presents must show what the page drew, and the page must report no script error.
#include "tests/runtime/core/webgame-net/GamePageRunner.h"

namespace {

using GamePagesTest = gamepages::GamePageTest;
using gamepages::RunResult;

// The project's sample game: a WebGL stage with an off-screen 2D canvas (the title and
// score) uploaded as a texture, a sound, localStorage and the host bridge.
TEST_F(GamePagesTest, SampleGameDrawsItsStageAndTitle) {
    ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
    ASSERT_TRUE(server.start());
    RunResult run = runPage(server.baseUrl() + "/game/index.html", 60);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:sample game started"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    // The stage's dark blue background, and the yellow title drawn by the 2D canvas.
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r < 40 && g < 50 && b > 30 && b < 70; }), 100000);
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r > 230 && g > 190 && g < 230 && b < 110; }), 2000);
}

// A page of a 2D engine library from the npm registry: its WebGL renderer clears to green,
// fills a turning red square, shows a label drawn on a 2D canvas and uploaded as a texture,
// and a blue sprite whose texture is an image file loaded through Image.
TEST_F(GamePagesTest, EngineLibraryPageRendersWithWebGL) {
    ASSERT_TRUE(server.addStaticRoot("/pixi", NIMBO_SOURCE_DIR "/node_modules/pixi.js/dist"));
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/pixi"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/page/index.html", "engine page rendered 7.");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:engine page rendered 7."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" webgl"), std::string::npos) << run.output;
    // Nor does the runtime: the engine's format probes are refused quietly, as a browser does.
    EXPECT_EQ(run.output.find(":ERROR:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r < 20 && g > 150 && g < 190 && b < 20; }), 500000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r > 230 && g < 20 && b < 20; }), 20000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; }), 1000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r < 20 && g < 20 && b > 230; }), 20000);
}

// localStorage in two runs of the app on one home, with the defaults store and with the
// database store: the next run lists the keys the first one stored (length, key(i),
// Object.keys) and reads each value back unit for unit, lone surrogates included.
TEST_F(GamePagesTest, LocalStorageKeepsKeysAndTextAcrossRuns) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    const std::string page = server.baseUrl() + "/probes/storage.html";
    for (const std::string store : {"", "--option localStorageDb=saves/local.db"}) {
        SCOPED_TRACE(store.empty() ? "defaults" : "database");
        std::filesystem::remove_all(home + "/home");
        RunResult first = runPageUntil(page, "storage first run", store);
        ASSERT_EQ(first.status, 0) << first.output;
        EXPECT_NE(first.output.find("JS:INFO:storage first run 3"), std::string::npos) << first.output;
        RunResult next = runPageUntil(page, "storage next run", store);
        ASSERT_EQ(next.status, 0) << next.output;
        EXPECT_NE(next.output.find("JS:INFO:storage next run 3 [runs,slot-a,slot-b] [runs,slot-a,slot-b] true true true"),
                  std::string::npos)
            << next.output;
    }
}

// The order of a page's callbacks and microtasks, probe by probe, as a browser gives it:
// promise reactions and await continuations share one queue that runs after each timer,
// each animation-frame callback and each listener of an event the runtime delivers.
TEST_F(GamePagesTest, CallbacksAndMicrotasksRunInTheBrowsersOrder) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/order.html", "probes done");
    ASSERT_EQ(run.status, 0) << run.output;
    const struct {
        const char* probe;
        const char* order;
    } cases[] = {
        {"await-then", "a1,t1,a2,t2,a3,t3"},
        {"timers", "sync then,timer1,timer1 then,timer2"},
        {"frames", "frame1,frame1 then,frame2"},
        {"thenable", "sync,then called,resolved v"},
        {"nested-thenables", "settled end"},
        {"one-kind", "true,same prototype,value 1"},
        {"async-throw", "thrown,unhandledrejection async boom true"},
        {"listeners", "change 4,change 4 then,load 1,load 1 then,load 2,loadend"},
    };
    for (const auto& c : cases)
        EXPECT_NE(run.output.find(std::string("JS:INFO:probe ") + c.probe + ": " + c.order + "\n"), std::string::npos)
            << c.probe << "\n" << run.output;
    // The unhandled rejection is logged as an error of the page.
    EXPECT_NE(run.output.find("Uncaught (in promise): Error: async boom"), std::string::npos) << run.output;
}

}  // namespace
