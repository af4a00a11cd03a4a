// The host side of the game bridge: the host's handlers of the runtime's events and
// "__clipboard", messages to the game with secrets kept out of the log, and the app's
// event bus.
#include "AppShellFixture.h"
#include "app/JSON.h"
#include "app/Utils.h"

namespace apptest {
namespace {

class BridgeTest : public AppShellTest {
protected:
    // The controller with a started game and the host's handlers registered.
    void startGame() {
        auto& controller = app::NimboController::shareInstance();
        controller.setupNimbo();
        controller.start();
        ASSERT_TRUE(waitFor([&] { return gameStartedOn(gameUrl()); })) << logDump();
        // Added after the game starts, so toGame holds only the calljs notifications sent
        // afterwards, each stored as its name, a space and its value.
        foundation::NotificationCenter::defaultCenter().addObserver(
            nimbo::ExternalInterface::kNotification, nullptr, [this](const foundation::Notification& n) {
                if (n.userInfo["op"].stringValue() == "calljs")
                    toGame.push_back(n.userInfo["name"].stringValue() + " " + n.userInfo["value"].stringValue());
            });
    }
    // Hands a message to the runtime as the game would, then drains the main queue so anything the
    // call queued there runs before the test checks.
    void fromGame(const std::string& name, const std::string& value) {
        nimbo::ExternalInterface::callNative(name, value);
        drain();
    }
    std::vector<std::string> toGame;
};

TEST_F(BridgeTest, ClipboardIsCopiedAndAnsweredAsClipboardRs) {
    startGame();
    // The pasteboard is set to before each time. For the empty text this proves the pasteboard is
    // overwritten with an empty string rather than left alone; an absent string would read (none)
    // and fail.
    for (const char* text : {"邀请码 ABC123", ""}) {
        SCOPED_TRACE(text);
        device::Pasteboard::general().setString("before");
        toGame.clear();
        fromGame("__clipboard", text);
        EXPECT_EQ(device::Pasteboard::general().string().value_or("(none)"), text);
        EXPECT_EQ(toGame, std::vector<std::string>{"__clipboard_rs {\"code\":0}"});
    }
    EXPECT_TRUE(logged("callNimboEvent event:__clipboard_rs,msg:{\"code\":0}"));
}

TEST_F(BridgeTest, RuntimeEventsAreLogged) {
    startGame();
    // Each row pairs an event name and payload with the start of the log line it must produce;
    // payloads that are not JSON must give the failed-to-analyze or failed lines.
    const std::pair<const char*, const char*> cases[][2] = {
        {{"@onState", R"({"state":"running"})"}, {"nimbo onState:Native get onState message: running", nullptr}},
        {{"@onState", "not json"}, {"onState message failed to analyze", nullptr}},
        {{"@onError", R"({"error":"load","url":"u","code":"404"})"}, {"Native get onError message: load", nullptr}},
        {{"@onError", "{"}, {"onError message failed code:", nullptr}},
        {{"@onJSError", "TypeError: x is undefined"}, {"onJSError:TypeError: x is undefined", nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].second);
        fromGame(c[0].first, c[0].second);
        // Checks only the start of the line, since the logged line can continue past the expected
        // text, as the onError failure does with its code.
        EXPECT_TRUE(loggedStartingWith(c[1].first)) << logDump();
    }
}

// Secrets are stripped from the log only. The first message reaches the game with its token
// intact. The log keeps uid, order and amount but none of the six secret values, for both the JSON
// message and the form-encoded one.
TEST_F(BridgeTest, MessagesToTheGameAreLoggedWithoutSecrets) {
    startGame();
    auto bridge = app::Platform::shareInstance();
    bridge->runNimboEvent(
        "__onLogin",
        R"({"code":0,"data":{"uid":"42","token":"tk-9f8e","loginToken":"lt-77","password":"hunter2","sign":"ab12cd"}})");
    bridge->runNimboEvent("__pay", "order=7&sign=ff00&accessToken=zz9&amount=6");
    // The game itself gets the message as it was.
    ASSERT_EQ(toGame.size(), 2u);
    EXPECT_NE(toGame[0].find("tk-9f8e"), std::string::npos);
    std::string log = logDump();
    for (const char* secret : {"tk-9f8e", "lt-77", "hunter2", "ab12cd", "ff00", "zz9"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
    for (const char* kept : {"\"uid\":\"42\"", "order=7", "amount=6"})
        EXPECT_NE(log.find(kept), std::string::npos) << kept << "\n" << log;
}

// Worked cases: tk-standin-10001 has 16 characters, so it becomes its first 4, tk-s, followed by
// ***(16). 令牌令牌令牌 counts as 6 characters, not bytes. The short tokens t and abc show no prefix.
// Other secret keys such as pwd, Sign, auth and password become *** with no length. Whole JSON is
// written back with its keys in sorted order, while broken JSON, form text and nested value
// strings are rewritten in place.
TEST(RedactionTest, SecretsInJsonFormsAndNestedTexts) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"a":1})", R"({"a":1})"},
        {R"({"pwd":"x","list":[{"Sign":"y"}]})", R"({"list":[{"Sign":"***"}],"pwd":"***"})"},
        {R"({"functionName":"__login","value":"{\"token\":\"t\"}"})",
         R"j({"functionName":"__login","value":"{\"token\":\"***(1)\"}"})j"},
        // A token keeps its first 4 characters and its length.
        {R"({"token":"tk-standin-10001","auth":"1"})", R"j({"auth":"***","token":"tk-s***(16)"})j"},
        {"token=令牌令牌令牌&x=1", "token=令牌令牌***(6)&x=1"},
        {"user=a&password=b&c=d", "user=a&password=***&c=d"},
        {R"(broken {"token":"abc", )", R"j(broken {"token":"***(3)", )j"},
        {R"({"functionName":"__pay","value":"{\"sign\":\"s1\",\"n\":\"2\"})",
         R"({"functionName":"__pay","value":"{\"sign\":\"***\",\"n\":\"2\"})"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::Utils::redactSecrets(c.in), c.out) << c.in;
}

// The same listener added twice runs twice. Removing by the first token drops only that addition,
// and calling or removing an unknown event changes nothing. The bus is process-wide and this test
// has no fixture, so it resets the bus on entry and exit.
TEST(EventBusTest, ListenersRunPerAdditionAndGoByToken) {
    app::Event::resetShareInstance();
    auto& bus = app::Event::shareInstance();
    std::vector<std::string> seen;
    auto listener = [&](const foundation::Value& data) { seen.push_back(data.stringValue()); };
    auto first = bus.addEventListener("e", listener);
    bus.addEventListener("e", listener);
    bus.callEventListener("e", foundation::Value("x"));
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "x"}));
    bus.removeEventListener("e", first);
    bus.callEventListener("e", foundation::Value("y"));
    bus.callEventListener("unknown", foundation::Value("z"));
    bus.removeEventListener("unknown", first);
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "x", "y"}));
    app::Event::resetShareInstance();
}

// Top-level fragments such as 12 or a lone string parse. A broken text gives a nil value and fills
// the error. A dictionary survives stringify then parse, and a nil value cannot be stringified.
TEST(JsonTest, ParsesFragmentsAndReportsErrors) {
    EXPECT_EQ(app::JSON::parse("12").intValue(), 12);
    EXPECT_EQ(app::JSON::parse(R"("s")").stringValue(), "s");
    std::string error;
    EXPECT_TRUE(app::JSON::parse("{", &error).isNil());
    EXPECT_FALSE(error.empty());
    auto text = app::JSON::stringify(foundation::Value::dictionary({{"a", 1}}));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(app::JSON::parse(*text), foundation::Value::dictionary({{"a", 1}}));
    EXPECT_FALSE(app::JSON::stringify(foundation::Value()).has_value());
}

}  // namespace
}  // namespace apptest
