#pragma once
// Fixture of the pay screens' tests: the channel server's stand-in (answering the pay
// paths itself unless a test scripts them), a logged-in user, manual time, a fresh
// application with a key window and root controller, the pay storyboard and nibs, the
// toast recorder on, and a test driver.
#include <memory>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/pay/PayCentreOrder.h"
#include "sdk/channel/pay/PayScenes.h"
#include "support/ChannelTestSupport.h"

namespace testsupport {

class PayUiTest : public ChannelServerTest {
protected:
    void SetUp() override {
        ChannelServerTest::SetUp();
        channelServer->setAccountStandIn(true);
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();
        ui::SceneRegistry::shared().clear();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        foundation::Bundle::setMainBundlePath(NIMBO_SOURCE_DIR "/resources");
        ui::TestDriver::setRecording(true);
        ui::HUDRecorder::shared().clear();
        device::UrlOpener::shared().reset();
        channel::PayScenes::registerPayScenes();
        auto s = channel::ShareVale::sharedInstance();
        s->setAppID("77");
        s->setGameID("88");
        s->setChanelid("agent7");
        s->setIdfaStr("IDFA-0001");
        s->setUserName("player01");
    }
    void TearDown() override {
        window.reset();
        device::UrlOpener::shared().reset();
        ui::TestDriver::setRecording(false);
        foundation::Bundle::setMainBundlePath("");
        ui::TextMeasurer::install(nullptr);
        ui::SceneRegistry::shared().clear();
        ui::Application::reset();
        ui::Screen::main().reloadProfile();
        // Orders a test left with the server (their blocks name the test) go with it.
        channel::PayCentreOrder::shared().reset();
        ChannelServerTest::TearDown();
        foundation::Clock::install(nullptr);
    }

    // A visible key window over the whole screen with a plain root controller.
    std::shared_ptr<ui::ViewController> showRoot() {
        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();
        root = ui::makeController<ui::ViewController>();
        window->setRootViewController(root);
        return root;
    }
    void advance(double seconds) { clock->advance(seconds); }
    static std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& e : ui::HUDRecorder::shared().entries())
            if (e.kind == "toast") out.push_back(e.text);
        return out;
    }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    ui::TestDriver driver;
};

}  // namespace testsupport
