// The account requests against the channel server's stand-in: what each sends, and which
// block hears what for acceptances, refusals and failed requests.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Settings.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/login/VTLoginAPI.h"
#include "support/ChannelTestSupport.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;
namespace api = channel::VTLoginAPI;

namespace {

// SetUp stores this as the device advertising id. It comes back unchanged as "e" on the phone
// login and as "imeil" on the pick log, so both requests read the device id from the settings when
// they are sent.
constexpr const char* kAdvertisingId = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

// Builds a canned reply. A nonzero delayMs lets a reply arrive after the replies to requests sent
// later, which the ordering tests use to give any unwanted block call time to show up before they
// check.
ChannelServer::Reply reply(std::string json, int delayMs = 0) {
    ChannelServer::Reply r;
    r.json = std::move(json);
    r.delayMs = delayMs;
    return r;
}

// A reply that closes the connection instead of answering. The cases below expect it to drive each
// operation into its failure block, for example with "服务器错误" and the text "501" for a password
// login.
ChannelServer::Reply dropped() {
    ChannelServer::Reply r;
    r.closeConnection = true;
    return r;
}

// What one operation's blocks heard: the name of the block and its arguments.
struct Heard {
    // Block names in the order they were called. Tests compare this to a one-element vector, so a
    // second call, or a call to the wrong block, fails the check.
    std::vector<std::string> calls;
    // Arguments of the most recent call only; each later call overwrites them. A block with one
    // argument leaves second untouched, so it stays a null Value in a fresh Heard.
    Value first, second;
    // Holds the model as its base type. Tests cast it back with static_pointer_cast to the same R
    // they passed to model<R>().
    std::shared_ptr<VTBaseResponse> result;

    // True after any block has run, whichever one it was, so a waitFor on it also ends on
    // failures.
    bool done() const { return !calls.empty(); }
    // The returned blocks capture this. Each Heard therefore stays on the test's stack until
    // done() is seen, so no block runs after it is gone.
    std::function<void(const Value&)> one(std::string name) {
        return [this, name](const Value& a) {
            calls.push_back(name);
            first = a;
        };
    }
    std::function<void(const Value&, const Value&)> two(std::string name) {
        return [this, name](const Value& a, const Value& b) {
            calls.push_back(name);
            first = a;
            second = b;
        };
    }
    // Records "success" whatever R is, so the recorded name alone does not tell which model type
    // arrived.
    template <class R>
    std::function<void(const std::shared_ptr<R>&)> model() {
        return [this](const std::shared_ptr<R>& r) {
            calls.push_back("success");
            result = r;
        };
    }
    // For blocks that take no arguments: first and second keep their previous values.
    std::function<void()> none(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
};

// Each test talks to the local channel server through the real API calls and waits on the
// callbacks, since every request completes asynchronously.
class LoginAPITest : public testsupport::ChannelServerTest {
protected:
    // The shared instance outlives a single test, and some tests change it (logout empties the
    // user name, another test nulls the token). Resetting every value here keeps the expected
    // fields fixed: "77" goes out as "x", "88" as "d", "agent7" as "f", "16.4" as "h" and "tok-1"
    // as "tk".
    void SetUp() override {
        ChannelServerTest::SetUp();
        // With this on, the server answers the account paths itself and checks each request's key
        // set. RequestsLogNoSecrets relies on both.
        channelServer->setAccountStandIn(true);
        foundation::Settings::shared().set("device.advertisingId", kAdvertisingId);
        auto s = ShareVale::sharedInstance();
        s->setAppID("77");
        s->setGameID("88");
        s->setChanelid("agent7");
        s->setVersion("16.4");
        s->setUserName("player01");
        s->setSubUserName("player01_2");
        s->setLoginToken("tok-1");
    }

