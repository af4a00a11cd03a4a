// The account server's client against the stand-in: signatures, the common headers,
// form encoding, reply codes, transport failures and the thread replies arrive on.
#include <thread>

#include "AccountServerFixture.h"
#include "support/BlockKeeper.h"
#include "support/ReplyGate.h"
#include "platform/net/TlsTrust.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/SZelJHTool.h"
#include "sdk/publisher/core/ZelJHUUID.h"

namespace publishertest {
namespace {

using foundation::Value;
using publisher::SZelJHNetworkManager;
namespace account = publisher::account;

// A draw of 12345 gives the nonce "22345".
void fixNonce() {
    // Each signing draws one nonce. ScriptedRandom gives zeros once its list runs out, so this is
    // installed again before every signing. Without it a second signature would use "10000".
    foundation::RandomSource::install(std::make_shared<ScriptedRandom>(std::deque<std::uint32_t>{12345}));
}

// The signed values contain "&", "=", "+", "%" and Chinese. These test that signing and form
// encoding agree with what the test server checks.
TEST_F(AccountServerTest, SignaturesMatchAnIndependentMd5AndPassTheStandIn) {
    // Values with form delimiters and Chinese in signed and unsigned fields.
    Value role = Value::dictionary({{"super_user_id", "9001"}, {"game_id", "100"}, {"service_id", "3&x=1+中"},
                                    {"service_name", "一区 & 二区"}, {"role_name", "A&B=C+D 中文%20"},
                                    {"role_id", "r1"}, {"os_type", "2"}});
    fixNonce();
    account::addSignature(role, account::kRoleSignedFields);
    EXPECT_EQ(role["random"].asString(), "22345");
    EXPECT_EQ(role["sign"].asString(), "3e8f4a7ff2063153a81cbd48e832af3e");

    Value order = Value::dictionary({{"super_user_id", "9001"}, {"platform_id", "256"}, {"game_order_sn", "sn-42"},
                                     {"game_id", "100"}, {"good_name", "元宝+1"}, {"money", 6}});
    fixNonce();
    account::addSignature(order, account::kOrderSignedFields);
    EXPECT_EQ(order["sign"].asString(), "d37f07199da561523b61d23797b08fbb");

    fixNonce();
    Value pay = account::payPageQuery("SO7", "2");
    EXPECT_EQ(pay["random"].asString(), "22345");
    EXPECT_EQ(pay["sign"].asString(), "50fa225df38e2f9fc063d0d25d26d98d");

    // The server checks each signature before answering, so success here means the client's sign
    // matched.
    Outcome roleSent = post(accountUrl(account::kRoleIndex), role);
    ASSERT_TRUE(roleSent.reply);
    EXPECT_TRUE(SZelJHNetworkManager::isSuccess(*roleSent.reply));
    Outcome orderSent = post(accountUrl(account::kOrderIndex), order);
    ASSERT_TRUE(orderSent.reply);
    EXPECT_TRUE(SZelJHNetworkManager::isSuccess(*orderSent.reply));
    get(accountUrl(account::kPayIndex), pay);

    auto recorded = standIn().requests();
    ASSERT_EQ(recorded.size(), 3u);
    for (const auto& r : recorded) EXPECT_TRUE(r.accepted) << r.path << ": " << r.refusal;
    // Every value arrived whole.
    EXPECT_EQ(recorded[0].field("role_name"), "A&B=C+D 中文%20");
    EXPECT_EQ(recorded[0].field("service_id"), "3&x=1+中");
    EXPECT_EQ(recorded[0].field("service_name"), "一区 & 二区");
    EXPECT_EQ(recorded[1].field("good_name"), "元宝+1");
    EXPECT_EQ(recorded[2].field("order_id"), "SO7");

    // A signed value changed after signing, a missing sign and a stale nonce are refused
    // (a 403 with the server's refusal, which reaches the caller as a reply not "200").
    standIn().reset();
    Value tampered = role;
    tampered.set("service_id", "4");
    Value unsigned_ = role;
    unsigned_.remove("sign");
    Value badNonce = role;
    // A nonce of "123" does not fit the five-digit form the server expects, so the request is
    // refused even though the rest is signed.
    badNonce.set("random", "123");
    for (const Value& params : {tampered, unsigned_, badNonce}) {
        Outcome refused = post(accountUrl(account::kRoleIndex), params);
        ASSERT_TRUE(refused.reply);
        // A refusal comes back as a reply carrying code "403", not as a transport failure.
        EXPECT_EQ(SZelJHNetworkManager::textOf((*refused.reply)["code"]), "403");
        EXPECT_FALSE(refused.failure);
    }
    for (const auto& r : standIn().requests()) EXPECT_FALSE(r.accepted);
}

TEST_F(AccountServerTest, RequestsCarryTheCommonHeadersInOrder) {
    foundation::Settings::shared().set("device.machine", "x86_64");
    // The body "a=b%20c" is 7 bytes, which gives the Content-Length. The comparison below includes
    // header order, not just header values.
    net::URLRequest postRequest = SZelJHNetworkManager::requestForPost("http://h/x", Value::dictionary({{"a", "b c"}}));
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Content-Length", "7"},
        {"gameId", "100"},
        {"platformId", "256"},
        {"packageName", "com.nimbo.game"},
        {"osType", "2"},
        {"deviceName", "Simulator"},
        {"sdkVersion", "2.3.0"},
        {"devicesInfo", publisher::ZelJHUUID::uuidForDevice()},
    };
    EXPECT_EQ(postRequest.headers.all(), expected);
    EXPECT_EQ(postRequest.httpBody, "a=b%20c");
    // A timeout of 3 seconds applies when no timeout setting is present.
    EXPECT_EQ(postRequest.timeoutInterval, 3.0);

