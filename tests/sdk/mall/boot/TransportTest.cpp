// The mall's client against the stand-in: headers, encoding, the loading overlay, reply
// codes and transport failures, and the signatures of the boot endpoints.
#include "MallBootFixture.h"

#include <atomic>
#include <future>

#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"
#include "sdk/mall/core/ZelJHDataFormat.h"
#include "sdk/mall/core/views/ZelJHProgressView.h"
#include "support/ReplyGate.h"

namespace malltest {
namespace {

using mall::ZelJHNetworkManager;

// Gathers what the send helper's blocks saw. done turns true only once either block has run, which
// is what ends the wait in send.
struct Outcome {
    bool done = false;
    bool onMainThread = false;
    std::optional<Value> reply;
    std::optional<std::string> failure;
    std::size_t hudEntriesBefore = 0;  // HUD entries when the block ran
};

class MallTransportTest : public MallBootTest {
protected:
    // Builds the manager's URL for path and issues a GET or POST. It then turns the main run loop
    // for up to 10 s until a block sets done. The Outcome lives behind a shared_ptr, so the blocks
    // write into live memory even if they run after send has returned. The caller gets a copy; an
    // empty reply and an empty failure mean neither block ran.
    Outcome send(bool post, const std::string& path, const Value& params = {}) {
        auto outcome = std::make_shared<Outcome>();
        // Records the thread and the HUD entry count at the moment a block runs. A toast shown
        // before the success block is counted in hudEntriesBefore; one shown after it is not.
        auto mark = [outcome] {
            outcome->onMainThread = foundation::RunLoop::main().isCurrentThread();
            outcome->hudEntriesBefore = ui::HUDRecorder::shared().entries().size();
            outcome->done = true;
        };
        auto success = [outcome, mark](const Value& reply) {
            outcome->reply = reply;
            mark();
        };
        auto failure = [outcome, mark](const std::string& message) {
            outcome->failure = message;
            mark();
        };
        std::string url = ZelJHNetworkManager::urlForPath(path);
        if (post) ZelJHNetworkManager::PostWithURL(url, params, success, failure);
        else ZelJHNetworkManager::getWithURL(url, params, success, failure);
        // EXPECT rather than ASSERT, so a timeout is reported but the helper still returns an
        // Outcome with done false and neither field set.
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return outcome->done; }, 10.0));
        return *outcome;
    }
    // Looks only at the window's direct subviews, so an overlay nested deeper inside another view
    // would not count.
    bool overlayShown() const {
        for (const auto& sub : window->subviews())
            if (std::dynamic_pointer_cast<mall::ZelJHProgressView>(sub)) return true;
        return false;
    }
};

TEST_F(MallTransportTest, RequestsCarryTheSevenHeadersInOrderWithTheFacadesIds) {
    // With this machine setting the test expects the deviceName header to read "Simulator".
    foundation::Settings::shared().set("device.machine", "x86_64");
    net::URLRequest post = ZelJHNetworkManager::requestForPost("http://h/x", Value::dictionary({{"a", "b c"}}));
    // The vector comparison checks order as well as content. Content-Length 7 is the body
    // "a=b%20c": a space sent as %20 takes three bytes, while "+" would have made it 5.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Content-Length", "7"},
        {"gameId", "100"},
        {"platformId", "256"},
        {"packageName", "com.nimbo.game"},
        {"osType", "2"},
        {"deviceName", "Simulator"},
        {"sdkVersion", "2.3.0"},
        {"devicesInfo", kDeviceId},
    };
    EXPECT_EQ(post.headers.all(), expected);
    // The POST request is expected to carry a 3 s timeout.
    EXPECT_EQ(post.timeoutInterval, 3.0);
    net::URLRequest get = ZelJHNetworkManager::requestForGet("http://h/x", {});
    // A GET drops Content-Type and Content-Length and keeps the other seven headers in the same
    // order.
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(get.headers.all(), expected);
    EXPECT_EQ(get.url, "http://h/x");  // no parameters: no "?"
}

TEST_F(MallTransportTest, ValuesWithSpaceAmpersandAndPlusArriveWhole) {
    // Space, "&", "=", "+" and a non-ASCII character each need escaping. In the expected URL the
    // keys come out sorted (menu_id before name) and the character appears as its UTF-8 bytes.
    Value params = Value::dictionary({{"name", "a b&c=d+e 中"}, {"menu_id", "12"}});
    // The caller's URL text is made safe once; the parameters are encoded on their own.
    EXPECT_EQ(ZelJHNetworkManager::requestForGet("http://h/newmenu/index", params).url,
              "http://h/newmenu/index?menu_id=12&name=a%20b%26c%3Dd%2Be%20%E4%B8%AD");
    send(false, "/newmenu/index", params);
    send(true, "/crash/index", params);
    auto recorded = standIn().requests();
    // Exactly two recorded requests: the URL built above is never sent on its own.
    ASSERT_EQ(recorded.size(), 2u);
    for (const auto& r : recorded) {
        EXPECT_TRUE(r.accepted) << r.refusal;
        EXPECT_EQ(r.field("name"), "a b&c=d+e 中");
    }
}

