#include "sdk/publisher/PlatformIns.h"

#include <algorithm>
#include <string_view>

#include "platform/device/AppExit.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PresentKeys.h"
#include "platform/foundation/Redact.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Alert.h"
#include "sdk/publisher/core/TextRecord.h"

namespace publisher {

using foundation::Value;

namespace {

void bridgeLog(const std::string& text) {
    foundation::log(foundation::LogLevel::Info, "PlatformIns", foundation::redactSecrets(text));
}

// Pretty-printed JSON text of the value.
std::string jsonText(const Value& value) { return value.toJSON(true); }

// The game's JSON value as an object; anything else reads as an empty one (text that is
// no JSON is logged).
Value gameObject(const std::string& text) {
    std::string error;
    Value value = Value::fromJSON(text, &error);
    if (value.isNil()) bridgeLog("parseWithMessage: error: " + (error.empty() ? std::string("no value") : error));
    return value.isDictionary() ? value : Value::dictionary();
}

// The game's orders without an answer that the bridge keeps track of: every __pay is
// answered (placed or not), so only the one order out and its busy repeats wait.
constexpr std::size_t kUnansweredPaysKept = 8;
// The game's orders it heard fail, for a payment the server confirms later. A later
// result comes only for an order the pay centre still holds in doubt, which the player
// made one by one; the game itself places an order a second at most (the facade's guard),
// so an hour of orders that fail at once is kept too.
constexpr std::size_t kFailedPaysKept = 4096;
// The messages held for a restarting game (the answers of the orders carried across the
// logout, and the few others that may come meanwhile).
constexpr std::size_t kHeldForGameKept = 16;
// The answers held while an order of the game waits (late payments of its failed orders
// and the mall's results): each is one order the player paid or left, one by one.
constexpr std::size_t kHeldAnswersKept = kFailedPaysKept;

// Takes the bill number out of the list; whether it was there.
bool takeBillNo(std::deque<std::string>& list, const std::string& billNo) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it != billNo) continue;
        list.erase(it);
        return true;
    }
    return false;
}

bool holdsBillNo(const std::deque<std::string>& list, const std::string& billNo) {
    return std::find(list.begin(), list.end(), billNo) != list.end();
}

// Copies the game's members into the facade's keys; a missing member stays absent.
void copyMembers(const Value& from, Value& to, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [target, source] : keys)
        foundation::setIfPresent(to, target, from[source]);
}

}  // namespace

std::string PlatformIns::getPlatformReqeustURL() {
    auto& settings = foundation::Settings::shared();
    return settings.string("gameConfig.serviceRoot") + "/v1/" + settings.string("gameConfig.gameCode", "qm4zr8k") +
           "/appConfig?appid=" + settings.string("gameConfig.appId", "100");
}

std::weak_ptr<JHLCoreEntityDelegate> PlatformIns::listener() { return weak_from_this(); }

void PlatformIns::runNimboEvent(const std::string& name, const std::string& message) {
    if (gameRestarting_) {
        // The restarted page has no handlers yet: sent now, the message would be lost.
        if (heldForGame_.size() >= kHeldForGameKept) heldForGame_.pop_front();
        heldForGame_.emplace_back(name, message);
        bridgeLog("the game restarts; " + name + " held until it speaks");
        return;
    }
    if (auto host = host_.lock()) host->sendGameEvent(name, message);
}

void PlatformIns::gameSpoke() {
    if (!gameRestarting_) return;
    gameRestarting_ = false;
    auto held = std::move(heldForGame_);
    heldForGame_.clear();
    for (const auto& [name, message] : held) {
        bridgeLog("the restarted game hears the held " + name);
        runNimboEvent(name, message);
    }
}

PlatformIns::ReplyHandle PlatformIns::replyWith(const std::string& event, std::function<std::string(int)> message) {
    std::weak_ptr<PlatformIns> weak = weak_from_this();
    return [weak, event, message = std::move(message)](int code, const std::string&) {
        if (auto self = weak.lock()) self->runNimboEvent(event, message(code));
    };
}

