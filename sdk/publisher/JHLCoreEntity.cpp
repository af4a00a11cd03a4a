#include "sdk/publisher/JHLCoreEntity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/device/AppExit.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/Pasteboard.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/ReplyIds.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/publisher/ZelJHChannelSDK.h"
#include "sdk/publisher/ZelJHPropsMall.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"
#include "sdk/publisher/core/ZelJHUUID.h"
#include "sdk/publisher/ui/ZelJHEnterGameView.h"
#include "sdk/publisher/ui/ZelJHInitNoticeView.h"
#include "sdk/publisher/ui/ZelJHNoticeView.h"
#include "sdk/publisher/ui/ZelJHPayView.h"
#include "sdk/publisher/ui/ZelUserProtocolAlerView.h"

namespace publisher {

using foundation::Value;

namespace {

constexpr const char* kTag = "ZelJH";
constexpr double kLoginGuardSeconds = 3.0;
constexpr double kReportGuardSeconds = 1.0;

std::string osType() { return foundation::Settings::shared().string("publisher.osType", "2"); }

std::mutex instanceMutex;
std::shared_ptr<JHLCoreEntity>& instanceSlot() {
    static std::shared_ptr<JHLCoreEntity> instance;
    return instance;
}
std::shared_ptr<PropsMallFacade>& mallSlot() {
    static std::shared_ptr<PropsMallFacade> mall;
    return mall;
}

// The app's configuration "ZelJHPLIST": each value as text ("(null)" when missing).
std::string plistText(const char* key) {
    Value plist = foundation::Bundle::mainBundle().propertyListForResource("ZelJHPLIST", "plist");
    return plist[key].description();
}

// The leading number of the system version ("14.4" -> 14).
int systemMajorVersion() { return std::atoi(ui::Screen::main().profile().systemVersion.c_str()); }

std::shared_ptr<ui::Window> badgeWindow() { return ui::Application::shared().delegateWindow(); }

const char* const kConsentLines[] = {
    "感谢您信任并选择本游戏。",
    "我们非常重视您的个人信息和隐私保护。为了更好地保障您的个人权益，在使用我们的服务前，请务必审慎阅读充分理解《用户服务协议》和《用户隐私政策》的各条款。",
    "如您已详细阅读并接受全部条款，请点击“同意”开始使用我们的服务。",
};

// An agreement page of the publisher's web site ("privacy" or "user").
std::string agreementPage(const std::string& platformId, const char* type) {
    std::string root = foundation::Settings::shared().string("publisher.siteRoot");
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root + "/gamePrivacy/index.html?gameId=" + foundation::percentEncode(ZelJHFunDataFormat::ZelJHGetGameID()) +
           "&platformId=" + foundation::percentEncode(platformId) + "&type=" + type;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::shared_ptr<JHLCoreEntity> JHLCoreEntity::sharedInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_shared<JHLCoreEntity>();
        // The channel SDK and the props mall stand behind the facade unless others were put
        // there before it was made.
        if (!libZelJHLightChannel::channelFacade())
            libZelJHLightChannel::setChannelFacade(std::make_shared<ZelJHChannelSDK>());
        if (!mallSlot()) mallSlot() = std::make_shared<ZelJHPropsMall>();
    }
    return slot;
}

void JHLCoreEntity::resetSharedInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    instanceSlot().reset();
}

void JHLCoreEntity::setPropsMall(std::shared_ptr<PropsMallFacade> mall) {
    std::lock_guard<std::mutex> lock(instanceMutex);
    mallSlot() = std::move(mall);
}

std::shared_ptr<PropsMallFacade> JHLCoreEntity::propsMall() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    return mallSlot();
}

SZelDetectParam& JHLCoreEntity::detect() {
    if (!detect_) detect_ = std::make_unique<SZelDetectParam>();
    return *detect_;
}

SZelJHTool& JHLCoreEntity::tool() {
    if (!tool_) tool_ = std::make_unique<SZelJHTool>();
    return *tool_;
}

void JHLCoreEntity::toDelegate(std::function<void(JHLCoreEntityDelegate&)> call, bool throughGlobalQueue) {
    std::weak_ptr<JHLCoreEntityDelegate> weak = delegate_;
    auto onMain = [weak, call = std::move(call)] {
        if (auto d = weak.lock()) call(*d);
    };
    if (throughGlobalQueue)
        foundation::dispatch::globalQueue()->async([onMain] { foundation::dispatch::mainQueue()->async(onMain); });
    else foundation::dispatch::mainQueue()->async(onMain);
}

