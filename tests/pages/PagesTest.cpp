// Pages run whole in nimbo-run on the headless GL against the dev server: each must run to
// its last line without a crash, a sanitizer report or a script error of its own. The
// hostile page (tests/fixtures/pages/hostile.html) feeds the graphics surfaces wrong enums,
// sizes, offsets, values that are no finite numbers, deleted and foreign objects and random
// display-list buffers; every step must run to its end (a refusal is an error code or a
// caught exception, never a crash).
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
    ::testing::Values(Page{"Hostile", "/pages/hostile.html", "hostile page done",
                           "JS:INFO:hostile page done: 16 steps ran, 0 threw"},
                      Page{"Phaser", "/engines/phaser.html", "phaser page drew 5 frames", "JS:INFO:phaser page drew"},
                      Page{"Pixi", "/engines/pixi.html", "pixi page drew 5 frames", "JS:INFO:pixi page drew"},
                      Page{"Sprites", "/engines/sprites.html?count=2000", nullptr, "JS:INFO:sprites page drew 2000 sprites"},
                      Page{"BusyCanvas", "/engines/busy-canvas.html?report=3", "busy canvas frames",
                           "JS:INFO:busy canvas frames: busy"},
                      Page{"DataImage", "/engines/data-image.html", "data image loaded", "JS:INFO:data image loaded"}),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

}  // namespace