// Each handler holds the bridge weakly; the engine calls it on the main queue.
void PlatformIns::nimboExtendEvent() {
    auto host = host_.lock();
    if (!host) return;
    std::weak_ptr<PlatformIns> weak = weak_from_this();
    auto on = [&host, weak](const char* event,
                            std::function<void(PlatformIns&, const std::string&)> handler) {
        // A logout is no game ready to hear: it restarts the game again, and what is held
        // waits for the game that then speaks.
        const bool ready = std::string_view(event) != "__logout";
        host->addGameEvent(event, [weak, ready, handler = std::move(handler)](int, const std::string& value) {
            auto self = weak.lock();
            if (!self) return;
            if (ready) self->gameSpoke();
            handler(*self, value);
        });
    };
    on("__login", [weak](PlatformIns& self, const std::string&) {
        // The launch screen fades out first; the login starts a moment later.
        auto host = self.host_.lock();
        if (!host) return;
        host->hideLaunchScreen([weak](int, const std::string&) {
            foundation::dispatch::after(kLoginDelay, foundation::dispatch::mainQueue(), [weak] {
                auto self = weak.lock();
                if (!self) return;
                std::weak_ptr<PlatformIns> bridge = self;
                self->sdkLogin([bridge](int code, const std::string& message) {
                    bridgeLog("login:" + message);
                    if (code != 0) return;
                    if (auto b = bridge.lock()) b->runNimboEvent("__login", message);
                });
            });
        });
    });
    on("__logout", [](PlatformIns& self, const std::string&) {
        bridgeLog("__doLogout event from game");
        self.logout();
    });
    on("__onRegister", [](PlatformIns& self, const std::string& value) { self.report(value, "createrole"); });
    on("__onUpdate", [](PlatformIns& self, const std::string& value) { self.report(value, "levelup"); });
    on("__checkServer", [](PlatformIns& self, const std::string& value) { self.checkServer(value); });
    on("__onLogin", [](PlatformIns& self, const std::string& value) { self.report(value, "enterserver"); });
    on("__pay", [](PlatformIns& self, const std::string& value) { self.pay(value); });
    on("__openGmShop", [](PlatformIns& self, const std::string& value) {
        bridgeLog("__openGmShop:" + value);
        self.sdkOpenGmShop(self.replyWith("__openGmShop", [](int) { return std::string(); }));
    });
    on("__openResourceStore", [](PlatformIns& self, const std::string& value) {
        bridgeLog("__openResourceStore:" + value);
        self.sdkOpenResourceStore();
    });
    on("__openSuperDiscount", [](PlatformIns& self, const std::string& value) {
        bridgeLog("__openSuperDiscount:" + value);
        self.sdkOpenSuperDiscount();
    });
}

// ---- login and logout

void PlatformIns::sdkLogin(ReplyHandle handle) {
    gameBeforeLogin();
    sdkLoginCallback_ = std::move(handle);
    auto facade = JHLCoreEntity::sharedInstance();
    facade->zeljh_setStartLoginListener(listener());
    facade->zeljh_lightLoginStart();
}

void PlatformIns::zeljh_LightGetChannelLoginCallBack(const Value& record) {
    sdkLoginTokens_ = Value::dictionary({{"code", 0}, {"token", record}});
    bridgeLog("SDK: sdkLogin callback - 登录结果回调 [" + sdkLoginTokens_.toJSON() + "]");
    gameAfterLogin();
}

// The login exchange got no answer: the pending __login hears a failure ({"code": -1},
// the failure code of the bridge's replies) and may ask again.
void PlatformIns::zeljh_LightLoginFailCallBack(const std::string& message) {
    bridgeLog("SDK: sdkLogin callback - 登录失败 [" + message + "]");
    if (!sdkLoginCallback_) return;
    runNimboEvent("__login", jsonText(Value::dictionary({{"code", -1}, {"msg", message}})));
}

void PlatformIns::gameAfterLogin() {
    if (sdkLoginCallback_) sdkLoginCallback_(0, jsonText(sdkLoginTokens_));
}

void PlatformIns::gameBeforeLogin() {
    sdkLoginTokens_ = Value();
    sdkLoginCallback_ = nullptr;
    sdkEnterGameCallback_ = nullptr;
    // The game's orders still out keep their answer: the coins may be taken after the
    // login ended, and the game is told what became of them.
    if (!unansweredPays_.empty() && sdkPayCallback_) {
        carriedPayCallback_ = sdkPayCallback_;
        for (auto& billNo : unansweredPays_) {
            if (carriedPays_.size() >= kUnansweredPaysKept) carriedPays_.pop_front();
            carriedPays_.push_back(std::move(billNo));
        }
    }
    unansweredPays_.clear();
    sdkPayCallback_ = nullptr;
    sdkGmShopCallback_ = nullptr;
}

void PlatformIns::logout() { JHLCoreEntity::sharedInstance()->zeljh_logout(); }

