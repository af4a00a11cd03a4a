#pragma once
// The publisher SDK's facade, one per process: start-up (the mall's start, the /init
// request with its start-up notice, the channel SDK's start), the consent gate before the
// first login, login through the channel adapter and its exchange for a publisher account
// (/login/index), the age-rating badge with its notice, logout, the mall's windows and
// the app's lifecycle calls; with a logged-in account the role report (/role/index), the
// server-entry check (/login/enter) and orders (/order/index) of the game and the mall,
// paid on the publisher's H5 pay sheet or in the channel's pay centre. Results reach the
// game bridge through its delegate, always on a later turn of the main queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/LoginNumber.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "sdk/publisher/PropsMallFacade.h"
#include "sdk/publisher/core/SZelDetectParam.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "sdk/publisher/core/SZelJHTool.h"
#include "sdk/publisher/core/ZelJFunPayModel.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"
#include "sdk/publisher/core/libZelJHLightChannel.h"

namespace publisher {

// What the facade tells the game bridge; every operation is optional.
class JHLCoreEntityDelegate {
public:
    virtual ~JHLCoreEntityDelegate() = default;
    // The login record {"channel_id", "super_user_id", "token", "auth", "birthday"}.
    virtual void zeljh_LightGetChannelLoginCallBack(const foundation::Value& record) {}
    // The login exchange got no answer (a transport failure or a time-out).
    virtual void zeljh_LightLoginFailCallBack(const std::string& message) {}
    // "1" or "0".
    virtual void canEnterListenCallBack(const std::string& result) {}
    virtual void getUpdateRoleCallBack(const foundation::Value& reply) {}
    // {"order_id", "cpOrder"}, and kMallOrderKey true for an order the props mall placed
    // (its "cpOrder" is the mall's order number, which a game's bill number may equal).
    virtual void getPaySuccessCallBack(const foundation::Value& order) {}
    virtual void getPayFailCallBack(const foundation::Value& order) {}
    // The game's order was not placed: another order's reply is still out.
    virtual void getPayBusyCallBack(const foundation::Value& order) {}
    // "success"
    virtual void logOutCallBack(const std::string& result) {}
    // "openChargeView"
    virtual void rechargeCallBack(const std::string& result) {}
};

class JHLCoreEntity : public ZelJHLightChannelDelegate,
                      public mall::ZelPropsSDKDelegate,
                      public std::enable_shared_from_this<JHLCoreEntity> {
public:
    static std::shared_ptr<JHLCoreEntity> sharedInstance();
    // Tests: the next sharedInstance() is a new facade.
    static void resetSharedInstance();

    // The props mall behind the facade: the mall's own facade unless another was set
    // before the facade was made.
    static void setPropsMall(std::shared_ptr<PropsMallFacade> mall);
    static std::shared_ptr<PropsMallFacade> propsMall();

    // Makes the listener the delegate and the facade the channel adapter's and the props
    // mall's delegate.
    void zeljh_setStartLoginListener(std::weak_ptr<JHLCoreEntityDelegate> listener);
    std::shared_ptr<JHLCoreEntityDelegate> delegate() const { return delegate_.lock(); }

    // A login: dropped while the previous one is less than 3 s old, or while the player
    // has not finished it (its consent dialog or the channel's login window still up);
    // shows the age badge, then the consent gate, then the channel login.
    void zeljh_lightLoginStart();
    void zeljh_lightLoginWithGameId(const std::string&) { zeljh_lightLoginStart(); }
    void zeljh_logout();
    void zeljh_openGmShop();
    void zeljh_openResourceStore();
    void zeljh_openSuperDiscount();

    // ---- with a logged-in account
    // A role report from the game's role JSON: takes the age badge off the screen, then
    // (dropped within 1 s of the last one) checks the role, posts /role/index and, when
    // the server accepts it, makes it the current role of the facade, the mall and the
    // channel, unless a report sent after it was accepted first (its role stays).
    void zeljh_superRoleUpdate(const std::string& roleJson);
    // Whether the game server may be entered: "1" or "0" to the delegate; a blank field
    // shows its message and answers nothing. Only the latest check is answered: the answer
    // of one asked before it names no server and is dropped.
    void zeljh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName);
    // An order of the game or the mall (dropped within 1 s of the last one, the game's
    // answered busy): checked, posted to /order/index, then paid on the H5 pay sheet (the
    // server's "extend_status" "1") or in the channel's pay centre. One order at a time:
    // while an order's reply is out, or the pay sheet or the pay centre shows an order,
    // another shows kOrderBusyMessage and is not placed (the game's is answered busy). A
    // "200" reply without an order id (a text with something in it or a number) is a
    // refusal: its message, no payment, and the payment reported failed; so is an order the
    // server refuses, one whose reply is lost on the way, and one whose reply comes after a
    // logout (nothing opens for it). A channel payment that answers after a logout, or long
    // after its order was reported, is still reported with its order's ids. An amount that
    // is no plain price
    // (foundation::money::isAmount: " 6 ", "+6", "6元", "-6") places no order: it shows
    // kBadMoneyMessage and the payment is reported failed.
    void zeljh_superOrder(const std::string& orderJson);
    bool isOrderInFlight() const { return orderInFlight_; }
    // The alt-account picker. A chosen account logs in only through the login exchange,
    // whose reply makes the login record.
    void openAltAccountPicker();

