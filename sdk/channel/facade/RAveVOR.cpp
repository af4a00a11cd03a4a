/*
 * Turns the facade's calls into calls on the login window, pay centre, login API, floating button
 * and payment client. It adapts their callbacks: codes that arrive as values become integers, and
 * a missing block is skipped. Opened URLs pass a chain of checks in openURL. The scheme must be
 * the pay plug's return scheme, and then the host selects either the payment result or a quick
 * login. A quick login must come from the box app when a source is reported, and it goes only to
 * VTLoginVC::takeQuickLogin. The orientation answer is read from the main bundle's Info.plist on
 * each call.
 */
#include "sdk/channel/facade/RAveVOR.h"

#include <memory>
#include <vector>

#include "platform/device/PaymentClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "sdk/channel/community/Community.h"
#include "sdk/channel/core/Logins.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/facade/RIVidInitUtil.h"
#include "sdk/channel/login/HelperButton.h"
#include "sdk/channel/login/VTLoginAPI.h"
#include "sdk/channel/login/VTLoginVC.h"
#include "sdk/channel/pay/VTPayPlug.h"
#include "sdk/channel/pay/VTPayVC.h"
#include "sdk/channel/usercentre/UserCentre.h"

namespace channel {
namespace {

using foundation::Value;

constexpr unsigned long kPortraitAndLandscape = 26;
constexpr unsigned long kPortraitOnly = 2;
constexpr unsigned long kLandscapeOnly = 24;

void logInfo(const std::string& text) { foundation::log(foundation::LogLevel::Info, "channel", text); }

// The scheme and host of "scheme://host[/?#...]" as they stand: no decoding, no case change.
bool splitSchemeAndHost(const std::string& url, std::string* scheme, std::string* host) {
    const std::size_t sep = url.find("://");
    // Without "://" the URL has no scheme to match, and openURL refuses it.
    if (sep == std::string::npos) return false;
    *scheme = url.substr(0, sep);
    const std::size_t start = sep + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    *host = url.substr(start, end - start);
    return true;
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // There is always at least one part: "a&&b" gives "a", "" and "b", and an empty text gives one
    // empty part.
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The box app hands a quick login back as "VOR_QUICK&<name>&<password>": the second part
// is the name, the last the password. Only the login window that asked the box app takes
// it, through a login the server must accept; anything else is dropped unstored, so that
// no address from outside names the account of a session, or of the next start.
bool takeQuickLogin(const std::string& host) {
    // The '&' check makes the split at least two parts long, so parts[1] exists.
    if (host.find('&') == std::string::npos) {
        logInfo("quick login without an account; ignored");
        return false;
    }
    const std::vector<std::string> parts = splitAt(host, '&');
    // "VOR_QUICK&ann&pw" passes name "ann" and password "pw". With a single '&', both come from
    // the same part.
    if (!VTLoginVC::takeQuickLogin(parts[1], parts.back())) {
        logInfo("quick login that no login window asked for; ignored");
        return false;
    }
    // Posted only after the login window has taken the login.
    foundation::NotificationCenter::defaultCenter().post(RAveVOR::kSendQuickLoginNotification);
    return true;
}

// The user centre with its community pages, for the login window, the pay centre and the
// facade's logout.
void installUserCentre() {
    registerUserCentre();
    registerCommunity();
}

}  // namespace

long RAveVOR::integerValueOfCode(const Value& code) { return code.integerValue(); }

void RAveVOR::didFinishLaunching() {
    installUserCentre();
    RIVidInitUtil::sharedInstance()->initDidFinishLaunchingWithOptions();
}

void RAveVOR::loadLoginViewResultSuccess(VTLoginSuccessBlock success, VTLoginFailedBlock failed) {
    // The login window arms the floating button and opens agreement pages in the user centre.
    installUserCentre();
    auto start = RIVidInitUtil::sharedInstance();
    // With an update pending, the failed block runs before the prompt is shown, and the login
    // window is not opened.
    if (start->hasUpdate()) {
        if (failed) failed(kUpdatePendingCode, Value(kUpdatePendingMessage));
        start->showAlterView();
        return;
    }
    // The wrappers let callers pass empty blocks. They also reorder the failure from (message,
    // code) to (code, message) and turn the code into an integer.
    VTLoginVC::loadAlterLoginVCResultSuccess(
        [success = std::move(success)](const Value& logintime, const Value& userName, const Value& sign,
                                       const Value& rzStatus) {
            if (success) success(logintime, userName, sign, rzStatus);
        },
        [failed = std::move(failed)](const Value& message, const Value& code) {
            if (failed) failed(integerValueOfCode(code), message);
        });
}

void RAveVOR::loadToPayVCWithroleid(const std::string& roleid, const std::string& money, const std::string& serverid,
                                    const std::string& productName, const std::string& productDesc,
                                    const std::string& attach, VTPaySuccessBlock success, VTPayFailedBlock faild) {
    // VTPayVC takes the server id before the money, in a different order from this method's
    // parameters.
    VTPayVC::loadToPayVCWithroleid(
        roleid, serverid, money, attach, productName, productDesc,
        [success = std::move(success)](const Value& message, const std::string& paid) {
            if (success) success(message, paid);
        },
        [faild = std::move(faild)](const Value& message, const Value& code, const std::string& paid) {
            // The pay failure keeps its argument order; only the code becomes an integer.
            if (faild) faild(message, integerValueOfCode(code), paid);
        });
}

bool RAveVOR::isPayCentreBusy() { return VTPayVC::isShowingAnOrder(); }

bool RAveVOR::isLoginWindowOpen() { return VTLoginVC::isOpen(); }

void RAveVOR::LoginOut() {
    // The login ends first: the logout request itself belongs to the next one, so its
    // reply still clears the user name, unless a later login was accepted before it came.
    logins().end();
    HelperButton::hide();
    auto button = HelperButton::shared();
    // The online-time report is stopped only when the button exists and has a timer running.
    if (button && button->hasTimer()) button->cancelTimer();
    VTLoginAPI::LonginOutSendToService();
    ShareVale::sharedInstance()->setLoginStyle(2);
}

void RAveVOR::SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                        const std::string& roleLevel, const std::string& zoneId,
                                        const std::string& zoneName, const std::string& attach,
                                        VTRoleReportBlock block) {
    // Only these five fields are required; attach may be empty and is sent as "ext".
    if (roleId.empty() || roleName.empty() || roleLevel.empty() || zoneId.empty() || zoneName.empty()) {
        if (block) block(kRoleFieldEmpty);
        return;
    }
    Value info = Value::dictionary({{"roleId", roleId},
                                    {"roleName", roleName},
                                    {"roleLevel", roleLevel},
                                    {"zoneId", zoneId},
                                    {"zoneName", zoneName},
                                    {"ext", attach}});
    // block is copied into both callbacks: success answers 1, and any failure answers 0 whatever
    // value it carries.
    VTLoginAPI::SetRoleInfoWithInfoDic(
        info,
        [block] {
            if (block) block(kRoleReported);
        },
        [block](const Value&) {
            if (block) block(kRoleReportFailed);
        });
}

// No source is reported here, so openURL skips the box-app check.
bool RAveVOR::applicationHandleOpenURL(ui::Application&, const std::string& url) { return openURL(url, nullptr); }

bool RAveVOR::applicationOpenURLSourceApplication(ui::Application&, const std::string& url,
                                                  const std::string& sourceApplication, const Value&) {
    // An empty source counts as unreported.
    return openURL(url, sourceApplication.empty() ? nullptr : &sourceApplication);
}

bool RAveVOR::applicationOpenURLOptions(ui::Application&, const std::string& url, const Value& options) {
    const Value& source = options[ui::Application::kOpenURLOptionsSourceApplicationKey];
    // A missing, non-text or empty source counts as unreported.
    if (!source.isString() || source.asString().empty()) return openURL(url, nullptr);
    const std::string sourceApplication = source.asString();
    return openURL(url, &sourceApplication);
}

// The URL itself is never logged: a quick-login URL carries a password.
bool RAveVOR::openURL(const std::string& url, const std::string* sourceApplication) {
    std::string scheme, host;
    if (!splitSchemeAndHost(url, &scheme, &host)) return false;
    // Any other scheme returns false before the host is looked at.
    if (scheme != VTPayPlug::returnScheme()) return false;
    if (host == kPayResultHost) {
        // Returns whatever the payment client's call returns; the parsed result goes to the pay
        // plug.
        return device::PaymentClient::defaultService().processOrderWithPaymentResult(url, [](const Value& result) {
            VTPayPlug::sharedInstance()->setAlipayResultDic(result);
        });
    }
    // The marker may appear anywhere in the host, not only at its start.
    if (host.find(kQuickLoginMarker) == std::string::npos) return false;
    if (sourceApplication) {
        // When no box identifier is set, every quick login with a reported source is refused.
        const std::string box = foundation::Settings::shared().string("channel.boxAppIdentifier");
        if (box.empty() || *sourceApplication != box) {
            logInfo("quick login from another app than the box app; ignored");
            return false;
        }
    }
    return takeQuickLogin(host);
}

unsigned long RAveVOR::applicationSupportedInterfaceOrientationsForWindow(ui::Application&, const ui::Window*) {
    const Value entries = foundation::Bundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    bool portrait = false, landscape = false;
    if (entries.isArray()) {
        for (std::size_t i = 0; i < entries.count(); ++i) {
            const std::string entry = entries.at(i).stringValue();
            // Matched by substring: an entry containing "Portrait" counts as portrait, and one
            // containing "Left" or "Right" counts as landscape.
            if (entry.find("Portrait") != std::string::npos) portrait = true;
            if (entry.find("Left") != std::string::npos || entry.find("Right") != std::string::npos) landscape = true;
        }
    }
    if (portrait && landscape) return kPortraitAndLandscape;
    if (portrait) return kPortraitOnly;
    // Also reached when the key is missing, is not an array, or has no matching entry.
    return kLandscapeOnly;
}

}  // namespace channel
