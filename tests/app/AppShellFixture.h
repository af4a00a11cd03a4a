/*
 * Gives each app-shell test a freshly reset process. SetUp clears the shared singletons, then
 * installs a manual clock, a fixed-width text measurer, a GL-free screen factory and a log sink.
 * It also starts the dev server and points the config service root at it. TearDown resets the
 * singletons again and puts back the saved factory and sink. The server's config route and
 * setReply share the reply status and body under replyMutex_, while the sink and the log readers
 * share the captured lines under logMutex_. Tests drive time themselves: waitFor and drain run the
 * main run loop, and advance moves only the manual clock.
 */
#pragma once
// Fixture of the app-shell tests: a fresh app home and settings, manual time, a fresh
// application, bridge, controller, event bus, permission monitor and pasteboard; the
// engine on a screen context without GL; the app's log lines captured; and the dev server
// on 127.0.0.1 answering the game-configuration request with a reply the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Event.h"
#include "app/NimboController.h"
#include "app/NimboNativeIOS.h"
#include "app/Platform.h"
#include "app/PublisherPlatform.h"
#include "platform/device/Pasteboard.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkPermissionMonitor.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "support/ManualTime.h"
#include "support/Patience.h"
#include "support/TempHome.h"
#include "tools/devserver/DevServer.h"

namespace apptest {

// The on-screen context without GL: frames begin and present, nothing is drawn.
struct QuietScreen : nimbo::ScreenGLContext {
    // No frame is begun, ended or swapped here; only the drawn flag is kept, so drawn() returns
    // whatever setDrawn last stored.
    void beginFrame(bool, bool) override {}
    bool drawn() const override { return drawn_; }
    void setDrawn(bool drawn) override { drawn_ = drawn; }
    bool hasOwner() const override { return false; }
    void endFrame() override {}
    void swapBuffers() override {}
    bool drawn_ = false;
};

// Tests use this through TEST_F or derive from it; TempHomeTest::SetUp and TearDown bracket all
// the work below.
class AppShellTest : public testsupport::TempHomeTest {
protected:
    // The route the server answers; ConfigRequestTest expects the bridge's request URL to be the
    // service root, then this path, then ?appid=100.
    static constexpr const char* kConfigPath = "/v1/qm4zr8k/appConfig";

    void SetUp() override {
        TempHomeTest::SetUp();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        // Installed after resetMain; the clock returned here is the one advance() moves.
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        // The replaced factory is kept so TearDown can put it back; every screen context made in
        // between is a QuietScreen.
        previousFactory_ = nimbo::ScreenGLContext::setFactory([] { return std::make_unique<QuietScreen>(); });
        nimbo::RuntimeOptions::clear();
        nimbo::ExternalInterface::clearHandlers();
        net::NetworkPermissionMonitor::shared().reset();
        device::Pasteboard::general().reset();
        ui::AlertRecorder::shared().clear();
        ui::TestDriver::setRecording(true);
        app::Platform::resetShareInstance();
        // The publisher's bridge is the bridge of the process, as the app delegate makes it.
        publisherBridge();
        // Only lines tagged app are kept, appended under logMutex_, which every log reader also
        // takes.
        previousSink_ = foundation::setLogSink([this](foundation::LogLevel, std::string_view tag, std::string_view text) {
            if (tag != "app") return;
            std::lock_guard<std::mutex> lock(logMutex_);
            logLines_.emplace_back(text);
        });

        // Any appid other than 100 gets a 404 with no body; otherwise the reply is whatever status
        // and body setReply last stored.
        server.get(kConfigPath, [this](const devserver::Request& request, devserver::Response& response) {
            std::lock_guard<std::mutex> lock(replyMutex_);
            if (request.param("appid") != "100") {
                response.status = 404;
                return;
            }
            response.status = replyStatus_;
            response.setJson(replyBody_);
        });
        // A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(server.start());
        // Set only once the server has started, so config requests from the app go to this server.
        foundation::Settings::shared().set("gameConfig.serviceRoot", server.baseUrl());
        // The default reply is code 0 with a game_url of gameUrl(), which lets a controller start
        // reach the game; tests that want another outcome call setReply again.
        setReply(200, R"({"code":0,"data":{"game_url":")" + gameUrl() + R"("}})");
    }