// The stand-in's replies chosen by a field's value, as the demo's data set keys each gift-
// centre menu's page by "menu_id": from the query or the form, before the standing reply,
// after the one-off replies; a value without its own reply gets the standing one.
TEST_F(MallTransportTest, TheStandInChoosesRepliesByAFieldsValue) {
    // Builds a reply that sets only the JSON body and leaves status and content type at their
    // defaults.
    auto json = [](const char* text) {
        devserver::ScriptedReply r;
        r.json = text;
        return r;
    };
    // The standing reply, used when no keyed or one-off reply matches.
    standIn().setReply("/newmenu/index", json(R"({"code":200,"data":"any menu"})"));
    standIn().setReplyWhen("/newmenu/index", "menu_id", "9", json(R"({"code":200,"data":"day"})"));
    standIn().setReplyWhen("/newmenu/index", "menu_id", "10", json(R"({"code":200,"data":"stale"})"));
    // A second reply for the same path, field and value: the cases expect "holiday", so the later
    // one replaces "stale".
    standIn().setReplyWhen("/newmenu/index", "menu_id", "10", json(R"({"code":200,"data":"holiday"})"));
    // Keyed on a form field of a POST rather than a query field.
    standIn().setReplyWhen("/crash/index", "kind", "gl", json(R"({"code":200,"data":"form"})"));
    struct Case {
        bool post;
        const char* path;
        Value params;
        const char* data;
    } cases[] = {
        {false, "/newmenu/index", Value::dictionary({{"menu_id", "9"}}), "day"},
        {false, "/newmenu/index", Value::dictionary({{"menu_id", "10"}}), "holiday"},
        {false, "/newmenu/index", Value::dictionary({{"menu_id", "4"}}), "any menu"},
        {false, "/newmenu/index", Value::dictionary({{"menu", "9"}}), "any menu"},
        {false, "/newmenu/index", Value::dictionary({{"menu_id", "91"}}), "any menu"},
        {true, "/crash/index", Value::dictionary({{"kind", "gl"}}), "form"},
    };
    for (const Case& c : cases) {
        // Names the parameters in any failure message so the failing case can be told apart.
        SCOPED_TRACE(c.params.description());
        Outcome o = send(c.post, c.path, c.params);
        ASSERT_TRUE(o.reply);
        EXPECT_EQ((*o.reply)["data"].stringValue(), c.data);
    }
    // Without a standing reply another value gets the stand-in's own; a one-off goes first.
    Outcome own = send(true, "/crash/index", Value::dictionary({{"kind", "js"}}));
    ASSERT_TRUE(own.reply);
    EXPECT_TRUE((*own.reply)["data"].isArray());
    // A queued one-off is expected to win once over the reply keyed on menu_id 9, then the keyed
    // reply returns.
    standIn().queueReply("/newmenu/index", json(R"({"code":200,"data":"once"})"));
    for (const char* data : {"once", "day"}) {
        Outcome o = send(false, "/newmenu/index", Value::dictionary({{"menu_id", "9"}}));
        ASSERT_TRUE(o.reply);
        EXPECT_EQ((*o.reply)["data"].stringValue(), data);
    }
}

