// The page host: script files run from their local copies (missing and empty ones logged),
// inline scripts, script fetches ending in the loader's callback, fetch failures reported
// to the host, and the page-loaded call.
#include <filesystem>
#include <fstream>

#include "runtime/context/page/DomParser.h"
#include "runtime/context/page/PageFetchListener.h"
#include "runtime/context/page/PageHost.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/services/files/CacheName.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/RequestInfo.h"
#include "support/LogCapture.h"

namespace runtimetest {
namespace {

// The loader's side of a fetch: each outcome is recorded.
struct RecordingCallback : nimbo::ScriptLoadCallback {
    void onLoaded(const std::string& url) override { calls().push_back("loaded " + url); }
    void onFailed(const std::string& json) override { calls().push_back("failed " + json); }
    void onTimeout(const std::string& json) override { calls().push_back("timeout " + json); }
    ~RecordingCallback() override { calls().push_back("callback deleted"); }
};

class PageHostTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        preload = home + "/preload/";
        std::filesystem::create_directories(preload);
        nimbo::RuntimeOptions::set("preloadPath", preload);
        runtime = makeRuntime();
        host = runtime->domParserObject->pageHost();
        ASSERT_NE(host, nullptr);
    }
    // Puts a local copy of the URL into the preload folder.
    void preloadFile(const std::string& url, const std::string& text) {
        std::string path = preload + nimbo::toCacheName(nimbo::Url(url)).withoutQuery;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string preload;
    nimbo::NativeContext* runtime = nullptr;
    nimbo::PageHost* host = nullptr;
};

TEST_F(PageHostTest, ScriptFilesRunFromTheirLocalCopies) {
    preloadFile("http://game.test/js/main.js", "record('main ran');");
    preloadFile("http://game.test/js/empty.js", "");
    testsupport::LogCapture log;
    calls().clear();
    host->runScriptFile("http://game.test/js/main.js");
    host->runScriptFile("http://game.test/js/empty.js");
    host->runScriptFile("http://game.test/js/missing.js");
    EXPECT_EQ(calls(), std::vector<std::string>{"main ran"});
    // Each with the path it looked at: the preload copy, or where the disk cache keeps it.
    EXPECT_TRUE(log.contains("ERROR", preload + "http/game.test/js/empty.js is empty."));
    EXPECT_TRUE(log.contains("ERROR", nimbo::FileUtils::shared().getWorkDirectory() +
                                          "http/game.test/js/missing.js does not exist."));

    host->runInlineScript("record('inline ' + (1 + 1));", "http://game.test/index.html", 12);
    EXPECT_EQ(calls().back(), "inline 2");
}

TEST_F(PageHostTest, FetchedScriptEndsInTheCallbackWithItsUrl) {
    preloadFile("http://game.test/js/lib.js", "var lib = 1;");
    calls().clear();
    host->loadScript("http://game.test/js/lib.js", std::make_unique<RecordingCallback>());
    EXPECT_TRUE(calls().empty());  // answered on a later frame
    runtime->tick(0.016f);
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "loaded http://game.test/js/lib.js");
    EXPECT_EQ(calls()[1], "callback deleted");
}

struct FetchCase {
    const char* name;
    long status;     // onHeader's status before onSuccess; 0: a transport failure
    bool timeout;
    const char* expected;
};

TEST_F(PageHostTest, FetchFailuresAreReportedToTheHostAndTheCallback) {
    recordHostEvents();
    const FetchCase cases[] = {
        {"a status other than 200", 404, false,
         "failed {\"url\":\"http://game.test/a.js\",\"path\":\"/c/a.js\",\"code\":404}"},
        {"a transport failure", 0, false, "failed {\"url\":\"http://game.test/a.js\",\"path\":\"\",\"code\":0}"},
        {"a time-out", 0, true, "timeout {\"url\":\"http://game.test/a.js\",\"path\":\"\",\"code\":0}"},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        events.clear();
        std::string json = nimbo::formatNetworkResultJson("http://game.test/a.js", c.status ? "/c/a.js" : "", c.status);
        {
            nimbo::PageFetchListener listener(std::make_unique<RecordingCallback>());
            if (c.status) {
                nimbo::RequestInfo info;
                info.url = "http://game.test/a.js";
                listener.onHeader("{}", c.status);
                listener.onSuccess(&info, "/c/a.js");
            } else if (c.timeout) {
                listener.onTimeout(json);
            } else {
                listener.onError(json);
            }
        }
        drainMainQueue();
        ASSERT_EQ(calls().size(), 2u);
        EXPECT_EQ(calls()[0], c.expected);
        EXPECT_EQ(calls()[1], "callback deleted");
        EXPECT_EQ(events, std::vector<std::string>{"@onError {\"error\":\"load\",\"url\":\"http://game.test/a.js\","
                                                   "\"code\":\"" + std::to_string(c.status) + "\"}"});
    }
}

TEST_F(PageHostTest, PageLoadedCallsTheScriptThenReportsStartingOnce) {
    recordHostEvents();
    run(runtime, "nimbo_native.onHtmlLoaded = function() { record('onHtmlLoaded ' + arguments.length); };");
    calls().clear();
    host->onPageLoaded();
    host->onPageLoaded();
    drainMainQueue();
    EXPECT_EQ(calls(), (std::vector<std::string>{"onHtmlLoaded 0", "onHtmlLoaded 0"}));
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Starting);
    EXPECT_EQ(events, std::vector<std::string>{"@onState {\"state\":\"starting\"}"});

    // The page host goes with the document at stop.
    runtime->stop(false);
    EXPECT_EQ(runtime->domParserObject.get(), nullptr);
}

}  // namespace
}  // namespace runtimetest