    // Resets the shared state SetUp touched, restores the saved screen factory and log sink, stops
    // the server and removes the manual clock, and only then lets TempHomeTest tear down the home.
    void TearDown() override {
        app::NimboController::resetShareInstance();
        app::Platform::resetShareInstance();
        app::Event::resetShareInstance();
        ui::Application::reset();
        net::NetworkPermissionMonitor::shared().reset();
        nimbo::ExternalInterface::clearHandlers();
        nimbo::RuntimeOptions::clear();
        nimbo::ScreenGLContext::setFactory(std::move(previousFactory_));
        ui::TextMeasurer::install(nullptr);
        ui::TestDriver::setRecording(false);
        foundation::setLogSink(std::move(previousSink_));
        server.stop();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::Clock::install(nullptr);
        TempHomeTest::TearDown();
    }

    static std::shared_ptr<app::Platform> publisherBridge() { return app::PublisherPlatform::shareInstance(); }

    std::string gameUrl() const { return server.baseUrl() + "/game/index.html"; }

    // Status and body change under one lock, so the route never pairs the status of one reply with
    // the body of another.
    void setReply(int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(replyMutex_);
        replyStatus_ = status;
        replyBody_ = body;
    }

    // Runs the main run loop (without moving time) until the predicate holds.
    bool waitFor(const std::function<bool()>& predicate, double seconds = testsupport::kPatienceSeconds) {
        return foundation::RunLoop::main().runUntil(predicate, seconds);
    }
    // Runs what the main queue holds now.
    void drain() {
        // Loops until runOnce returns false, so it never waits for more work to appear.
        while (foundation::RunLoop::main().runOnce()) {
        }
    }
    void advance(double seconds) { clock->advance(seconds); }

    // Returns a copy taken under the lock, so callers can scan it while the sink keeps appending.
    std::vector<std::string> logLines() const {
        std::lock_guard<std::mutex> lock(logMutex_);
        return logLines_;
    }
    int logCount(const std::string& line) const {
        auto lines = logLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool logged(const std::string& line) const { return logCount(line) > 0; }
    // rfind starting at position 0 can only match at index 0, so this is a starts-with test; for
    // example the prefix onJSError: matches onJSError:TypeError.
    bool loggedStartingWith(const std::string& prefix) const {
        for (const auto& line : logLines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::string logDump() const {
        std::string out;
        for (const auto& line : logLines()) out += line + "\n";
        return out;
    }

    // Whether the game was started on the URL.
    bool gameStartedOn(const std::string& url) const {
        // Both must hold: the Entry option equals url, and the runGame line for that url was
        // logged. An absent Entry gives false.
        const char* entry = nimbo::RuntimeOptions::get("Entry");
        return entry && url == entry && logged("runGame gameUrl startGame:" + url);
    }

    // The visible launch-screen labels with the tag.
    std::vector<std::shared_ptr<ui::Label>> visibleLabels(long tag) const {
        std::vector<std::shared_ptr<ui::Label>> labels;
        for (const auto& view : driver.findAllByTag(tag))
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) labels.push_back(label);
        return labels;
    }

    static std::string localized(const std::string& key) {
        return foundation::Bundle::mainBundle().localizedString(key);
    }

    std::shared_ptr<foundation::ManualClock> clock;
    // Built with webSocketEcho off; serverOptions is static, so it can run in this member
    // initializer.
    devserver::DevServer server{serverOptions()};
    ui::TestDriver driver;

private:
    static devserver::DevServer::Options serverOptions() {
        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        return options;
    }

    nimbo::ScreenGLContext::Factory previousFactory_;
    foundation::LogSink previousSink_;
    // Mutable so the const log readers can lock it.
    mutable std::mutex logMutex_;
    std::vector<std::string> logLines_;
    std::mutex replyMutex_;
    // Holds only until SetUp's setReply replaces both status and body.
    int replyStatus_ = 200;
    std::string replyBody_;
};

}  // namespace apptest
