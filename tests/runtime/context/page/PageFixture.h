#pragma once
// A runtime whose entry page comes from the dev server: pages are registered by path with
// their content type, anything else answers 404. Scripts of the pages reach the document
// as `doc` and record what they see with `record(text)`; `launch` and `onHtmlLoaded` of
// `nimbo_native` are recorded too.
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "support/Patience.h"
#include "tools/devserver/DevServer.h"

namespace runtimetest {

class PageTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        server.get("/p/(.*)", [this](const devserver::Request& request, devserver::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = pages_.find(request.matches.empty() ? "" : request.matches[0]);
            if (it == pages_.end()) {
                response.status = 404;
                response.body = "not found";
                return;
            }
            response.body = it->second.first;
            response.contentType = it->second.second;
        });
        // The pages of the fixtures folder (the demonstration page of the script order).
        server.addStaticRoot("/fixtures", NIMBO_SOURCE_DIR "/tests/runtime/context/page/fixtures");
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        server.stop();
    }

    void page(const std::string& name, const std::string& body, const std::string& type = "text/html") {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_[name] = {body, type};
    }
    std::string url(const std::string& name) const { return server.baseUrl() + "/p/" + name; }

    // Starts the runtime on the page and runs it until the page has loaded or failed.
    nimbo::NativeContext* load(const std::string& name) {
        nimbo::RuntimeOptions::set("Entry", url(name));
        runtime = makeRuntime();
        recordHostEvents();
        runtime->startScripts();
        run(runtime, "var doc = nimbo_native.DomParser;"
                     "nimbo_native.launch = function (u) { record('launch ' + u); };"
                     "nimbo_native.onHtmlLoaded = function () { record('onHtmlLoaded'); };");
        calls().clear();
        EXPECT_TRUE(pumpUntil([&] { return runtime->state() != nimbo::NativeContext::Created; }));
        drainMainQueue();
        return runtime;
    }

    // Runs the main-thread task queue (real time, at most `seconds`) until done.
    bool pumpUntil(const std::function<bool()>& done, double seconds = testsupport::kPatienceSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string eval(const std::string& expression) {
        nimbo::NativeValue value = runtime->scriptEngine->evaluate("String(" + expression + ")", "eval.js");
        std::string text = value.tag == nimbo::NativeValue::Raw
                               ? nimbo::ScriptValue::toStdString(runtime->scriptEngine->context(), value.payload.raw)
                               : "(exception)";
        nimbo::NativeValue::release(value);
        return text;
    }

    devserver::DevServer server;
    nimbo::NativeContext* runtime = nullptr;

private:
    std::mutex mutex_;
    std::map<std::string, std::pair<std::string, std::string>> pages_;
};

}  // namespace runtimetest
