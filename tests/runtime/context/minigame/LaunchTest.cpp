// The package launch and the plugin load of a mini-game start.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "runtime/context/native/GameConfig.h"
#include "runtime/context/native/MiniGameLaunch.h"
#include "runtime/services/files/FileExpectation.h"
#include "tests/runtime/context/minigame/MiniGameFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using foundation::InterfaceOrientation;
using minigametest::MiniGameTest;
using nimbo::RuntimeOptions;

// Whether a line of the level holds the text.
bool logged(const testsupport::LogCapture& log, const std::string& level, const std::string& text) {
    // Scans every captured line and needs the level to match exactly but the text only as a
    // substring, so `logged(log, "ERROR", "plugin")` is true for any error line that mentions a
    // plugin anywhere; the first hit ends the scan.
    for (const auto& line : log.lines())
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

// Each case starts from cleared options and a fresh runtime, then reads `wx.packHost` back,
// because the launch writes the expanded text over the option itself. A case whose `expected` is
// nullopt requires the option to still be unset after the launch.
TEST_F(MiniGameTest, PackHostPlaceholdersAreExpandedOnceFromGameJsonAndGameId) {
    struct Case {
        const char* packHost;
        std::optional<std::string> gameId;
        std::string gameJson;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        // Both occurrences replaced.
        {"https://cdn/{{GAME_ID}}/p/{{GAME_ID}}/", "g7", "{}", "https://cdn/g7/p/g7/"},
        // Without a game id the placeholders stay.
        {"https://cdn/{{GAME_ID}}/{{GAME_ID}}/", std::nullopt, "{}", "https://cdn/{{GAME_ID}}/{{GAME_ID}}/"},
        // Inserted text is not expanded again by its own placeholder.
        {"{{JSON_SUBPACK_URL}}|{{JSON_SUBPACK_URL}}", std::nullopt,
         R"({"subpackagesurl":"u/{{JSON_SUBPACK_URL}}"})", "u/{{JSON_SUBPACK_URL}}|u/{{JSON_SUBPACK_URL}}"},
        // The sub-package URL first, then the game id.
        {"{{JSON_SUBPACK_URL}}{{GAME_ID}}", "42", R"({"subpackagesurl":"http://s/"})", "http://s/42"},
        // A missing game.json member leaves its placeholder.
        {"{{JSON_SUBPACK_URL}}x", "1", "not json", "{{JSON_SUBPACK_URL}}x"},
        // No option: nothing is written.
        {nullptr, "1", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        // A null `packHost` can't be streamed, so the trace says "(unset)" for the case that
        // leaves the option out.
        SCOPED_TRACE(c.packHost ? c.packHost : "(unset)");
        // Clearing first stops options of the previous case, such as wx.gameId or wx.packHost,
        // from leaking into the next one.
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "1");
        // The package has an empty game.js, so the launch only reads game.json and runs no game
        // code.
        RuntimeOptions::set("Entry", writePackage("game.zip", {{"game.json", c.gameJson}, {"game.js", ""}}));
        // The options are set only when the case has them, so "absent" stays distinct from an
        // empty string.
        if (c.packHost) RuntimeOptions::set("wx.packHost", c.packHost);
        if (c.gameId) RuntimeOptions::set("wx.gameId", *c.gameId);
        makeRuntime();
        // `get` gives null for an unset option; wrapping it in an optional lets the one EXPECT_EQ
        // cover both the set and the unset case.
        const char* packHost = RuntimeOptions::get("wx.packHost");
        EXPECT_EQ(packHost ? std::optional<std::string>(packHost) : std::nullopt, c.expected);
    }
}

// The scan resumes after the inserted text, so "aXbX" with X→XX gives "aXXbXX" rather than growing
// without end. "XX" with X→"" removes both matches, and an empty placeholder leaves the input
// unchanged instead of matching at every position.
TEST_F(MiniGameTest, ReplacementContinuesBehindInsertedText) {
    EXPECT_EQ(nimbo::MiniGameLaunch::replacePlaceholder("aXbX", "X", "XX"), "aXXbXX");
    EXPECT_EQ(nimbo::MiniGameLaunch::replacePlaceholder("XX", "X", ""), "");
    EXPECT_EQ(nimbo::MiniGameLaunch::replacePlaceholder("abc", "", "z"), "abc");
}

TEST_F(MiniGameTest, GameJsonOrientationUnlessTheDefaultIsForced) {
    struct Case {
        const char* orientation;
        const char* defaultOrientation;
        InterfaceOrientation expected;
    };
    const Case cases[] = {
        {"landscape", nullptr, InterfaceOrientation::LandscapeRight},
        {"landscapeRight", nullptr, InterfaceOrientation::LandscapeRight},
        {"landscapeLeft", "0", InterfaceOrientation::LandscapeLeft},
        {"portrait", nullptr, InterfaceOrientation::Portrait},
        {"upsideDown", nullptr, InterfaceOrientation::LandscapeLeft},
        {"landscapeRight", "1", InterfaceOrientation::LandscapeLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " default " + (c.defaultOrientation ? c.defaultOrientation : "-"));
        // The status bar is reset to LandscapeLeft before each case. That means an expected
        // LandscapeLeft ("landscapeLeft", "upsideDown", or a forced default) is also the value a
        // case would see if it changed nothing.
        ui::Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "1");
        // defaultOrientation "1" overrides game.json (landscapeRight still ends LandscapeLeft),
        // while "0" leaves game.json in charge.
        if (c.defaultOrientation) RuntimeOptions::set("defaultOrientation", c.defaultOrientation);
        // game.json is built by concatenation, which is fine because none of the orientation names
        // contain a quote.
        std::string json = std::string(R"({"deviceOrientation":")") + c.orientation + "\"}";
        RuntimeOptions::set("Entry", writePackage("game.zip", {{"game.json", json}}));
        makeRuntime();
        EXPECT_EQ(ui::Application::shared().statusBarOrientation(), c.expected);
    }
}

// Mode 1 with an Entry path that does not exist: the failure is logged at ERROR, the runtime still
// reaches Starting, and no placeholder is expanded.
TEST_F(MiniGameTest, MissingPackageIsLoggedAndStartUpGoesOn) {
    testsupport::LogCapture log;
    RuntimeOptions::set("runtime.mode", "1");
    RuntimeOptions::set("wx.packHost", "{{GAME_ID}}");
    RuntimeOptions::set("wx.gameId", "5");
    RuntimeOptions::set("Entry", home + "/absent.zip");
    nimbo::NativeContext* runtime = makeRuntime();
    EXPECT_TRUE(log.contains("ERROR", "load package(" + home + "/absent.zip) failed"));
    // The package load failed, so wx.packHost keeps its raw placeholder even though wx.gameId is
    // "5".
    EXPECT_STREQ(RuntimeOptions::get("wx.packHost"), "{{GAME_ID}}");
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Starting);

    // The second half drops Entry entirely. The error line then shows the null path as "(null)".
    RuntimeOptions::clear();
    RuntimeOptions::set("runtime.mode", "1");
    // A fresh capture is made so this check reads the lines of the second start-up.
    testsupport::LogCapture unset;
    makeRuntime();
    EXPECT_TRUE(unset.contains("ERROR", "load package((null)) failed"));
}