    // ---- the props mall's requests
    void props_order(const std::string& order) override;
    bool props_takesOrderNow() override;
    void props_rechargeCallBack(const std::string& text) override;

    // ---- the app's calls
    // Start-up: the channel id, the mall's start, the guards cleared, /init, the channel
    // SDK's start. Answers true.
    bool applicationDidFinishLaunchingWithOptions(const foundation::Value& options);
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    void applicationDidReceiveRemoteNotification(const foundation::Value& userInfo);
    unsigned long applicationSupportedInterfaceOrientationsForWindow();
    bool applicationHandleOpenURL(const std::string& url);
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& sourceApplication,
                                                       const foundation::Value& annotation);
    bool applicationOpenURLOptions(const std::string& url, const foundation::Value& options);

    // ---- the channel adapter's results
    void zeljhChannel_LightGetChannelLoginCallBack(const foundation::Value& info) override;
    void zeljhChannel_logOutCallBack(const std::string& result) override;
    void zeljhChannel_getUpdateRoleCallBack(const foundation::Value& status) override;
    void zeljhChannel_getPaySuccessCallBack(const foundation::Value& status) override;
    void zeljhChannel_getPayFailCallBack(const foundation::Value& status) override;

    // ---- the steps, callable on their own
    // The consent gate: the channel login at once unless the app asks for consent
    // ("privacy" "1") and the player has not agreed yet; else the consent dialog.
    void platformLogin();
    void setAgeButton();
    // The age notice: /notice/index on the mall server, shown when it answers "200".
    void ageBtnClick();
    void initBaseDatas();
    // The login exchange /login/index. A login of another account than the one logged in
    // ends that one's login first: its role and its order under way are not the new one's.
    void zeljh_superLoginCallBackWithGame_id(const std::string& gameId, const std::string& token,
                                             const std::string& platformId, const std::string& uid,
                                             const std::string& channelCode, const std::string& url);
    // Seconds since 1970 (decimal text) of today's local date and time moved by the years
    // and months together (the day clamped to the month's length), then by the days.
    static std::string ddpGetExpectTimestamp(int year, int month, int day);
    // The local calendar date of the instant, "yyyy-MM-dd".
    static std::string getTimeFromTimestamp(const std::string& timestamp);
    // The login record's birthday: 19 years and 2 months back, then one day.
    static std::string birthday();

    // ---- state
    // Whether a login the game asked for is under way (its guard refuses another).
    bool isLoggingIn() const { return isLoggingIn_; }
    bool isRoleReport() const { return isRoleReport_; }
    bool isPayData() const { return isPayData_; }
    const std::string& platform_id() const { return platform_id_; }
    const std::string& super_user_id() const { return super_user_id_; }
    const foundation::Value& loginResponse() const { return loginResponse_; }
    const foundation::Value& rolesurperdic() const { return rolesurperdic_; }
    const std::shared_ptr<ZelJSuperRoleModel>& roleModel() const { return roleModel_; }
    void setRoleModel(std::shared_ptr<ZelJSuperRoleModel> role) { roleModel_ = std::move(role); }
    const std::shared_ptr<ZelJFunPayModel>& payModel() const { return payModel_; }
    void setPayModel(std::shared_ptr<ZelJFunPayModel> pay) { payModel_ = std::move(pay); }
    SZelDetectParam& detect();
    SZelJHTool& tool();
    // The age badge (made on first use).
    std::shared_ptr<ui::Button> ageBtn();

    static constexpr const char* kServiceShowKey = "kZelJHServiceShow";
    static constexpr const char* kOrderBusyMessage = "订单处理中，请稍后再试";
    static constexpr const char* kNoOrderIdMessage = "订单创建失败，请稍后再试";
    static constexpr const char* kBadMoneyMessage = "金额格式异常";