    net::URLRequest getRequest = SZelJHNetworkManager::requestForGet("http://h/x", {});
    // A GET carries the same headers minus Content-Type and Content-Length, the first two entries.
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(getRequest.headers.all(), expected);

    // The stand-in sees all seven on a GET and a POST.
    post(accountUrl(account::kInit), Value::dictionary({{"platform_id", "256"}}));
    get(accountUrl(account::kCheckOrder), Value::dictionary({{"order_id", "SO1"}}));
    auto recorded = standIn().requests();
    ASSERT_EQ(recorded.size(), 2u);
    for (const auto& r : recorded) {
        EXPECT_TRUE(r.accepted) << r.refusal;
        EXPECT_EQ(r.header("deviceName"), "Simulator");
        EXPECT_EQ(r.header("devicesInfo"), publisher::ZelJHUUID::uuidForDevice());
    }
}

// Text already in the caller's query has its Chinese and space percent-encoded, while its "&" and
// "=" stay as they are. The parameters are appended with "&" inside a value encoded as %26, and
// nothing is encoded twice.
TEST_F(AccountServerTest, GetQueriesAreEncodedOnce) {
    // The caller's own query text is made safe; the parameters are encoded and appended.
    net::URLRequest request = SZelJHNetworkManager::requestForGet(
        "http://h/notice/index?game_id=100&name=中 文", Value::dictionary({{"plat_id", "2&5"}, {"q", "中"}}));
    EXPECT_EQ(request.url, "http://h/notice/index?game_id=100&name=%E4%B8%AD%20%E6%96%87&plat_id=2%265&q=%E4%B8%AD");

    get(mallUrl("/usertrumpet/index"), Value::dictionary({{"game_id", "100"}, {"plat_id", "a+b&c"}}));
    get(mallUrl(account::kNotice) + "?game_id=100&platform_id=中");
    auto recorded = standIn().requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].field("plat_id"), "a+b&c");
    EXPECT_EQ(recorded[1].field("platform_id"), "中");
}

