#pragma once
// The channel SDK's shared state: the app's identity towards the channel server (from
// "VT.plist", the folder "VTAppInfo/Channel" and the device), the logged-in account (kept
// in the user defaults under "VT_" keys; the password and the login token in the keychain
// store) and a few values of the current run.
//
// Text values are Values: nil when absent (callers then leave the key out of a request),
// else what was stored, kept as it came (a number stays a number).
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace channel {

class ShareVale {
public:
    // The shared instance, made on first use; creation and dropping run under one lock.
    static std::shared_ptr<ShareVale> sharedInstance();
    // Drops the shared instance: persisted values stay, configuration and run-time values
    // are read or start anew with the next sharedInstance().
    static void distroyInstance();

    // ---- configuration, read on first use and kept (a missing value is read again)
    foundation::Value appID();
    foundation::Value gameID();
    foundation::Value appKey();
    // The first entry (in name order) of the bundle folder "VTAppInfo/Channel" without its
    // spaces and line feeds, else "VORTA_AGENT" of "VT.plist".
    foundation::Value chanelid();
    foundation::Value phoneType();
    foundation::Value version();
    // The advertising identifier while tracking is allowed, else the keychain's device UUID.
    foundation::Value idfaStr();
    void setAppID(foundation::Value v) { appID_ = std::move(v); }
    void setGameID(foundation::Value v) { gameID_ = std::move(v); }
    void setAppKey(foundation::Value v) { appKey_ = std::move(v); }
    void setChanelid(foundation::Value v) { chanelid_ = std::move(v); }
    void setPhoneType(foundation::Value v) { phoneType_ = std::move(v); }
    void setVersion(foundation::Value v) { version_ = std::move(v); }
    void setIdfaStr(foundation::Value v) { idfaStr_ = std::move(v); }

    // "VT.plist" of the main bundle as a dictionary, read anew each time; nil without it.
    static foundation::Value getVTPlist();

    // ---- persisted; each setter writes at once (nil removes)
    unsigned long loginStyle() const;  // 0 when absent
    void setLoginStyle(unsigned long v);
    foundation::Value userName() const;
    void setUserName(const foundation::Value& v);
    foundation::Value passWord() const;  // keychain
    void setPassWord(const foundation::Value& v);
    foundation::Value sid() const;
    void setSid(const foundation::Value& v);
    foundation::Value isRz() const;
    void setIsRz(const foundation::Value& v);
    foundation::Value subUserName() const;
    void setSubUserName(const foundation::Value& v);
    foundation::Value loginToken() const;  // keychain
    void setLoginToken(const foundation::Value& v);
    foundation::Value noticeId() const;
    void setNoticeId(const foundation::Value& v);
    bool isNotAutoLogin() const;  // false when absent
    void setIsNotAutoLogin(bool v);
    foundation::Value ptbValue() const;
    void setPtbValue(const foundation::Value& v);
    long suHomeCount() const;
    void setSuHomeCount(long v);
    long suGiftCount() const;
    void setSuGiftCount(long v);
    long suCouponCount() const;
    void setSuCouponCount(long v);

    // ---- run-time values (lost with the instance)
    bool isHideSuspend() const { return isHideSuspend_; }
    void setIsHideSuspend(bool v) { isHideSuspend_ = v; }
    const foundation::Value& iosWapBoxUrl() const { return iosWapBoxUrl_; }
    void setIosWapBoxUrl(foundation::Value v) { iosWapBoxUrl_ = std::move(v); }
    const foundation::Value& xiaohao_id() const { return xiaohao_id_; }
    void setXiaohao_id(foundation::Value v) { xiaohao_id_ = std::move(v); }
    const foundation::Value& xiaohao_nickName() const { return xiaohao_nickName_; }
    void setXiaohao_nickName(foundation::Value v) { xiaohao_nickName_ = std::move(v); }
    const foundation::Value& userID() const { return userID_; }
    void setUserID(foundation::Value v) { userID_ = std::move(v); }
    const foundation::Value& productName() const { return productName_; }
    void setProductName(foundation::Value v) { productName_ = std::move(v); }
    const foundation::Value& productDesc() const { return productDesc_; }
    void setProductDesc(foundation::Value v) { productDesc_ = std::move(v); }

private:
    ShareVale() = default;
    static foundation::Value plistValue(const char* key);
    static foundation::Value readChannelId();

    foundation::Value appID_, gameID_, appKey_, chanelid_, phoneType_, version_, idfaStr_;
    bool isHideSuspend_ = false;
    foundation::Value iosWapBoxUrl_, xiaohao_id_, xiaohao_nickName_, userID_, productName_, productDesc_;
};

}  // namespace channel
