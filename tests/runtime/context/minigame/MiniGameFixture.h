#pragma once
// A mini-game runtime (mode 1) started from a zip package that the test writes into the
// fresh app home. `startGame` runs the player's start-up steps up to the built-in scripts.
#include <string>
#include <utility>
#include <vector>

#include "tests/runtime/context/runtime/RuntimeFixture.h"
#include "tests/runtime/services/files/resources/ZipFixture.h"

namespace minigametest {

using Entries = std::vector<std::pair<std::string, std::string>>;

class MiniGameTest : public runtimetest::RuntimeTest {
protected:
    // Writes the package and returns its path.
    std::string writePackage(const std::string& name, const Entries& entries) {
        std::string path = home + "/" + name;
        EXPECT_TRUE(testsupport::writeZip(path, entries));
        return path;
    }
    // A mode-1 runtime over a package with the given entries, its scripts started.
    nimbo::iOSNativeContext* startGame(const Entries& entries) {
        nimbo::RuntimeOptions::set("runtime.mode", "1");
        nimbo::RuntimeOptions::set("Entry", writePackage("game.zip", entries));
        nimbo::iOSNativeContext* runtime = makeRuntime();
        runtime->startScripts();
        return runtime;
    }
    // The value of a script expression as text ("error: ..." when it throws).
    static std::string eval(nimbo::NativeContext* runtime, const std::string& expression) {
        std::size_t before = runtimetest::calls().size();
        run(runtime, "try { record(String(" + expression + ")); } catch (e) { record('error: ' + e); }");
        if (runtimetest::calls().size() != before + 1) return "(no value)";
        std::string text = runtimetest::calls().back();
        runtimetest::calls().pop_back();
        return text;
    }
    // The calls recorded by the scripts, without the frame loop's own.
    static std::vector<std::string> scriptCalls() {
        std::vector<std::string> out;
        for (const std::string& call : runtimetest::calls())
            if (call != "makeCurrent" && call != "clear" && call != "bind" && call != "endFrame" && call != "present")
                out.push_back(call);
        return out;
    }
};

}  // namespace minigametest
