/*
 * Adapts the channel SDK's static `RAveVOR` calls to the facade interface. Each method forwards to
 * the matching `RAveVOR` function. The three calls that return results wrap the caller's callbacks
 * in lambdas, which turn `RAveVOR`'s arguments into the facade's types and skip any callback that
 * is empty. The lifecycle and URL methods supply the shared application object, and the key
 * window, themselves, so callers pass only the URL data.
 */
#include "sdk/publisher/ZelJHChannelSDK.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "sdk/channel/facade/RAveVOR.h"

namespace publisher {

using channel::RAveVOR;
using foundation::Value;

// The caller's callbacks are moved into the wrapping lambdas, so they live as long as `RAveVOR`
// keeps its copies of those lambdas.
void ZelJHChannelSDK::loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) {
    RAveVOR::loadLoginViewResultSuccess(
        [success = std::move(success)](const Value& time, const Value& user, const Value& sign, const Value& rz) {
            if (success) success(time, user, sign, rz);
        },
        [failed = std::move(failed)](long code, const Value& message) {
            // The failure message arrives as a Value and is passed on as its description text, so
            // the caller always receives a string, whatever type the channel sent.
            if (failed) failed(code, message.description());
        });
}

void ZelJHChannelSDK::SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                                const std::string& roleLevel, const std::string& zoneId,
                                                const std::string& zoneName, const std::string& attach,
                                                std::function<void(long code)> block) {
    // The result code passes through unchanged; with an empty block the report is sent and its
    // result dropped.
    RAveVOR::SetUserInfoDataWithRoleId(roleId, roleName, roleLevel, zoneId, zoneName, attach,
                                       [block = std::move(block)](long result) {
                                           if (block) block(result);
                                       });
}

void ZelJHChannelSDK::loadToPayVCWithroleid(const std::string& roleId, const std::string& money,
                                            const std::string& serverId, const std::string& productName,
                                            const std::string& productDesc, const std::string& attach,
                                            std::function<void(const Value& result)> success,
                                            std::function<void(const Value& result)> faild) {
    // Both outcomes are repacked into one dictionary. Success gets "msg" and "money"; failure also
    // gets "code". For example, a failure with code 2 and paid "6" reaches faild as {msg, code: 2,
    // money: "6"}.
    RAveVOR::loadToPayVCWithroleid(
        roleId, money, serverId, productName, productDesc, attach,
        [success = std::move(success)](const Value& message, const std::string& paid) {
            if (success) success(Value::dictionary({{"msg", message}, {"money", paid}}));
        },
        [faild = std::move(faild)](const Value& message, long code, const std::string& paid) {
            if (faild) faild(Value::dictionary({{"msg", message}, {"code", code}, {"money", paid}}));
        });
}

bool ZelJHChannelSDK::isPayCentreBusy() { return RAveVOR::isPayCentreBusy(); }

bool ZelJHChannelSDK::isLoginWindowOpen() { return RAveVOR::isLoginWindowOpen(); }

void ZelJHChannelSDK::LoginOut() { RAveVOR::LoginOut(); }

void ZelJHChannelSDK::didFinishLaunching() { RAveVOR::didFinishLaunching(); }

unsigned long ZelJHChannelSDK::supportedInterfaceOrientationsForWindow() {
    // The local `window` holds the key window for the length of the call, while `RAveVOR` receives
    // only its raw pointer.
    auto window = ui::Application::shared().keyWindow();
    return RAveVOR::applicationSupportedInterfaceOrientationsForWindow(ui::Application::shared(), window.get());
}

// Each URL entry point passes the shared application first, as `RAveVOR`'s signatures take it, and
// hands back its boolean unchanged.
bool ZelJHChannelSDK::handleOpenURL(const std::string& url) {
    return RAveVOR::applicationHandleOpenURL(ui::Application::shared(), url);
}

bool ZelJHChannelSDK::openURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    return RAveVOR::applicationOpenURLSourceApplication(ui::Application::shared(), url, sourceApplication, annotation);
}

bool ZelJHChannelSDK::openURLOptions(const std::string& url, const Value& options) {
    return RAveVOR::applicationOpenURLOptions(ui::Application::shared(), url, options);
}

}  // namespace publisher