TEST_F(MiniGameTest, PluginRunsFromItsOwnPackage) {
    // The plugin option is set before startGame, which sets only runtime.mode and Entry, so the
    // plugin path survives into the launch.
    RuntimeOptions::set("wx.pluginPath", writePackage("plugin.zip", {{"plugin.js", "record('plugin');"}}));
    testsupport::LogCapture log;
    nimbo::NativeContext* runtime = startGame({{"game.json", "{}"}, {"game.js", "record('game');"}});
    // ASSERT rather than EXPECT, so that front() is never called on an empty list.
    ASSERT_FALSE(runtimetest::calls().empty());
    // 'plugin' being the first record shows that plugin.js ran before game.js.
    EXPECT_EQ(runtimetest::calls().front(), "plugin");
    // The load time varies, so only the fixed prefix of the WARNING line is matched.
    EXPECT_TRUE(logged(log, "WARNING", "load plugin cost "));
    // The plugin package never joins the game's packages.
    EXPECT_EQ(nimbo::FileUtils::shared().packages().size(), 1u);
    EXPECT_FALSE(nimbo::FileUtils::shared().isPackageFile("plugin.js"));
    (void)runtime;
}

// An empty plugin.js still counts as a successful load: the cost line appears, no error mentions a
// plugin, and game.js gives the first record.
TEST_F(MiniGameTest, EmptyPluginIsLoadedAndRunsNothing) {
    RuntimeOptions::set("wx.pluginPath", writePackage("empty.zip", {{"plugin.js", ""}}));
    testsupport::LogCapture log;
    startGame({{"game.json", "{}"}, {"game.js", "record('game');"}});
    EXPECT_TRUE(logged(log, "WARNING", "load plugin cost "));
    EXPECT_FALSE(logged(log, "ERROR", "plugin"));
    ASSERT_FALSE(runtimetest::calls().empty());
    EXPECT_EQ(runtimetest::calls().front(), "game");
}

