// The page environment in a whole runtime: the fixture page env.html and its script come
// from the dev server, the entry-page loader runs them over the native DOM and nimbo_native,
// and 60 frames on the manual clock run the page's timers, animation frames and promises.
#include <string>
#include <vector>

#include "runtime/context/page/PageFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "support/LogCapture.h"
#include "tests/runtime/core/webgame/WebGameFixture.h"

namespace runtimetest {
namespace {

class PageEnvironmentTest : public PageTest {
protected:
    // Serves the fixture pages, starts the runtime on env.html and runs `frames` frames.
    void runEnvPage(int frames) {
        const std::string dir = NIMBO_SOURCE_DIR "/tests/fixtures/webgame/";
        page("env.html", webgametest::readFile(dir + "env.html"));
        page("env.js", webgametest::readFile(dir + "env.js"), "application/javascript");
        nimbo::RuntimeOptions::set("Entry", url("env.html"));
        runtime = makeRuntime();
        recordHostEvents();
        runtime->startScripts();
        ASSERT_TRUE(pumpUntil([&] { return runtime->state() != nimbo::NativeContext::Created; }));
        for (int i = 0; i < frames; ++i) {
            advance(1.0 / 60.0);
            runtime->tick(1.0f / 60.0f);
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
        }
        drainMainQueue();
    }
    std::vector<std::string> pageLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            if (line.level == "JS:INFO" && line.text.rfind("env: ", 0) == 0) lines.push_back(line.text.substr(5));
        return lines;
    }

    testsupport::LogCapture log;
};

TEST_F(PageEnvironmentTest, PageRunsOverTheNativeDomWithTimersFramesAndPromises) {
    runEnvPage(60);
    std::vector<std::string> expected = {
        "head script, readyState loading, window " + eval("innerWidth") + "x" + eval("innerHeight") + " at " +
            eval("devicePixelRatio") + "x",
        "location http: /p/env.html",
        "promise then",  // a reaction runs as soon as the script that queued it returns
        "external script, canvas true style 200px, tag CANVAS",
        "readyState interactive",
        "readyState complete",
        "load",
        "unhandled nobody listens",
        "text timer ran",
        "interval ran 3 times",
        "30 animation frames, time advancing true",
    };
    EXPECT_EQ(pageLines(), expected);
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Starting);
    EXPECT_TRUE(log.contains("JS:INFO", "onHtmlLoaded"));

    // A finger on the canvas (200 x 100 at the top left) reaches the page's touch listener.
    int64_t id = 0;
    float x = 5, y = 6;
    runtime->scriptEngine->onTouch(0, 1, &id, &x, &y);
    EXPECT_EQ(pageLines().back(), "touchstart 1");
}

}  // namespace
}  // namespace runtimetest