private:
    void placeOrder(const std::string& orderJson, bool fromGame);
    void orderEnded();
    // Whether the pay sheet or the channel's pay centre shows an order.
    bool payScreenUp() const;
    // POSTs through the publisher's transport; the reply of a login that has ended since
    // runs neither block.
    void postForThisLogin(const std::string& url, const foundation::Value& params, SZelJHNetworkManager::Success success,
                          SZelJHNetworkManager::Failure failure);
    // The order a channel pay result names (its "order_id" and "cpOrder"), else the last
    // answered one.
    std::shared_ptr<ZelJFunPayModel> channelOrderFor(const foundation::Value& status);
    void sendInitRequest(int attempt);
    void handleInitReply(const foundation::Value& reply);
    void handleLoginReply(const foundation::Value& reply);
    void handleRoleReply(unsigned long report, const std::shared_ptr<ZelJSuperRoleModel>& role,
                         const foundation::Value& params, const foundation::Value& reply);
    void handleOrderReply(const std::shared_ptr<ZelJFunPayModel>& order, const foundation::Value& params,
                          const foundation::Value& reply);
    // {"order_id", "cpOrder"} of the order (empty texts without one), marked when the
    // props mall placed it.
    static foundation::Value orderIds(const std::shared_ptr<ZelJFunPayModel>& order);
    void reportPaid(const std::shared_ptr<ZelJFunPayModel>& order);
    void reportPayFailed(const std::shared_ptr<ZelJFunPayModel>& order);
    // Sets the guard and clears it after the delay on the main queue.
    void holdGuard(bool JHLCoreEntity::*guard, double seconds);
    void showLoginRefusal(const std::string& message);
    void startChannelLogin();
    void clearAccount();
    // Whether the login asked for waits for the player: the consent dialog or the channel's
    // login window is up.
    bool loginWaitsForPlayer() const;
    // Calls the delegate on the main queue.
    void toDelegate(std::function<void(JHLCoreEntityDelegate&)> call, bool throughGlobalQueue = false);

    bool isLoggingIn_ = false;
    bool isRoleReport_ = false;
    bool isPayData_ = false;
    // An /order/index request whose reply is still out.
    bool orderInFlight_ = false;
    // Counts the logins: each logout ends one. Every account request carries the number
    // of the login that sent it; a reply of an ended login changes nothing.
    foundation::LoginNumber logins_{"ZelJH"};
    // Role reports sent, and the latest of them the server accepted (its role is current).
    unsigned long roleReportsSent_ = 0, roleReportApplied_ = 0;
    // Entry checks asked.
    unsigned long entryChecksAsked_ = 0;
    // The consent dialog last shown, while it lives.
    std::weak_ptr<ui::View> consentDialog_;
    std::weak_ptr<JHLCoreEntityDelegate> delegate_;
    std::unique_ptr<SZelDetectParam> detect_;
    std::string platform_id_;
    std::string super_user_id_;
    foundation::Value rolesurperdic_;
    foundation::Value loginResponse_;
    std::shared_ptr<ZelJSuperRoleModel> roleModel_;
    std::shared_ptr<ZelJFunPayModel> payModel_;
    // The pay sheet last shown, while it lives.
    std::weak_ptr<ui::View> paySheet_;
    std::unique_ptr<SZelJHTool> tool_;
    std::shared_ptr<ui::Button> ageBtn_;
};

}  // namespace publisher
