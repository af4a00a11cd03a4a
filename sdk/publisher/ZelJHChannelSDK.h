/*
 * Declares the concrete channel facade, with one override per ZelJHChannelFacade method, each
 * implemented by a direct call into `RAveVOR`. The class has no fields, so an instance carries no
 * state of its own.
 */
#pragma once
// The channel SDK's facade behind the channel adapter: each call handed to `RAveVOR`, its
// results in the adapter's terms.
#include "sdk/publisher/core/ZelJHChannelFacade.h"

namespace publisher {

class ZelJHChannelSDK : public ZelJHChannelFacade {
public:
    void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) override;
    void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                   const std::string& roleLevel, const std::string& zoneId,
                                   const std::string& zoneName, const std::string& attach,
                                   std::function<void(long code)> block) override;
    // The success and failure callbacks each receive a single dictionary built by the
    // implementation, rather than `RAveVOR`'s separate arguments.
    void loadToPayVCWithroleid(const std::string& roleId, const std::string& money, const std::string& serverId,
                               const std::string& productName, const std::string& productDesc,
                               const std::string& attach, std::function<void(const foundation::Value& result)> success,
                               std::function<void(const foundation::Value& result)> faild) override;
    bool isPayCentreBusy() override;
    bool isLoginWindowOpen() override;
    void LoginOut() override;
    void didFinishLaunching() override;
    // Takes no window argument: the key window is looked up anew at each call.
    unsigned long supportedInterfaceOrientationsForWindow() override;
    bool handleOpenURL(const std::string& url) override;
    bool openURL(const std::string& url, const std::string& sourceApplication,
                 const foundation::Value& annotation) override;
    bool openURLOptions(const std::string& url, const foundation::Value& options) override;
};

}  // namespace publisher
