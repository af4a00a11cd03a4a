/*
 * Tests drive a request through NetworkTest. `start` pairs a fresh Heard with a RecordingListener
 * and hands the listener to the Network. `pumpUntil` then drains the main-thread queue, which is
 * what lets the listener's callbacks run and fill Heard. The test and the listener share Heard
 * through a shared_ptr, so the test can still read it, including the deleted flag, once the
 * listener is gone. SetUp needs its order: task manager, then work directory, then endpoints, then
 * a running server, with the Network made last from all of them.
 */
#pragma once
// The runtime's networking tests: a dev server on loopback, a work directory for the disk
// cache, the main-thread task queue drained by hand, a Network on a host that records the
// FPS board's log, and a listener that records what it hears.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/net/NetworkListener.h"
#include "runtime/services/net/RequestInfo.h"
#include "support/Patience.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "tools/devserver/DevServer.h"

namespace nettest {

// A file that cannot be opened yields an empty string rather than an error.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the main-thread queue until the condition holds (real time, at most `seconds`).
inline bool pumpUntil(const std::function<bool()>& done, double seconds = testsupport::kPatienceSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Callbacks run before the check, and the check comes before the deadline test, so a
        // condition met on the last pass still returns true.
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The short sleep keeps the loop from spinning while other threads post their work.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// What one request's listener heard, in order.
struct Heard {
    // An ending callback appends its name and sets finished; onHeader appends without finishing,
    // and onProgress appends nothing.
    std::vector<std::string> events;  // "header 200", "success", "data", "error", ...
    std::string headersJson;
    std::string path;
    std::string data;
    std::string resultJson;
    std::string finalUrl;
    std::int64_t loaded = 0;
    std::int64_t total = 0;
    bool finished = false;
    bool deleted = false;
};

class RecordingListener : public nimbo::NetworkListener {
public:
    explicit RecordingListener(std::shared_ptr<Heard> heard) : heard_(std::move(heard)) {}
    // The flag outlives the listener in the shared Heard, so a test can check that the listener
    // was destroyed.
    ~RecordingListener() override { heard_->deleted = true; }
    void onSuccess(nimbo::RequestInfo* info, const std::string& path) override {
        heard_->path = path;
        heard_->finalUrl = info->url;
        end("success");
    }
    void onData(nimbo::RequestInfo* info, const char* bytes, std::size_t length, bool) override {
        // assign replaces rather than appends, so only the bytes of the last onData call are kept.
        heard_->data.assign(bytes, length);
        heard_->finalUrl = info->url;
        end("data");
    }
    void onError(const std::string& json) override {
        heard_->resultJson = json;
        end("error");
    }
    void onTimeout(const std::string& json) override {
        heard_->resultJson = json;
        end("timeout");
    }
    void onHeader(const std::string& json, long status) override {
        heard_->headersJson = json;
        heard_->events.push_back("header " + std::to_string(status));
    }
    void onProgress(std::int64_t loaded, std::int64_t total) override {
        heard_->loaded = loaded;
        heard_->total = total;
    }
    void onAbort() override { end("abort"); }

private:
    // The first ending sets finished, but later endings still append, so a test can see an
    // unexpected second ending in events.
    void end(const char* what) {
        heard_->events.push_back(what);
        heard_->finished = true;
    }
    std::shared_ptr<Heard> heard_;
};

class RecordingHost : public nimbo::ScriptEngineHost {
public:
    void fpsBoardSendLog(int type, const std::string& text) override {
        // Type 3 with text "x" is stored as "3 x".
        boardLog.push_back(std::to_string(type) + " " + text);
    }
    std::vector<std::string> boardLog;
};

inline std::string joined(const std::vector<std::string>& events) {
    std::string out;
    // No comma goes before the first entry: {"header 200","success"} gives "header 200,success".
    for (const auto& e : events) out += (out.empty() ? "" : ",") + e;
    return out;
}

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::AsyncTaskManager::create();
        // Set before the Network exists, so its disk cache falls inside this test's temporary
        // directory.
        nimbo::FileUtils::shared().setWorkDirectory(work.path() + "/");
        // Subclasses register their endpoints here, before start, so the server has them from its
        // first request.
        addEndpoints();
        // A failed ASSERT in SetUp returns at once, leaving network null.
        ASSERT_TRUE(server.start());
        network = newNetwork();
    }
    void TearDown() override {
        // The Network goes first, while the task manager it was made alongside still exists; the
        // server stops last.
        network.reset();
        nimbo::AsyncTaskManager::destroy();
        server.stop();
    }
    virtual void addEndpoints() {}

    // A Network as a new run of the game gets it: nothing remembered about URLs.
    std::unique_ptr<nimbo::Network> newNetwork() {
        auto n = std::make_unique<nimbo::Network>(&host);
        n->init();
        // The base URL names this run's server, so each new Network is tied to the current port.
        n->resourceCache()->setBaseUrl((server.baseUrl() + "/index.html").c_str());
        return n;
    }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    static nimbo::RequestInfo* info(const std::string& u, int method, std::uint64_t timeout = 0) {
        auto* i = new nimbo::RequestInfo();
        i->url = u;
        i->method = method;
        i->timeout = timeout;
        return i;
    }
    // Starts an asynchronous request; `heard` fills as the answers arrive.
    long start(nimbo::RequestInfo* i, std::shared_ptr<Heard>& heard, nimbo::Network* n = nullptr) {
        heard = std::make_shared<Heard>();
        // heard is replaced before the request goes out, so a Heard from an earlier call is never
        // filled again; a null n means the fixture's network.
        return (n ? n : network.get())->request(i, new RecordingListener(heard));
    }
    // An asynchronous request run to its end.
    std::shared_ptr<Heard> run(nimbo::RequestInfo* i, nimbo::Network* n = nullptr) {
        std::shared_ptr<Heard> heard;
        start(i, heard, n);
        // EXPECT rather than ASSERT: on a timeout the test continues with a partly filled Heard.
        EXPECT_TRUE(pumpUntil([&] { return heard->finished; }));
        return heard;
    }

    testsupport::TempDir work;
    devserver::DevServer server;
    RecordingHost host;
    std::unique_ptr<nimbo::Network> network;
};

using ScriptedServer = testsupport::ScriptedServer;

}  // namespace nettest
