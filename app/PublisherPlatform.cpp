/*
 * Makes the process's bridge as a PublisherPlatform tied to its publisher object, and passes calls
 * both ways between them. The configuration request, event registration and lifecycle callbacks go
 * straight to the publisher object. Its calls back as host go to the base bridge's engine events,
 * the game controller's launch screen and the app's event bus.
 */
#include "app/PublisherPlatform.h"

#include "app/AppDelegate.h"
#include "app/Event.h"
#include "app/NimboController.h"
#include "sdk/publisher/PlatformIns.h"

namespace app {

std::shared_ptr<Platform> PublisherPlatform::shareInstance() {
    return Platform::shareInstance([] {
        // Built with new because the constructor is private; the pointer must already be shared
        // for the weak host pointer on the next line.
        std::shared_ptr<PublisherPlatform> bridge(new PublisherPlatform());
        // The publisher's bridge holds its host weakly: this bridge owns it.
        bridge->publisher_ = std::make_shared<publisher::PlatformIns>(std::weak_ptr<publisher::GameHost>(bridge));
        return bridge;
    });
}

PublisherPlatform::PublisherPlatform() = default;
PublisherPlatform::~PublisherPlatform() = default;

// publisher_ is never null here: the only constructor call is in shareInstance(), which sets it
// before returning the bridge.
std::string PublisherPlatform::getPlatformReqeustURL() { return publisher_->getPlatformReqeustURL(); }
std::string PublisherPlatform::getMethodRequest() { return publisher_->getMethodRequest(); }
void PublisherPlatform::nimboExtendEvent() { publisher_->nimboExtendEvent(); }

bool PublisherPlatform::applicationDidFinishLaunchingWithOptions(ui::Application& app,
                                                                 const foundation::Value& options) {
    return publisher_->applicationDidFinishLaunchingWithOptions(app, options);
}
void PublisherPlatform::applicationDidEnterBackground(ui::Application& app) {
    publisher_->applicationDidEnterBackground(app);
}
void PublisherPlatform::applicationWillEnterForeground(ui::Application& app) {
    publisher_->applicationWillEnterForeground(app);
}
void PublisherPlatform::applicationDidBecomeActive(ui::Application& app) { publisher_->applicationDidBecomeActive(app); }
bool PublisherPlatform::applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                                  const foundation::Value& options) {
    return publisher_->applicationOpenURLOptions(app, url, options);
}

void PublisherPlatform::addGameEvent(const std::string& name, publisher::GameHost::Callback callback) {
    // Through the base bridge: dropped, with a log line, while no engine facade is set.
    addNimboEvent(name, std::move(callback));
}
void PublisherPlatform::sendGameEvent(const std::string& name, const std::string& message) {
    runNimboEvent(name, message);
}
void PublisherPlatform::hideLaunchScreen(publisher::GameHost::Callback done) {
    NimboController::shareInstance().hideLaunchScreenView(std::move(done));
}
void PublisherPlatform::restartGame() {
    // The restart is only announced on the event bus with "true"; the listener of kRestartEvent
    // performs it.
    Event::shareInstance().callEventListener(AppDelegate::kRestartEvent, foundation::Value("true"));
}

}  // namespace app
