// The channel transports against the channel server's stand-in: what goes out, what comes
// back and which block hears it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/TlsTrust.h"
#include "sdk/channel/core/DecodeGzipBase64.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBNetTool.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/HTTPParameters.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "support/ChannelTestSupport.h"
#include "support/TempDir.h"
#include "tools/devserver/ChannelServer.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;

namespace {

// What one request's blocks heard.
struct Heard {
    int successes = 0;
    int failures = 0;
    Value reply;
    net::URLError error;
    bool done() const { return successes + failures > 0; }
    // Blocks that record into this.
    std::function<void(const Value&)> success() {
        return [this](const Value& v) {
            ++successes;
            reply = v;
        };
    }
    std::function<void(const net::URLError&)> failure() {
        return [this](const net::URLError& e) {
            ++failures;
            error = e;
        };
    }
};

class TransportTest : public testsupport::ChannelServerTest {
protected:
    Heard postEncoded(const std::string& path, const Value& params) {
        Heard heard;
        NetWorkManager::sharedInstance()->PostCouponURL(path, params, heard.success(), heard.failure());
        EXPECT_TRUE(waitFor([&] { return heard.done(); }));
        return heard;
    }
    Heard sendForm(const std::string& url, const Value& params, long method) {
        Heard heard;
        HOBSdpNetTool::sharedTool()->requestWithURLString(url, params, method, heard.success(), heard.failure());
        EXPECT_TRUE(waitFor([&] { return heard.done(); }));
        return heard;
    }
    static ChannelServer::Reply reply(std::string json, int status = 200) {
        ChannelServer::Reply r;
        r.json = std::move(json);
        r.status = status;
        return r;
    }
};

TEST_F(TransportTest, EncodedPostReachesTheServerAndDecodesTheReply) {
    channelServer->setReply(endpoint::loginDologin, R"({"z":1,"x":"登录成功","b":"player"})");
    Value params = Value::dictionary({{"username", "player"}, {"password", "p&ss=1"}, {"appid", 1001}});
    Heard heard = postEncoded(endpoint::loginDologin, params);

    EXPECT_EQ(heard.successes, 1);
    EXPECT_EQ(heard.reply["z"], Value(1));
    EXPECT_EQ(heard.reply["x"], Value("登录成功"));
    auto sent = channelServer->lastRequest(endpoint::loginDologin);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->header("Content-Type"), "text/html");
    EXPECT_TRUE(sent->decoded);
    EXPECT_EQ(sent->field("password"), "p&ss=1");
    EXPECT_EQ(sent->field("appid"), "1001");
    EXPECT_EQ(Value::fromJSON(sent->json), params);

    net::URLRequest request = NetWorkManager::requestWithURL(endpoint::url(endpoint::loginDologin), params);
    EXPECT_EQ(request.url, channelServer->baseUrl() + "login/dologin");
    EXPECT_EQ(request.httpMethod, "POST");
    EXPECT_EQ(request.timeoutInterval, 10.0);
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(request.httpBody).isNil(), false);
}

TEST_F(TransportTest, EncodedAnswersGoToSuccessOnlyWithA2xxStatus) {
    struct Case {
        const char* name;
        ChannelServer::Reply reply;
        bool success;
        Value expected;
    };
    ChannelServer::Reply garbage = reply("{}");
    garbage.garbage = true;
    const Case cases[] = {
        {"500 whose body says success", reply(R"({"z":1,"b":"ok"})", 500), false, Value()},
        {"404 with a decodable body", reply(R"({"z":0,"b":"busy"})", 404), false, Value()},
        {"undecodable body", garbage, true, Value()},
        {"empty JSON object", reply("{}"), true, Value::dictionary()},
    };
    for (const Case& c : cases) {
        channelServer->setReply(endpoint::userSetRole, c.reply);
        Heard heard = postEncoded(endpoint::userSetRole, Value::dictionary({{"role", "r"}}));
        EXPECT_EQ(heard.successes, c.success ? 1 : 0) << c.name;
        EXPECT_EQ(heard.failures, c.success ? 0 : 1) << c.name;
        EXPECT_EQ(heard.reply, c.expected) << c.name;
    }
}

