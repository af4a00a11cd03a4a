// A page run headless in nimbo-run checks WebGL 1's texture rules and its drawing buffer as
// a game meets them (tests/fixtures/webgame/webgl-rules), with direct calls and through the
// command batch, with and without preserveDrawingBuffer.
#include "tests/runtime/core/webgame-net/GamePageRunner.h"

namespace {

using WebGLRulesPageTest = gamepages::GamePageTest;

TEST_F(WebGLRulesPageTest, TexturesAndTheDrawingBufferFollowWebGL) {
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/webgl-rules"));
    ASSERT_TRUE(server.start());
    for (const char* query : {"", "?preserve=1"}) {
        for (const char* option : {"", "--option nativeGLBatch=YES"}) {
            gamepages::RunResult run =
                runPageUntil(server.baseUrl() + "/page/index.html" + query, "webgl rules done", option);
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_NE(run.output.find("webgl rules done: 36 passed, failed: ."), std::string::npos)
                << query << " " << option << "\n" << run.output;
            EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
        }
    }
}

}  // namespace
