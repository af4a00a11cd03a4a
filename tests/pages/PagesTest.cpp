// Pages run whole in nimbo-run on the headless GL against the dev server: each must run to
// its last line without a crash, a sanitizer report or a script error of its own. The
// hostile page (tests/fixtures/pages/hostile.html) feeds the graphics surfaces wrong enums,
// sizes, offsets, values that are no finite numbers, deleted and foreign objects and random
// display-list buffers; every step must run to its end (a refusal is an error code or a
// caught exception, never a crash). The hostile WebGL page asks for canvases of 16384 x 16384
// and copies them into textures, and sends shaders the GL would expand without end: it gets
// smaller drawing buffers and refused shaders, in a few seconds and a bounded memory. The views page makes
// each call that views a typed array's bytes while page script takes the bytes away.
#include "tests/runtime/core/webgame-net/GamePageRunner.h"

namespace {

struct Page {
    const char* name;
    const char* path;    // under the dev server's roots
    const char* until;   // the line the page logs when it is done, or null to run 30 frames
    const char* expect;  // a line of the output that shows the page ran
};

// Lines no page may print: a sanitizer's report, an uncaught script error.
const char* const kForbidden[] = {"AddressSanitizer", "UndefinedBehaviorSanitizer", "runtime error:",
                                  "LeakSanitizer",    "@onJSError",                 "JS Error"};

void PrintTo(const Page& page, std::ostream* out) { *out << page.path; }

class PagesTest : public gamepages::GamePageTest, public ::testing::WithParamInterface<Page> {};

TEST_P(PagesTest, RunsToItsEndWithoutAReport) {
    const Page& page = GetParam();
    ASSERT_TRUE(server.addStaticRoot("/pages", NIMBO_FIXTURES_DIR "/pages"));
    ASSERT_TRUE(server.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines"));
    ASSERT_TRUE(server.addStaticRoot("/node_modules", NIMBO_SOURCE_DIR "/node_modules"));
    ASSERT_TRUE(server.start());
    std::string entry = server.baseUrl() + page.path;
    gamepages::RunResult run = page.until ? runPageUntil(entry, page.until) : runPage(entry, 30);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(page.expect), std::string::npos) << run.output;
    for (const char* line : kForbidden) EXPECT_EQ(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesTest,
    ::testing::Values(
        Page{"Hostile", "/pages/hostile.html", "hostile page done",
             "JS:INFO:hostile page done: 16 steps ran, 0 threw"},
        Page{"HostileGL", "/pages/hostile-gl.html", "hostile gl page done",
             "JS:INFO:hostile gl page done: buffers 4096x4096 4096x4096; off-screen copy blue flipped red;"
             " on-screen copy 0 0 outside, errors 0 0; shaders refused 8 of 8"},
        Page{"Phaser", "/engines/phaser.html", "phaser page drew 5 frames", "JS:INFO:phaser page drew"},
        Page{"Pixi", "/engines/pixi.html", "pixi page drew 5 frames", "JS:INFO:pixi page drew"},
        Page{"Sprites", "/engines/sprites.html?count=2000", nullptr,
             "JS:INFO:sprites page drew 2000 sprites"},
        Page{"BusyCanvas", "/engines/busy-canvas.html?report=3", "busy canvas frames",
             "JS:INFO:busy canvas frames: busy"},
        Page{"DataImage", "/engines/data-image.html", "data image loaded", "JS:INFO:data image loaded"}),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

// One page per call that views a typed array's bytes (tests/fixtures/pages/views.html): a
// number argument's valueOf shrinks the resizable buffer under the view (the call refuses
// the buffer) or transfers a fixed one (the call sees no bytes).
#define NIMBO_VIEWS_PAGE(call, outcome)                                                      \
    Page {                                                                                   \
        #call, "/pages/views.html?call=" #call, "views page",                                \
            "JS:INFO:views page: " #call ": resize TypeError, transfer " outcome             \
    }
INSTANTIATE_TEST_SUITE_P(
    Views, PagesTest,
    ::testing::Values(NIMBO_VIEWS_PAGE(readPixels, "error 1282"), NIMBO_VIEWS_PAGE(texImage2D, "error 1282"),
                      NIMBO_VIEWS_PAGE(texSubImage2D, "error 1282"), NIMBO_VIEWS_PAGE(bufferData, "error 0 size 0"),
                      NIMBO_VIEWS_PAGE(bufferSubData, "error 0"), NIMBO_VIEWS_PAGE(compressedTexImage2D, "error 1281"),
                      NIMBO_VIEWS_PAGE(compressedTexSubImage2D, "error 1281"),
                      NIMBO_VIEWS_PAGE(vertexAttrib4fv, "error 1281"), NIMBO_VIEWS_PAGE(putImageData, "pixel 0.0.0.0"),
                      NIMBO_VIEWS_PAGE(nativeGetImageData, "length 0"), NIMBO_VIEWS_PAGE(nativeSetFillStyle, "set"),
                      NIMBO_VIEWS_PAGE(toDataUrl, "url \"\""), NIMBO_VIEWS_PAGE(nrGetPixels, "length 0"),
                      NIMBO_VIEWS_PAGE(nrAddCustomImageData, "id -1"), NIMBO_VIEWS_PAGE(nativeFlushCmd, "flushed")),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });
#undef NIMBO_VIEWS_PAGE

}  // namespace