TEST_F(AccountServerTest, RepliesAndFailuresReachTheirBlocksOnTheMainThread) {
    // The short request timeout makes the two timeout rows finish quickly.
    foundation::Settings::shared().set("publisher.requestTimeout", 0.3);
    auto scripted = [](const char* json, int status = 200) { return reply(json, status); };
    auto garbage = reply("{}");
    garbage.garbage = true;
    auto closing = reply("{}");
    closing.closeConnection = true;
    auto late = reply("{}");
    auto gateway = reply("<html>Bad gateway</html>", 502);
    gateway.contentType = "text/html";
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        bool post;
        const char* code;      // the reply's code read as text; null: a failure
        const char* message;   // the failure's message or the HUD's error text ("" none)
        bool held = false;     // the reply waits until the request has ended
    } cases[] = {
        {"number 200", scripted(R"({"code":200,"msg":"ok","data":{}})"), true, "200", ""},
        {"text 200", scripted(R"({"code":"200","msg":"ok"})"), true, "200", ""},
        {"text 400", scripted(R"({"code":"400","msg":"余额不足"})"), true, "400", "余额不足"},
        // A refusal under an HTTP error status is the server's word, heard as any reply.
        {"number 400 with http 400", scripted(R"({"code":400,"msg":"订单重复"})", 400), true, "400", "订单重复"},
        {"text 0300 with http 500", scripted(R"({"code":"0300","msg":"活动已结束"})", 500), true, "0300", ""},
        {"no code with http 404 on a GET", scripted(R"({"msg":"无此页"})", 404), false, "(null)", ""},
        // Success claimed under an error status, or a body that is no object, is no reply.
        {"500 whose body says 200 is a failure", scripted(R"({"code":200,"msg":"ok"})", 500), true, nullptr,
         "服务器异常！"},
        {"an array with http 500 is a failure", scripted(R"([{"code":400}])", 500), true, nullptr, "服务器异常！"},
        {"no JSON with http 502 is a failure", gateway, false, nullptr, "网络请求发生未知错误，请稍后再试！"},
        {"400 on a GET shows nothing", scripted(R"({"code":"400","msg":"x"})"), false, "400", ""},
        {"null code", scripted(R"({"code":null})"), true, "<null>", ""},
        {"no JSON", garbage, true, "(null)", ""},
        {"closed connection", closing, true, nullptr, "连接丢失，请稍后重试！"},
        {"timeout", late, true, nullptr, "网络请求超时，请稍后重试！", true},
        {"get timeout", late, false, nullptr, "网络请求超时，请稍后重试！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HUDRecorder::shared().clear();
        auto gate = std::make_shared<testsupport::ReplyGate>();
        // Both endpoints get the same reply, so POST rows hit the init endpoint and GET rows hit
        // the check-order endpoint with the same script.
        for (const char* endpoint : {account::kInit, account::kCheckOrder}) {
            if (c.held)
                standIn().setHandler(endpoint, testsupport::heldBy(gate, c.reply));
            else
                standIn().setReply(endpoint, c.reply);
        }
        Outcome o = c.post ? post(accountUrl(account::kInit), Value::dictionary({{"platform_id", "256"}}))
                           : get(accountUrl(account::kCheckOrder));
        // Opening the gate after the request has ended lets a held reply finish, so it does not
        // hang into the next row.
        gate->open();
        // Every reply and every failure has to arrive on the main thread.
        EXPECT_TRUE(o.onMainThread);
        if (c.code) {
            ASSERT_TRUE(o.reply);
            // textOf gives "(null)" for a missing code and "<null>" for a JSON null. That lets the
            // rows tell the two apart.
            EXPECT_EQ(SZelJHNetworkManager::textOf((*o.reply)["code"]), c.code);
            EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.message);
        } else {
            ASSERT_TRUE(o.failure);
            EXPECT_EQ(*o.failure, c.message);
            // A failure passes its message to the failure block and shows no error on the HUD.
            EXPECT_EQ(ui::HUDRecorder::shared().count("error"), 0u);
        }
    }

    // Nobody listening.
    std::string root = server->http.baseUrl();
    // Dropping the server leaves the port with no listener, so the client reports a connection
    // failure.
    server.reset();
    Outcome refused = post(root + "/publisher/init", {});
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(*refused.failure, "服务器连接失败！");
}