// A menu of 20,000 entries, each naming the server's address: the stand-in sends it as it
// stands (no compression, though the client accepts it) with every address filled in, and
// the reader reads its text off the main thread before the success block runs with the
// reply the reader made of it.
TEST_F(MallTransportTest, ALongReplyArrivesWholeAndIsReadOffTheMainThread) {
    constexpr int kEntries = 20000;
    std::string list;
    for (int i = 0; i < kEntries; ++i)
        list += (i ? ",{\"icon\":\"{base}/i.png\",\"n\":" : "{\"icon\":\"{base}/i.png\",\"n\":") + std::to_string(i) + "}";
    setReply("/newmenu/index", R"({"code":200,"data":[)" + list + "]}");

    // Atomic fields because the reader writes them off the main thread while the success block
    // reads them on it.
    struct Read {
        std::atomic<bool> offMain{false};
        std::atomic<int> entries{-1};
    };
    auto read = std::make_shared<Read>();
    std::optional<Value> reply;
    bool readFirst = false;
    ZelJHNetworkManager::getWithURL(
        ZelJHNetworkManager::urlForPath("/newmenu/index"), Value::dictionary({{"menu_id", "6"}}),
        [&](const Value& r) {
            // True only if the reader had already counted all 20,000 entries before the success
            // block ran.
            readFirst = read->entries.load() == kEntries;
            reply = r;
        },
        nullptr,
        [read](std::string_view body) {
            read->offMain = !foundation::RunLoop::main().isCurrentThread();
            Value r = Value::fromJSON(body);
            read->entries = static_cast<int>(r["data"].count());
            return r;
        });
    // A longer wait than send's 10 s, for the large body.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return reply.has_value(); }, 30.0));
    EXPECT_TRUE(read->offMain);
    EXPECT_TRUE(readFirst);
    const Value& data = (*reply)["data"];
    ASSERT_EQ(data.count(), static_cast<std::size_t>(kEntries));
    const std::string icon = server->http.baseUrl() + "/i.png";
    // Samples every 997th entry: 0, 997, … up to 19940, which is 21 checks. The stride never
    // reaches 19999, so the last entry is checked on its own below.
    for (int i = 0; i < kEntries; i += 997) {
        EXPECT_EQ(data.at(i)["icon"].stringValue(), icon) << i;
        EXPECT_EQ(data.at(i)["n"], Value(i));
    }
    EXPECT_EQ(data.at(kEntries - 1)["icon"].stringValue(), icon);

    // The same reply through the loader as it comes off the wire: no content coding.
    net::URLRequest request =
        ZelJHNetworkManager::requestForGet(ZelJHNetworkManager::urlForPath("/newmenu/index"), Value());
    // Asks for compressed codings. The expectation below is that none is used anyway.
    request.headers.set("Accept-Encoding", "br, gzip, deflate");
    // get() blocks the test thread until the completion handler hands over the response; a missing
    // response fails the ASSERT.
    std::promise<std::shared_ptr<const net::HTTPURLResponse>> answered;
    net::URLSession::sharedSession()
        ->dataTask(request, [&](const std::string&, std::shared_ptr<const net::HTTPURLResponse> response,
                                const net::URLError&) { answered.set_value(response); })
        ->resume();
    auto response = answered.get_future().get();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(response->headers.get("Content-Encoding"), "");
}

TEST_F(MallTransportTest, TheOverlayStaysHiddenOnQuietPaths) {
    struct Case {
        const char* path;
        bool quietGet, quietPost;
    } cases[] = {
        {"/report/online", true, true}, {"/boot/level", true, true},   {"/crash/index", true, true},
        {"/report/boot", true, true},   {"/newmenu/index", true, true}, {"/shop/gift", true, true},
        {"/shop/index", true, true},    {"/boot/redlist", true, false}, {"/boot/luck", false, false},
        {"/neworder/index", false, false},
    };
    for (const Case& c : cases) {
        std::string url = ZelJHNetworkManager::urlForPath(c.path);
        EXPECT_EQ(ZelJHNetworkManager::isQuietURL(url, false), c.quietGet) << c.path;
        EXPECT_EQ(ZelJHNetworkManager::isQuietURL(url, true), c.quietPost) << c.path;
    }
    // A POST to "/boot/luck" shows the overlay until its reply (held until the test has
    // looked); a quiet GET never does.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    devserver::ScriptedReply slow;
    slow.json = R"({"code":200})";
    standIn().setHandler("/boot/luck", testsupport::heldBy(gate, slow));
    bool done = false;
    // (An unsigned form is refused: its answer is a failure, which ends it as well.)
    ZelJHNetworkManager::PostWithURL(ZelJHNetworkManager::urlForPath("/boot/luck"), Value::dictionary(),
                                     [&](const Value&) { done = true; }, [&](const std::string&) { done = true; });
    // One turn of the main loop is expected to be enough for the overlay to appear.
    foundation::RunLoop::main().runOnce();
    EXPECT_TRUE(overlayShown());
    gate->open();
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 10.0));
    // Lets the overlay's removal finish after the block has run.
    settle();
    EXPECT_FALSE(overlayShown());
    // A quiet GET with no blocks at all.
    ZelJHNetworkManager::getWithURL(ZelJHNetworkManager::urlForPath("/report/boot"), {}, nullptr, nullptr);
    foundation::RunLoop::main().runOnce();
    EXPECT_FALSE(overlayShown());
    waitForRequests("/report/boot", 1);
}

