#pragma once
// The publisher facade on its stage: the account server's stand-in on 127.0.0.1, the
// manual clock, a fresh application with a key window, a main bundle whose "ZelJHPLIST"
// the test writes (the SDK's images from the app's resources), recording stand-ins for
// the channel SDK and the props mall, a recording listener, and the recorders of alerts,
// opened URLs, the pasteboard and the exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/AppExit.h"
#include "platform/device/Pasteboard.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "sdk/publisher/JHLCoreEntity.h"
#include "sdk/publisher/core/AccountServerFixture.h"
#include "sdk/publisher/core/RecordingChannel.h"
#include "support/Patience.h"

namespace publishertest {

class RecordingMall : public publisher::PropsMallFacade {
public:
    void setDelegate(std::weak_ptr<mall::ZelPropsSDKDelegate> d) override { delegate = std::move(d); }
    void props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) override {
        calls.push_back("init " + devicesInfo + " " + platformId);
    }
    void props_roleUpdateWithRoleModel(std::shared_ptr<publisher::ZelJSuperRoleModel> role) override {
        calls.push_back("role " + (role ? role->role_id() : std::string()));
    }
    void props_openPropsShop() override { calls.push_back("shop"); }
    void props_openResourceStore() override { calls.push_back("store"); }
    void props_openSuperDiscount() override { calls.push_back("discount"); }
    void postOrderNotification() override { calls.push_back("paid"); }
    void props_logout() override { calls.push_back("logout"); }
    std::vector<std::string> calls;
    std::weak_ptr<mall::ZelPropsSDKDelegate> delegate;
};

class RecordingListener : public publisher::JHLCoreEntityDelegate {
public:
    void zeljh_LightGetChannelLoginCallBack(const foundation::Value& record) override { logins.push_back(record); }
    void zeljh_LightLoginFailCallBack(const std::string& message) override { loginFailures.push_back(message); }
    void logOutCallBack(const std::string& result) override { logouts.push_back(result); }
    std::vector<foundation::Value> logins;
    std::vector<std::string> loginFailures;
    std::vector<std::string> logouts;
};

class PublisherLoginTest : public AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();
        ui::Screen::main().reloadProfile();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        writePlist({{"game_id", "100"}});
        ui::Image::addSearchPath(NIMBO_SOURCE_DIR "/resources");
        ui::TestDriver::setRecording(true);
        ui::AlertRecorder::shared().clear();
        device::UrlOpener::shared().reset();
        device::Pasteboard::general().reset();
        previousExit = device::setExitHook([this](int status) { exits.push_back(status); });

        channel = std::make_shared<RecordingChannel>();
        publisher::libZelJHLightChannel::setChannelFacade(channel);
        mall = std::make_shared<RecordingMall>();
        publisher::JHLCoreEntity::setPropsMall(mall);
        publisher::JHLCoreEntity::resetSharedInstance();
        listener = std::make_shared<RecordingListener>();
        entity()->zeljh_setStartLoginListener(listener);
        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        publisher::JHLCoreEntity::resetSharedInstance();
        publisher::JHLCoreEntity::setPropsMall(nullptr);
        publisher::libZelJHLightChannel::setChannelFacade(nullptr);
        publisher::libZelJHLightChannel::sharedInstance()->setDelegate({});
        device::setExitHook(previousExit);
        device::UrlOpener::shared().reset();
        device::Pasteboard::general().reset();
        ui::TestDriver::setRecording(false);
        window.reset();
        ui::Application::reset();
        ui::Image::clearSearchPaths();
        foundation::Bundle::setMainBundlePath("");
        ui::TextMeasurer::install(nullptr);
        AccountServerTest::TearDown();
        foundation::Clock::install(nullptr);
    }

    static std::shared_ptr<publisher::JHLCoreEntity> entity() { return publisher::JHLCoreEntity::sharedInstance(); }

    // A main bundle of its own (the bundle keeps the lists it read) with the app's
    // Info.plist and a "ZelJHPLIST" of these keys and texts.
    void writePlist(const std::map<std::string, std::string>& values) {
        bundle = home + "/bundle" + std::to_string(++bundles);
        std::filesystem::create_directories(bundle);
        std::filesystem::copy_file(NIMBO_SOURCE_DIR "/resources/Info.plist", bundle + "/Info.plist");
        foundation::Bundle::setMainBundlePath(bundle);
        std::ofstream out(bundle + "/ZelJHPLIST.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [k, v] : values) out << "<key>" << k << "</key><string>" << v << "</string>\n";
        out << "</dict>\n</plist>\n";
    }

    // Runs the main loop (without moving the clock) until the condition holds.
    static bool waitFor(const std::function<bool()>& condition, double seconds = testsupport::kPatienceSeconds) {
        return foundation::RunLoop::main().runUntil(condition, seconds);
    }
    // Lets replies and queue hops that are under way arrive (real time, clock unmoved).
    static void settle(double seconds = 0.3) {
        foundation::RunLoop::main().runUntil([] { return false; }, seconds);
    }
    void advance(double seconds) { clock->advance(seconds); }

    // The channel login answers with a sign (the publisher's token), a user name and a time.
    void answerChannelLogin(const std::string& sign = "channel-sign", const std::string& user = "player1",
                            const foundation::Value& time = foundation::Value("1700000000")) {
        ASSERT_TRUE(channel->loginSuccess);
        channel->loginSuccess(time, foundation::Value(user), foundation::Value(sign), foundation::Value("1"));
    }

    std::string bundle;
    int bundles = 0;
    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<RecordingChannel> channel;
    std::shared_ptr<RecordingMall> mall;
    std::shared_ptr<RecordingListener> listener;
    std::shared_ptr<ui::Window> window;
    std::vector<int> exits;
    device::ExitHook previousExit;
    ui::TestDriver driver;
};

}  // namespace publishertest
