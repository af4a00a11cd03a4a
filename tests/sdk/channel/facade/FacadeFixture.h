#pragma once
// Fixture of the facade's tests: the pay screens' fixture (the channel server's stand-in,
// a logged-in user, manual time, a fresh application) with the floating button's
// stand-in, a fresh start-up and payment bridge, the box app's identifier, and a count of
// posted quick logins.
#include <memory>
#include <string>
#include <vector>

#include "platform/device/PaymentClient.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "sdk/channel/facade/RAveVOR.h"
#include "sdk/channel/facade/RIVidInitUtil.h"
#include "sdk/channel/facade/VTUpdateView.h"
#include "sdk/channel/login/HelperButton.h"
#include "sdk/channel/pay/PayHandOver.h"
#include "sdk/channel/pay/VTPayPlug.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/UserCentre.h"
#include "tests/sdk/channel/pay/PayUiFixture.h"

namespace testsupport {

// Plays the publisher's channel adapter: the URLs the app is opened with go to the facade.
class AdapterStandIn : public ui::ApplicationDelegate {
public:
    bool applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                   const foundation::Value& options) override {
        channel::RAveVOR::applicationOpenURLOptions(app, url, options);
        return true;
    }
};

class FacadeTest : public PayUiTest {
protected:
    void SetUp() override {
        PayUiTest::SetUp();
        channel::HOBHelperBtn::reset();
        channel::HelperButton::install(nullptr);
        channel::registerUserCentre();
        channel::RIVidInitUtil::reset();
        channel::VTPayPlug::reset();
        channel::PayHandOver::install(nullptr);
        ui::WebViewRecorder::shared().clear();
        foundation::Settings::shared().set("channel.boxAppIdentifier", "com.fennbox.app");
        quickLogins = foundation::NotificationCenter::defaultCenter().addObserver(
            channel::RAveVOR::kSendQuickLoginNotification, nullptr, [this](const foundation::Notification&) { ++posted; });
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(quickLogins);
        channel::HOBHelperBtn::reset();
        channel::HelperButton::install(nullptr);
        channel::RIVidInitUtil::reset();
        channel::VTPayPlug::reset();
        channel::PayHandOver::install(nullptr);
        PayUiTest::TearDown();
    }

    std::shared_ptr<channel::HOBHelperBtn> helper() const {
        return std::dynamic_pointer_cast<channel::HOBHelperBtn>(channel::HelperButton::shared());
    }
    std::vector<std::shared_ptr<channel::VTUpdateView>> prompts() const {
        std::vector<std::shared_ptr<channel::VTUpdateView>> found;
        for (const auto& shown : ui::Application::shared().windows())
            for (const auto& v : shown->subviews())
                if (auto prompt = std::dynamic_pointer_cast<channel::VTUpdateView>(v)) found.push_back(prompt);
        return found;
    }
    // Starts the SDK against the SDK-information reply and waits for it to land.
    void startWith(const std::string& sdkInfo) {
        channelServer->setReply("Service/getkefu", sdkInfo);
        channel::RAveVOR::didFinishLaunching();
        waitForRequests("Service/getkefu");
    }
    // Points the SDK at a port where nothing listens.
    static void unplug() { foundation::Settings::shared().set("channel.baseURL", "http://127.0.0.1:1/sdkapicoupon2/"); }

    // Launches the application with the adapter's stand-in as its delegate.
    static void launchApp() {
        ui::Application::shared().setDelegate(std::make_shared<AdapterStandIn>());
        ui::Application::shared().launch();
    }
    // Plays the payment app: it takes each order and returns to the app at once with the
    // status and memo in force.
    void installPaymentApp() {
        device::UrlOpener::shared().registerSchemeHandler(
            device::PaymentClient::kPaymentAppScheme, [this](const std::string& url) {
                std::string order, scheme;
                if (!device::PaymentClient::parsePayURL(url, &order, &scheme)) return;
                paidOrders.push_back(order);
                returnSchemes.push_back(scheme);
                device::UrlOpener::shared().deliverIncoming(
                    device::PaymentClient::makeResultURL(scheme, paymentStatus, paymentMemo));
            });
    }

    std::vector<std::string> paidOrders, returnSchemes;
    std::string paymentStatus = "9000", paymentMemo;
    foundation::ObserverToken quickLogins = 0;
    int posted = 0;
};

}  // namespace testsupport
