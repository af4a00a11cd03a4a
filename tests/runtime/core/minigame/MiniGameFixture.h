#pragma once
// A mini-game runtime (mode 1) started from a zip package that the test writes into the
// fresh app home. `startGame` runs the player's start-up steps up to the built-in scripts.
#include <string>
#include <utility>
#include <vector>

#include "tests/runtime/core/runtime/RuntimeFixture.h"
#include "tests/runtime/services/resources/ZipFixture.h"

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
    // The value of a script expression as text.
    static std::string eval(nimbo::NativeContext* runtime, const std::string& expression) {
        nimbo::NativeValue value = runtime->scriptEngine->evaluate("String(" + expression + ")", "eval.js");
        std::string text = nimbo::NativeValue::toString(value);
        nimbo::NativeValue::release(value);
        return text;
    }
};

}  // namespace minigametest
