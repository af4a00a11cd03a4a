// Whole game pages in nimbo-run with the command batch on: the sample game, the page of
// the 2D engine library, a page drawn with the 2D canvas alone and a page that reuses its
// images draw the same pictures through the batch as through direct calls, without script
// errors or batch errors.
#include "tests/runtime/core/webgame-net/GamePageRunner.h"

namespace {

using GLBatchGamePagesTest = gamepages::GamePageTest;

const char* kBatchOn = "--option nativeGLBatch=YES";

void expectClean(const gamepages::RunResult& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("glbatch"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("context lost"), std::string::npos) << run.output;
}

TEST_F(GLBatchGamePagesTest, SampleGameDrawsThroughTheBatch) {
    ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
    ASSERT_TRUE(server.start());
    gamepages::RunResult run = runPage(server.baseUrl() + "/game/index.html", 60, kBatchOn);
    expectClean(run);
    EXPECT_NE(run.output.find("JS:INFO:sample game started"), std::string::npos) << run.output;
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r < 40 && g < 50 && b > 30 && b < 70; }), 100000);
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r > 230 && g > 190 && g < 230 && b < 110; }), 2000);
}

TEST_F(GLBatchGamePagesTest, EngineLibraryPageDrawsThroughTheBatch) {
    ASSERT_TRUE(server.addStaticRoot("/pixi", NIMBO_SOURCE_DIR "/node_modules/pixi.js/dist"));
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/pixi"));
    ASSERT_TRUE(server.start());
    gamepages::RunResult run = runPageUntil(server.baseUrl() + "/page/index.html", "engine page rendered 7.", kBatchOn);
    expectClean(run);
    EXPECT_NE(run.output.find("JS:INFO:engine page rendered 7."), std::string::npos) << run.output;
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r < 20 && g > 150 && g < 190 && b < 20; }), 500000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r > 230 && g < 20 && b < 20; }), 20000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; }), 1000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r < 20 && g < 20 && b > 230; }), 20000);
}

// A canvas element drawn into the stage canvas and an even-odd fill: calls that the batch
// has no command words for go directly, after the batched calls before them.
TEST_F(GLBatchGamePagesTest, CanvasPageDrawsTheSameWithAndWithoutTheBatch) {
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/canvas"));
    ASSERT_TRUE(server.start());
    for (const char* option : {"", kBatchOn}) {
        gamepages::RunResult run = runPage(server.baseUrl() + "/page/index.html", 30, option);
        expectClean(run);
        EXPECT_NE(run.output.find("JS:INFO:canvas page drew 10 frames"), std::string::npos) << run.output;
        // At the runner's scale 3: the red square, and the blue square without its hole.
        int red = countPixels(30, [](int r, int g, int b) { return r > 230 && g < 20 && b < 20; });
        int blue = countPixels(30, [](int r, int g, int b) { return r < 20 && g < 20 && b > 230; });
        EXPECT_NEAR(red, 64 * 64 * 9, 2000) << option;
        EXPECT_NEAR(blue, (100 * 100 - 50 * 50) * 9, 3000) << option;
    }
}

// An Image given a new picture after it was drawn and uploaded, and one disposed after it was
// drawn and then loaded again (tests/fixtures/webgame/images/reuse.html): each draw into an
// off-screen canvas and each texture upload keeps the picture the image had when it was made,
// as a browser's do, and the image then draws and uploads its new picture; with the batch as
// with direct calls.
TEST_F(GLBatchGamePagesTest, ReusedAndDisposedImagesDrawThePictureTheyHadWhenDrawn) {
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/images"));
    ASSERT_TRUE(server.start());
    keepFrames = false;
    for (const char* option : {"", kBatchOn}) {
        gamepages::RunResult run = runPageUntil(server.baseUrl() + "/page/reuse.html", "images done", option);
        expectClean(run);
        for (const char* line :
             {"JS:INFO:images reused, drawn before: 0,255,0,255, uploaded before: 0,255,0,255, "
              "drawn after: 255,255,0,255, uploaded after: 255,255,0,255",
              "JS:INFO:images disposed, drawn before: 0,255,0,255, size after: 0",
              "JS:INFO:images loaded again, drawn: 0,0,255,255, uploaded: 0,0,255,255, error: 0"})
            EXPECT_NE(run.output.find(line), std::string::npos) << option << "\n" << run.output;
        EXPECT_EQ(run.output.find("image is null"), std::string::npos) << option;
    }
}

}  // namespace
