#include "tools/devserver/ChannelAccounts.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/ChannelKeySets.h"

namespace devserver::channelaccounts {
namespace {

using Request = ChannelServer::RecordedRequest;

using KeySet = ChannelKeySet;

// Each entry holds a path, the keys its request must carry and the keys it may carry. A path
// missing from the table gets no key check and no default reply. The table is built on the first
// call, and C++ makes that static initialization thread-safe.
const std::vector<KeySet>& keySets() {
    namespace e = channel::endpoint;
    static const std::vector<KeySet> sets = {
        {e::loginTelregister, {"z", "c", "d", "e", "f", "x", "h", "i"}, {}},
        {e::loginAutoLogin, {"z", "b", "c", "d", "e", "f", "x"}, {"tk"}},
        {e::sdkhomeYzm, {"sj", "username", "type"}, {}},
        {e::loginDologin, {"z", "b", "c", "d", "e", "f", "x"}, {}},
        {e::loginRegister, {"z", "b", "c", "d", "e", "f", "x", "h"}, {}},
        {e::loginIdcheck, {"id", "r", "i", "g"}, {}},
        {e::sdkmsgGetmsg, {"z", "b", "c"}, {}},
        {e::loginLogout, {"z", "b", "c", "e", "f", "h", "d"}, {}},
        {e::userSetRole, {"z", "b", "i"}, {"c", "d", "e", "f", "x", "h", "xh"}},
        {e::loginSetTime, {"n", "g"}, {}},
        {e::loginOneRegister, {"z"}, {}},
        {e::sdkhomeForgetpassword, {"phone", "yzm", "password"}, {}},
        {e::loginxiaoXiaohao, {"z", "c", "e", "f", "t"}, {}},
        // The login window's chooser sends t "ios"; the user centre's sub-account page not.
        {e::loginxiaoAddxiaohao, {"z", "c", "e", "f", "x"}, {"t"}},
        {e::indexAdddllog, {"username", "cpsId", "gid", "xh", "login_device", "version", "imeil"}, {}},
        // The user centre's home, sub-account page and phone forms.
        {e::sdkhomexiaoIndex, {"username", "appid", "gid", "cpsId"}, {"xiaohao_id"}},
        {e::sdkhomeMyxiaohao, {"username", "gid", "cpsId", "appid"}, {}},
        {e::sdkhomeEditxiaohao, {"username", "gid", "appid", "xiaohao", "nickname"}, {}},
        {e::sdkhomeBdtel, {"username", "tel", "newcode", "cpsId", "appid"}, {}},
        {e::sdkhomeJiebang, {"code", "username", "cpsId", "appid"}, {}},
    };
    return sets;
}

// Linear search by exact path; the pointer refers into the static table and stays valid for the
// program's life.
const KeySet* keySetFor(const std::string& path) {
    for (const KeySet& set : keySets())
        if (path == set.path) return &set;
    return nullptr;
}

// A JSON object from key and text pairs, written by the JSON library so texts are escaped.
class Json {
public:
    // The object is opened here and closed by str(), so add every member first and call str()
    // once, last.
    Json() { writer_.StartObject(); }
    Json& text(const char* key, const std::string& value) {
        writer_.Key(key);
        writer_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }
    Json& number(const char* key, int value) {
        writer_.Key(key);
        writer_.Int(value);
        return *this;
    }
    // A member written by the caller (an array, an object).
    Json& raw(const char* key, const std::function<void(rapidjson::Writer<rapidjson::StringBuffer>&)>& write) {
        writer_.Key(key);
        write(writer_);
        return *this;
    }
    std::string str() {
        writer_.EndObject();
        return std::string(buffer_.GetString(), buffer_.GetSize());
    }

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
};

// Every default answer has status 200; only badKeysReply changes the status.
ChannelServer::Reply ok(std::string json) { return jsonReply(std::move(json)); }

}  // namespace

// The sign depends on the name alone, so a row rebuilt elsewhere for the same sub-account carries
// the same sign: "demo_1" gives "sign-demo_1".
std::string subAccountSign(const std::string& subName) { return "sign-" + subName; }

// Each call reads the clock, so rows of one list may differ by a second.
std::string subAccountLoginTime() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

namespace {

// The demo account's sub-accounts.
void writeSubAccounts(rapidjson::Writer<rapidjson::StringBuffer>& w, const std::string& userName,
                      std::initializer_list<const char*> nicknames) {
    w.StartArray();
    // Ids run from 1 in the nicknames' order, and each user name is the account's name, an
    // underscore and the id: account "demo" with two nicknames gives "demo_1" and "demo_2". Only
    // the first row is marked last used and carries a role.
    int id = 1;
    for (const char* nickname : nicknames) {
        std::string subName = userName + "_" + std::to_string(id);
        w.StartObject();
        w.Key("id");
        w.Int(id);
        w.Key("nickname");
        w.String(nickname);
        w.Key("username");
        w.String(subName.c_str());
        w.Key("lasttime");
        w.String(id == 1 ? "1" : "0");
        w.Key("sign");
        w.String(subAccountSign(subName).c_str());
        w.Key("login_time");
        w.String(subAccountLoginTime().c_str());
        // The first is the one the sample game's hero plays on.
        w.Key("rolename");
        w.String(id == 1 ? "Sample Hero" : "");
        w.Key("rolelevel");
        w.String(id == 1 ? "12" : "");
        w.Key("zonename");
        w.String(id == 1 ? "Server 1" : "");
        w.EndObject();
        ++id;
    }
    w.EndArray();
}

// A login reply accepting the account, with its password (the app logs in with it at its
// next start; the run's memory fills in the password of a login that gave none).
std::string acceptedLogin(const std::string& userName, const std::string& password, bool withToken) {
    // z 1 marks success. sid and url are built from the user name, and tk is added only for the
    // logins that hand out a token.
    Json j;
    j.number("z", 1)
        .text("x", "登录成功")
        .text("b", userName)
        .text("c", password)
        .text("sid", "sid-" + userName)
        .number("isck", 1)
        .number("frz", 0)
        .number("nrz", 1);
    j.text("url", "http://127.0.0.1/box/" + userName);
    if (withToken) j.text("tk", "token-" + userName);
    return j.str();
}

// The user centre's summary of the demo's account: the balances of the pay centre's pay ways, no
// phone bound, real name not checked.
std::string homeSummary(const std::string& userName) {
    Json uinfo;
    uinfo.text("avatar", "{pictures}/avatar1.png").text("vippic", "").text("paypic", "").text("nicename", userName).text("user_login", userName);
    // Fixed starting figures; ChannelMemory::answer rewrites the balances, phone, real-name flag,
    // unread count and voucher totals for each account.
    uinfo.text("money", "500").text("djq", "20").text("starcoin", "30").number("ismobile", 0).text("mobile", "");
    uinfo.number("id_card", 0).number("weidu", 2);
    std::string info = uinfo.str();
    Json coupon;
    std::string coupons = coupon.text("money", "20").number("count", 2).str();
    return Json()
        .number("a", 1)
        .text("b", "")
        .raw("c", [&](auto& w) {
            w.StartObject();
            w.Key("uinfo");
            // RawValue copies the written objects verbatim; their texts were already escaped when
            // written, so nothing is escaped twice.
            w.RawValue(info.c_str(), info.size(), rapidjson::kObjectType);
            w.Key("coupon");
            w.RawValue(coupons.c_str(), coupons.size(), rapidjson::kObjectType);
            w.EndObject();
        })
        .str();
}

}  // namespace

bool knows(const std::string& path) { return keySetFor(path) != nullptr; }

// A path without a key set also yields "", so use knows() to tell that case apart from a correct
// request.
std::string keyProblem(const Request& request) {
    const KeySet* set = keySetFor(request.path);
    return set ? keySetProblem(*set, request) : std::string();
}

ChannelServer::Reply badKeysReply(const std::string& problem) {
    // The problem goes into every message field the envelopes use (x, b, d, msg), and every result
    // code is 0, so a client sees a failure with its reason whichever envelope it reads.
    ChannelServer::Reply reply = ok(Json()
                                        .number("z", 0)
                                        .number("a", 0)
                                        .number("code", 0)
                                        .text("x", problem)
                                        .text("b", problem)
                                        .text("d", problem)
                                        .text("msg", problem)
                                        .str());
    // Set after building, because jsonReply makes a 200 reply.
    reply.status = 400;
    return reply;
}

std::optional<ChannelServer::Reply> defaultReply(const Request& request) {
    namespace e = channel::endpoint;
    const std::string& path = request.path;
    if (!knows(path)) return std::nullopt;
    // Any name and password are accepted and echoed: the user name comes from z and the password
    // from b.
    if (path == e::loginDologin) return ok(acceptedLogin(request.field("z"), request.field("b"), false));
    // The account is named after the phone number in z, so 13800138000 gives "tel13800138000". No
    // password is set here; ChannelMemory::answer fills one in.
    if (path == e::loginTelregister) return ok(acceptedLogin("tel" + request.field("z"), "", true));
    if (path == e::loginAutoLogin) {
        // tk is optional in the key set, so a missing token is refused here, with z 0 in a 200
        // reply rather than the 400 of badKeysReply.
        if (!request.hasField("tk")) return ok(Json().number("z", 0).text("x", "请重新登录").str());
        return ok(acceptedLogin(request.field("z"), "", true));
    }
    if (path == e::loginRegister)
        return ok(Json().number("z", 1).text("b", request.field("z")).text("c", "").text("d", "注册成功").str());
    // Always the same name; ChannelMemory::answer replaces it while it is already registered.
    if (path == e::loginOneRegister) return ok(Json().number("z", 1).text("b", std::string("vt802461")).str());
    if (path == e::sdkhomeYzm) return ok(Json().number("a", 1).text("b", "验证码已发送").str());
    if (path == e::sdkhomeForgetpassword) return ok(Json().number("a", 1).text("b", "密码修改成功").str());
    if (path == e::loginIdcheck) return ok(Json().number("z", 1).text("b", "认证成功").number("frz", 0).number("nrz", 1).str());
    if (path == e::sdkmsgGetmsg) return ok(Json().number("code", 0).text("msg", "暂无公告").str());
    if (path == e::userSetRole) return ok(Json().number("code", 1).text("msg", "ok").str());
    if (path == e::loginLogout) return ok(Json().number("z", 1).text("b", "退出成功").str());
    if (path == e::loginSetTime) return ok(Json().number("z", 1).text("b", "").str());
    // The login window's sub-account paths below name the account in z; the user centre's paths
    // name it in username.
    std::string userName = request.field("z");
    if (path == e::loginxiaoXiaohao)
        return ok(Json()
                      .raw("data", [&](auto& w) { writeSubAccounts(w, userName, {"小号1"}); })
                      .text("headimage", "{pictures}/avatar1.png")
                      .text("msg", "")
                      .str());
    // The reply lists the fixed first sub-account and the new one with the nickname from x, so the
    // new one is always id 2, named user_2. A growing list comes only from ChannelMemory.
    if (path == e::loginxiaoAddxiaohao)
        return ok(Json()
                      .number("code", 1)
                      .raw("data", [&](auto& w) { writeSubAccounts(w, userName, {"小号1", request.field("x").c_str()}); })
                      .text("msg", "添加成功")
                      .str());
    if (path == e::indexAdddllog) return ok(Json().number("a", 1).text("b", "ok").str());
    // Read from username, the field the user centre's forms send.
    if (path == e::sdkhomexiaoIndex) return ok(homeSummary(request.field("username")));
    if (path == e::sdkhomeMyxiaohao)
        return ok(Json()
                      .number("a", 1)
                      .raw("c", [&](auto& w) { writeSubAccounts(w, request.field("username"), {"小号1"}); })
                      .str());
    if (path == e::sdkhomeEditxiaohao) return ok(Json().number("a", 1).text("b", "修改成功").str());
    if (path == e::sdkhomeBdtel) return ok(Json().number("a", 1).text("b", "绑定成功").str());
    if (path == e::sdkhomeJiebang) return ok(Json().number("a", 1).text("b", "解绑成功").str());
    return std::nullopt;
}

}  // namespace devserver::channelaccounts