// Both blocks go to the main queue with the answer, whichever of them runs, and end there:
// the pay sheet's check holds the sheet in its blocks, and a copy let go of last on the
// loader's thread took the sheet's web view down off the main thread (the app aborted).
TEST_F(AccountServerTest, BothBlocksEndOnTheMainThreadWhateverTheAnswer) {
    // A 2-second timeout is enough for each row here, and the wait below allows up to 10 seconds.
    foundation::Settings::shared().set("publisher.requestTimeout", 2.0);
    struct Case {
        const char* name;
        int status;  // 0: nobody listens
    } cases[] = {{"a reply", 200}, {"an HTTP failure", 500}, {"a transport failure", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn().setReply(account::kCheckOrder, reply(R"({"code":200})", c.status ? c.status : 200));
        // The URL is read before the server is dropped, because building it needs the server's
        // address.
        const std::string url = accountUrl(account::kCheckOrder);
        if (c.status == 0) server.reset();
        auto successTally = std::make_shared<testsupport::BlockKeeper::Tally>();
        auto failureTally = std::make_shared<testsupport::BlockKeeper::Tally>();
        bool answered = false;
        // Each block holds a BlockKeeper. Through its tally, the keeper shows how many copies of
        // the block are alive and on which thread the last one was released.
        SZelJHNetworkManager::Success success = [&answered, keep = testsupport::BlockKeeper(successTally)](
                                                    const Value&) { answered = true; };
        SZelJHNetworkManager::Failure failure = [&answered, keep = testsupport::BlockKeeper(failureTally)](
                                                    const std::string&) { answered = true; };
        SZelJHNetworkManager::getWithURL(url, {}, std::move(success), std::move(failure));
        // Waiting ends only after an answer arrived and every copy of both blocks was destroyed.
        // This covers both the block that ran and the one that did not.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil(
            [&] { return answered && successTally->alive == 0 && failureTally->alive == 0; }, 10.0));
        for (const auto& tally : {successTally, failureTally}) {
            EXPECT_EQ(tally->copies, 0);
            EXPECT_TRUE(tally->lastOnMainThread);
        }
    }
}

// Negative codes -1001 to -1012 and HTTP 500 each have their own message. -999, 0 and other
// unknown codes get the general one.
TEST_F(AccountServerTest, TransportMessagesByErrorCode) {
    const std::pair<long, const char*> cases[] = {
        {500, "服务器异常！"},          {-1001, "网络请求超时，请稍后重试！"}, {-1002, "不支持的URL！"},
        {-1003, "未能找到指定的服务器！"}, {-1004, "服务器连接失败！"},        {-1005, "连接丢失，请稍后重试！"},
        {-1009, "互联网连接似乎是离线！"}, {-1012, "操作无法完成！"},          {-999, "网络请求发生未知错误，请稍后再试！"},
        {0, "网络请求发生未知错误，请稍后再试！"},
    };
    for (const auto& [code, message] : cases) EXPECT_EQ(SZelJHNetworkManager::showErrorInfoWithStatusCode(code), message);
    // A 401 produces no message at all.
    EXPECT_FALSE(SZelJHNetworkManager::showErrorInfoWithStatusCode(401));
}

