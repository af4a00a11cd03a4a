#pragma once
// The publisher SDK's bridge tests: the app running its game, the account server's
// stand-in, the channel's pay centre as a stand-in holding its blocks and the props mall
// as a recording stand-in; the game's events go in through the engine and its replies are
// read from the log.
#include "app/AppDelegate.h"
#include "app/AppShellFixture.h"
#include "platform/device/AppExit.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/HUD.h"
#include "sdk/publisher/JHLCoreEntity.h"
#include "sdk/publisher/PlatformIns.h"
#include "sdk/publisher/core/RecordingChannel.h"
#include "sdk/publisher/ui/ZelJHEnterGameView.h"
#include "sdk/publisher/ui/ZelJHPayView.h"
#include "sdk/publisher/login/LoginFixture.h"
#include "tools/devserver/AccountServer.h"

namespace publishertest {

using foundation::Value;
using publisher::JHLCoreEntity;
using State = net::NetworkPermissionMonitor::State;

class PublisherBridgeTest : public apptest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        devserver::AccountServerStandIn::Options options;
        options.signKey = foundation::Settings::shared().string("publisher.signKey");
        accounts = std::make_unique<devserver::AccountServerStandIn>(accountServer, options);
        ASSERT_TRUE(accountServer.start());
        auto& settings = foundation::Settings::shared();
        settings.set("publisher.accountServerRoot", accountServer.baseUrl() + "/publisher");
        settings.set("mall.serverRoot", accountServer.baseUrl() + "/mall");
        // The player agreed to the agreements before.
        foundation::UserDefaults::standardUserDefaults()->setString("1", JHLCoreEntity::kServiceShowKey);
        ui::HUD::reset();
        ui::HUDRecorder::shared().clear();
        ui::HUDRecorder::shared().setRecording(true);
        previousExit = device::setExitHook([this](int status) { exits.push_back(status); });
        publisher::libZelJHLightChannel::setChannelFacade(channel);
        JHLCoreEntity::setPropsMall(mall);
        JHLCoreEntity::resetSharedInstance();
    }
    void TearDown() override {
        JHLCoreEntity::resetSharedInstance();
        JHLCoreEntity::setPropsMall(nullptr);
        publisher::libZelJHLightChannel::setChannelFacade(nullptr);
        publisher::libZelJHLightChannel::sharedInstance()->setDelegate({});
        device::setExitHook(previousExit);
        ui::HUDRecorder::shared().setRecording(false);
        delegate.reset();
        AppShellTest::TearDown();
        accountServer.stop();
    }

    // The app up and its game running.
    void launch() {
        net::NetworkPermissionMonitor::shared().setSimulatedState(State::Accessible);
        delegate = std::make_shared<app::AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch());
        ASSERT_TRUE(waitFor([&] { return gameStartedOn(gameUrl()); })) << logDump();
    }
    // The game sends an event.
    void send(const std::string& event, const std::string& value) {
        nimbo::ExternalInterface::callNative(event, value);
        drain();
    }
    // The messages the game received under the event, oldest first.
    std::vector<Value> replies(const std::string& event) const {
        std::vector<Value> out;
        const std::string prefix = "callNimboEvent event:" + event + ",msg:";
        for (const auto& line : logLines())
            if (line.rfind(prefix, 0) == 0) out.push_back(Value::fromJSON(line.substr(prefix.size())));
        return out;
    }
    // Lets replies under way arrive without moving the clock.
    void settle(double seconds = 0.3) {
        foundation::RunLoop::main().runUntil([] { return false; }, seconds);
    }

    // __login to its answer: the launch screen fades (1.6 s), 0.75 s later the channel
    // login, which the stand-in answers with the channel user, then the exchange.
    void logIn(const char* channelUser = "player1") {
        std::size_t before = replies("__login").size();
        const int logins = channel->logins;
        const bool fades = app::NimboController::shareInstance().launchScreen() != nullptr;
        send("__login", "{}");
        if (fades) {
            advance(1.6);
            drain();
        }
        advance(0.7);
        settle(0.05);
        EXPECT_EQ(channel->logins, logins) << "the channel login waits 0.75 s";
        advance(0.05);
        ASSERT_TRUE(waitFor([&] { return channel->logins == logins + 1; }));
        channel->loginSuccess(Value("1700000000"), Value(channelUser), Value("channel-sign"), Value("1"));
        ASSERT_TRUE(waitFor([&] { return replies("__login").size() == before + 1; })) << logDump();
    }
    // A role report the server accepts.
    void enterServer() {
        std::size_t before = accounts->requests("/role/index").size();
        send("__onLogin", R"({"userId":"r1","name":"勇者","level":12,"serverId":"s1","serverName":"一区","rank":300,"balance":0})");
        ASSERT_TRUE(waitFor([&] { return JHLCoreEntity::sharedInstance()->roleModel() != nullptr; }));
        EXPECT_EQ(accounts->requests("/role/index").size(), before + 1);
    }

    devserver::DevServer accountServer{devserver::DevServer::Options{}};
    std::unique_ptr<devserver::AccountServerStandIn> accounts;
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::shared_ptr<RecordingMall> mall = std::make_shared<RecordingMall>();
    std::shared_ptr<app::AppDelegate> delegate;
    std::vector<int> exits;
    device::ExitHook previousExit;
};

}  // namespace publishertest
