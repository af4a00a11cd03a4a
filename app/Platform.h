#pragma once
// Platform: the base of the game bridge. It holds the engine facade, registers host
// handlers for the game's events, sends messages to the game, fetches the game
// configuration (the game's entry URL) and shows alerts that cannot be closed. The
// bridge the app starts with (PublisherPlatform) derives from it and has the publisher
// SDK's bridge answer the request URL and method, register the game's events and take
// the application's lifecycle callbacks.
//
// There is one bridge object in the process: the first shareInstance() call decides its
// class (the app delegate asks the publisher's bridge first). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/URLError.h"
#include "platform/ui/Alert.h"

namespace nimbo {
class NimboNativeIOS;
}
namespace ui {
class Application;
}

namespace app {

class Platform : public ui::AlertViewDelegate, public std::enable_shared_from_this<Platform> {
public:
    // (code, text): 0 and the game's message text, or 0 and the entry URL.
    using Callback = std::function<void(int code, const std::string& value)>;

    Platform() = default;
    ~Platform() override = default;

    // The bridge; made as a plain Platform when nobody made it before.
    static std::shared_ptr<Platform> shareInstance();
    // Tests: forgets the bridge object.
    static void resetShareInstance();

    std::shared_ptr<nimbo::NimboNativeIOS> nimboNative() const { return nimboNative_; }
    void setNimboNative(std::shared_ptr<nimbo::NimboNativeIOS> native) { nimboNative_ = std::move(native); }

    // A host handler for the game's event: the callback gets 0 and the message text.
    void addNimboEvent(const std::string& name, Callback callback);
    // Sends the message to the game under the event name (logged with secrets redacted).
    void runNimboEvent(const std::string& name, const std::string& message);
    // An alert with the title and message and no buttons: it stays for good.
    void showAlert(const std::string& title, const std::string& content);
    // Fetches the game configuration; on success stores the entry URL and calls the block
    // with 0 and it. Failures leave an alert or a log line and never call the block.
    void requestGameInfo(Callback callback);

    const std::string& getGameRunnerUrl() const { return gameRunnerUrl_; }
    const std::string& gameRunnerUrl() const { return gameRunnerUrl_; }
    void setGameRunnerUrl(const std::string& url) { gameRunnerUrl_ = url; }

    // ---- answered by the subclass
    virtual std::string getPlatformReqeustURL() { return std::string(); }
    virtual std::string getMethodRequest() { return "GET"; }
    // Registers the bridge's handlers of the game's events.
    virtual void nimboExtendEvent() {}

    // ---- application lifecycle, forwarded by the app delegate
    virtual bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const foundation::Value& options) {
        return true;
    }
    virtual void applicationDidEnterBackground(ui::Application& app) {}
    virtual void applicationWillEnterForeground(ui::Application& app) {}
    virtual void applicationDidBecomeActive(ui::Application& app) {}
    virtual bool applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                           const foundation::Value& options) {
        return false;
    }

protected:
    // The bridge, made by `make` when nobody made it before.
    static std::shared_ptr<Platform> shareInstance(const std::function<std::shared_ptr<Platform>()>& make);

private:
    void gameInfoArrived(const net::URLError& error, const std::optional<std::string>& data, const Callback& callback);

    std::shared_ptr<nimbo::NimboNativeIOS> nimboNative_;
    std::string gameRunnerUrl_;
};

}  // namespace app
