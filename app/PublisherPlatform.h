#pragma once
// PublisherPlatform: the app's game bridge answered by the publisher SDK. It is the
// bridge of the process the app delegate starts with: it owns the publisher's bridge
// (publisher::PlatformIns), forwards the configuration request, the game's events and the
// application's lifecycle callbacks to it, and is its host: the game's events in and out
// go through this bridge, the launch screen's fade through the game controller and a
// restart through the app's event bus. Main thread only.
#include <memory>
#include <string>

#include "app/Platform.h"
#include "sdk/publisher/GameHost.h"

namespace publisher {
class PlatformIns;
}

namespace app {

class PublisherPlatform final : public Platform, public publisher::GameHost {
public:
    // The bridge of the process (made as a PublisherPlatform when nobody made it before).
    static std::shared_ptr<Platform> shareInstance();

    ~PublisherPlatform() override;

    std::string getPlatformReqeustURL() override;
    std::string getMethodRequest() override;
    void nimboExtendEvent() override;

    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const foundation::Value& options) override;
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    void applicationDidBecomeActive(ui::Application& app) override;
    bool applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                   const foundation::Value& options) override;

    // ---- the publisher bridge's host
    void addGameEvent(const std::string& name, publisher::GameHost::Callback callback) override;
    void sendGameEvent(const std::string& name, const std::string& message) override;
    void hideLaunchScreen(publisher::GameHost::Callback done) override;
    void restartGame() override;

private:
    // Made only by shareInstance(), which gives it its publisher bridge.
    PublisherPlatform();

    std::shared_ptr<publisher::PlatformIns> publisher_;
};

}  // namespace app
