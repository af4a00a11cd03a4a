#pragma once
// The channel SDK's one entry point for code outside it (the publisher's channel adapter):
// start-up, the login window, the pay centre, role reports, logout, the URLs through which
// the app is opened, and the window orientations. It keeps no state: each call hands the
// work to the part of the SDK that does it and turns that part's code texts into integers.
// Every block is called on the main thread.
#include <functional>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {
class Application;
class Window;
}  // namespace ui

namespace channel {

class RAveVOR {
public:
    // (logintime, user name of the picked sub-account, sign, real-name status): texts as
    // the server gave them, nil when it gave none.
    using VTLoginSuccessBlock =
        std::function<void(const foundation::Value& logintime, const foundation::Value& userName,
                           const foundation::Value& sign, const foundation::Value& rzStatus)>;
    // (code, message). Codes: -10 an SDK update is pending, -9 the player logged out in the
    // user centre (at any later time), -8 one-click registration failed, 501 the request
    // failed on the network, else the server's refusal code.
    using VTLoginFailedBlock = std::function<void(long code, const foundation::Value& message)>;
    // (message, money): money as given to the pay centre.
    using VTPaySuccessBlock = std::function<void(const foundation::Value& message, const std::string& money)>;
    // (message, code, money). Codes: 3 the Alipay or WeChat order was refused or failed,
    // 1 the payment ended on an error, else the refusal code of a balance payment.
    using VTPayFailedBlock =
        std::function<void(const foundation::Value& message, long code, const std::string& money)>;
    // 1 reported, 0 failed, 2 a role field was empty.
    using VTRoleReportBlock = std::function<void(long result)>;

    static constexpr long kUpdatePendingCode = -10;
    static constexpr const char* kUpdatePendingMessage = "SDK需要更新";
    static constexpr long kRoleReported = 1;
    static constexpr long kRoleReportFailed = 0;
    static constexpr long kRoleFieldEmpty = 2;
    // Posted (no object, no user info) after a quick login handed back by the box app went to
    // the login window that asked for it.
    static constexpr const char* kSendQuickLoginNotification = "SendQuickLogin";
    // The host of the payment app's return URL, and the marker of a quick-login host.
    static constexpr const char* kPayResultHost = "safepay";
    static constexpr const char* kQuickLoginMarker = "VOR_QUICK";

    // A code text's integer: leading white space, an optional sign and the leading digits
    // (0 without digits); a number gives its integer value.
    static long integerValueOfCode(const foundation::Value& code);

    // Puts the user centre in place (the floating button, its pages), installs the shared
    // URL cache and asks the server for SDK information.
    static void didFinishLaunching();

    // Opens the login window, or, with an SDK update pending, fails with -10 at once and
    // shows the update prompt again.
    static void loadLoginViewResultSuccess(VTLoginSuccessBlock success, VTLoginFailedBlock failed);

    // Opens the pay centre for the order; it checks the money itself.
    static void loadToPayVCWithroleid(const std::string& roleid, const std::string& money,
                                      const std::string& serverid, const std::string& productName,
                                      const std::string& productDesc, const std::string& attach,
                                      VTPaySuccessBlock success, VTPayFailedBlock faild);
    // Whether the pay centre is up with an order: another would be refused.
    static bool isPayCentreBusy();
    // Whether the login window is up: only a finished login closes it.
    static bool isLoginWindowOpen();

    // Hides the floating button, stops its online-time report, tells the server and makes
    // the next login window start no automatic login. Calls no block.
    static void LoginOut();

    // Reports the role; an empty role id, name, level, zone id or zone name answers 2 at
    // once and sends nothing.
    static void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                          const std::string& roleLevel, const std::string& zoneId,
                                          const std::string& zoneName, const std::string& attach,
                                          VTRoleReportBlock block);

    // A URL through which the app was opened: the payment app's result ("safepay") or a
    // quick login handed back by the box app ("VOR_QUICK&<name>&<password>"), both on the
    // scheme "VortaAliPayScheme<game id>". Returns whether the URL was taken. A quick login
    // from a reported source application is taken only from the box app
    // ("channel.boxAppIdentifier"), and only by the login window that asked the box app for
    // it (VTLoginVC::takeQuickLogin): it stores nothing itself and never changes the account
    // of a session under way.
    static bool applicationHandleOpenURL(ui::Application& application, const std::string& url);
    static bool applicationOpenURLSourceApplication(ui::Application& application, const std::string& url,
                                                    const std::string& sourceApplication,
                                                    const foundation::Value& annotation);
    static bool applicationOpenURLOptions(ui::Application& application, const std::string& url,
                                          const foundation::Value& options);

    // From the Info.plist's "UISupportedInterfaceOrientations": 26 with portrait and
    // landscape entries, 2 with portrait ones only, else 24.
    static unsigned long applicationSupportedInterfaceOrientationsForWindow(ui::Application& application,
                                                                            const ui::Window* window);

private:
    static bool openURL(const std::string& url, const std::string* sourceApplication);
};

}  // namespace channel