TEST_F(TransportTest, EncodedRequestWithoutAnAnswerFails) {
    ChannelServer::Reply dropped = reply(R"({"z":1})");
    dropped.closeConnection = true;
    channelServer->setReply(endpoint::loginLogout, dropped);
    Heard heard = postEncoded(endpoint::loginLogout, Value::dictionary({{"username", "u"}}));
    EXPECT_EQ(heard.failures, 1);
    EXPECT_EQ(heard.successes, 0);
    EXPECT_TRUE(heard.error.isError());

    server->stop();
    Heard refused = postEncoded(endpoint::loginLogout, Value::dictionary());
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error.code, net::URLErrorCannotConnectToHost);
}

// The stand-in's scripts: one-off replies first, then the standing one; a handler sees the
// decoded request; a replies file sets standing replies.
TEST_F(TransportTest, StandInScriptsRepliesInOrder) {
    const char* path = endpoint::payGetUserSuccess;
    channelServer->setReply(path, R"({"z":1})");
    channelServer->queueReply(path, reply(R"({"z":0})"));
    EXPECT_EQ(postEncoded(path, Value::dictionary()).reply["z"], Value(0));
    EXPECT_EQ(postEncoded(path, Value::dictionary()).reply["z"], Value(1));

    channelServer->setHandler(path, [](const ChannelServer::RecordedRequest& request) {
        return reply(R"({"z":1,"b":")" + request.field("orderid") + R"("})");
    });
    EXPECT_EQ(postEncoded(path, Value::dictionary({{"orderid", "A17"}})).reply["b"], Value("A17"));

    testsupport::TempDir dir;
    std::ofstream(dir / "replies.json") << R"({"Ttbpay/getTTB":{"z":1,"b":"88.00"}})";
    ASSERT_TRUE(channelServer->loadReplies(dir / "replies.json"));
    EXPECT_EQ(postEncoded(endpoint::ttbpayGetTTB, Value::dictionary()).reply["b"], Value("88.00"));
    EXPECT_EQ(channelServer->count(path), 3);

    // An unscripted path answers 404: no reply.
    Heard unscripted = postEncoded(endpoint::ttbpayGetDJQ, Value::dictionary());
    EXPECT_EQ(unscripted.failures, 1);
    EXPECT_EQ(unscripted.successes, 0);
}

TEST_F(TransportTest, StandInRefusesEncodedPathsWithoutTheirContentType) {
    channelServer->setReply(endpoint::loginDologin, R"({"z":1})");
    Heard heard = sendForm(channelServer->baseUrl() + endpoint::loginDologin, Value::dictionary({{"a", "1"}}), 0);
    EXPECT_EQ(heard.failures, 1);
    auto sent = channelServer->lastRequest(endpoint::loginDologin);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->decoded);
}

TEST_F(TransportTest, FormValuesArriveWhole) {
    channelServer->setReply(endpoint::sdkhomeYzm, R"({"a":1,"b":"已发送","c":{"n":3}})");
    Value params = Value::dictionary({{"tel", "138 0000&0000"}, {"msg", "a=b+c%d 中文"}, {"page", 2}});
    for (long method : {HOBSdpNetTool::MethodPost, HOBSdpNetTool::MethodGet}) {
        Heard heard = sendForm(endpoint::url(endpoint::sdkhomeYzm), params, method);
        ASSERT_EQ(heard.successes, 1) << method;
        EXPECT_EQ(heard.reply["b"], Value("已发送"));
        EXPECT_EQ(heard.reply["c"]["n"], Value(3));
        auto sent = channelServer->lastRequest(endpoint::sdkhomeYzm);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->method, method == HOBSdpNetTool::MethodPost ? "POST" : "GET");
        EXPECT_EQ(sent->field("tel"), "138 0000&0000");
        EXPECT_EQ(sent->field("msg"), "a=b+c%d 中文");
        EXPECT_EQ(sent->field("page"), "2");
        EXPECT_EQ(sent->fields.size(), 3u);
    }
}

