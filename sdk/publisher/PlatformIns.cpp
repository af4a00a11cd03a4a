#include "sdk/publisher/PlatformIns.h"

#include "app/Event.h"
#include "app/NimboController.h"
#include "platform/foundation/Settings.h"

namespace publisher {

std::shared_ptr<app::Platform> PlatformIns::shareInstance() {
    return app::Platform::shareInstance([] { return std::make_shared<PlatformIns>(); });
}

std::string PlatformIns::getPlatformReqeustURL() {
    auto& settings = foundation::Settings::shared();
    return settings.string("gameConfig.serviceRoot") + "/v1/" + settings.string("gameConfig.gameCode", "qm4zr8k") +
           "/appConfig?appid=" + settings.string("gameConfig.appId", "100");
}

void PlatformIns::nimboExtendEvent() {
    addNimboEvent("__login", [](int, const std::string&) {
        app::NimboController::shareInstance().hideLaunchScreenView(nullptr);
    });
    addNimboEvent("__logout", [](int, const std::string&) {
        app::Event::shareInstance().callEventListener("EventDidFinishLaunch", foundation::Value("true"));
    });
}

bool PlatformIns::applicationDidFinishLaunchingWithOptions(ui::Application&, const foundation::Value&) { return true; }

bool PlatformIns::applicationOpenURLOptions(ui::Application&, const std::string&, const foundation::Value&) {
    return false;
}

}  // namespace publisher