// When game.json gives the plugin package's size or digest, a package that does not match
// is never opened and its code never runs.
TEST_F(MiniGameTest, PluginRunsOnlyWhenItMatchesTheSizeAndDigestOfGameJson) {
    // The size and digest come from the zip that was actually written, so the first case matches
    // byte for byte. The second case is off by one byte, and the third is a well-formed
    // 64-character digest of the wrong value.
    std::string path = writePackage("plugin.zip", {{"plugin.js", "record('plugin');"}});
    std::string bytes = testsupport::readBytes(path);
    std::string digest = nimbo::sha256Hex(bytes);
    std::string size = std::to_string(bytes.size());
    struct Case {
        std::string plugin;  // game.json's "plugin" member
        bool runs;
    } cases[] = {
        {"{\"size\":" + size + ",\"sha256\":\"" + digest + "\"}", true},
        {"{\"size\":" + std::to_string(bytes.size() + 1) + "}", false},
        {"{\"sha256\":\"" + std::string(64, 'a') + "\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        RuntimeOptions::clear();
        // Records from the previous case are cleared, so a 'plugin' left over from an earlier run
        // can't satisfy `runs`.
        runtimetest::calls().clear();
        RuntimeOptions::set("wx.pluginPath", path);
        testsupport::LogCapture log;
        // Each case rewrites game.zip with only game.json, whose "plugin" member carries that
        // case's size and/or digest.
        startGame({{"game.json", "{\"plugin\":" + c.plugin + "}"}});
        EXPECT_EQ(std::find(runtimetest::calls().begin(), runtimetest::calls().end(), "plugin") !=
                      runtimetest::calls().end(),
                  c.runs);
        // A refused package is logged as a failed plugin-package load exactly when the plugin does
        // not run.
        EXPECT_EQ(log.contains("ERROR", "load plugin package(" + path + ") failed"), !c.runs);
    }
}

// Three scopes: a missing file logs both the package failure and the plugin failure; a zip without
// plugin.js logs only the plugin failure; an empty path logs nothing.
TEST_F(MiniGameTest, PluginFailuresAreLoggedAndEmptyPathIsSilent) {
    {
        testsupport::LogCapture log;
        RuntimeOptions::set("wx.pluginPath", home + "/none.zip");
        startGame({{"game.json", "{}"}});
        EXPECT_TRUE(log.contains("ERROR", "load plugin package(" + home + "/none.zip) failed"));
        EXPECT_TRUE(log.contains("ERROR", "load plugin(" + home + "/none.zip) failed"));
    }
    {
        // clear also removes runtime.mode and Entry; startGame sets both again.
        RuntimeOptions::clear();
        RuntimeOptions::set("wx.pluginPath", writePackage("p2.zip", {{"other.js", "x"}}));
        testsupport::LogCapture log;
        startGame({{"game.json", "{}"}});
        EXPECT_TRUE(log.contains("ERROR", "load plugin(" + home + "/p2.zip) failed"));
        // The zip itself opened, so only the later step that looks for plugin.js reports a
        // failure.
        EXPECT_FALSE(logged(log, "ERROR", "load plugin package("));
    }
    {
        RuntimeOptions::clear();
        // An empty string, not an unset option, is what keeps this case silent at both ERROR and
        // WARNING.
        RuntimeOptions::set("wx.pluginPath", "");
        testsupport::LogCapture log;
        startGame({{"game.json", "{}"}});
        EXPECT_FALSE(logged(log, "ERROR", "plugin"));
        EXPECT_FALSE(logged(log, "WARNING", "plugin"));
    }
}

// getString returns text only for string members: "a" gives "x", while the number 3 under "n" and
// a missing key both give nullopt.
TEST_F(MiniGameTest, GameConfigLookups) {
    RuntimeOptions::set("runtime.mode", "1");
    RuntimeOptions::set("Entry", writePackage("game.zip", {{"game.json", R"({"a":"x","n":3})"}}));
    makeRuntime();
    EXPECT_EQ(nimbo::GameConfig::getString("a"), "x");
    EXPECT_EQ(nimbo::GameConfig::getString("n"), std::nullopt);
    EXPECT_EQ(nimbo::GameConfig::getString("missing"), std::nullopt);
}

// A game.json that cannot be read finds nothing and says so once, with where its parse
// stopped (a million levels deep among them); a package without one says nothing.
TEST_F(MiniGameTest, GameConfigThatCannotBeReadIsLoggedOnceWithItsPlace) {
    // `line` is the exact ERROR text expected. nullptr means no line may mention game.json at all.
    struct Case {
        const char* name;
        std::optional<std::string> gameJson;
        const char* line;  // none: no line
    };
    // For "syntax", offset 9 is the quote that opens "b", where a comma was expected. For "deep",
    // the prefix takes offsets 0 to 12 and the brackets start at 13; the object is level 1, so the
    // 512th bracket at offset 13+511=524 would be level 513 and stops the parse.
    const Case cases[] = {
        {"syntax", R"({"a":"x" "b":1})",
         "game.json is not a JSON object: Missing a comma or '}' after an object member. at offset 9"},
        {"deep", R"({"a":"x","b":)" + std::string(1000000, '['),
         "game.json is not a JSON object: nesting deeper than 512 levels at offset 524"},
        {"array", R"(["a"])", "game.json is not a JSON object"},
        {"empty", "", "game.json is not a JSON object: The document is empty. at offset 0"},
        {"absent", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "1");
        // game.js is always present, so a package exists even in the "absent" case that has no
        // game.json.
        minigametest::Entries entries = {{"game.js", ""}};
        if (c.gameJson) entries.push_back({"game.json", *c.gameJson});
        RuntimeOptions::set("Entry", writePackage(std::string(c.name) + ".zip", entries));
        testsupport::LogCapture log;
        makeRuntime();
        // Neither lookup finds anything in any case, including "syntax", where "a" comes before
        // the parse error.
        EXPECT_EQ(nimbo::GameConfig::getString("a"), std::nullopt);
        EXPECT_EQ(nimbo::GameConfig::getJson("b"), std::nullopt);
        int lines = 0;
        // Every captured line naming game.json is counted, whatever its level. A count of one
        // means the failure is reported once and nothing else mentions the file.
        for (const auto& line : log.lines()) lines += line.text.find("game.json") != std::string::npos;
        if (c.line) {
            EXPECT_TRUE(log.contains("ERROR", c.line));
            EXPECT_EQ(lines, 1);
        } else {
            EXPECT_EQ(lines, 0);
        }
    }
}

}  // namespace