void PlatformIns::logOutCallBack(const std::string& result) {
    bridgeLog("SDK, 注销, 切换账号回调:" + result);
    gameLogout();
}

void PlatformIns::gameLogout() {
    gameBeforeLogin();
    if (auto host = host_.lock()) {
        gameRestarting_ = true;
        host->restartGame();
    }
    auto alert = ui::AlertController::create("", kExitMessage);
    alert->addAction({"确定", ui::AlertAction::Style::Default, [](const ui::AlertAction&) { device::exitApp(0); }});
    alert->show();
}

// ---- role reports and the server-entry check

void PlatformIns::report(const std::string& value, const std::string& funcName) {
    bridgeLog("report funcName:" + funcName);
    Value game = gameObject(value);
    Value role = Value::dictionary();
    copyMembers(game, role, {{"role_id", "userId"}, {"role_name", "name"}, {"role_level", "level"},
                             {"service_id", "serverId"}, {"service_name", "serverName"}, {"power_value", "rank"}});
    role.set("role_type", funcName);
    role.set("describe", "");
    copyMembers(game, role, {{"money", "balance"}});
    role.set("experience", "1");
    bridgeLog("event report:" + role.toJSON());
    JHLCoreEntity::sharedInstance()->zeljh_superRoleUpdate(jsonText(role));
}

void PlatformIns::getUpdateRoleCallBack(const Value& reply) { bridgeLog("SDK, 上报角色回调:" + reply.toJSON()); }

void PlatformIns::checkServer(const std::string& value) {
    Value game = gameObject(value);
    auto text = [&game](const char* key) {
        std::string out;
        readRecordText(game, key, out);
        return out;
    };
    sdkEnterGameCallback_ =
        replyWith("__checkServer", [](int code) { return jsonText(Value::dictionary({{"code", code == 0 ? 1 : 0}})); });
    JHLCoreEntity::sharedInstance()->zeljh_canEnterGameWithServiceID(text("serverId"), text("serverName"));
}

void PlatformIns::canEnterListenCallBack(const std::string& result) {
    bridgeLog("是否可以新增回调:" + result);
    if (sdkEnterGameCallback_) sdkEnterGameCallback_(result == "1" ? 0 : -1, "");
}

// ---- orders

void PlatformIns::pay(const std::string& value) {
    sdkPayCallback_ = replyWith("__pay", [](int code) { return jsonText(Value::dictionary({{"code", code}})); });
    Value game = gameObject(value);
    // The bill number as the facade's order record reads it, and then reports it.
    std::string billNo;
    readRecordText(game, "billNo", billNo);
    if (unansweredPays_.size() >= kUnansweredPaysKept) unansweredPays_.pop_front();
    unansweredPays_.push_back(billNo);
    Value order = Value::dictionary();
    copyMembers(game, order,
                {{"good_id", "itemId"}, {"good_name", "itemName"}, {"game_order_sn", "billNo"}, {"money", "pay"}});
    order.set("remark", "");
    JHLCoreEntity::sharedInstance()->zeljh_superOrder(jsonText(order));
}

// The mall's results (the facade marks them: the mall's order numbers are chosen apart
// from the game's bill numbers, and may equal one) go through the handle of the game's
// latest __pay, but name no order: while an order of the game waits for its answer they
// would read as that order's, so they wait until the game has no order waiting. Of the
// game's results, an order out when a login or logout came is answered through the handle
// it was placed with, once; an order the game heard fail only when it is paid after all;
// the game's orders of this login through the handle of its latest __pay.
void PlatformIns::answerPay(const Value& order, int code) {
    const Value& mallMark = order[kMallOrderKey];
    if (mallMark.isBool() && mallMark.boolValue()) {
        if (sdkPayCallback_) holdAnswer(code, "the mall's result");
        return;
    }
    const std::string billNo = order["cpOrder"].stringValue();
    if (carriedPayCallback_ && takeBillNo(carriedPays_, billNo)) {
        const ReplyHandle handle = carriedPayCallback_;
        if (carriedPays_.empty()) carriedPayCallback_ = nullptr;
        if (code != 0) answeredFailed(billNo);
        handle(code, "");
        sendHeldAnswers();
        return;
    }
    const bool gamesOrder = takeBillNo(unansweredPays_, billNo);
    if (!gamesOrder && !billNo.empty() && holdsBillNo(failedPays_, billNo)) {
        // An order the game heard fail: a second failure tells it nothing (and would read
        // as its newer order's); a payment confirmed since reaches it whatever the login
        // did meanwhile, held while the game restarts.
        if (code != 0) {
            bridgeLog("the game heard this order fail already; not told again");
            return;
        }
        takeBillNo(failedPays_, billNo);
        holdAnswer(code, "a late payment");
        return;
    }
    if (!sdkPayCallback_) return;
    if (gamesOrder) {
        if (code != 0) answeredFailed(billNo);
        sdkPayCallback_(code, "");
        sendHeldAnswers();
        return;
    }
    // A result of none of the game's orders waiting (a repeat, or one the bridge no longer
    // keeps): it names no order waiting either.
    holdAnswer(code, "a result of no order waiting");
}

