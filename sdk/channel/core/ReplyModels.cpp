#include "sdk/channel/core/ReplyModels.h"

namespace channel {

foundation::Value replyText(const foundation::Value& dic, const char* key) {
    const foundation::Value& v = dic[key];
    if (v.isString()) return v;
    if (v.isNumber()) return foundation::Value(v.description());
    return foundation::Value();
}

namespace {

using foundation::Value;

// Fills the z-envelope's code and its message, kept in different keys per model.
template <class T>
std::shared_ptr<T> withCodeAndMessage(const Value& dic, const char* messageKey) {
    auto r = std::make_shared<T>();
    r->setCode(dic["z"]);
    r->setMesage(dic[messageKey]);
    return r;
}

}  // namespace

std::shared_ptr<VTBaseResponse> VTBaseResponse::responseWithDic(const Value&) {
    return std::make_shared<VTBaseResponse>();
}

std::shared_ptr<LoginResult> LoginResult::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<LoginResult>(dic, "x");
    r->setUserName(dic["b"]);
    r->setUrserPwd(dic["c"]);
    r->setSign(dic["d"]);
    r->setSinceTime(dic["e"]);
    r->setSid(dic["sid"]);
    r->setRz(dic["rz"]);
    r->setIsCancel(dic["ic"]);
    r->setIsck(dic["isck"]);
    r->setIsMustRZ(dic["frz"].boolValue());
    r->setRzStatus(dic["nrz"]);
    r->setLmitTime(dic["lmit"]);
    return r;
}

std::shared_ptr<RegisterResult> RegisterResult::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<RegisterResult>(dic, "d");
    r->setUserName(dic["b"]);
    r->setUserPwd(dic["c"]);
    return r;
}

std::shared_ptr<rzResult> rzResult::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<rzResult>(dic, "b");
    r->setIsMustRZ(dic["frz"].boolValue());
    r->setRzStatus(dic["nrz"]);
    r->setLmitTime(dic["lmit"]);
    return r;
}

std::shared_ptr<GetNotice> GetNotice::responseWithDic(const Value& dic) {
    auto r = std::make_shared<GetNotice>();
    const Value& data = dic["data"];
    r->setCode(dic["code"]);
    r->setContent(data["content"]);
    r->setStatus(data["status"].description());
    r->setMesage(dic["msg"]);
    r->setNoticeId(data["id"]);
    return r;
}

std::shared_ptr<GetMyPtbResult> GetMyPtbResult::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<GetMyPtbResult>(dic, "c");
    r->setPtb(dic["b"]);
    return r;
}

std::shared_ptr<GetMyDiscountResult> GetMyDiscountResult::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<GetMyDiscountResult>(dic, "c");
    r->setDiscountNum(dic["b"]);
    return r;
}

std::shared_ptr<PtbPay> PtbPay::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<PtbPay>(dic, "c");
    r->setOrderID(dic["b"]);
    return r;
}

std::shared_ptr<DiscountPayWay> DiscountPayWay::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<DiscountPayWay>(dic, "c");
    r->setOrderID(dic["b"]);
    return r;
}

std::shared_ptr<AlipayInfo> AlipayInfo::responseWithDic(const Value& dic) {
    auto r = std::make_shared<AlipayInfo>();
    r->setSignStr(dic["c"]);
    return r;
}

std::shared_ptr<NotifyServer> NotifyServer::responseWithDic(const Value& dic) {
    auto r = std::make_shared<NotifyServer>();
    r->setMessge(dic["b"]);
    r->setCode(dic["z"]);
    r->setUrl(dic["c"]);
    return r;
}

std::shared_ptr<OrderRecords> OrderRecords::responseWithDic(const Value& dic) {
    auto r = std::make_shared<OrderRecords>();
    const Value& data = dic["data"];
    if (!data.isArray()) return r;
    std::vector<std::shared_ptr<OrderRecords>> rows;
    for (const Value& item : data.asArray()) {
        // An element that is no dictionary reads as an empty row.
        auto row = std::make_shared<OrderRecords>();
        row->setOrderID(item["z"]);
        row->setAmount(item["b"]);
        row->setPaytype(item["paytype"]);
        row->setCreatSinceTime(item["create_time"]);
        row->setCreatTime(item["d"]);
        rows.push_back(std::move(row));
    }
    r->setDataArray(std::move(rows));
    return r;
}

std::shared_ptr<PayWay> PayWay::responseWithDic(const Value& dic) {
    auto r = std::make_shared<PayWay>();
    r->setCode(dic["code"]);
    r->setMesage(dic["msg"]);
    const Value& data = dic["data"];
    if (!data.isArray()) return r;
    std::vector<std::shared_ptr<PayWay>> ways;
    for (const Value& item : data.asArray()) {
        auto way = std::make_shared<PayWay>();
        way->setCode(item["z"]);
        way->setMesage(item["b"]);
        ways.push_back(std::move(way));
    }
    r->setData(std::move(ways));
    return r;
}

std::shared_ptr<LoginOut> LoginOut::responseWithDic(const Value& dic) {
    return withCodeAndMessage<LoginOut>(dic, "b");
}

std::shared_ptr<QuickPay> QuickPay::responseWithDic(const Value& dic) {
    auto r = withCodeAndMessage<QuickPay>(dic, "c");
    r->setUrl(dic["b"]);
    r->setOrderID(dic["d"]);
    return r;
}

std::shared_ptr<HelpQQAndTel> HelpQQAndTel::responseWithDic(const Value& dic) {
    auto r = std::make_shared<HelpQQAndTel>();
    const Value& data = dic["data"];
    r->setQQ(data["b"]);
    r->setTEL(data["z"]);
    r->setMesage(data["d"]);
    r->setTtbRate(data["c"]);
    r->setLibaoShow(data["e"]);
    return r;
}

std::shared_ptr<GameDetail> GameDetail::responseWithDic(const Value& dic) {
    auto r = std::make_shared<GameDetail>();
    const Value& data = dic["data"];
    r->setIconURL(data["z"]);
    r->setDesc(data["b"]);
    r->setDownLoadURL(data["e"]);
    r->setGameName(data["f"]);
    return r;
}

std::shared_ptr<WeiXinInfo> WeiXinInfo::responseWithDic(const Value& dic) {
    auto r = std::make_shared<WeiXinInfo>();
    const Value& data = dic["data"];
    r->setAppid(data["appid"]);
    r->setNoncestr(data["noncestr"]);
    r->setPackage(data["package"]);
    r->setPartnerid(data["partnerid"]);
    r->setPrepayid(data["prepayid"]);
    r->setSign(data["sign"]);
    r->setTimestamp(data["timestamp"].description());
    return r;
}

}  // namespace channel
