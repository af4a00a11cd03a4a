// The bridge between the game and the host: host handlers on the main queue, messages to
// JavaScript on the next drain of the main-thread queue, the runtime events and the bridge
// notification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/ExternalInterface.h"

namespace {

using nimbo::ExternalInterface;

// Each test gets a started script engine, a fresh main run loop on a manual clock, an empty
// handler table and a new task manager. Every bridge notification is flattened into `notes` and
// every handler call into `calls`, so a test compares both lists after draining.
class ExternalInterfaceTest : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::RunLoop::installManualClock();
        ExternalInterface::clearHandlers();
        nimbo::AsyncTaskManager::create();
        // The observer joins op, name and value with '|', so a notification that carries no name
        // or value reads as "reset||".
        foundation::NotificationCenter::defaultCenter().addObserver(
            ExternalInterface::kNotification, nullptr, [this](const foundation::Notification& n) {
                notes.push_back(n.userInfo["op"].asString() + "|" + n.userInfo["name"].asString() + "|" +
                                n.userInfo["value"].asString());
            });
        start();
        // Replacing nimbo_native.invokeCallback makes every message delivered to script land in
        // the `received` array, where received() reads it back.
        eval("var received = []; nimbo_native.invokeCallback = function(m) { received.push(m); };");
        // The fixture's host is the current runtime for the whole test; TearDown clears it before
        // destroying the task manager.
        nimbo::setCurrentRuntime(&host);
    }
    // TearDown undoes SetUp roughly in reverse; installing a null clock drops the manual clock
    // that SetUp put in place.
    void TearDown() override {
        nimbo::setCurrentRuntime(nullptr);
        nimbo::AsyncTaskManager::destroy();
        ExternalInterface::clearHandlers();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::Clock::install(nullptr);
        ScriptTest::TearDown();
    }
    // Lets the main queue run what is queued on it.
    void turnMainQueue() {
        // Loops until runOnce returns false, so work queued by a handler while the queue turns
        // also runs before the test checks.
        while (foundation::RunLoop::main().runOnce()) {
        }
    }
    // Registers a handler that records "name=value" into `calls`.
    void record(const std::string& name, const std::string& tag = "") {
        // The lambda captures name and tag by value, so the entry stays correct after record
        // returns; the tag tells two registrations of one name apart.
        ExternalInterface::registerHandler(name, [this, name, tag](const std::string& value) {
            calls.push_back(tag + name + "=" + value);
        });
    }
    // An empty result means no message reached script; several are separated by newlines.
    std::string received() { return evalString("received.join('\\n')"); }

    std::vector<std::string> calls;
    std::vector<std::string> notes;
};

// Clearing notes drops the notifications posted by the two registrations, leaving only the
// "callnative" ones with their raw values, in call order.
TEST_F(ExternalInterfaceTest, HandlerRunsOnALaterTurnOfTheMainQueue) {
    record("__login");
    record("__pay");
    notes.clear();
    ExternalInterface::toNative(R"({"functionName":"__login","value":"{\"a\":1}"})");
    ExternalInterface::toNative(R"({"functionName":"__pay","value":""})");
    EXPECT_TRUE(calls.empty());  // never inside the caller's call
    turnMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{"__login={\"a\":1}", "__pay="}));
    EXPECT_EQ(notes, (std::vector<std::string>{"callnative|__login|{\"a\":1}", "callnative|__pay|"}));
}

TEST_F(ExternalInterfaceTest, MessageFromScriptThroughSendInfoToPlugin) {
    // The script side sends the JSON text that its wrapper builds.
    record("__share");
    JSStringRef name = JSStringCreateWithUTF8CString("sendInfoToPlugin");
    setGlobal("sendInfoToPlugin", JSObjectMakeFunctionWithCallback(
                                      ctx, name,
                                      [](JSContextRef c, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                         JSValueRef*) -> JSValueRef {
                                          ExternalInterface::toNative(nimbo::ScriptValue::toStdString(c, argv[0]));
                                          return JSValueMakeUndefined(c);
                                      }));
    // The JavaScriptCore string made for the function's name is released once the function object
    // exists.
    JSStringRelease(name);
    eval(R"(sendInfoToPlugin(JSON.stringify({functionName: "__share", value: "\u4e2d|\"x\""})))");
    EXPECT_TRUE(calls.empty());
    turnMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{"__share=\xE4\xB8\xAD|\"x\""}));
}

// The first call, queued before the second registration, still runs the first handler, so a queued
// call keeps the handler it was dispatched with. Each registration posts its own "add"
// notification, the second one after logging the duplicate warning.
TEST_F(ExternalInterfaceTest, DuplicateRegistrationReplacesTheHandler) {
    record("__pay", "first:");
    ExternalInterface::callNative("__pay", "1");  // dispatched before the second registration
    record("__pay", "second:");
    EXPECT_TRUE(logged("WARNING:Warning: __pay already exists."));
    ExternalInterface::callNative("__pay", "2");
    turnMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{"first:__pay=1", "second:__pay=2"}));
    EXPECT_EQ(notes, (std::vector<std::string>{"add|__pay|", "callnative|__pay|1", "add|__pay|", "callnative|__pay|2"}));
}

