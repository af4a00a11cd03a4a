#pragma once
// The channel SDK's facade as the channel adapter sees it: records each call and keeps the
// blocks, so a test answers the login and the pay centre itself.
#include <functional>
#include <string>
#include <vector>

#include "sdk/publisher/core/ZelJHChannelFacade.h"

namespace publishertest {

// The channel SDK as the adapter sees it: records each call; the test answers the login.
class RecordingChannel : public publisher::ZelJHChannelFacade {
public:
    void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) override {
        ++logins;
        loginSuccess = std::move(success);
        loginFailure = std::move(failed);
    }
    void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                   const std::string& zoneId, const std::string& zoneName, const std::string& attach,
                                   std::function<void(long)> block) override {
        roleReports.push_back({roleId, roleName, roleLevel, zoneId, zoneName, attach});
        if (block) block(0);
    }
    void loadToPayVCWithroleid(const std::string& roleId, const std::string& money, const std::string& serverId,
                               const std::string& productName, const std::string& productDesc,
                               const std::string& attach, std::function<void(const foundation::Value&)> success,
                               std::function<void(const foundation::Value&)> faild) override {
        payCalls.push_back({roleId, money, serverId, productName, productDesc, attach});
        paySuccesses.push_back(success);
        payFailures.push_back(faild);
        paySuccess = std::move(success);
        payFailure = std::move(faild);
    }
    // The pay centre is up with an order while the test says so.
    bool isPayCentreBusy() override { return payCentreBusy; }
    // The login window is up while the test says so.
    bool isLoginWindowOpen() override { return loginWindowOpen; }
    void LoginOut() override { ++logouts; }
    void didFinishLaunching() override { ++launches; }
    unsigned long supportedInterfaceOrientationsForWindow() override { return 24; }
    bool handleOpenURL(const std::string& url) override {
        urls.push_back(url);
        return false;
    }
    bool openURL(const std::string& url, const std::string&, const foundation::Value&) override {
        urls.push_back(url);
        return false;
    }
    bool openURLOptions(const std::string& url, const foundation::Value&) override {
        urls.push_back(url);
        return false;
    }

    int logins = 0, logouts = 0, launches = 0;
    bool payCentreBusy = false, loginWindowOpen = false;
    LoginSuccess loginSuccess;
    LoginFailure loginFailure;
    std::vector<std::vector<std::string>> roleReports, payCalls;
    // The last pay call's blocks, and every call's in order.
    std::function<void(const foundation::Value&)> paySuccess, payFailure;
    std::vector<std::function<void(const foundation::Value&)>> paySuccesses, payFailures;
    std::vector<std::string> urls;
};

}  // namespace publishertest