void JHLCoreEntity::zeljh_setStartLoginListener(std::weak_ptr<JHLCoreEntityDelegate> listener) {
    delegate_ = std::move(listener);
    libZelJHLightChannel::sharedInstance()->setDelegate(weak_from_this());
    if (auto mall = propsMall()) mall->setDelegate(weak_from_this());
}

void JHLCoreEntity::holdGuard(bool JHLCoreEntity::*guard, double seconds) {
    this->*guard = true;
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    foundation::dispatch::after(seconds, foundation::dispatch::mainQueue(), [weak, guard] {
        if (auto self = weak.lock()) (*self).*guard = false;
    });
}

// ---- start-up

bool JHLCoreEntity::applicationDidFinishLaunchingWithOptions(const Value& options) {
    auto channel = libZelJHLightChannel::sharedInstance();
    platform_id_ = channel->platformId();
    if (auto mall = propsMall()) mall->props_initDatasWithDevicesInfo(ZelJHUUID::uuidForDevice(), platform_id_);
    initBaseDatas();
    sendInitRequest(1);
    channel->applicationDidFinishLaunchingWithOptions(options);
    return true;
}

void JHLCoreEntity::initBaseDatas() {
    isRoleReport_ = false;
    isPayData_ = false;
    isLoggingIn_ = false;
}

// /init. A transport failure sends it again after a delay that starts at one second and
// doubles up to a cap, for a limited number of tries in all (both settings).
void JHLCoreEntity::sendInitRequest(int attempt) {
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    tool().zelSetNoticeViewWithPlatform_ID(
        platform_id_,
        [weak](const Value& reply) {
            if (auto self = weak.lock()) self->handleInitReply(reply);
        },
        [weak, attempt](const std::string& message) {
            auto self = weak.lock();
            if (!self) return;
            const auto& settings = foundation::Settings::shared();
            const int maxTries = static_cast<int>(settings.number("publisher.initMaxTries", 10));
            if (attempt >= maxTries) {
                foundation::log(foundation::LogLevel::Warning, kTag, "init failed, no more tries: " + message);
                return;
            }
            double delay = settings.number("publisher.initRetryDelay", 1.0);
            const double cap = settings.number("publisher.initRetryMaxDelay", 60.0);
            for (int i = 1; i < attempt && delay < cap; ++i) delay *= 2;
            delay = std::min(delay, cap);
            foundation::dispatch::after(delay, foundation::dispatch::mainQueue(), [weak, attempt] {
                if (auto again = weak.lock()) again->sendInitRequest(attempt + 1);
            });
        });
}

// A "200" reply: its start-up notice, unless the server pays on its own sheet
// ("extend_status" "1") or the notice has no title.
void JHLCoreEntity::handleInitReply(const Value& reply) {
    const Value& data = reply["data"];
    if (data["extend_status"].description() == "1") return;
    const Value& notice = data["notice_data"];
    if (!notice.isDictionary() || notice.asDictionary().empty()) return;
    const Value& title = notice["notice_title"];
    if (title.isNull() || title.description().empty() || title.description() == "(null)") return;
    foundation::dispatch::mainQueue()->async([reply] {
        auto view = ui::make<ZelJHInitNoticeView>();
        view->binData(reply);
        view->show();
    });
}

// ---- login

void JHLCoreEntity::zeljh_lightLoginStart() {
    if (isLoggingIn_) return;
    // The login under way is still the one asked for: another would put a second consent
    // dialog or login window over the first, each to be answered in turn.
    if (loginWaitsForPlayer()) {
        foundation::log(foundation::LogLevel::Info, kTag, "a login waits for the player already; not started again");
        return;
    }
    holdGuard(&JHLCoreEntity::isLoggingIn_, kLoginGuardSeconds);
    setAgeButton();
    platformLogin();
}

bool JHLCoreEntity::loginWaitsForPlayer() const {
    auto dialog = consentDialog_.lock();
    if (dialog && dialog->superview()) return true;
    return libZelJHLightChannel::sharedInstance()->zeljhChannel_isLoginWindowOpen();
}

void JHLCoreEntity::startChannelLogin() {
    foundation::dispatch::mainQueue()->async([] { libZelJHLightChannel::sharedInstance()->zeljhChannel_lightLoginStart(); });
}

