/*
 * Keeps the process's one bridge in a function-local static, made on the first shareInstance()
 * call by the factory given and kept until resetShareInstance(). Game events pass through the
 * engine facade: registered handlers get 0 and the message, and outgoing messages are logged with
 * secrets redacted, then dropped quietly when no facade is set. requestGameInfo() asks the virtual
 * URL and method, sends the request, and hands the reply to gameInfoArrived() only while the
 * bridge still lives. gameInfoArrived() checks the JSON level by level and either stores the entry
 * URL and calls back, or logs and shows an alert.
 */
#include "app/Platform.h"

#include "app/JSON.h"
#include "app/NimboNativeIOS.h"
#include "app/Utils.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

// A function-local static is built on first use, so the holder exists whatever order the program's
// statics start in.
std::shared_ptr<Platform>& sharedBridge() {
    static std::shared_ptr<Platform> bridge;
    return bridge;
}

void appLog(const std::string& text) { foundation::log(foundation::LogLevel::Info, "app", text); }

}  // namespace

std::shared_ptr<Platform> Platform::shareInstance() {
    return shareInstance([] { return std::make_shared<Platform>(); });
}

std::shared_ptr<Platform> Platform::shareInstance(const std::function<std::shared_ptr<Platform>()>& make) {
    auto& bridge = sharedBridge();
    // Only the first call's factory counts: a later call with another factory gets the object
    // already made, so the publisher's bridge is only made when it is asked for first.
    if (!bridge) bridge = make();
    return bridge;
}

void Platform::resetShareInstance() { sharedBridge().reset(); }

void Platform::addNimboEvent(const std::string& name, Callback callback) {
    // The handler is not kept for later: it must be registered again once setNimboNative() has
    // given an engine.
    if (!nimboNative_) {
        appLog("addNimboEvent without engine: " + name);
        return;
    }
    nimboNative_->setExternalInterface(name, [callback = std::move(callback)](const std::string& message) {
        if (callback) callback(0, message);
    });
}

void Platform::runNimboEvent(const std::string& name, const std::string& message) {
    appLog("callNimboEvent event:" + name + ",msg:" + Utils::redactSecrets(message));
    if (nimboNative_) nimboNative_->callExternalInterface(name, message);
}

void Platform::showAlert(const std::string& title, const std::string& content) {
    auto alert = ui::make<ui::AlertView>(title, content, weak_from_this());
    alert->show();
}

void Platform::requestGameInfo(Callback callback) {
    std::string url = getPlatformReqeustURL();
    std::string method = getMethodRequest();
    // Held weakly, so a reply that lands after the bridge is gone (as after resetShareInstance())
    // is dropped and does not keep the bridge alive.
    std::weak_ptr<Platform> weak = weak_from_this();
    Utils::HttpRequest(url, method, [weak, callback = std::move(callback)](
                                        const net::URLError& error, const std::optional<std::string>& data) {
        if (auto self = weak.lock()) self->gameInfoArrived(error, data, callback);
    });
}

void Platform::gameInfoArrived(const net::URLError& error, const std::optional<std::string>& data,
                               const Callback& callback) {
    if (error.isError() || !data) {
        appLog("GetGameMainUrl Error:" + std::string(data ? *data : "(null)") + "," +
               (error.isError() ? error.domain + " " + std::to_string(error.code) + " " + error.localizedDescription
                                : std::string("(null)")));
        showAlert("网络错误", error.localizedDescription);
        return;
    }
    std::string parseError;
    foundation::Value reply = JSON::parse(*data, &parseError);
    // Only an object can carry the configuration: any other JSON is as unreadable as text
    // that does not parse.
    if (reply.isNil() || !reply.isDictionary()) {
        appLog("GetGameMainUrl dict error:" + (reply.isNil() ? parseError : std::string("not an object")));
        showAlert("数据错误", "数据异常");
        return;
    }
    appLog("GetGameMainUrl respone:" + Utils::redactSecrets(reply.toJSON()));
    // Only the key's presence is checked, not its value.
    if (!reply.contains("code")) {
        showAlert("游戏地址错误", "地址异常");
        return;
    }
    // Without a game (no data, or no game URL in it) there is no page to start: the player
    // is told, as for any other unreadable configuration, instead of waiting on the launch
    // screen for good.
    const foundation::Value& gameData = reply["data"];
    if (!gameData.isDictionary()) {
        appLog("GetGameMainUrl data error");
        showAlert("数据错误", "数据异常");
        return;
    }
    const foundation::Value& gameUrl = gameData["game_url"];
    if (!gameUrl.isString() || gameUrl.asString().empty()) {
        appLog("GetGameMainUrl game_url error");
        showAlert("数据错误", "数据异常");
        return;
    }
    // Stored before the callback, so getGameRunnerUrl() already answers inside it.
    gameRunnerUrl_ = gameUrl.asString();
    appLog("gameRunnerUrl:" + gameRunnerUrl_);
    if (callback) callback(0, gameRunnerUrl_);
}

}  // namespace app
