/*
 * Bridges the publisher facade and the channel SDK's facade. The channel facade sits in a
 * mutex-guarded static slot and is fetched again by each call, so calls made before it is set are
 * dropped. Channel results become status dictionaries and reach the weakly held delegate through
 * toDelegate. toDelegate passes them through one serial queue and then the main queue, so they
 * keep their order. The app's lifecycle calls are forwarded to the facade when one is present.
 */
#include "sdk/publisher/core/libZelJHLightChannel.h"

#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PresentKeys.h"
#include "platform/foundation/Settings.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace publisher {

using foundation::Value;

namespace {
// The mutex guards only the swap and copy of the shared_ptr. The facade is called after the lock
// is released, through the copy that was returned.
std::mutex facadeMutex;
std::shared_ptr<ZelJHChannelFacade>& facadeSlot() {
    static std::shared_ptr<ZelJHChannelFacade> facade;
    return facade;
}

Value statusSuccess() { return Value::dictionary({{"status", "success"}}); }
}  // namespace

std::shared_ptr<libZelJHLightChannel> libZelJHLightChannel::sharedInstance() {
    // A function-local static, so it is built on first use and the same pointer is returned after
    // that. The channel callbacks capture this pointer.
    static const std::shared_ptr<libZelJHLightChannel> instance = std::make_shared<libZelJHLightChannel>();
    return instance;
}

void libZelJHLightChannel::setChannelFacade(std::shared_ptr<ZelJHChannelFacade> facade) {
    std::lock_guard<std::mutex> lock(facadeMutex);
    facadeSlot() = std::move(facade);
}

std::shared_ptr<ZelJHChannelFacade> libZelJHLightChannel::channelFacade() {
    std::lock_guard<std::mutex> lock(facadeMutex);
    return facadeSlot();
}

std::string libZelJHLightChannel::platformId() const {
    // "256" is the fallback used when the setting is absent.
    return foundation::Settings::shared().string("publisher.platformId", "256");
}

std::string libZelJHLightChannel::loginUrl() const { return account::accountServerRoot() + account::kLoginIndex; }
std::string libZelJHLightChannel::orderUrl() const { return account::accountServerRoot() + account::kOrderIndex; }

std::string libZelJHLightChannel::getCurrentTimes() { return ZelJHFunDataFormat::getNowTimeTimestamp(); }

namespace {
// The hop off the main thread that the channel's answers take before they reach the
// delegate. It is serial so that they arrive in the order the channel gave them (a login
// then a logout never turns into a logout then a login).
const foundation::dispatch::QueuePtr& hopQueue() {
    static const foundation::dispatch::QueuePtr queue =
        foundation::dispatch::createSerialQueue("libZelJHLightChannel.delegate");
    return queue;
}
}  // namespace

void libZelJHLightChannel::toDelegate(std::function<void(ZelJHLightChannelDelegate&)> call) {
    // Only a weak reference is captured, so a delegate released while the block is queued is
    // skipped rather than kept alive.
    std::weak_ptr<ZelJHLightChannelDelegate> weak = delegate_;
    hopQueue()->async([weak, call = std::move(call)] {
        // The second hop puts the delegate call on the main queue. Blocks enter the main queue in
        // the serial queue's order, so that order is kept.
        foundation::dispatch::mainQueue()->async([weak, call] {
            if (auto d = weak.lock()) call(*d);
        });
    });
}

void libZelJHLightChannel::zeljhChannel_lightLoginStart() {
    auto facade = channelFacade();
    if (!facade) {
        foundation::log(foundation::LogLevel::Warning, "ZelJH", "channel login: no channel SDK");
        return;
    }
    auto self = sharedInstance();
    facade->loadLoginViewResultSuccess(
        [self](const Value& loginTime, const Value& userName, const Value& sign, const Value&) {
            Value info = Value::dictionary(
                {{"token", sign.description()}, {"uid", userName.description()}, {"channel_code", loginTime.description()}});
            self->toDelegate([info](ZelJHLightChannelDelegate& d) { d.zeljhChannel_LightGetChannelLoginCallBack(info); });
        },
        [self](long code, const std::string&) {
            // -9: the player logged out in the channel's user centre. Every other code (-10:
            // the channel SDK waits for its update) leaves the login unanswered.
            if (code != -9) return;
            self->toDelegate([](ZelJHLightChannelDelegate& d) { d.zeljhChannel_logOutCallBack("success"); });
        });
}

