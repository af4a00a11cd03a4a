#pragma once
// What the channel adapter asks of the channel SDK's facade: its login window, role
// report, pay centre, logout, start-up and the app's orientation and URL calls. The
// channel SDK's facade stands behind it in the app; tests put a stand-in there.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace publisher {

class ZelJHChannelFacade {
public:
    virtual ~ZelJHChannelFacade() = default;

    // The login window. Success: login time, the chosen account's user name, the login
    // sign and the real-name status. Failure: a code (-9: the player logged out in the
    // channel's user centre, at any later time) and a message.
    using LoginSuccess = std::function<void(const foundation::Value& loginTime, const foundation::Value& userName,
                                            const foundation::Value& sign, const foundation::Value& realName)>;
    using LoginFailure = std::function<void(long code, const std::string& message)>;
    virtual void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) = 0;

    // The channel's role report; the block gets the channel's result code.
    virtual void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                           const std::string& roleLevel, const std::string& zoneId,
                                           const std::string& zoneName, const std::string& attach,
                                           std::function<void(long code)> block) = 0;

    // The pay centre; exactly one of the blocks runs once the payment is decided.
    virtual void loadToPayVCWithroleid(const std::string& roleId, const std::string& money,
                                       const std::string& serverId, const std::string& productName,
                                       const std::string& productDesc, const std::string& attach,
                                       std::function<void(const foundation::Value& result)> success,
                                       std::function<void(const foundation::Value& result)> faild) = 0;

    // Whether the pay centre is up with an order, so that another would be refused: the
    // publisher then places no server order for it. A stand-in without one says no.
    virtual bool isPayCentreBusy() { return false; }
    // Whether the login window is up, waiting for the player: another login would open a
    // second window over it. A stand-in without one says no.
    virtual bool isLoginWindowOpen() { return false; }

    virtual void LoginOut() = 0;
    virtual void didFinishLaunching() = 0;
    // The orientation mask the channel allows for the window.
    virtual unsigned long supportedInterfaceOrientationsForWindow() = 0;
    virtual bool handleOpenURL(const std::string& url) = 0;
    virtual bool openURL(const std::string& url, const std::string& sourceApplication,
                         const foundation::Value& annotation) = 0;
    virtual bool openURLOptions(const std::string& url, const foundation::Value& options) = 0;
};

}  // namespace publisher