    // Waits until the stand-in has answered `count` requests of the path.
    void waitForRequests(const std::string& path, int count = 1) {
        // The count per path adds up over the whole test, so a caller that sends the same path
        // again passes the running total, as the online-time test does with i + 1.
        ASSERT_TRUE(waitFor([&] { return channelServer->count(path) >= count; })) << path;
    }
    // Replies that arrive after a request sent later than this one's slow reply: a request
    // whose own reply is delayed, sent now and waited for, lets earlier replies land first.
    void letEarlierRepliesLand() {
        // Queued as the very next reply on setRole, so it must not meet another queued setRole
        // reply. The 150 ms delay matches the slow replies the other tests queue.
        channelServer->queueReply(endpoint::userSetRole, reply(R"({"code":1})", 150));
        bool heard = false;
        // Reply code 1 is an acceptance for the role report, so the no-argument block runs. heard
        // is a local captured by reference, which is why the wait below must finish before the
        // method returns.
        api::SetRoleInfoWithInfoDic(Value::dictionary(), [&] { heard = true; }, nullptr);
        ASSERT_TRUE(waitFor([&] { return heard; }));
    }
    // Only the field names go into the set, so callers compare the exact key set with no regard to
    // values or order.
    static std::set<std::string> keysOf(const ChannelServer::RecordedRequest& request) {
        std::set<std::string> keys;
        for (const auto& [key, value] : request.fields) keys.insert(key);
        return keys;
    }
};

TEST_F(LoginAPITest, EachOperationPostsItsKeysToItsPath) {
    struct Case {
        const char* path;
        Transport transport;
        std::set<std::string> keys;
        std::function<void()> send;
    };
    // The role dictionary feeds the setRole case. roleName comes back as "d", and the numeric
    // roleLevel 12 comes back as the text "12".
    const Value role = Value::dictionary({{"roleId", "r1"},
                                          {"roleName", "剑客"},
                                          {"roleLevel", 12},
                                          {"zoneId", "3"},
                                          {"zoneName", "三区"},
                                          {"ext", "e"}});
    // Cases run in this order, one after another. Each path appears once in this test, so waiting
    // for one request per path is enough.
    const Case cases[] = {
        {"Login/telregister", Transport::Encoded, {"z", "c", "d", "e", "f", "x", "h", "i"},
         [] { api::doPhoneYzmLoginWithNumber("13800138000", "4321", nullptr, nullptr); }},
        {"Login/auto_login", Transport::Encoded, {"z", "b", "c", "d", "e", "f", "x", "tk"},
         [] { api::doNoPwdLoginWithSuccess(nullptr, nullptr); }},
        {"Sdkhome/yzm", Transport::Form, {"sj", "username", "type"},
         [] { api::getSdkCodeWithNumber("13800138000", "", "8", nullptr, nullptr); }},
        {"login/dologin", Transport::Encoded, {"z", "b", "c", "d", "e", "f", "x"},
         [] { api::LonginWithUsername("player01", "secret9", nullptr, nullptr); }},
        {"login/register", Transport::Encoded, {"z", "b", "c", "d", "e", "f", "x", "h"},
         [] { api::registerNewWithUsername("newbie01", "secret9", nullptr, nullptr); }},
        {"login/idcheck", Transport::Encoded, {"id", "r", "i", "g"},
         [] { api::postRealNameToServerWithRealName("张三", "110101199003070000", nullptr, nullptr); }},
        {"Sdkmsg/getmsg", Transport::Encoded, {"z", "b", "c"}, [] { api::GetNoticeWithSuccess(nullptr, nullptr); }},
        {"User/setRole", Transport::Encoded, {"z", "b", "c", "d", "e", "f", "x", "h", "i", "xh"},
         [role] { api::SetRoleInfoWithInfoDic(role, nullptr, nullptr); }},
        {"login/setTime", Transport::Encoded, {"n", "g"}, [] { api::doUploadUserOlineTimeBlock(nullptr); }},
        {"login/oneRegister", Transport::Encoded, {"z"}, [] { api::requestOneRegisterName(nullptr); }},
        {"Sdkhome/forgetpassword", Transport::Encoded, {"phone", "yzm", "password"},
         [] { api::requestForgetPassword("13800138000", "4321", "secret9", nullptr, nullptr); }},
        {"loginxiao/xiaohao", Transport::Encoded, {"z", "c", "e", "f", "t"},
         [] { api::requestSubAccounts(nullptr, nullptr, nullptr); }},
        {"loginxiao/addxiaohao", Transport::Encoded, {"z", "c", "e", "f", "x", "t"},
         [] { api::requestAddSubAccount("小号二", nullptr, nullptr, nullptr); }},
        {"Index/adddllog", Transport::Form, {"username", "cpsId", "gid", "xh", "login_device", "version", "imeil"},
         [] { api::requestSubAccountPickLog("player01_1", nullptr, nullptr, nullptr); }},
        // Last: its reply empties the user name the others send.
        {"login/logout", Transport::Encoded, {"z", "b", "c", "e", "f", "h", "d"}, [] { api::LonginOutSendToService(); }},
    };
    // A refused phone login, so the token the next request sends stays the stored one.
    channelServer->setReply(endpoint::loginTelregister, R"({"z":0})");
    // Each operation is sent and its request read back before the next is sent. The later value
    // checks therefore see the shared state as it was for each request, before the logout reply
    // empties the user name.
    for (const Case& c : cases) {
        c.send();
        waitForRequests(c.path);
        auto sent = channelServer->lastRequest(c.path);
        ASSERT_TRUE(sent) << c.path;
        EXPECT_EQ(sent->transport, c.transport) << c.path;
        EXPECT_EQ(sent->method, "POST") << c.path;
        // decoded means the server could read the body for its transport. An empty keyProblem
        // means the server found no fault with the key set; the next check then pins the exact
        // set.
        EXPECT_TRUE(sent->decoded) << c.path;
        EXPECT_EQ(sent->keyProblem, "") << c.path;
        EXPECT_EQ(keysOf(*sent), c.keys) << c.path;
    }
    // Values from the arguments, the shared state and the device, read at the request.
    struct Sent {
        const char* path;
        const char* key;
        std::string value;
    };
    // The expected values come from three places. Some are arguments: "z" and "i" on the phone
    // login, "xh" on the pick log, which is the argument "player01_1" and not the shared sub-user
    // name. Some are shared values: "tk" is "tok-1" and setRole's "xh" is "player01_2". The rest
    // come from settings ("imeil"). logout's "z" is still "player01" because its own reply has not
    // been handled yet when it is sent.
    const Sent sent[] = {
        {"Login/telregister", "z", "13800138000"}, {"Login/telregister", "i", "4321"},
        {"Login/telregister", "c", "3"},           {"Login/telregister", "d", "88"},
        {"Login/telregister", "e", kAdvertisingId}, {"Login/telregister", "f", "agent7"},
        {"Login/telregister", "x", "77"},          {"Login/telregister", "h", "16.4"},
        {"Login/auto_login", "tk", "tok-1"},       {"Login/auto_login", "b", ""},
        {"User/setRole", "d", "剑客"},             {"User/setRole", "e", "12"},
        {"User/setRole", "xh", "player01_2"},      {"Index/adddllog", "xh", "player01_1"},
        {"Index/adddllog", "version", "3"},        {"Index/adddllog", "imeil", kAdvertisingId},
        {"Sdkhome/forgetpassword", "yzm", "4321"}, {"login/logout", "z", "player01"},
    };
    // The pointer is used without a check here because the first loop already asserted that every
    // one of these paths was recorded.
    for (const Sent& s : sent) EXPECT_EQ(channelServer->lastRequest(s.path)->field(s.key), s.value) << s.path << " " << s.key;
}

TEST_F(LoginAPITest, MissingSharedValuesLeaveTheirKeysOut) {
    auto s = ShareVale::sharedInstance();
    // A null Value, not an empty string. The requests below then drop the matching keys entirely
    // instead of sending them empty.
    s->setLoginToken(Value());
    s->setSubUserName(Value());
    // One Heard serves both operations, so only the number of calls is waited on. first and second
    // hold whichever block ran last and are not checked.
    Heard heard;
    api::doNoPwdLoginWithSuccess(heard.model<LoginResult>(), heard.two("failed"));
    api::SetRoleInfoWithInfoDic(Value::dictionary({{"roleId", "r1"}}), heard.none("role"), heard.one("roleFailed"));
    ASSERT_TRUE(waitFor([&] { return heard.calls.size() == 2; }));

    auto autoLogin = channelServer->lastRequest(endpoint::loginAutoLogin);
    EXPECT_FALSE(autoLogin->hasField("tk"));
    // With only roleId given and the sub-user name null, setRole sends just z, b, c and i: no "xh"
    // and none of the other role keys.
    EXPECT_EQ(keysOf(*channelServer->lastRequest(endpoint::userSetRole)), (std::set<std::string>{"z", "b", "c", "i"}));
}

TEST_F(LoginAPITest, LoginsStoreWhatTheirAcceptanceCarries) {
    auto s = ShareVale::sharedInstance();
    // The password acceptance carries a "tk" that must not be stored (the token stays "tok-1"
    // below). Its url is stored as the box url, "frz":"1" makes isMustRZ true, and "nrz" becomes
    // rzStatus.
    channelServer->setReply(endpoint::loginDologin,
                            R"({"z":1,"b":"player01","x":"ok","url":"http://box/pw","tk":"ignored","frz":"1","nrz":"2"})");
    Heard password;
    api::LonginWithUsername("player01", "secret9", password.model<LoginResult>(), password.two("failed"));
    ASSERT_TRUE(waitFor([&] { return password.done(); }));
    ASSERT_EQ(password.calls, std::vector<std::string>{"success"});
    auto result = std::static_pointer_cast<LoginResult>(password.result);
    EXPECT_EQ(result->userName(), Value("player01"));
    EXPECT_TRUE(result->isMustRZ());
    EXPECT_EQ(result->rzStatus(), Value("2"));
    EXPECT_EQ(s->iosWapBoxUrl(), Value("http://box/pw"));
    EXPECT_EQ(s->loginToken(), Value("tok-1"));

    // Here "z" arrives as the text "1" and still counts as an acceptance. The phone login stores
    // both its "tk" and its url, replacing the values the password login left.
    channelServer->setReply(endpoint::loginTelregister, R"({"z":"1","tk":"tok-2","url":"http://box/tel"})");
    Heard phone;
    api::doPhoneYzmLoginWithNumber("13800138000", "4321", phone.model<LoginResult>(), phone.two("failed"));
    ASSERT_TRUE(waitFor([&] { return phone.done(); }));
    EXPECT_EQ(phone.calls, std::vector<std::string>{"success"});
    EXPECT_EQ(s->loginToken(), Value("tok-2"));
    EXPECT_EQ(s->iosWapBoxUrl(), Value("http://box/tel"));

    // The token login stores its new token but leaves the box url at the phone login's value, as
    // the next two checks show. The three steps therefore have to run in this order.
    channelServer->setReply(endpoint::loginAutoLogin, R"({"z":1,"tk":"tok-3","url":"http://box/auto"})");
    Heard token;
    api::doNoPwdLoginWithSuccess(token.model<LoginResult>(), token.two("failed"));
    ASSERT_TRUE(waitFor([&] { return token.done(); }));
    EXPECT_EQ(s->loginToken(), Value("tok-3"));
    EXPECT_EQ(s->iosWapBoxUrl(), Value("http://box/tel"));
}

// Refusals and failed requests: the block each reaches and with what.
TEST_F(LoginAPITest, RefusalsAndFailuresReachTheirBlocks) {
    using Send = std::function<void(Heard&)>;
    // Each sender takes the case's fresh Heard, so every case starts with no calls and null
    // arguments.
    const Send phoneLogin = [](Heard& h) { api::doPhoneYzmLoginWithNumber("13800138000", "1", h.model<LoginResult>(), h.two("failed")); };
    const Send tokenLogin = [](Heard& h) { api::doNoPwdLoginWithSuccess(h.model<LoginResult>(), h.two("failed")); };
    const Send passwordLogin = [](Heard& h) { api::LonginWithUsername("player01", "pw", h.model<LoginResult>(), h.two("failed")); };
    const Send sms = [](Heard& h) { api::getSdkCodeWithNumber("138", "", "8", h.model<VTBaseResponse>(), h.one("failed")); };
    const Send registration = [](Heard& h) { api::registerNewWithUsername("n", "p", h.model<RegisterResult>(), h.one("failed")); };
    const Send realName = [](Heard& h) { api::postRealNameToServerWithRealName("r", "1", h.model<rzResult>(), h.one("failed")); };
    const Send notice = [](Heard& h) { api::GetNoticeWithSuccess(h.model<GetNotice>(), h.two("failed")); };
    const Send roleReport = [](Heard& h) { api::SetRoleInfoWithInfoDic(Value::dictionary(), h.none("success"), h.one("failed")); };
    const Send forget = [](Heard& h) {
        // Adapts the reset's bool-and-message block onto Heard. true is recorded as "accepted" and
        // false as "refused", with second set to a null Value.
        api::requestForgetPassword("1", "2", "3", [&h](bool ok, const Value& m) { h.two(ok ? "accepted" : "refused")(m, Value()); }, h.one("failed"));
    };
    const Send pickLog = [](Heard& h) { api::requestSubAccountPickLog("x", h.none("allowed"), h.one("refused"), h.one("failed")); };
    // This failure block takes no arguments. A failed add therefore leaves first null, which is
    // what the case below expects.
    const Send addSub = [](Heard& h) { api::requestAddSubAccount("x", h.one("success"), h.one("refused"), h.none("failed")); };
    const Send subList = [](Heard& h) { api::requestSubAccounts(h.two("list"), h.one("empty"), h.one("failed")); };

    struct Case {
        const char* name;
        const char* path;
        ChannelServer::Reply reply;
        Send send;
        std::string block;
        Value first, second;
    };
    // Worked codes: a numeric "z":3 reaches the failure block as the number 3, while a text
    // "z":"0" stays the text "0". A dropped connection gives the text "501". A reply of "{}"
    // passes two null Values. A registration refusal shows "d" rather than "x". A notice "code":0
    // gives a fixed message with the number 0.
    const Case cases[] = {
        {"phone login refused", "Login/telregister", reply(R"({"z":3,"x":"验证码错误"})"), phoneLogin, "failed", Value("验证码错误"), Value(3)},
        {"phone login without a reply", "Login/telregister", dropped(), phoneLogin, "failed", Value("服务器错误"), Value("501")},
        {"phone login reply without keys", "Login/telregister", reply("{}"), phoneLogin, "failed", Value(), Value()},
        {"token login without a reply", "Login/auto_login", dropped(), tokenLogin, "failed", Value("无法连接服务器"), Value("501")},
        {"password login refused, code as text", "login/dologin", reply(R"({"z":"0","x":"密码错误"})"), passwordLogin, "failed", Value("密码错误"), Value("0")},
        {"password login without a reply", "login/dologin", dropped(), passwordLogin, "failed", Value("服务器错误"), Value("501")},
        {"password login, body that decodes to nothing", "login/dologin", reply("not json"), passwordLogin, "failed", Value("服务器错误"), Value("501")},
        {"SMS code refused", "Sdkhome/yzm", reply(R"({"a":0,"b":"发送太频繁"})"), sms, "failed", Value("发送太频繁"), Value()},
        {"SMS code without a reply", "Sdkhome/yzm", dropped(), sms, "failed", Value("服务器错误"), Value()},
        {"registration refused shows d", "login/register", reply(R"({"z":0,"x":"x-text","d":"用户名已存在"})"), registration, "failed", Value("用户名已存在"), Value()},
        {"registration without a reply", "login/register", dropped(), registration, "failed", Value("服务器错误"), Value()},
        {"real-name refused", "login/idcheck", reply(R"({"z":0,"b":"身份证号错误"})"), realName, "failed", Value("身份证号错误"), Value()},
        {"notice code 0 as a number", "Sdkmsg/getmsg", reply(R"({"code":0,"msg":"none"})"), notice, "failed", Value("获取失败"), Value(0)},
        {"notice without a reply", "Sdkmsg/getmsg", dropped(), notice, "failed", Value("服务器错误"), Value("501")},
        {"role report code 2", "User/setRole", reply(R"({"code":2,"msg":"bad"})"), roleReport, "failed", Value("信息错误"), Value()},
        {"role report without a reply", "User/setRole", dropped(), roleReport, "failed", Value("服务器错误"), Value()},
        {"password reset accepted", "Sdkhome/forgetpassword", reply(R"({"a":"1","b":"修改成功"})"), forget, "accepted", Value("修改成功"), Value()},
        {"password reset refused", "Sdkhome/forgetpassword", reply(R"({"a":0,"b":"验证码错误"})"), forget, "refused", Value("验证码错误"), Value()},
        {"password reset without a reply", "Sdkhome/forgetpassword", dropped(), forget, "failed", Value("服务器错误"), Value()},
        {"pick log a 2 allows", "Index/adddllog", reply(R"({"a":2})"), pickLog, "allowed", Value(), Value()},
        {"pick log a 0 refuses", "Index/adddllog", reply(R"({"a":0,"b":"小号已封禁"})"), pickLog, "refused", Value("小号已封禁"), Value()},
        {"pick log without a reply", "Index/adddllog", dropped(), pickLog, "failed", Value("服务器错误"), Value()},
        {"sub-account add refused", "loginxiao/addxiaohao", reply(R"({"code":0,"msg":"名称重复"})"), addSub, "refused", Value("名称重复"), Value()},
        {"sub-account add without a reply", "loginxiao/addxiaohao", dropped(), addSub, "failed", Value(), Value()},
        {"sub-account list without a reply", "loginxiao/xiaohao", dropped(), subList, "failed", Value("服务器错误"), Value()},
    };
    for (const Case& c : cases) {
        // queueReply supplies this one reply for the next request on the path, so each case gets
        // its own answer even when paths repeat.
        channelServer->queueReply(c.path, c.reply);
        Heard heard;
        c.send(heard);
        ASSERT_TRUE(waitFor([&] { return heard.done(); })) << c.name;
        EXPECT_EQ(heard.calls, std::vector<std::string>{c.block}) << c.name;
        EXPECT_EQ(heard.first, c.first) << c.name;
        // second is compared only for the failure and refusal blocks. For accepted and allowed
        // results its value is not checked.
        if (c.block == "failed" || c.block == "refused") EXPECT_EQ(heard.second, c.second) << c.name;
    }
}

TEST_F(LoginAPITest, AcceptedRepliesBuildTheirModels) {
    // The four operations use different paths and run at the same time, so a standing reply per
    // path is enough and the order of completion does not matter.
    channelServer->setReply(endpoint::sdkhomeYzm, R"({"a":1,"b":"server text"})");
    channelServer->setReply(endpoint::loginRegister, R"({"z":1,"b":"newbie01","c":"pw","d":"注册成功"})");
    channelServer->setReply(endpoint::loginIdcheck, R"({"z":1,"b":"认证成功","frz":0,"nrz":"1","lmit":"60"})");
    channelServer->setReply(endpoint::sdkmsgGetmsg, R"({"code":"1","msg":"m","data":{"content":"维护公告","status":2,"id":9}})");
    Heard sms, registration, realName, notice;
    api::getSdkCodeWithNumber("13800138000", "", "8", sms.model<VTBaseResponse>(), sms.one("failed"));
    api::registerNewWithUsername("newbie01", "pw", registration.model<RegisterResult>(), registration.one("failed"));
    api::postRealNameToServerWithRealName("张三", "1101", realName.model<rzResult>(), realName.one("failed"));
    api::GetNoticeWithSuccess(notice.model<GetNotice>(), notice.two("failed"));
    ASSERT_TRUE(waitFor([&] { return sms.done() && registration.done() && realName.done() && notice.done(); }));

    ASSERT_EQ(sms.calls, std::vector<std::string>{"success"});
    // The SMS model's message is fixed text, not the server's "b" value "server text".
    EXPECT_EQ(sms.result->mesage(), Value("验证码已发送"));
    ASSERT_EQ(registration.calls, std::vector<std::string>{"success"});
    EXPECT_EQ(std::static_pointer_cast<RegisterResult>(registration.result)->userName(), Value("newbie01"));
    ASSERT_EQ(realName.calls, std::vector<std::string>{"success"});
    EXPECT_EQ(std::static_pointer_cast<rzResult>(realName.result)->lmitTime(), Value("60"));
    ASSERT_EQ(notice.calls, std::vector<std::string>{"success"});
    auto n = std::static_pointer_cast<GetNotice>(notice.result);
    EXPECT_EQ(n->content(), Value("维护公告"));
    // The numeric status 2 in the reply comes back comparable to the text "2", while the id 9
    // stays a number.
    EXPECT_EQ(n->status(), "2");
    EXPECT_EQ(n->noticeId(), Value(9));
}

// The queued replies are used in order: acceptance, code -1, a dropped connection, then "-2" as
// text after 150 ms. Only that last reply should reach the block.
TEST_F(LoginAPITest, OnlineTimeReportCallsItsBlockOnlyWhenPlayTimeIsUsedUp) {
    std::vector<Value> heard;
    auto block = [&](const Value& message) { heard.push_back(message); };
    // The refusal codes other than -2 come back first; the -2 reply is slower.
    channelServer->queueReply(endpoint::loginSetTime, reply(R"({"z":1,"b":"ok"})"));
    channelServer->queueReply(endpoint::loginSetTime, reply(R"({"z":-1,"b":"no"})"));
    channelServer->queueReply(endpoint::loginSetTime, dropped());
    channelServer->queueReply(endpoint::loginSetTime, reply(R"({"z":"-2","b":"今日游戏时间已用完"})", 150));
    // Waiting for each request before sending the next keeps the queue order tied to the send
    // order.
    for (int i = 0; i < 3; ++i) {
        api::doUploadUserOlineTimeBlock(block);
        waitForRequests(endpoint::loginSetTime, i + 1);
    }
    api::doUploadUserOlineTimeBlock(block);
    // This ends on the first message heard. The check after letEarlierRepliesLand then makes sure
    // no other reply also reached the block.
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    letEarlierRepliesLand();
    EXPECT_EQ(heard, std::vector<Value>{Value("今日游戏时间已用完")});
}

TEST_F(LoginAPITest, LogoutEmptiesTheUserNameOnAnyReplyButNotOnAFailedRequest) {
    auto s = ShareVale::sharedInstance();
    // A dropped connection gives logout no reply. The user name must survive it, which is checked
    // only after a later slow reply has landed so the failure has surely been handled.
    channelServer->queueReply(endpoint::loginLogout, dropped());
    api::LonginOutSendToService();
    waitForRequests(endpoint::loginLogout);
    letEarlierRepliesLand();
    EXPECT_EQ(s->userName(), Value("player01"));

    // A refusal still counts as a reply, so the user name is emptied even though "z" is 0.
    channelServer->queueReply(endpoint::loginLogout, reply(R"({"z":0,"b":"退出失败"})"));
    api::LonginOutSendToService();
    ASSERT_TRUE(waitFor([&] { return s->userName() == Value(""); }));
}

TEST_F(LoginAPITest, OneClickNameAndSubAccountsHandTheirDataOn) {
    // The refused name comes back at once and the accepted one after 150 ms. Only "vt123456" may
    // reach the block, so a refusal must not call it.
    channelServer->queueReply(endpoint::loginOneRegister, reply(R"({"z":0,"b":"refused-name"})"));
    channelServer->queueReply(endpoint::loginOneRegister, reply(R"({"z":1,"b":"vt123456"})", 150));
    std::vector<Value> names;
    api::requestOneRegisterName([&](const Value& n) { names.push_back(n); });
    // Waiting here makes sure the first call takes the first queued reply.
    waitForRequests(endpoint::loginOneRegister);
    api::requestOneRegisterName([&](const Value& n) { names.push_back(n); });
    ASSERT_TRUE(waitFor([&] { return !names.empty(); }));
    letEarlierRepliesLand();
    EXPECT_EQ(names, std::vector<Value>{Value("vt123456")});

    // The sub-account list calls go one after another, so each takes its own queued reply. A
    // non-empty "data" goes to the list block with "headimage" as its second argument. An empty
    // "data" goes to the empty block with "msg".
    channelServer->queueReply(endpoint::loginxiaoXiaohao,
                              reply(R"({"data":[{"id":1,"nickname":"一号"}],"headimage":"http://img/a.png"})"));
    channelServer->queueReply(endpoint::loginxiaoXiaohao, reply(R"({"data":[],"msg":"暂无小号"})"));
    Heard listed, empty;
    api::requestSubAccounts(listed.two("list"), listed.one("empty"), listed.one("failed"));
    ASSERT_TRUE(waitFor([&] { return listed.done(); }));
    api::requestSubAccounts(empty.two("list"), empty.one("empty"), empty.one("failed"));
    ASSERT_TRUE(waitFor([&] { return empty.done(); }));
    EXPECT_EQ(listed.calls, std::vector<std::string>{"list"});
    EXPECT_EQ(listed.first.at(0)["nickname"], Value("一号"));
    EXPECT_EQ(listed.second, Value("http://img/a.png"));
    EXPECT_EQ(empty.calls, std::vector<std::string>{"empty"});
    EXPECT_EQ(empty.first, Value("暂无小号"));
}

// Secrets and personal data stay out of the log, and the stand-in refuses wrong key sets.
TEST_F(LoginAPITest, RequestsLogNoSecretsAndTheStandInAnswersOnItsOwn) {
    // Collects the SDK's log output so it can be searched after the requests finish.
    testsupport::SdkLogCapture log;
    Heard login, registration, realName, sms;
    api::LonginWithUsername("player01", "s3cret-pass", login.model<LoginResult>(), login.two("failed"));
    api::registerNewWithUsername("newbie01", "s3cret-pass", registration.model<RegisterResult>(), registration.one("failed"));
    api::postRealNameToServerWithRealName("张三", "110101199003070000", realName.model<rzResult>(), realName.one("failed"));
    api::getSdkCodeWithNumber("13800138000", "", "8", sms.model<VTBaseResponse>(), sms.one("failed"));
    // No replies are set here, so each operation meets the server's own answer.
    ASSERT_TRUE(waitFor([&] { return login.done() && registration.done() && realName.done() && sms.done(); }));
    // The stand-in's own replies accept them all.
    for (const Heard* h : {&login, &registration, &realName, &sms}) EXPECT_EQ(h->calls, std::vector<std::string>{"success"});
    // The raw password, ID number, phone number and real name must not appear anywhere in the
    // captured log.
    for (const char* secret : {"s3cret-pass", "110101199003070000", "13800138000", "张三"})
        EXPECT_FALSE(log.mentions(secret)) << secret;

    // A request with a key too many is refused (a 400): no reply reaches the caller.
    Heard stray;
    // Posts straight through the network manager with a key set the server does not expect, so the
    // refusal is seen without any account API in between. The server answers with a 400, and only
    // the failure callback runs.
    NetWorkManager::sharedInstance()->PostCouponURL(
        endpoint::loginDologin, Value::dictionary({{"z", "u"}, {"b", "p"}, {"q", "stray"}}),
        [&](const Value& r) { stray.one("reply")(r); }, [&](const net::URLError&) { stray.one("failed")(Value()); });
    ASSERT_TRUE(waitFor([&] { return stray.done(); }));
    EXPECT_EQ(stray.calls, std::vector<std::string>{"failed"});
    // The problem the server records for the keys z, b and q is the missing "c".
    EXPECT_EQ(channelServer->lastRequest(endpoint::loginDologin)->keyProblem, "missing c");
}

}  // namespace
