#pragma once
// PlatformIns: the publisher's game bridge. It answers the game-configuration request
// (service root, game code and app id from the settings), registers its handlers of the
// game's events and takes the application's lifecycle callbacks for the publisher SDK.
#include <memory>
#include <string>

#include "app/Platform.h"

namespace publisher {

class PlatformIns : public app::Platform {
public:
    // The bridge of the process (made as a PlatformIns when nobody made it before).
    static std::shared_ptr<app::Platform> shareInstance();

    std::string getPlatformReqeustURL() override;
    std::string getMethodRequest() override { return "GET"; }
    // "__login" fades the launch screen out; "__logout" restarts the game through the
    // app's event bus.
    void nimboExtendEvent() override;

    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const foundation::Value& options) override;
    bool applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                   const foundation::Value& options) override;
};

}  // namespace publisher
