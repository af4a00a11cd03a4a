// The engine facade and the runtime options: typed reads, the options the start writes,
// the calls that wait for the start, and a new facade after a destroy.
#include "AppShellFixture.h"
#include "platform/net/NetworkReachability.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace apptest {
namespace {

using nimbo::NimboNativeIOS;
using nimbo::RuntimeOptions;

// Holds the facade a test made, so TearDown can destroy it before the base fixture resets the
// shared state.
class FacadeTest : public AppShellTest {
protected:
    void TearDown() override {
        if (facade) facade->destroy();
        facade.reset();
        AppShellTest::TearDown();
    }
    std::shared_ptr<NimboNativeIOS> makeFacade() {
        facade = std::make_shared<NimboNativeIOS>();
        return facade;
    }
    std::shared_ptr<NimboNativeIOS> facade;
};

// getBool is true only for yes or true in any case and for exactly 1, so 2, on, 01 and the empty
// string are false. getInt reads a leading signed integer after spaces: " 12ab" gives 12, +3x
// gives 3, and abc or an empty value give 0, not the default. Only an absent key returns the
// default, which is 7 for getInt and true for getBool here, since !c.value is true only then.
TEST(RuntimeOptionsTest, TypedReads) {
    RuntimeOptions::clear();
    struct Case {
        const char* value;  // null: absent
        bool boolean;       // getBool with the default false (true for an absent key)
        int integer;        // getInt with the default 7
    };
    const Case cases[] = {
        {nullptr, true, 7}, {"YES", true, 0},  {"yes", true, 0},   {"TRUE", true, 0},   {"tRuE", true, 0},
        {"1", true, 1},     {"2", false, 2},   {"NO", false, 0},   {"on", false, 0},    {"", false, 0},
        {" 12ab", false, 12}, {"-40", false, -40}, {"+3x", false, 3}, {"abc", false, 0}, {"01", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        RuntimeOptions::clear();
        if (c.value) RuntimeOptions::set("k", c.value);
        EXPECT_EQ(RuntimeOptions::getBool("k", !c.value), c.boolean);
        EXPECT_EQ(RuntimeOptions::getInt("k", 7), c.integer);
        if (c.value) EXPECT_STREQ(RuntimeOptions::get("k"), c.value);
        else EXPECT_EQ(RuntimeOptions::get("k"), nullptr);
    }
    RuntimeOptions::clear();
}

// Each row's config is applied before startGame. fpsLogTime 5 becomes fps.logTime 5,
// disableNativeRender true becomes nativeRender NO, loadingTimeout 5 becomes 5000, and
// transparentGameView becomes 1.
TEST_F(FacadeTest, StartGameWritesTheOptionTable) {
    struct Case {
        const char* name;
        std::function<void(nimbo::NimboNativeConfig&)> configure;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"defaults", [](nimbo::NimboNativeConfig&) {},
         {{"fps.logTime", "30"}, {"nativeRender", "YES"}, {"nativeGLBatch", "NO"}, {"loadingTimeout", "0"},
          {"preloadPath", ""}, {"transparent", "0"}}},
        {"every setting changed",
         [](nimbo::NimboNativeConfig& c) {
             c.fpsLogTime = 5;
             c.disableNativeRender = true;
             c.enableGLBatch = true;
             c.loadingTimeout = 5;
             c.preloadPath = "/pre/game/";
             c.transparentGameView = true;
         },
         {{"fps.logTime", "5"}, {"nativeRender", "NO"}, {"nativeGLBatch", "YES"}, {"loadingTimeout", "5000"},
          {"preloadPath", "/pre/game/"}, {"transparent", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeOptions::clear();
        makeFacade();
        c.configure(facade->config());
        // An Entry set beforehand is replaced by the URL given to startGame, while runtime.mode,
        // set the same way, is kept.
        facade->setOption("Entry", "http://overwritten.test/");
        facade->setOption("runtime.mode", "0");
        facade->startGame("http://127.0.0.1:1/game/index.html");
        EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://127.0.0.1:1/game/index.html");
        EXPECT_STREQ(RuntimeOptions::get("runtime.mode"), "0");
        for (const auto& [key, value] : c.expected) EXPECT_STREQ(RuntimeOptions::get(key), value.c_str()) << key;
        EXPECT_TRUE(facade->gameStarted());

        // A second start is ignored.
        facade->startGame("http://127.0.0.1:1/other.html");
        EXPECT_STREQ(RuntimeOptions::get("Entry"), "http://127.0.0.1:1/game/index.html");
        facade->destroy();
        // The destroy emptied the map; the next facade fills it again.
        EXPECT_EQ(RuntimeOptions::get("Entry"), nullptr);
    }
}

// Before the start, pause and resume leave the context not running, and a call to the game sends
// no notification. That call is not delivered later either: after the start and one more call, the
// count is only 1. Registering host handlers and reading the version need no start.
TEST_F(FacadeTest, CallsBeforeTheStartWaitForIt) {
    makeFacade();
    auto* runtime = facade->player()->getContext();
    ASSERT_NE(runtime, nullptr);
    facade->pause();
    facade->resume();
    EXPECT_FALSE(runtime->running);
    int notes = 0;
    foundation::NotificationCenter::defaultCenter().addObserver(
        nimbo::ExternalInterface::kNotification, nullptr, [&](const foundation::Notification& n) {
            if (n.userInfo["op"].stringValue() == "calljs") ++notes;
        });
    facade->callExternalInterface("__pay", "{}");
    EXPECT_EQ(notes, 0);
    // Host handlers may be registered before the start.
    facade->setExternalInterface("__early", [](const std::string&) {});
    EXPECT_TRUE(nimbo::ExternalInterface::hasHandler("__early"));
    EXPECT_EQ(NimboNativeIOS::getRuntimeVersion(), "1.1.1");

    facade->startGame("http://127.0.0.1:1/index.html");
    facade->callExternalInterface("__pay", "{}");
    EXPECT_EQ(notes, 1);
    facade->pause();
    // Even after the start, pause leaves the context not running.
    EXPECT_FALSE(facade->player()->getContext()->running);
}

// The first facade finds no window, so it makes one: key, with a clear background, the status bar
// hidden, and the given controller as root.
TEST_F(FacadeTest, ViewControllerGoesIntoANewClearWindowOrTheExistingOne) {
    makeFacade();
    auto root = ui::make<ui::ViewController>();
    root->setView(facade->createEAGLView());
    ASSERT_TRUE(facade->initWithViewController(root));
    ASSERT_NE(facade->window(), nullptr);
    EXPECT_EQ(facade->window()->rootViewController(), root);
    EXPECT_TRUE(facade->window()->isKeyWindow());
    EXPECT_TRUE(facade->window()->backgroundColor().isClear());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(facade->player()->getViewController(), root);

    // With a window present, a controller without one keeps that window's root.
    auto second = std::make_shared<NimboNativeIOS>();
    auto other = ui::make<ui::ViewController>();
    ASSERT_TRUE(second->initWithViewController(other));
    // A facade that finds a window makes none and leaves that window's root alone, yet still
    // reports its own controller as root.
    EXPECT_EQ(second->window(), nullptr);
    EXPECT_EQ(facade->window()->rootViewController(), root);
    EXPECT_EQ(second->getRootViewController(), other);
}

// Each fixed status is followed by drain, so any main-queue work the change queued runs before the
// next one. WiFi is set before the facade exists, so its first state reads ReachableViaWiFi.
TEST_F(FacadeTest, NetworkStateChangesReachTheHostBlock) {
    using Status = net::NetworkReachability::Status;
    net::NetworkReachability::useFixedStatus(Status::ReachableViaWiFi);
    drain();
    makeFacade();
    EXPECT_EQ(facade->getNetworkState(), "ReachableViaWiFi");
    std::vector<std::string> states;
    facade->setNetworkStatusChangeCallback([&](const std::string& state) { states.push_back(state); });
    // The repeated NotReachable yields only one callback, so the block hears changes, not every
    // report.
    for (Status status : {Status::NotReachable, Status::NotReachable, Status::ReachableViaWWAN}) {
        net::NetworkReachability::useFixedStatus(status);
        drain();
    }
    net::NetworkReachability::useSystemStatus();
    EXPECT_EQ(states, (std::vector<std::string>{"NotReachable", "ReachableViaWWAN"}));
    // The block goes with its facade.
    facade->destroy();
    facade.reset();
    // After destroy and reset, this change to WiFi reaches no block, so the count stays at 2.
    net::NetworkReachability::useFixedStatus(Status::ReachableViaWiFi);
    drain();
    net::NetworkReachability::useSystemStatus();
    EXPECT_EQ(states.size(), 2u);
}

}  // namespace
}  // namespace apptest