TEST_F(TransportTest, FormMethodTwoSendsNothing) {
    channelServer->setReply(endpoint::mynewsNews, R"({"a":1})");
    int calls = 0;
    HOBSdpNetTool::sharedTool()->requestWithURLString(
        endpoint::url(endpoint::mynewsNews), Value::dictionary({{"x", "1"}}), 2, [&](const Value&) { ++calls; },
        [&](const net::URLError&) { ++calls; });
    // A request sent after it comes back alone.
    Heard later = sendForm(endpoint::url(endpoint::mynewsNews), Value::dictionary({{"y", "2"}}), 0);
    EXPECT_EQ(later.successes, 1);
    foundation::RunLoop::main().runOnce();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(channelServer->count(endpoint::mynewsNews), 1);
}

TEST_F(TransportTest, FormRepliesThatAreNoJsonOrNotOkFail) {
    ChannelServer::Reply garbage = reply("{}");
    garbage.garbage = true;
    ChannelServer::Reply plainText = reply(R"({"a":1})");
    plainText.contentType = "text/plain";
    struct Case {
        const char* name;
        ChannelServer::Reply reply;
        int code;
    };
    const Case cases[] = {
        {"HTTP 500", reply(R"({"a":0})", 500), net::URLErrorBadServerResponse},
        {"HTML page", garbage, 3840},
        {"bare value", reply("12"), 3840},
        {"text/plain", plainText, net::URLErrorCannotDecodeContentData},
    };
    for (const Case& c : cases) {
        channelServer->setReply(endpoint::serverLists2, c.reply);
        testsupport::SdkLogCapture log;
        Heard post = sendForm(endpoint::url(endpoint::serverLists2), Value::dictionary(), 0);
        EXPECT_EQ(post.failures, 1) << c.name;
        EXPECT_EQ(post.error.code, c.code) << c.name;
        EXPECT_TRUE(log.hasPrefix("error = Error Domain=")) << c.name;
        Heard get = sendForm(endpoint::url(endpoint::serverLists2), Value::dictionary(), 1);
        EXPECT_EQ(get.failures, 1) << c.name;
        EXPECT_TRUE(log.hasPrefix("Error Domain=")) << c.name;
    }
    channelServer->setReply(endpoint::serverLists2, reply(""));
    Heard empty = sendForm(endpoint::url(endpoint::serverLists2), Value::dictionary(), 0);
    EXPECT_EQ(empty.successes, 1);
    EXPECT_TRUE(empty.reply.isNil());
}

TEST_F(TransportTest, PostWithURLStringGoesUnderTheBaseUrl) {
    channelServer->setReply(endpoint::sdkcommentsCommit, R"({"a":1,"b":"ok"})");
    Heard heard;
    HOBSdpNetTool::sharedTool()->PostWithURLString(endpoint::sdkcommentsCommit,
                                                   Value::dictionary({{"content", "好游戏!"}}), heard.success(),
                                                   heard.failure());
    ASSERT_TRUE(waitFor([&] { return heard.done(); }));
    EXPECT_EQ(heard.reply["b"], Value("ok"));
    EXPECT_EQ(channelServer->lastRequest(endpoint::sdkcommentsCommit)->field("content"), "好游戏!");
}

TEST_F(TransportTest, ParameterSettersTreatMissingValuesApart) {
    struct Case {
        void (*set)(Value&, const Value&, const std::string&);
        std::optional<Value> stored;
    };
    const Case cases[] = {
        {HTTP::setObjectForField, Value("")},
        {HTTP::setObjectForFKField, Value::null()},
        {HTTP::setObjectForTMField, Value(0)},
        {HTTP::setObjectForOPField, std::nullopt},
    };
    for (const Case& c : cases) {
        Value dict = Value::dictionary();
        c.set(dict, Value(), "k");
        c.set(dict, Value(5), "present");
        EXPECT_EQ(dict["present"], Value(5));
        EXPECT_EQ(dict.contains("k"), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(dict["k"], *c.stored);
        }
    }
    // On the wire: "" is an empty field, a left-out key is no field.
    Value params = Value::dictionary();
    HTTP::setObjectForField(params, Value(), "empty");
    HTTP::setObjectForOPField(params, Value(), "absent");
    channelServer->setReply(endpoint::mynewsListnews, R"({"a":1})");
    sendForm(endpoint::url(endpoint::mynewsListnews), params, 0);
    auto sent = channelServer->lastRequest(endpoint::mynewsListnews);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->hasField("empty"));
    EXPECT_FALSE(sent->hasField("absent"));
}

