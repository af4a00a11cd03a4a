#pragma once
// The reply models of the channel server's replies: each maps the server's short keys
// onto readable properties. A property holds the reply's value exactly as decoded (a
// number stays a number; readers take codes by their integer value); a missing key leaves
// it nil. Each model is built by its static responseWithDic().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PlainNumber.h"
#include "platform/foundation/Value.h"

// A property holding a reply value: `name()` and `setName(v)`.
#define CHANNEL_REPLY_PROPERTY(getter, setter)                                  \
public:                                                                         \
    const foundation::Value& getter() const { return getter##_; }               \
    void setter(foundation::Value v) { getter##_ = std::move(v); }              \
                                                                                \
private:                                                                        \
    foundation::Value getter##_;

namespace channel {

// A text property of a row model: the key's string as it is, a number as its decimal
// text, nil for anything else or a missing key (what the JSON-to-model mapping gives).
foundation::Value replyText(const foundation::Value& dic, const char* key);

// Whether a reply's code ("z", "code", "status") reads as `code`: a number or a numeric
// text read as an integer. A boolean is no code: {"z": true} is not 1.
inline bool replyCodeIs(const foundation::Value& value, int code) {
    return (foundation::isPlainNumber(value) || value.isString()) && value.intValue() == code;
}

class VTBaseResponse {
public:
    virtual ~VTBaseResponse() = default;
    // The base reads nothing: an empty response.
    static std::shared_ptr<VTBaseResponse> responseWithDic(const foundation::Value& dic);

    CHANNEL_REPLY_PROPERTY(code, setCode)
    CHANNEL_REPLY_PROPERTY(mesage, setMesage)
};

// Phone, token and password logins.
class LoginResult : public VTBaseResponse {
public:
    static std::shared_ptr<LoginResult> responseWithDic(const foundation::Value& dic);
    bool isMustRZ() const { return isMustRZ_; }
    void setIsMustRZ(bool v) { isMustRZ_ = v; }

    CHANNEL_REPLY_PROPERTY(userName, setUserName)
    CHANNEL_REPLY_PROPERTY(urserPwd, setUrserPwd)
    CHANNEL_REPLY_PROPERTY(sign, setSign)
    CHANNEL_REPLY_PROPERTY(sinceTime, setSinceTime)
    CHANNEL_REPLY_PROPERTY(sid, setSid)
    CHANNEL_REPLY_PROPERTY(rz, setRz)
    CHANNEL_REPLY_PROPERTY(isCancel, setIsCancel)
    CHANNEL_REPLY_PROPERTY(isck, setIsck)
    CHANNEL_REPLY_PROPERTY(rzStatus, setRzStatus)
    CHANNEL_REPLY_PROPERTY(lmitTime, setLmitTime)

private:
    bool isMustRZ_ = false;
};

// Registration. `sign` and `sinceTime` are never filled from the reply.
class RegisterResult : public VTBaseResponse {
public:
    static std::shared_ptr<RegisterResult> responseWithDic(const foundation::Value& dic);

    CHANNEL_REPLY_PROPERTY(userName, setUserName)
    CHANNEL_REPLY_PROPERTY(userPwd, setUserPwd)
    CHANNEL_REPLY_PROPERTY(sign, setSign)
    CHANNEL_REPLY_PROPERTY(sinceTime, setSinceTime)
};

// Real-name check.
class rzResult : public VTBaseResponse {
public:
    static std::shared_ptr<rzResult> responseWithDic(const foundation::Value& dic);
    bool isMustRZ() const { return isMustRZ_; }
    void setIsMustRZ(bool v) { isMustRZ_ = v; }

    CHANNEL_REPLY_PROPERTY(rzStatus, setRzStatus)
    CHANNEL_REPLY_PROPERTY(lmitTime, setLmitTime)

private:
    bool isMustRZ_ = false;
};

// Server notice; `status` is the "%@" text of data.status ("(null)" when missing).
class GetNotice : public VTBaseResponse {
public:
    static std::shared_ptr<GetNotice> responseWithDic(const foundation::Value& dic);
    const std::string& status() const { return status_; }
    void setStatus(std::string v) { status_ = std::move(v); }

    CHANNEL_REPLY_PROPERTY(content, setContent)
    CHANNEL_REPLY_PROPERTY(noticeId, setNoticeId)

private:
    std::string status_;
};

class GetMyPtbResult : public VTBaseResponse {
public:
    static std::shared_ptr<GetMyPtbResult> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(ptb, setPtb)
};

class GetMyDiscountResult : public VTBaseResponse {
public:
    static std::shared_ptr<GetMyDiscountResult> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(discountNum, setDiscountNum)
};

class PtbPay : public VTBaseResponse {
public:
    static std::shared_ptr<PtbPay> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(orderID, setOrderID)
};

class DiscountPayWay : public VTBaseResponse {
public:
    static std::shared_ptr<DiscountPayWay> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(orderID, setOrderID)
};

// Alipay order: only the signed order text is filled.
class AlipayInfo : public VTBaseResponse {
public:
    static std::shared_ptr<AlipayInfo> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(signStr, setSignStr)
};

// WeChat orders and coin recharges.
class NotifyServer : public VTBaseResponse {
public:
    static std::shared_ptr<NotifyServer> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(messge, setMessge)
    CHANNEL_REPLY_PROPERTY(url, setUrl)
};

// Pay records: an outer record whose dataArray holds one record per element of an array
// "data"; without such an array there is no dataArray.
class OrderRecords : public VTBaseResponse {
public:
    static std::shared_ptr<OrderRecords> responseWithDic(const foundation::Value& dic);
    const std::optional<std::vector<std::shared_ptr<OrderRecords>>>& dataArray() const { return dataArray_; }
    void setDataArray(std::optional<std::vector<std::shared_ptr<OrderRecords>>> v) { dataArray_ = std::move(v); }

    CHANNEL_REPLY_PROPERTY(orderID, setOrderID)
    CHANNEL_REPLY_PROPERTY(amount, setAmount)
    CHANNEL_REPLY_PROPERTY(Paytype, setPaytype)
    CHANNEL_REPLY_PROPERTY(creatSinceTime, setCreatSinceTime)
    CHANNEL_REPLY_PROPERTY(creatTime, setCreatTime)

private:
    std::optional<std::vector<std::shared_ptr<OrderRecords>>> dataArray_;
};

// The pay-way list: one PayWay per element of an array "data".
class PayWay : public VTBaseResponse {
public:
    static std::shared_ptr<PayWay> responseWithDic(const foundation::Value& dic);
    const std::optional<std::vector<std::shared_ptr<PayWay>>>& data() const { return data_; }
    void setData(std::optional<std::vector<std::shared_ptr<PayWay>>> v) { data_ = std::move(v); }

private:
    std::optional<std::vector<std::shared_ptr<PayWay>>> data_;
};

class LoginOut : public VTBaseResponse {
public:
    static std::shared_ptr<LoginOut> responseWithDic(const foundation::Value& dic);
};

class QuickPay : public VTBaseResponse {
public:
    static std::shared_ptr<QuickPay> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(url, setUrl)
    CHANNEL_REPLY_PROPERTY(orderID, setOrderID)
};

class HelpQQAndTel : public VTBaseResponse {
public:
    static std::shared_ptr<HelpQQAndTel> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(QQ, setQQ)
    CHANNEL_REPLY_PROPERTY(TEL, setTEL)
    CHANNEL_REPLY_PROPERTY(ttbRate, setTtbRate)
    CHANNEL_REPLY_PROPERTY(libaoShow, setLibaoShow)
};

class GameDetail : public VTBaseResponse {
public:
    static std::shared_ptr<GameDetail> responseWithDic(const foundation::Value& dic);
    CHANNEL_REPLY_PROPERTY(iconURL, setIconURL)
    CHANNEL_REPLY_PROPERTY(desc, setDesc)
    CHANNEL_REPLY_PROPERTY(downLoadURL, setDownLoadURL)
    CHANNEL_REPLY_PROPERTY(gameName, setGameName)
};

// `timestamp` is the "%@" text of data.timestamp.
class WeiXinInfo : public VTBaseResponse {
public:
    static std::shared_ptr<WeiXinInfo> responseWithDic(const foundation::Value& dic);
    const std::string& timestamp() const { return timestamp_; }
    void setTimestamp(std::string v) { timestamp_ = std::move(v); }

    CHANNEL_REPLY_PROPERTY(appid, setAppid)
    CHANNEL_REPLY_PROPERTY(noncestr, setNoncestr)
    CHANNEL_REPLY_PROPERTY(package, setPackage)
    CHANNEL_REPLY_PROPERTY(partnerid, setPartnerid)
    CHANNEL_REPLY_PROPERTY(prepayid, setPrepayid)
    CHANNEL_REPLY_PROPERTY(sign, setSign)

private:
    std::string timestamp_;
};

}  // namespace channel