void PlatformIns::holdAnswer(int code, const char* what) {
    if (heldAnswers_.size() >= kHeldAnswersKept) heldAnswers_.pop_front();
    heldAnswers_.push_back(code);
    if (gameAwaitsPay()) bridgeLog(std::string(what) + " waits until the game's order waiting is answered");
    sendHeldAnswers();
}

void PlatformIns::answeredFailed(const std::string& billNo) {
    if (billNo.empty() || holdsBillNo(failedPays_, billNo)) return;
    if (failedPays_.size() >= kFailedPaysKept) failedPays_.pop_front();
    failedPays_.push_back(billNo);
}

bool PlatformIns::gameAwaitsPay() const {
    return !unansweredPays_.empty() || !carriedPays_.empty();
}

void PlatformIns::sendHeldAnswers() {
    while (!heldAnswers_.empty() && !gameAwaitsPay()) {
        const int code = heldAnswers_.front();
        heldAnswers_.pop_front();
        runNimboEvent("__pay", jsonText(Value::dictionary({{"code", code}})));
    }
}

void PlatformIns::getPaySuccessCallBack(const Value& order) {
    bridgeLog("支付成功回调:" + order.toJSON());
    answerPay(order, 0);
}

void PlatformIns::getPayFailCallBack(const Value& order) {
    bridgeLog("支付失败回调:" + order.toJSON());
    answerPay(order, -1);
}

// Not paid (-1), and marked busy: the game's earlier order is still being placed, and
// its own result follows.
void PlatformIns::getPayBusyCallBack(const Value& order) {
    bridgeLog("支付忙回调:" + order.toJSON());
    // The busy order's answer; the earlier order is still out.
    for (auto it = unansweredPays_.rbegin(); it != unansweredPays_.rend(); ++it) {
        if (*it != order["cpOrder"].stringValue()) continue;
        unansweredPays_.erase(std::next(it).base());
        break;
    }
    runNimboEvent("__pay", jsonText(Value::dictionary({{"code", -1}, {"busy", true}})));
    sendHeldAnswers();
}

// ---- the mall

void PlatformIns::sdkOpenGmShop(ReplyHandle handle) {
    sdkGmShopCallback_ = std::move(handle);
    JHLCoreEntity::sharedInstance()->zeljh_openGmShop();
}

void PlatformIns::sdkOpenResourceStore() { JHLCoreEntity::sharedInstance()->zeljh_openResourceStore(); }
void PlatformIns::sdkOpenSuperDiscount() { JHLCoreEntity::sharedInstance()->zeljh_openSuperDiscount(); }

// The mall's recharge button answers the game even without a pending __openGmShop.
void PlatformIns::rechargeCallBack(const std::string& result) {
    bridgeLog("道具商城充值回调:" + result);
    if (sdkGmShopCallback_) sdkGmShopCallback_(0, "");
    else runNimboEvent("__openGmShop", "");
}

// ---- the app's calls

bool PlatformIns::applicationDidFinishLaunchingWithOptions(ui::Application&, const Value& options) {
    auto facade = JHLCoreEntity::sharedInstance();
    facade->zeljh_setStartLoginListener(listener());
    facade->applicationDidFinishLaunchingWithOptions(options);
    return true;
}

void PlatformIns::applicationDidEnterBackground(ui::Application&) {
    JHLCoreEntity::sharedInstance()->applicationDidEnterBackground();
}
void PlatformIns::applicationWillEnterForeground(ui::Application&) {
    JHLCoreEntity::sharedInstance()->applicationWillEnterForeground();
}
void PlatformIns::applicationDidBecomeActive(ui::Application&) {
    JHLCoreEntity::sharedInstance()->applicationDidBecomeActive();
}
bool PlatformIns::applicationOpenURLOptions(ui::Application&, const std::string& url, const Value& options) {
    return JHLCoreEntity::sharedInstance()->applicationOpenURLOptions(url, options);
}

}  // namespace publisher