// A '|' in a name is refused at registration: a warning, no handler and no notification.
TEST_F(ExternalInterfaceTest, RefusedNamesAndMessages) {
    record("a|b");
    EXPECT_TRUE(logged("WARNING:Warning: function name (a|b) have illegal character"));
    EXPECT_FALSE(ExternalInterface::hasHandler("a|b"));
    EXPECT_TRUE(notes.empty());

    ExternalInterface::callNative("a|b", "x");
    EXPECT_TRUE(logged("WARNING:a|b is not found."));
    ExternalInterface::toNative(R"({"functionName":"","value":"x"})");
    EXPECT_TRUE(logged("ERROR:ExternalInterface: length of functionName is 0."));
    // Text that is not JSON, a JSON array, a missing value and a non-string name all give the same
    // error line.
    for (const char* bad : {"not json", "[1,2]", R"({"functionName":"x"})", R"({"functionName":3,"value":"v"})"}) {
        logLines.clear();
        ExternalInterface::toNative(bad);
        EXPECT_TRUE(loggedPrefix("ERROR:ExternalInterface: message without string functionName and value")) << bad;
    }
    // A refused message is logged with its secrets masked, whether it parses or not.
    for (const char* bad : {R"({"functionName":"__login","value":{"token":"tk-31"}})",
                            R"({"functionName":"__login","password":"pw-32")",
                            R"({"functionName":"__pay","value":"{\"sign\":\"sg-33\"")"}) {
        // Each refused message logs exactly one line with "***" in its place, whether the secret
        // sits in an object value, in text that does not parse, or inside an escaped string value.
        logLines.clear();
        ExternalInterface::toNative(bad);
        ASSERT_EQ(logLines.size(), 1u) << bad;
        EXPECT_NE(logLines[0].find("***"), std::string::npos) << logLines[0];
        for (const char* secret : {"tk-31", "pw-32", "sg-33"})
            EXPECT_EQ(logLines[0].find(secret), std::string::npos) << logLines[0];
    }
    // None of the refused messages queued anything, and none of them posted a notification.
    turnMainQueue();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(notes.empty());  // unknown names post no notification

    // A text nested a million levels deep (whole, or as the value) is refused with the same
    // line, which shows its start; the process is there for the next message.
    record("__next");
    // The first text is 1000000 bytes, so its line must contain "(1000000 bytes)" while staying
    // under 400 characters.
    for (const std::string& deep :
         {std::string(1000000, '['), R"({"functionName":"__next","value":)" + std::string(1000000, '[')}) {
        logLines.clear();
        ExternalInterface::toNative(deep);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_TRUE(loggedPrefix("ERROR:ExternalInterface: message without string functionName and value"));
        EXPECT_LT(logLines[0].size(), 400u);
        EXPECT_NE(logLines[0].find("(" + std::to_string(deep.size()) + " bytes)"), std::string::npos)
            << logLines[0];
    }
    // A well-formed message after the refusals is still dispatched.
    ExternalInterface::toNative(R"({"functionName":"__next","value":"after"})");
    turnMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{"__next=after"}));
}

// Clearing posts "reset||" and forgets every name, yet the call queued before it still reaches the
// handler it captured.
TEST_F(ExternalInterfaceTest, ClearHandlersForgetsEveryName) {
    record("__login");
    ExternalInterface::callNative("__login", "queued");  // a queued call still runs
    ExternalInterface::clearHandlers();
    EXPECT_EQ(notes.back(), "reset||");
    ExternalInterface::callNative("__login", "after");
    EXPECT_TRUE(logged("WARNING:__login is not found."));
    turnMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{"__login=queued"}));
}

// callJS posts its "calljs" notification at once, but script sees the message only when the task
// manager's main-thread callbacks run. The value is carried as a JSON string inside the
// functionName/value object.
TEST_F(ExternalInterfaceTest, HostMessageReachesScriptOnTheNextDrain) {
    ExternalInterface::callJS("__pay", "{\"code\":0}", &host);
    EXPECT_EQ(notes, (std::vector<std::string>{"calljs|__pay|{\"code\":0}"}));
    turnMainQueue();
    EXPECT_EQ(received(), "");  // not inside the host's call, nor on the main queue
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(received(), R"({"functionName":"__pay","value":"{\"code\":0}"})");
}

// The post from another thread is delivered by the drain on the test's thread after the join.
TEST_F(ExternalInterfaceTest, HostMessageFromAnotherThread) {
    std::thread other([this] { ExternalInterface::callJS("__clipboard_rs", "{\"code\":0}", &host); });
    other.join();
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(received(), R"({"functionName":"__clipboard_rs","value":"{\"code\":0}"})");
}

