#pragma once
// Shared pieces of the channel SDK's tests:
// - ChannelServerTest: a fresh app home and settings, the main run loop on the test's
//   thread, the channel server's stand-in on 127.0.0.1 (port 0) with the SDK's base URL
//   pointing at it, and a fresh shared state. Replies reach the main queue: wait for them
//   with waitFor().
// - SdkLogCapture: the platform and SDK log lines (foundation's log) of a test's scope.
// - gzipText / gunzipText for hand-made bodies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "support/Patience.h"
#include "support/TempHome.h"
#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/DevServer.h"

namespace testsupport {

inline std::string gzipText(const std::string& text) { return devserver::ChannelServer::gzip(text); }
// The inflated bytes of a gzip stream ("" when they are none).
inline std::string gunzipText(const std::string& data) {
    return devserver::ChannelServer::gunzip(data).value_or(std::string());
}

// Collects foundation's log lines while alive (threshold lowered to Debug).
class SdkLogCapture {
public:
    SdkLogCapture() : previousThreshold_(foundation::logThreshold()) {
        foundation::setLogThreshold(foundation::LogLevel::Debug);
        previous_ = foundation::setLogSink([this](foundation::LogLevel, std::string_view, std::string_view text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(text);
        });
    }
    ~SdkLogCapture() {
        foundation::setLogSink(std::move(previous_));
        foundation::setLogThreshold(previousThreshold_);
    }
    SdkLogCapture(const SdkLogCapture&) = delete;
    SdkLogCapture& operator=(const SdkLogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(std::string_view text) const {
        for (const auto& l : lines())
            if (l == text) return true;
        return false;
    }
    // Whether a line starts with the text.
    bool hasPrefix(std::string_view prefix) const {
        for (const auto& l : lines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Whether any line holds the text anywhere.
    bool mentions(std::string_view text) const {
        for (const auto& l : lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

private:
    foundation::LogLevel previousThreshold_;
    foundation::LogSink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class ChannelServerTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        foundation::RunLoop::resetMain();
        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        server = std::make_unique<devserver::DevServer>(options);
        channelServer = std::make_unique<devserver::ChannelServer>(*server);
        ASSERT_TRUE(server->start());
        foundation::Settings::shared().set("channel.baseURL", channelServer->baseUrl());
        channel::ShareVale::distroyInstance();
        device::KeychainStore::shared().reload();
    }
    void TearDown() override {
        // Replies still on their way land first: a completion dropped with the run loop
        // would leave its transport counting a request in flight for the next tests.
        settle();
        server->stop();
        channel::ShareVale::distroyInstance();
        foundation::RunLoop::resetMain();
        TempHomeTest::TearDown();
    }

    // Runs the main run loop until the condition holds (real time, at most `seconds`).
    static bool waitFor(const std::function<bool()>& condition, double seconds = testsupport::kPatienceSeconds) {
        return foundation::RunLoop::main().runUntil(condition, seconds);
    }
    // Lets replies already on their way land: until both transports have run every reply
    // block (however slow the machine), then 0.1 s more for the work those blocks queued.
    static void settle() {
        waitFor([] {
            return channel::NetWorkManager::sharedInstance()->requestsInFlight() == 0 &&
                   channel::HOBSdpNetTool::sharedTool()->requestsInFlight() == 0;
        });
        waitFor([] { return false; }, 0.1);
    }
    // Waits until the stand-in answered `count` requests of the path and their replies landed.
    void waitForRequests(const std::string& path, int count = 1) {
        ASSERT_TRUE(waitFor([&] { return channelServer->count(path) >= count; })) << path;
        settle();
    }

    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<devserver::ChannelServer> channelServer;
};

}  // namespace testsupport