TEST_F(TransportTest, HttpsBaseUrlWorksWithAVerifiedCertificateOnly) {
    testsupport::TempDir certs;
    devserver::DevServer::Options options;
    options.tls = true;
    options.webSocketEcho = false;
    ASSERT_TRUE(devserver::generateTestCertificate(certs.path(), options.tlsFiles));
    devserver::DevServer secure(options);
    ChannelServer secureChannel(secure);
    secureChannel.setReply(endpoint::serviceGetkefu, R"({"code":1,"data":{"url":""}})");
    ASSERT_TRUE(secure.start());
    ASSERT_EQ(secureChannel.baseUrl().rfind("https://", 0), 0u);
    foundation::Settings::shared().set("channel.baseURL", secureChannel.baseUrl());

    net::TlsTrust::setExtraCertificateFile("");
    Heard refused = postEncoded(endpoint::serviceGetkefu, Value::dictionary());
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(secureChannel.count(endpoint::serviceGetkefu), 0);

    net::TlsTrust::setExtraCertificateFile(options.tlsFiles.certificateFile);
    Heard trusted = postEncoded(endpoint::serviceGetkefu, Value::dictionary());
    net::TlsTrust::setExtraCertificateFile("");
    EXPECT_EQ(trusted.successes, 1);
    EXPECT_EQ(trusted.reply["code"], Value(1));
}

// The third transport gathers a reply that arrives in several pieces.
TEST_F(TransportTest, HOBNetToolGathersPiecesAndReportsFailures) {
    std::string big = "{\"rows\":[";
    for (int i = 0; i < 20000; ++i) {
        if (i) big += ',';
        big += std::to_string(i * 7919 % 100003);
    }
    big += "]}";
    std::string gz = testsupport::gzipText(big);
    ASSERT_GT(gz.size(), 40000u);
    std::string seenContentType, seenBody;
    server->post("/hob", [&](const devserver::Request& req, devserver::Response& res) {
        seenContentType = req.header("Content-Type");
        seenBody = req.body;
        res.body = gz;
        res.contentType = "application/octet-stream";
    });
    server->post("/hob-drop", [&](const devserver::Request&, devserver::Response& res) {
        res.body = gz;
        res.closeConnection = true;
    });

    testsupport::SdkLogCapture log;
    Heard heard;
    auto tool = HOBNetTool::sharedInstance();
    EXPECT_EQ(tool, HOBNetTool::sharedInstance());
    tool->POST(server->baseUrl() + "/hob", Value::dictionary({{"k", "v"}}), heard.success(), heard.failure());
    ASSERT_TRUE(waitFor([&] { return heard.done(); }));
    EXPECT_EQ(heard.successes, 1);
    EXPECT_EQ(heard.reply["rows"].count(), 20000u);
    EXPECT_EQ(heard.reply["rows"].at(19999), Value::fromJSON(big)["rows"].at(19999));
    EXPECT_EQ(seenContentType, "text/html");
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(seenBody), Value::dictionary({{"k", "v"}}));
    EXPECT_TRUE(log.contains("*********************请求开始*********************"));

    Heard failed;
    tool->POST(server->baseUrl() + "/hob-drop", Value::dictionary(), failed.success(), failed.failure());
    ASSERT_TRUE(waitFor([&] { return failed.done(); }));
    EXPECT_EQ(failed.failures, 1);
    EXPECT_TRUE(log.contains("***********************请求失败**************"));
    EXPECT_TRUE(log.hasPrefix("失败信息: Error Domain="));
    HOBNetTool::distroyInstance();
    EXPECT_NE(HOBNetTool::sharedInstance(), tool);
    HOBNetTool::distroyInstance();
}

}  // namespace