void libZelJHLightChannel::zeljhChannel_superRoleUpdate(const std::shared_ptr<ZelJHChannelRoleInfo>& role) {
    if (!role) return;
    std::weak_ptr<ZelJHLightChannelDelegate> weak = delegate_;
    // Takes the same two hops as toDelegate, so the role confirmation stays in order behind
    // earlier login and logout results.
    hopQueue()->async([weak, role] {
        foundation::dispatch::mainQueue()->async([weak, role] {
            // The report is confirmed before the channel has answered.
            if (auto d = weak.lock()) d->zeljhChannel_getUpdateRoleCallBack(statusSuccess());
            // The facade is fetched on the main queue, so one set after the report was queued is
            // still used.
            auto facade = channelFacade();
            if (!facade) return;
            // The sixth argument is passed empty, and the completion's code is only logged.
            facade->SetUserInfoDataWithRoleId(role->roleId(), role->roleName(), role->roleLevel(), role->serviceId(),
                                              role->serviceName(), "", [](long code) {
                                                  foundation::log(foundation::LogLevel::Info, "ZelJH", "上报角色code:" + std::to_string(code));
                                              });
        });
    });
}

void libZelJHLightChannel::zeljhChannel_superOrder(const std::shared_ptr<ZelJHChannelOrderInfo>& order) {
    auto facade = channelFacade();
    if (!order || !facade) return;
    auto self = sharedInstance();
    // Each result names the order it ends (the publisher's order id, the pay centre's
    // attach, and the game's bill number as the order carried it), so that it is reported
    // with that order's ids whatever was ordered since, however late it comes. A mall
    // order's results say they are the mall's: its bill number may equal a game's.
    const std::string orderId = order->gameOrderSn();
    // Copied before the pay centre opens, so later changes to the order record do not change what
    // the result reports.
    const Value cpOrder = order->params()["game_order_sn"];
    const bool forMall = order->forMall();
    // Example: an order with gameOrderSn "A1", no game_order_sn param and forMall false yields
    // {"status":"fail","order_id":"A1"} on failure.
    auto named = [orderId, cpOrder, forMall](Value status) {
        status.set("order_id", orderId);
        foundation::setIfPresent(status, "cpOrder", cpOrder);
        if (forMall) status.set(kMallOrderKey, true);
        return status;
    };
    // goodName fills both name arguments. The order's gameOrderSn is passed as the attach, which
    // matches the order_id its result carries.
    facade->loadToPayVCWithroleid(
        order->roleId(), order->payMoney(), order->serviceId(), order->goodName(), order->goodName(),
        order->gameOrderSn(),
        [self, named](const Value&) {
            Value status = named(statusSuccess());
            self->toDelegate([status](ZelJHLightChannelDelegate& d) { d.zeljhChannel_getPaySuccessCallBack(status); });
        },
        [self, named](const Value&) {
            Value status = named(Value::dictionary({{"status", "fail"}}));
            self->toDelegate([status](ZelJHLightChannelDelegate& d) { d.zeljhChannel_getPayFailCallBack(status); });
        });
}

bool libZelJHLightChannel::zeljhChannel_isPayCentreBusy() const {
    auto facade = channelFacade();
    // False when there is no facade, so a missing channel reads as idle.
    return facade && facade->isPayCentreBusy();
}

bool libZelJHLightChannel::zeljhChannel_isLoginWindowOpen() const {
    auto facade = channelFacade();
    return facade && facade->isLoginWindowOpen();
}

void libZelJHLightChannel::zeljhChannel_logout() {
    if (auto facade = channelFacade()) facade->LoginOut();
    // Unlike a logout started in the channel, this callback runs at once on the caller's thread
    // and skips the hop queue. It can therefore arrive before results still queued there.
    if (auto d = delegate()) d->zeljhChannel_logOutCallBack("success");
}

bool libZelJHLightChannel::applicationDidFinishLaunchingWithOptions(const Value&) {
    if (auto facade = channelFacade()) facade->didFinishLaunching();
    // Answers true whether or not a facade exists.
    return true;
}

unsigned long libZelJHLightChannel::applicationSupportedInterfaceOrientationsForWindow() {
    auto facade = channelFacade();
    // Without a facade, every orientation is allowed.
    return facade ? facade->supportedInterfaceOrientationsForWindow() : kAllOrientations;
}

bool libZelJHLightChannel::applicationHandleOpenURL(const std::string& url) {
    if (auto facade = channelFacade()) facade->handleOpenURL(url);
    return true;
}

bool libZelJHLightChannel::applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                                         const std::string& sourceApplication,
                                                                         const Value& annotation) {
    if (auto facade = channelFacade()) facade->openURL(url, sourceApplication, annotation);
    return true;
}

bool libZelJHLightChannel::applicationOpenURLOptions(const std::string& url, const Value& options) {
    if (auto facade = channelFacade()) facade->openURLOptions(url, options);
    return true;
}

}  // namespace publisher