TEST_F(AccountServerTest, HttpsRootsNeedATrustedCertificate) {
    devserver::DevServer::Options options;
    options.tls = true;
    // The certificate is generated into the temporary home, and the server is started with TLS on.
    ASSERT_TRUE(devserver::generateTestCertificate(home, options.tlsFiles));
    startServer(options);
    ASSERT_EQ(accountUrl(account::kInit).rfind("https://", 0), 0u);

    net::TlsTrust::setExtraCertificateFile("");
    // Without the extra certificate the handshake fails, so the server records no request.
    Outcome untrusted = post(accountUrl(account::kInit), {});
    ASSERT_TRUE(untrusted.failure);
    EXPECT_TRUE(standIn().requests().empty());

    net::TlsTrust::setExtraCertificateFile(options.tlsFiles.certificateFile);
    Outcome trusted = post(accountUrl(account::kInit), Value::dictionary({{"platform_id", "256"}}));
    // Trust is cleared before the asserts, so a failed assert cannot leave the certificate trusted
    // for later tests.
    net::TlsTrust::setExtraCertificateFile("");
    ASSERT_TRUE(trusted.reply);
    EXPECT_TRUE(SZelJHNetworkManager::isSuccess(*trusted.reply));
}

TEST_F(AccountServerTest, InitAndEntryCheck) {
    publisher::SZelJHTool tool;
    struct Result {
        std::vector<std::string> calls;
    };
    // Runs the request until a block is called (or for `wait` seconds when none is due),
    // then a little longer to catch a second call.
    auto run = [&](const std::function<void(Result&)>& start, double wait = 10.0) {
        Result r;
        start(r);
        foundation::RunLoop::main().runUntil([&] { return !r.calls.empty(); }, wait);
        foundation::RunLoop::main().runUntil([] { return false; }, 0.05);
        return r.calls;
    };
    auto init = [&](Result& r) {
        tool.zelSetNoticeViewWithPlatform_ID(
            "256", [&r](const Value& reply) { r.calls.push_back("success " + reply["msg"].description()); },
            [&r](const std::string& m) { r.calls.push_back("failure " + m); });
    };
    auto enter = [&](Result& r) {
        tool.zeljh_canEnterGameWithServiceID(
            "3", "三区", "9001", [&r](const std::string& t) { r.calls.push_back("success " + t); },
            [&r](const std::string& t) { r.calls.push_back("failure " + t); });
    };

    // The init success block gets the reply, whose msg is "success" in the server's default
    // answer.
    EXPECT_EQ(run(init), std::vector<std::string>{"success success"});
    auto initSent = standIn().requests(account::kInit);
    ASSERT_EQ(initSent.size(), 1u);
    EXPECT_EQ(initSent[0].field("game_id"), "100");
    EXPECT_EQ(initSent[0].field("os_type"), "2");
    standIn().setReply(account::kInit, R"({"code":500,"msg":"维护中"})");
    // A code 500 on init calls neither block, yet the request was still sent, as the count of 2
    // shows.
    EXPECT_TRUE(run(init, 1.0).empty());
    EXPECT_EQ(standIn().requests(account::kInit).size(), 2u);

    // Entry gives "1" to the success block on a good reply. Code 0 goes to the failure block as
    // "0", and the HUD shows the server's msg.
    EXPECT_EQ(run(enter), std::vector<std::string>{"success 1"});
    auto entered = standIn().requests(account::kLoginEnter);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].field("service_name"), "三区");
    EXPECT_EQ(entered[0].field("super_user_id"), "9001");
    standIn().setReply(account::kLoginEnter, R"({"code":0,"msg":"区服未开放"})");
    EXPECT_EQ(run(enter), std::vector<std::string>{"failure 0"});
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "区服未开放");

    devserver::ScriptedReply closing;
    closing.closeConnection = true;
    standIn().setReply(account::kLoginEnter, closing);
    // A dropped connection reaches the failure block as the transport message, not as a code.
    EXPECT_EQ(run(enter), std::vector<std::string>{"failure 连接丢失，请稍后重试！"});
}

}  // namespace
}  // namespace publishertest