TEST_F(ExternalInterfaceTest, HostMessageForARuntimeThatHasEndedIsDropped) {
    // The host's thread read the player's runtime, a reload ended it and made the next one,
    // and only then did the post land, in the next runtime's queue: the drain must not reach
    // into the runtime that has gone.
    struct EndedRuntime : nimbo::ScriptEngineHost {
        // The comma expressions count each call into the ended host and then return the usual
        // false or null; the drain must leave the count at zero.
        mutable int touched = 0;
        bool isDebug() const override { return ++touched, false; }
        nimbo::CoreObject* nimboNative() const override { return ++touched, nullptr; }
    } ended;
    // Unlike `host`, `ended` is never set as the current runtime, so the drain logs the
    // unregistered warning and calls nothing on it.
    ExternalInterface::callJS("__pay", "{\"code\":0}", &ended);
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(ended.touched, 0);
    EXPECT_EQ(received(), "");  // nor is it the next game's message
    EXPECT_TRUE(logged("WARNING:ExternalInterface is unregistered"));
}

TEST_F(ExternalInterfaceTest, MessageWithoutNimboNativeIsDropped) {
    nimbo::ScriptEngineHost bare;  // a runtime whose script engine has not made nimbo_native
    // The warning is logged within the call, without a drain; a null host delivers nothing either.
    ExternalInterface::toJS("x", "y", &bare);
    EXPECT_TRUE(logged("WARNING:ExternalInterface is unregistered"));
    ExternalInterface::toJS("x", "y", nullptr);
    EXPECT_EQ(received(), "");
}

TEST_F(ExternalInterfaceTest, GlobalEventText) {
    // These reach script without a drain. A null data omits the "data" key, and data text is
    // inserted as raw JSON after a "cmd" written with a space after its colon.
    ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
    ExternalInterface::sendGlobalEvent("AccelerometerChange", R"({"x":0.5,"y":-1,"z":0})");
    EXPECT_EQ(received(),
              R"({"functionName":"RTGlobalEvent","value":"{\"cmd\": \"AudioInterruptionBegin\"}"})"
              "\n"
              R"({"functionName":"RTGlobalEvent","value":"{\"cmd\": \"AccelerometerChange\",\"data\":{\"x\":0.5,\"y\":-1,\"z\":0}}"})");
    // globalEventText builds the same inner text that sendGlobalEvent wraps, without sending it.
    EXPECT_EQ(ExternalInterface::globalEventText("AudioInterruptionEnd", nullptr), R"({"cmd": "AudioInterruptionEnd"})");
}

TEST_F(ExternalInterfaceTest, RuntimeEventsForTheHost) {
    record("@onState");
    record("@onError");
    record("@onJSError");
    // reportState wraps its text as {"state":...}. reportLoadError adds "error":"load", keeps url
    // as given (string or object), turns code into a string and drops other keys. The null report
    // yields no call, so four calls arrive, and reportJSError's text passes unchanged.
    ExternalInterface::reportState("running");
    ExternalInterface::reportLoadError(R"({"url":"http://game.test/js/main.js","code":404})");
    ExternalInterface::reportLoadError(R"({"url":{"k":[1]},"code":-1001,"extra":true})");
    ExternalInterface::reportLoadError(nullptr);
    ExternalInterface::reportJSError("TypeError: x is undefined");
    turnMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(@onState={"state":"running"})",
                         R"(@onError={"error":"load","url":"http://game.test/js/main.js","code":"404"})",
                         R"(@onError={"error":"load","url":{"k":[1]},"code":"-1001"})",
                         "@onJSError=TypeError: x is undefined",
                     }));
}

TEST_F(ExternalInterfaceTest, DebugRuntimeLogsBothDirections) {
    // Debug lines appear only with a debug host and the Debug level; the level is restored before
    // the checks so a failure cannot leave it raised for later tests.
    host.debug = true;
    int previous = nimbo::Log::level();
    nimbo::Log::setLevel(nimbo::Log::Debug);
    record("__login");
    ExternalInterface::toNative(R"({"functionName":"__login","value":"v"})");
    ExternalInterface::toJS("__login", "{}", &host);
    nimbo::Log::setLevel(previous);
    EXPECT_TRUE(logged("INFO:External: ToNative -> __login(v)"));
    EXPECT_TRUE(logged("INFO:External: ToJS -> __login({})"));
}

TEST_F(ExternalInterfaceTest, DebugLogLinesHideSecrets) {
    host.debug = true;
    int previous = nimbo::Log::level();
    nimbo::Log::setLevel(nimbo::Log::Debug);
    record("__onLogin");
    ExternalInterface::toNative(R"({"functionName":"__onLogin","value":"{\"token\":\"t0k\",\"uid\":7}"})");
    ExternalInterface::toJS("__onLogin", R"({"code":0,"sign":"abc123","password":"pw"})", &host);
    nimbo::Log::setLevel(previous);
    // In the ToNative line the hidden value shows its length, "***(3)" for a three-character
    // token. In the ToJS line it is plain "***", and the expected keys come out in sorted order.
    EXPECT_TRUE(logged(R"j(INFO:External: ToNative -> __onLogin({"token":"***(3)","uid":7}))j"));
    EXPECT_TRUE(logged(R"(INFO:External: ToJS -> __onLogin({"code":0,"password":"***","sign":"***"}))"));
}

}  // namespace