TEST_F(MallTransportTest, RepliesAndFailuresReachTheirBlocksOnTheMainThread) {
    // A short request timeout, so the held case ends as a timeout well within send's 10 s wait.
    foundation::Settings::shared().set("mall.requestTimeout", 0.3);
    auto make = [](const char* json, int status = 200) {
        devserver::ScriptedReply r;
        r.json = json;
        r.status = status;
        return r;
    };
    auto html = make("<html><body>Welcome</body></html>");
    html.contentType = "text/html";
    auto gateway = make("<html><body>Bad gateway</body></html>", 502);
    gateway.contentType = "text/html";
    auto late = make(R"({"code":200})");
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        bool post;
        const char* code;     // the reply's code as text; null: a failure
        const char* message;  // the failure's message, or the toast before success ("" none)
        bool held = false;    // the reply waits until the request has ended
    } cases[] = {
        {"200", make(R"({"code":200,"data":[]})"), false, "200", ""},
        {"400 toast then success", make(R"({"code":"400","msg":"已领取"})"), true, "400", "已领取"},
        {"400 without msg", make(R"({"code":400})"), true, "400", "服务器异常！"},
        {"a refusal sent with http 400", make(R"({"code":400,"msg":"库存不足"})", 400), true, "400", "库存不足"},
        {"a refusal sent with http 500", make(R"({"code":500,"msg":"busy"})", 500), false, "500", ""},
        {"500 whose body says 200 is a failure", make(R"({"code":200,"msg":"ok"})", 500), true, nullptr, "服务器异常！"},
        {"an HTML page is nil", html, false, "(null)", ""},
        {"a 502 page is a failure", gateway, false, nullptr, "网络请求发生未知错误，请稍后再试！"},
        {"timeout", late, false, nullptr, "网络请求超时，请稍后重试！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the HUD so hudEntriesBefore and lastText speak only of this case.
        ui::HUDRecorder::shared().clear();
        auto gate = std::make_shared<testsupport::ReplyGate>();
        // Only the GET timeout case is held; holding applies to /shop/index, which only the GETs
        // use.
        if (c.held)
            standIn().setHandler("/shop/index", testsupport::heldBy(gate, c.reply));
        else
            standIn().setReply("/shop/index", c.reply);
        // POST cases go to /crash/index, so its reply is set on every pass.
        standIn().setReply("/crash/index", c.reply);
        Outcome o = send(c.post, c.post ? "/crash/index" : "/shop/index");
        // The held reply is released only after send has returned, that is after the request has
        // already timed out.
        gate->open();
        EXPECT_TRUE(o.onMainThread);
        if (c.code) {
            ASSERT_TRUE(o.reply);
            EXPECT_EQ(ZelJHNetworkManager::textOf((*o.reply)["code"]), c.code);
            bool toast = *c.message != '\0';
            // A toast is expected exactly when the message is non-empty. It must have been shown
            // before the success block ran and must be the last error text.
            EXPECT_EQ(o.hudEntriesBefore > 0 && ui::HUDRecorder::shared().lastText("error") == c.message, toast);
        } else {
            ASSERT_TRUE(o.failure);
            EXPECT_EQ(*o.failure, c.message);
        }
    }
    // A refused connection.
    std::string base = server->http.baseUrl();
    server.reset();
    foundation::Settings::shared().set("mall.serverRoot", base + "/mall");
    Outcome refused = send(false, "/shop/index");
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(*refused.failure, "服务器连接失败！");
}

TEST_F(MallTransportTest, TheNonceHasFiveDigitsAndTheSignCoversTheValuesInOrder) {
    for (int i = 0; i < 200; ++i) {
        std::string nonce = mall::ZelJHDataFormat::ZelJHMD5GetRandomStr();
        ASSERT_EQ(nonce.size(), 5u) << nonce;
        // A value of at least 10000 rules out a leading zero, which would still pass the size
        // check (as "01234" does).
        ASSERT_GE(std::stol(nonce), 10000);
    }
    // MD5 of "abc" + "12345" + the key, independently of the order of the request's fields.
    EXPECT_EQ(mall::mallSignature({"a", "b", "c"}, "12345"),
              devserver::AccountServerStandIn::expectedSign("abc", "12345", foundation::Settings::shared().string("mall.signKey")));
    Value params = Value::dictionary({{"x", "1"}});
    // addMallSignature is expected to add both random and sign. Recomputing the sign from the
    // stored random with the same values must give the same text.
    mall::addMallSignature(params, {"1"});
    EXPECT_EQ(params["sign"].asString(), mall::mallSignature({"1"}, params["random"].asString()));
}

}  // namespace
}  // namespace malltest
