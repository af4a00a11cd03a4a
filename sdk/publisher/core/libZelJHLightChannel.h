#pragma once
// The adapter between the publisher SDK and the channel SDK: the constants that tie the
// publisher side to this channel (its channel id and the two account-server URLs that
// depend on it), the delegate through which channel results reach the publisher facade,
// and the role and order records handed to the channel.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "sdk/publisher/core/TextRecord.h"
#include "sdk/publisher/core/ZelJHChannelFacade.h"

namespace publisher {

// The role handed to the channel after an accepted role report.
class ZelJHChannelRoleInfo {
public:
    // roleId: the publisher's server-side role id ("superrole_id").
    PUBLISHER_TEXT_FIELD(serviceId, setServiceId)
    PUBLISHER_TEXT_FIELD(serviceName, setServiceName)
    PUBLISHER_TEXT_FIELD(roleId, setRoleId)
    PUBLISHER_TEXT_FIELD(roleName, setRoleName)
    PUBLISHER_TEXT_FIELD(roleLevel, setRoleLevel)
    PUBLISHER_TEXT_FIELD(powerValue, setPowerValue)

public:
    // The fields of the role-report request, and the last login-exchange reply.
    const foundation::Value& params() const { return params_; }
    void setParams(foundation::Value v) { params_ = std::move(v); }
    const foundation::Value& responseObject() const { return responseObject_; }
    void setResponseObject(foundation::Value v) { responseObject_ = std::move(v); }

private:
    foundation::Value params_;
    foundation::Value responseObject_;
};

// The mark a pay result of a props-mall order carries (true): the key in the channel's
// result status and in the facade's order ids. A game's bill number may equal a mall
// order's number, so only this tells whose result it is.
inline constexpr const char* kMallOrderKey = "mall";

// The order handed to the channel's pay centre.
class ZelJHChannelOrderInfo {
public:
    // payMoney: the amount as the game gave it; gameOrderSn: the publisher server's order
    // id; roleId: the publisher's server-side role id.
    PUBLISHER_TEXT_FIELD(goodID, setGoodID)
    PUBLISHER_TEXT_FIELD(goodName, setGoodName)
    PUBLISHER_TEXT_FIELD(payMoney, setPayMoney)
    PUBLISHER_TEXT_FIELD(gameOrderSn, setGameOrderSn)
    PUBLISHER_TEXT_FIELD(serviceId, setServiceId)
    PUBLISHER_TEXT_FIELD(serviceName, setServiceName)
    PUBLISHER_TEXT_FIELD(roleId, setRoleId)
    PUBLISHER_TEXT_FIELD(roleName, setRoleName)
    PUBLISHER_TEXT_FIELD(powerValue, setPowerValue)
    PUBLISHER_TEXT_FIELD(remark, setRemark)

public:
    // The order endpoint's reply, and the fields of the order request.
    const foundation::Value& responseObject() const { return responseObject_; }
    void setResponseObject(foundation::Value v) { responseObject_ = std::move(v); }
    const foundation::Value& params() const { return params_; }
    void setParams(foundation::Value v) { params_ = std::move(v); }
    // The props mall placed the order.
    bool forMall() const { return forMall_; }
    void setForMall(bool v) { forMall_ = v; }

private:
    foundation::Value responseObject_;
    foundation::Value params_;
    bool forMall_ = false;
};

// What the channel reports to the publisher facade.
class ZelJHLightChannelDelegate {
public:
    virtual ~ZelJHLightChannelDelegate() = default;
    // {"token", "uid", "channel_code"}, all texts.
    virtual void zeljhChannel_LightGetChannelLoginCallBack(const foundation::Value& info) = 0;
    // {"status": "success"}
    virtual void zeljhChannel_getUpdateRoleCallBack(const foundation::Value& status) = 0;
    // {"status": "success" or "fail", "order_id": the publisher's order id the pay ended,
    // "cpOrder": the game's bill number of that order (absent when the order carried none),
    // kMallOrderKey: true for an order of the props mall (absent for the game's)}
    virtual void zeljhChannel_getPaySuccessCallBack(const foundation::Value& status) = 0;
    virtual void zeljhChannel_getPayFailCallBack(const foundation::Value& status) = 0;
    // "success"
    virtual void zeljhChannel_logOutCallBack(const std::string& result) = 0;
};

class libZelJHLightChannel {
public:
    static std::shared_ptr<libZelJHLightChannel> sharedInstance();

    // The channel id ("publisher.platformId", "256"); what is set is ignored.
    std::string platformId() const;
    void setPlatformId(const std::string&) {}
    // The account server root followed by "/login/index" and "/order/index"; what is set
    // is ignored.
    std::string loginUrl() const;
    void setLoginUrl(const std::string&) {}
    std::string orderUrl() const;
    void setOrderUrl(const std::string&) {}

    // The delegate is held weakly.
    std::shared_ptr<ZelJHLightChannelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZelJHLightChannelDelegate> delegate) { delegate_ = std::move(delegate); }
    void zeljhChannel_setStartLoginListener(std::weak_ptr<ZelJHLightChannelDelegate> listener) {
        setDelegate(std::move(listener));
    }

    // The channel SDK's facade behind the adapter; without one, the calls that need it
    // are logged and dropped.
    static void setChannelFacade(std::shared_ptr<ZelJHChannelFacade> facade);
    static std::shared_ptr<ZelJHChannelFacade> channelFacade();

    // Opens the channel login. Its success reaches the delegate as {"token": sign, "uid":
    // user name, "channel_code": login time}; code -9 (a logout in the channel's user
    // centre, at any time) as the logout callback; other failures are dropped.
    void zeljhChannel_lightLoginStart();
    // Confirms the report to the delegate at once, then reports the role to the channel.
    void zeljhChannel_superRoleUpdate(const std::shared_ptr<ZelJHChannelRoleInfo>& role);
    // Opens the channel's pay centre for the order (attach: the publisher server's order
    // id); its outcome reaches the delegate as pay success or failure.
    void zeljhChannel_superOrder(const std::shared_ptr<ZelJHChannelOrderInfo>& order);
    // Whether the channel's pay centre is up with an order (and would refuse another).
    bool zeljhChannel_isPayCentreBusy() const;
    // Whether the channel's login window is up, waiting for the player.
    bool zeljhChannel_isLoginWindowOpen() const;
    // Logs out of the channel and tells the delegate at once, in this call.
    void zeljhChannel_logout();

    // The app's calls: launching starts the channel SDK; the URL calls hand the URL to the
    // channel and answer true; the orientations are the channel's answer.
    bool applicationDidFinishLaunchingWithOptions(const foundation::Value& options);
    unsigned long applicationSupportedInterfaceOrientationsForWindow();
    bool applicationHandleOpenURL(const std::string& url);
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& sourceApplication,
                                                       const foundation::Value& annotation);
    bool applicationOpenURLOptions(const std::string& url, const foundation::Value& options);
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string&) {}
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string&) {}
    void applicationDidReceiveRemoteNotification(const foundation::Value&) {}

    // Every orientation (portrait, upside down and both landscapes) as a mask.
    static constexpr unsigned long kAllOrientations = 30;

    // Seconds since 1970 as decimal text.
    static std::string getCurrentTimes();

private:
    // Runs the block with the delegate on the main queue, after a hop through a global
    // queue.
    void toDelegate(std::function<void(ZelJHLightChannelDelegate&)> call);

    std::weak_ptr<ZelJHLightChannelDelegate> delegate_;
};

}  // namespace publisher