void JHLCoreEntity::platformLogin() {
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    if (plistText("privacy") != "1" || defaults->objectForKey(kServiceShowKey).description() == "1") {
        startChannelLogin();
        return;
    }
    std::string text = std::string(kConsentLines[0]) + "\n" + kConsentLines[1] + "\n" + kConsentLines[2];
    auto dialog = ui::make<ZelUserProtocolAlerView>();
    dialog->setStrContent(text);
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    dialog->showAlertSureAction(
        [weak] {
            auto defaults = foundation::UserDefaults::standardUserDefaults();
            defaults->setString("1", kServiceShowKey);
            defaults->synchronize();
            if (auto self = weak.lock()) self->startChannelLogin();
        },
        [] { device::exitApp(1); },
        [weak] {
            if (auto self = weak.lock()) device::UrlOpener::shared().openURL(agreementPage(self->platform_id_, "privacy"));
        },
        [weak] {
            if (auto self = weak.lock()) device::UrlOpener::shared().openURL(agreementPage(self->platform_id_, "user"));
        });
    consentDialog_ = dialog;
}

void JHLCoreEntity::zeljhChannel_LightGetChannelLoginCallBack(const Value& info) {
    std::string channelCode = info["channel_code"].description();
    if (ZelJHFunDataFormat::isBlankString(info["channel_code"])) channelCode = "";
    zeljh_superLoginCallBackWithGame_id(ZelJHFunDataFormat::ZelJHGetGameID(), info["token"].description(), platform_id_,
                                        info["uid"].description(), channelCode,
                                        libZelJHLightChannel::sharedInstance()->loginUrl());
}

void JHLCoreEntity::zeljh_superLoginCallBackWithGame_id(const std::string& gameId, const std::string& token,
                                                        const std::string& platformId, const std::string& uid,
                                                        const std::string& channelCode, const std::string& url) {
    Value params = Value::dictionary({{"game_id", gameId},
                                      {"token", token},
                                      {"platform_id", platformId},
                                      {"uid", uid},
                                      {"channel_code", channelCode},
                                      {"os_type", osType()}});
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    // A transport failure (a time-out included) tells the game the login failed; the game
    // may log in again once the login guard lapses.
    postForThisLogin(
        url, params,
        [weak](const Value& reply) {
            if (auto self = weak.lock()) self->handleLoginReply(reply);
        },
        [weak](const std::string& message) {
            auto self = weak.lock();
            if (!self) return;
            foundation::log(foundation::LogLevel::Warning, kTag, "login exchange failed: " + message);
            self->toDelegate([message](JHLCoreEntityDelegate& d) { d.zeljh_LightLoginFailCallBack(message); });
        });
}

void JHLCoreEntity::postForThisLogin(const std::string& url, const Value& params, SZelJHNetworkManager::Success success,
                                     SZelJHNetworkManager::Failure failure) {
    SZelJHNetworkManager::PostWithURL(url, params, logins_.forThisLogin(std::move(success)),
                                      logins_.forThisLogin(std::move(failure)));
}

// A "200" reply with an account id and a token of more than 5 characters logs in. Every
// exchange that ends without a login tells the game so, once, and shows the player why in
// an alert where the device id can be copied: a refusal with its message; a reply without
// an account id, or with a blank or shorter token, or one that is no text (an object),
// with the server failure text, so that neither the game nor its server check waits for
// an account that never came.
void JHLCoreEntity::handleLoginReply(const Value& reply) {
    loginResponse_ = reply;
    auto failed = [this](const std::string& message) {
        foundation::log(foundation::LogLevel::Warning, kTag, "login refused: " + message);
        toDelegate([message](JHLCoreEntityDelegate& d) { d.zeljh_LightLoginFailCallBack(message); });
        foundation::dispatch::mainQueue()->async([message] {
            auto alert = ui::AlertController::create("", message);
            alert->addAction({"复制设备码", ui::AlertAction::Style::Default,
                              [](const ui::AlertAction&) { device::Pasteboard::general().setString(ZelJHUUID::uuidForDevice()); }});
            alert->addAction({"取消", ui::AlertAction::Style::Cancel, nullptr});
            alert->show();
        });
    };
    if (!SZelJHNetworkManager::isSuccess(reply)) return failed(SZelJHNetworkManager::refusalText(reply));
    const Value& data = reply["data"];
    // Only a text (or a number) is a token or an account id: an object's or a boolean's
    // description is none.
    const std::string token = foundation::replyId(data["token"]).value_or(std::string());
    const std::string account = foundation::replyId(data["super_user_id"]).value_or(std::string());
    if (ZelJHFunDataFormat::isBlankString(token) || foundation::utf16::length(token) <= 5 ||
        ZelJHFunDataFormat::isBlankString(account)) {
        // No login: the account the player had (none, or the one an alt-account exchange
        // would have replaced) stays.
        return failed(SZelJHNetworkManager::kServerFailureText);
    }
    if (!super_user_id_.empty() && super_user_id_ != account) {
        // Another account logged in: what the one before kept (its role, its order under
        // way) is not this account's, and the replies of its requests change nothing now.
        clearAccount();
    }
    super_user_id_ = account;
    Value record = Value::dictionary({{"channel_id", platform_id_},
                                      {"super_user_id", super_user_id_},
                                      {"token", token},
                                      {"auth", "1"},
                                      {"birthday", birthday()}});
    toDelegate([record](JHLCoreEntityDelegate& d) { d.zeljh_LightGetChannelLoginCallBack(record); }, true);
}

