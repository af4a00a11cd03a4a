#pragma once
// A mini-game runtime (mode 1, no player; a fixture may ask for another mode) whose scripts
// reach `nimbo_native.fs`, with a loaded package, callbacks objects that record what they
// hear, and helpers to drain the main-thread queue while workers and transfers answer.
#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../resources/ZipFixture.h"
#include "runtime/context/native/NativeFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "support/Patience.h"

namespace fstest {

// cb(tag) makes a callbacks object; every call lands in `log` as "tag:name:arg:arg".
// ArrayBuffers are written as their bytes, other values with String(); onHeader is
// written with its status only ("json" when it has none) and keeps its header text in
// `headers`; onProgress is not logged.
inline const char* kPrelude = R"JS(
var fs = nimbo_native.fs, log = [], headers = '';
function show(v) {
    if (v instanceof ArrayBuffer) return 'AB[' + Array.prototype.join.call(new Uint8Array(v)) + ']';
    return String(v);
}
function cb(tag) {
    var o = {};
    ['onSuccess', 'onError', 'onHeader', 'onProgress', 'onAbort'].forEach(function (name) {
        o[name] = function () {
            if (name === 'onProgress') return;
            if (name === 'onHeader') {
                headers = arguments[0];
                log.push(tag + ':header:' + (arguments.length > 1 ? arguments[1] : 'json'));
                return;
            }
            var parts = [tag, name.slice(2).toLowerCase()];
            for (var i = 0; i < arguments.length; i++) parts.push(show(arguments[i]));
            log.push(parts.join(':'));
        };
    });
    return o;
}
function take() { var s = log.join('|'); log = []; return s; }
)JS";

class FsTest : public nativetest::NativeTest {
protected:
    void SetUp() override {
        // The runtime is made here, in the mini-game mode, in place of the base's.
        runtimetest::RuntimeTest::SetUp();
        nimbo::RuntimeOptions::set("runtime.mode", runtimeMode());
        rt = makeRuntime();
        ctx = rt->scriptEngine->context();
        work = nimbo::FileUtils::shared().getWorkDirectory();
        eval(kPrelude);
    }
    // The mini-game mode, which makes the roots at start; a web game (0) does not.
    virtual const char* runtimeMode() const { return "1"; }
    void TearDown() override {
        nimbo::FileUtils::shared().removeAllPackages();
        NativeTest::TearDown();
    }

    // Drains the main-thread queue until `count` calls were logged (real time; workers and
    // transfers answer on their own threads), then takes the log.
    std::string deliver(int count = 1, double seconds = testsupport::kPatienceSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            if (nimbo::ScriptValue::toNumber(ctx, eval("log.length")) >= count) break;
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return str("take()");
    }

    // A package with the given entries, loaded as the game's.
    void loadPackage(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string path = work + "game.zip";
        ASSERT_TRUE(testsupport::writeZip(path, entries));
        ASSERT_TRUE(nimbo::FileUtils::shared().addPackage(path));
    }
    void writeFile(const std::string& relative, const std::string& bytes) {
        std::filesystem::path p = work + relative;
        std::filesystem::create_directories(p.parent_path());
        testsupport::writeBytes(p.string(), bytes);
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(work + relative); }
    std::string read(const std::string& relative) const { return testsupport::readBytes(work + relative); }

    std::string work;  // the work directory, ending in '/'
};

}  // namespace fstest
