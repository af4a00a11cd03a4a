// The page's Promise against the promise conformance suite (npm promises-aplus-tests), run
// inside the runtime on its timers with a small describe/specify harness.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/runtime/core/webgame/WebGameFixture.h"

namespace {

using webgametest::WebGameTest;

std::vector<std::string> jsFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0) names.push_back(name.substr(0, name.size() - 3));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WebGameTest, PromisesConformanceSuite) {
    startPage();
    const std::string dir = NIMBO_PROMISES_SUITE_DIR;
    std::vector<std::string> tests = jsFiles(dir);
    ASSERT_EQ(tests.size(), 13u) << "run npm ci to install promises-aplus-tests";

    JSObjectRef sources = nimbo::ScriptValue::makeObject(ctx);
    auto add = [&](const std::string& name, const std::string& path) {
        std::string text = webgametest::readFile(path);
        ASSERT_FALSE(text.empty()) << path;
        nimbo::ScriptValue::setProperty(ctx, sources, name.c_str(), nimbo::ScriptValue::makeString(ctx, text));
    };
    for (const std::string& name : tests) add(name, dir + "/" + name + ".js");
    for (const std::string& name : jsFiles(dir + "/helpers")) add("helpers/" + name, dir + "/helpers/" + name + ".js");
    setGlobal("suiteSources", sources);
    eval(webgametest::readFile(std::string(NIMBO_WEBGAME_TEST_DIR) + "/AplusHarness.js"));

    std::string list = "[";
    for (const std::string& name : tests) list += (list.size() > 1 ? ",'" : "'") + name + "'";
    eval("harness.start(" + list + "])");

    // Frames of 16 ms until the harness is through (a bound keeps a stuck run from hanging).
    for (int frame = 0; frame < 200000 && evalString("String(harness.finished)") != "true"; ++frame) advance(16);

    EXPECT_EQ(evalString("String(harness.finished)"), "true");
    EXPECT_EQ(evalString("harness.failures.slice(0, 10).join('\\n')"), "");
    EXPECT_GT(std::stoi(evalString("harness.passed")), 800);
    EXPECT_EQ(evalString("harness.passed"), evalString("harness.count"));
}

}  // namespace