std::string JHLCoreEntity::ddpGetExpectTimestamp(int year, int month, int day) {
    std::time_t now = static_cast<std::time_t>(foundation::Clock::current().wallTime());
    std::tm t{};
    localtime_r(&now, &t);
    // Years and months together, the day clamped to the month reached, then the days.
    long months = (t.tm_year + 1900L) * 12 + t.tm_mon + year * 12L + month;
    int y = static_cast<int>(months / 12), m = static_cast<int>(months % 12) + 1;
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = std::min(t.tm_mday, daysInMonth(y, m)) + day;
    t.tm_isdst = -1;
    return std::to_string(static_cast<long long>(std::mktime(&t)));
}

std::string JHLCoreEntity::getTimeFromTimestamp(const std::string& timestamp) {
    std::time_t at = static_cast<std::time_t>(std::atoll(timestamp.c_str()));
    std::tm t{};
    localtime_r(&at, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

std::string JHLCoreEntity::birthday() { return getTimeFromTimestamp(ddpGetExpectTimestamp(-19, -2, -1)); }

// ---- the age badge

std::shared_ptr<ui::Button> JHLCoreEntity::ageBtn() {
    if (!ageBtn_) {
        ageBtn_ = ui::make<ui::Button>();
        ageBtn_->setAccessibilityIdentifier("ZelJHAgeBadge");
        std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
        ageBtn_->addTarget(
            [weak](ui::Control&) {
                if (auto self = weak.lock()) self->ageBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return ageBtn_;
}

void JHLCoreEntity::setAgeButton() {
    std::string position = plistText("position");
    auto comma = position.find(',');
    if (comma == std::string::npos || position.find(',', comma + 1) != std::string::npos) return;
    std::string x = position.substr(0, comma), y = position.substr(comma + 1);
    std::string age = plistText("age");
    const char* image = age == "8" ? "ZelFUNSDK.bundle/age8" : age == "12" ? "ZelFUNSDK.bundle/age12" : "ZelFUNSDK.bundle/age16";
    auto window = badgeWindow();
    if (!window) return;
    auto badge = ageBtn();
    badge->setBackgroundImage(ui::Image::named(image));

    const double width = ZelJHScale(35), height = ZelJHScale(55);
    const double top = ZelJHScale(std::atoi(y.c_str()));
    const bool safeArea = systemMajorVersion() >= 11;
    ui::EdgeInsets insets = safeArea ? window->safeAreaInsets() : ui::EdgeInsets{};
    double left;
    if (x == "0") left = insets.left;
    else left = ui::Screen::main().bounds().width() - width - insets.right - 2;
    badge->setFrame({left, top, width, height});

    auto root = window->rootViewController();
    ui::ViewPtr host = root ? root->view() : ui::ViewPtr(window);
    host->addSubview(badge);
    host->bringSubviewToFront(badge.get());
}

void JHLCoreEntity::ageBtnClick() {
    Value query = Value::dictionary({{"game_id", ZelJHFunDataFormat::ZelJHGetGameID()}, {"platform_id", platform_id_}});
    SZelJHNetworkManager::getWithURL(
        account::mallServerRoot() + account::kNotice, query,
        [](const Value& reply) {
            if (!SZelJHNetworkManager::isSuccess(reply)) return;
            auto view = ui::make<ZelJHNoticeView>();
            view->binData(reply["data"]);
            view->show();
        },
        nullptr);
}

// ---- role reports

void JHLCoreEntity::zeljh_superRoleUpdate(const std::string& roleJson) {
    if (ageBtn_) ageBtn_->removeFromSuperview();
    if (isRoleReport_) return;
    holdGuard(&JHLCoreEntity::isRoleReport_, kReportGuardSeconds);
    // A value that is not a JSON object gives an empty role: the check names its first
    // blank field.
    auto role = ZelJSuperRoleModel::modelWithJSON(roleJson);
    if (!role) role = std::make_shared<ZelJSuperRoleModel>();
    role->setSuper_user_id(super_user_id_);
    role->setGame_id(ZelJHFunDataFormat::ZelJHGetGameID());
    role->setPlatform_id(platform_id_);
    if (detect().zel_detectContainsEmptyString(role)) return;
    role = detect().zel_handleRoleParam(role);

    Value params = Value::dictionary({{"super_user_id", role->super_user_id()},
                                      {"game_id", role->game_id()},
                                      {"service_id", role->service_id()},
                                      {"service_name", role->service_name()},
                                      {"role_id", role->role_id()},
                                      {"role_name", role->role_name()},
                                      {"role_level", role->role_level()},
                                      {"power_value", role->power_value()},
                                      {"describe", role->describe()},
                                      {"money", role->money()},
                                      {"experience", role->experience()}});
    account::addSignature(params, account::kRoleSignedFields);
    params.set("os_type", osType());
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    const unsigned long report = ++roleReportsSent_;
    // A refused report or a transport failure ends it silently: the previous role stays.
    postForThisLogin(
        account::accountServerRoot() + account::kRoleIndex, params,
        [weak, role, params, report](const Value& reply) {
            if (auto self = weak.lock()) self->handleRoleReply(report, role, params, reply);
        },
        nullptr);
}

void JHLCoreEntity::handleRoleReply(unsigned long report, const std::shared_ptr<ZelJSuperRoleModel>& role,
                                    const Value& params, const Value& reply) {
    rolesurperdic_ = reply;
    // Replies may come in another order than their reports: the role the game reported
    // last and the server accepted stays, whatever an earlier report's reply says after it.
    if (report < roleReportApplied_) {
        foundation::log(foundation::LogLevel::Info, kTag, "the reply of an earlier role report; the later role stays");
        return;
    }
    if (!SZelJHNetworkManager::isSuccess(reply)) return;
    roleReportApplied_ = report;
    // A role id that is no id (an object, a boolean) is none: the next order stops at its
    // check rather than send the value's description to the servers.
    role->setSuperrole_id(foundation::replyId(reply["data"]["role_id"]).value_or(std::string()));
    roleModel_ = role;
    if (auto mall = propsMall()) mall->props_roleUpdateWithRoleModel(role);
    auto info = std::make_shared<ZelJHChannelRoleInfo>();
    info->setServiceId(role->service_id());
    info->setServiceName(role->service_name());
    info->setRoleId(role->superrole_id());
    info->setRoleName(role->role_name());
    info->setRoleLevel(role->role_level());
    info->setPowerValue(role->power_value());
    info->setParams(params);
    info->setResponseObject(loginResponse_);
    foundation::dispatch::mainQueue()->async(
        [info] { libZelJHLightChannel::sharedInstance()->zeljhChannel_superRoleUpdate(info); });
}

void JHLCoreEntity::zeljhChannel_getUpdateRoleCallBack(const Value&) {
    Value reply = rolesurperdic_;
    toDelegate([reply](JHLCoreEntityDelegate& d) { d.getUpdateRoleCallBack(reply); });
}

// ---- the server-entry check

void JHLCoreEntity::zeljh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName) {
    // The game asks about this server now: an earlier check's answer is no answer to it.
    const unsigned long check = ++entryChecksAsked_;
    const std::pair<const std::string*, const char*> required[] = {
        {&serviceId, "区服ID为空"}, {&serviceName, "区服名为空"}, {&super_user_id_, "未检测到您的登录信息"}};
    for (const auto& [value, message] : required) {
        if (ZelJHFunDataFormat::isBlankString(*value)) {
            ui::HUD::showErrorWithStatus(message);
            return;
        }
    }
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    auto answer = logins_.forThisLogin([weak, check](const std::string& result) {
        auto self = weak.lock();
        if (!self) return;
        if (check != self->entryChecksAsked_) {
            foundation::log(foundation::LogLevel::Info, kTag, "the answer of an earlier entry check; dropped");
            return;
        }
        self->toDelegate([result](JHLCoreEntityDelegate& d) { d.canEnterListenCallBack(result); });
    });
    // A refusal (its message already shown) and a transport failure both answer "0".
    tool().zeljh_canEnterGameWithServiceID(serviceId, serviceName, super_user_id_, answer,
                                           [answer](const std::string&) { answer("0"); });
}

// ---- orders

void JHLCoreEntity::props_order(const std::string& order) { placeOrder(order, false); }

bool JHLCoreEntity::props_takesOrderNow() {
    if (!orderInFlight_ && !isPayData_ && !payScreenUp()) return true;
    ui::HUD::showErrorWithStatus(kOrderBusyMessage);
    return false;
}

void JHLCoreEntity::props_rechargeCallBack(const std::string&) {
    toDelegate([](JHLCoreEntityDelegate& d) { d.rechargeCallBack("openChargeView"); });
}

void JHLCoreEntity::zeljh_superOrder(const std::string& orderJson) { placeOrder(orderJson, true); }

void JHLCoreEntity::placeOrder(const std::string& orderJson, bool fromGame) {
    auto order = ZelJFunPayModel::modelWithJSON(orderJson);
    if (!order) order = std::make_shared<ZelJFunPayModel>();
    // Whose order it is comes from the path that placed it, never from its texts.
    order->setForMall(!fromGame);
    if (orderInFlight_ || payScreenUp()) {
        // One order at a time: a second server order would pay one and report with the
        // other's ids, or be refused by the pay screen showing the first and never paid.
        ui::HUD::showErrorWithStatus(kOrderBusyMessage);
        if (fromGame) {
            Value ids = orderIds(order);
            toDelegate([ids](JHLCoreEntityDelegate& d) { d.getPayBusyCallBack(ids); });
        }
        return;
    }
    if (isPayData_) {
        // Within a second of the last order: not placed. The game's order is answered so,
        // as a busy one is: each of its orders hears one answer.
        if (fromGame) {
            Value ids = orderIds(order);
            toDelegate([ids](JHLCoreEntityDelegate& d) { d.getPayBusyCallBack(ids); });
        }
        return;
    }
    holdGuard(&JHLCoreEntity::isPayData_, kReportGuardSeconds);
    // The account and the role are the facade's own, whatever the order says.
    order->setSuper_user_id(super_user_id_);
    const auto& role = roleModel_;
    auto fromRole = [&role](const std::string& (ZelJSuperRoleModel::*field)() const) {
        return role ? ((*role).*field)() : std::string();
    };
    order->setSuperrole_id(fromRole(&ZelJSuperRoleModel::superrole_id));
    order->setPlatform_id(fromRole(&ZelJSuperRoleModel::platform_id));
    order->setRole_id(fromRole(&ZelJSuperRoleModel::role_id));
    order->setRole_name(fromRole(&ZelJSuperRoleModel::role_name));
    order->setService_id(fromRole(&ZelJSuperRoleModel::service_id));
    order->setService_name(fromRole(&ZelJSuperRoleModel::service_name));
    // A blank field shows its message; the game is told the order failed, so that it does
    // not wait for an answer that never comes.
    if (detect().zel_detectPayContainsEmptyString(order)) {
        reportPayFailed(order);
        return;
    }
    order = detect().zel_handlePayParam(order, roleModel_);
    // The pay centre pays only a plain price: an order of any other amount is refused here,
    // before the server makes an order that nobody can pay.
    if (!foundation::money::isAmount(order->money())) {
        foundation::log(foundation::LogLevel::Warning, kTag, "an order amount that is no price; not placed");
        ui::HUD::showErrorWithStatus(kBadMoneyMessage);
        reportPayFailed(order);
        return;
    }

    Value params = Value::dictionary({{"good_id", order->good_id()},
                                      {"good_name", order->good_name()},
                                      {"platform_id", order->platform_id()},
                                      {"game_id", fromRole(&ZelJSuperRoleModel::game_id)},
                                      {"game_order_sn", order->game_order_sn()},
                                      {"package", foundation::Bundle::mainBundle().bundleIdentifier()},
                                      {"super_user_id", order->super_user_id()},
                                      {"power_value", fromRole(&ZelJSuperRoleModel::power_value)},
                                      {"money", order->money()},
                                      {"service_id", order->service_id()},
                                      {"service_name", order->service_name()},
                                      {"role_id", order->role_id()},
                                      {"role_name", order->role_name()},
                                      {"remark", order->remark()},
                                      {"os_type", osType()}});
    account::addSignature(params, account::kOrderSignedFields);
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    orderInFlight_ = true;
    // A transport failure (the answer lost with its connection among them) pays nothing:
    // its text, and the payment reported failed. The reply of a login that has ended since
    // opens nothing, but the order is still answered: not paid.
    const unsigned long login = logins_.current();
    SZelJHNetworkManager::PostWithURL(
        libZelJHLightChannel::sharedInstance()->orderUrl(), params,
        [weak, order, params, login](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (self->logins_.current() != login) {
                self->reportPayFailed(order);
                return;
            }
            self->orderEnded();
            self->handleOrderReply(order, params, reply);
        },
        [weak, order, login](const std::string& message) {
            auto self = weak.lock();
            if (!self) return;
            if (self->logins_.current() == login) {
                self->orderEnded();
                ui::HUD::showErrorWithStatus(message);
            }
            self->reportPayFailed(order);
        });
}

void JHLCoreEntity::orderEnded() { orderInFlight_ = false; }

bool JHLCoreEntity::payScreenUp() const {
    auto sheet = paySheet_.lock();
    if (sheet && sheet->superview()) return true;
    return libZelJHLightChannel::sharedInstance()->zeljhChannel_isPayCentreBusy();
}

void JHLCoreEntity::handleOrderReply(const std::shared_ptr<ZelJFunPayModel>& order, const Value& params,
                                     const Value& reply) {
    const Value& data = reply["data"];
    // Only a text with something in it or a number is an order id; anything else (an
    // object, a boolean, white space) is no order id at all.
    const std::optional<std::string> orderId = foundation::replyId(data["order_id"]);
    const bool hasOrderId = orderId && !ZelJHFunDataFormat::isBlankString(*orderId);
    order->setSuperOrderID(hasOrderId ? *orderId : std::string());
    payModel_ = order;
    if (!SZelJHNetworkManager::isSuccess(reply)) {
        // A refused order is a payment that ended: the game waiting on it is told.
        ui::HUD::showErrorWithStatus(SZelJHNetworkManager::refusalText(reply));
        reportPayFailed(order);
        return;
    }
    if (!hasOrderId) {
        // Nothing could be paid against: no sheet, no pay centre, and the payment failed.
        ui::HUD::showErrorWithStatus(kNoOrderIdMessage);
        reportPayFailed(order);
        return;
    }
    const bool ownSheet = SZelJHNetworkManager::textOf(data["extend_status"]) == "1";
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    auto role = roleModel_;
    auto pay = [weak, order, params, reply, role, ownSheet] {
        auto self = weak.lock();
        if (!self) return;
        if (ownSheet) {
            auto sheet = ui::make<ZelJHPayView>();
            sheet->binGoodname(order->good_name(), order->money(), order->superOrderID());
            sheet->setPayBlock([weak, order](const std::string& result) {
                auto self = weak.lock();
                if (!self) return;
                if (result == "1") self->reportPaid(order);
                else self->reportPayFailed(order);
            });
            sheet->show();
            self->paySheet_ = sheet;
            return;
        }
        auto info = std::make_shared<ZelJHChannelOrderInfo>();
        info->setGoodID(order->good_id());
        info->setGoodName(order->good_name());
        info->setServiceId(order->service_id());
        info->setServiceName(order->service_name());
        info->setRoleName(order->role_name());
        info->setRemark(order->remark());
        info->setPayMoney(order->money());
        info->setGameOrderSn(order->superOrderID());
        info->setRoleId(role ? role->superrole_id() : std::string());
        info->setPowerValue(role ? role->power_value() : std::string());
        info->setParams(params);
        info->setResponseObject(reply);
        info->setForMall(order->forMall());
        libZelJHLightChannel::sharedInstance()->zeljhChannel_superOrder(info);
    };
    foundation::dispatch::globalQueue()->async([pay] { foundation::dispatch::mainQueue()->async(pay); });
}

Value JHLCoreEntity::orderIds(const std::shared_ptr<ZelJFunPayModel>& order) {
    Value ids = Value::dictionary({{"order_id", order ? order->superOrderID() : std::string()},
                                   {"cpOrder", order ? order->game_order_sn() : std::string()}});
    if (order && order->forMall()) ids.set(kMallOrderKey, true);
    return ids;
}

void JHLCoreEntity::reportPaid(const std::shared_ptr<ZelJFunPayModel>& order) {
    Value ids = orderIds(order);
    std::weak_ptr<JHLCoreEntityDelegate> weak = delegate_;
    // The game hears of it first, then the open mall windows reload.
    foundation::dispatch::globalQueue()->async([weak, ids] {
        foundation::dispatch::mainQueue()->async([weak, ids] {
            if (auto d = weak.lock()) d->getPaySuccessCallBack(ids);
            if (auto mall = propsMall()) mall->postOrderNotification();
        });
    });
}

void JHLCoreEntity::reportPayFailed(const std::shared_ptr<ZelJFunPayModel>& order) {
    Value ids = orderIds(order);
    toDelegate([ids](JHLCoreEntityDelegate& d) { d.getPayFailCallBack(ids); });
}

std::shared_ptr<ZelJFunPayModel> JHLCoreEntity::channelOrderFor(const Value& status) {
    // A result names its order by both ids: it is reported with them however late it comes
    // (the server may confirm a payment long after its order was reported not paid), and
    // however many orders were paid in the pay centre since.
    const Value& id = status["order_id"];
    if (!id.isString()) return payModel_;
    auto order = std::make_shared<ZelJFunPayModel>();
    order->setSuperOrderID(id.asString());
    if (status["cpOrder"].isString()) order->setGame_order_sn(status["cpOrder"].asString());
    order->setForMall(status[kMallOrderKey].isBool() && status[kMallOrderKey].boolValue());
    return order;
}

// The channel's pay centre reports on the order it was opened for (the last answered
// order when the result names none), also after a logout: a payment that answers then is
// still its order's, and the game hears of it with that order's ids.
void JHLCoreEntity::zeljhChannel_getPaySuccessCallBack(const Value& status) {
    reportPaid(channelOrderFor(status));
}
void JHLCoreEntity::zeljhChannel_getPayFailCallBack(const Value& status) {
    reportPayFailed(channelOrderFor(status));
}

// ---- the alt-account picker

void JHLCoreEntity::openAltAccountPicker() {
    auto picker = ui::make<ZelJHEnterGameView>();
    std::weak_ptr<JHLCoreEntity> weak = weak_from_this();
    picker->setEnterBlock([weak](const std::string& token, const std::string& superUserId) {
        auto self = weak.lock();
        if (!self) return;
        self->zeljh_superLoginCallBackWithGame_id(ZelJHFunDataFormat::ZelJHGetGameID(), token, self->platform_id_,
                                                  superUserId, "", libZelJHLightChannel::sharedInstance()->loginUrl());
    });
    picker->showWithPlamId(platform_id_);
}

// ---- logout

void JHLCoreEntity::clearAccount() {
    // The replies of requests this login sent find another login and are dropped.
    logins_.end();
    orderInFlight_ = false;
    super_user_id_.clear();
    roleModel_.reset();
    payModel_.reset();
    // The orders in the channel's pay centre stay: their payments may still answer.
}

void JHLCoreEntity::zeljh_logout() {
    clearAccount();
    libZelJHLightChannel::sharedInstance()->zeljhChannel_logout();
    foundation::log(foundation::LogLevel::Info, kTag, "zelu logout");
}

void JHLCoreEntity::zeljhChannel_logOutCallBack(const std::string&) {
    clearAccount();
    toDelegate([](JHLCoreEntityDelegate& d) { d.logOutCallBack("success"); });
    if (auto mall = propsMall()) mall->props_logout();
    foundation::log(foundation::LogLevel::Info, kTag, "zelu logOutCallBack");
}

// ---- the mall

void JHLCoreEntity::zeljh_openGmShop() {
    if (auto mall = propsMall()) mall->props_openPropsShop();
}
void JHLCoreEntity::zeljh_openResourceStore() {
    if (auto mall = propsMall()) mall->props_openResourceStore();
}
void JHLCoreEntity::zeljh_openSuperDiscount() {
    if (auto mall = propsMall()) mall->props_openSuperDiscount();
}

// ---- the app's calls, handed to the channel adapter

void JHLCoreEntity::applicationWillResignActive() { libZelJHLightChannel::sharedInstance()->applicationWillResignActive(); }
void JHLCoreEntity::applicationDidEnterBackground() {
    libZelJHLightChannel::sharedInstance()->applicationDidEnterBackground();
}
void JHLCoreEntity::applicationWillEnterForeground() {
    libZelJHLightChannel::sharedInstance()->applicationWillEnterForeground();
}
void JHLCoreEntity::applicationDidBecomeActive() { libZelJHLightChannel::sharedInstance()->applicationDidBecomeActive(); }
void JHLCoreEntity::applicationWillTerminate() { libZelJHLightChannel::sharedInstance()->applicationWillTerminate(); }
void JHLCoreEntity::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) {
    libZelJHLightChannel::sharedInstance()->applicationDidRegisterForRemoteNotificationsWithDeviceToken(token);
}
void JHLCoreEntity::applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
    libZelJHLightChannel::sharedInstance()->applicationDidFailToRegisterForRemoteNotificationsWithError(error);
}
void JHLCoreEntity::applicationDidReceiveRemoteNotification(const Value& userInfo) {
    libZelJHLightChannel::sharedInstance()->applicationDidReceiveRemoteNotification(userInfo);
}
unsigned long JHLCoreEntity::applicationSupportedInterfaceOrientationsForWindow() {
    return libZelJHLightChannel::sharedInstance()->applicationSupportedInterfaceOrientationsForWindow();
}
bool JHLCoreEntity::applicationHandleOpenURL(const std::string& url) {
    return libZelJHLightChannel::sharedInstance()->applicationHandleOpenURL(url);
}
bool JHLCoreEntity::applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                                  const std::string& sourceApplication,
                                                                  const Value& annotation) {
    return libZelJHLightChannel::sharedInstance()->applicationOpenURLSourceApplicationAnnotation(url, sourceApplication,
                                                                                                 annotation);
}
bool JHLCoreEntity::applicationOpenURLOptions(const std::string& url, const Value& options) {
    return libZelJHLightChannel::sharedInstance()->applicationOpenURLOptions(url, options);
}

}  // namespace publisher
