// App start: the launch wait, the network-permission wait with its alert and failure
// screen, the game's start at the first accessible network, lifecycle forwarding and the
// restart on "EventDidFinishLaunch".
#include "AppShellFixture.h"
#include "app/AppDelegate.h"
#include "platform/foundation/AppHome.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace apptest {
namespace {

using app::AppDelegate;
using app::NimboController;
using State = net::NetworkPermissionMonitor::State;

class AppDelegateTest : public AppShellTest {
protected:
    void launch(State permission) {
        net::NetworkPermissionMonitor::shared().setSimulatedState(permission);
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        double before = clock->now();
        EXPECT_TRUE(ui::Application::shared().launch());
        // The launch held the main thread for 3 s of the clock before anything ran.
        EXPECT_DOUBLE_EQ(clock->now() - before, AppDelegate::kLaunchWait);
        drain();
    }
    void setPermission(State permission) {
        net::NetworkPermissionMonitor::shared().setSimulatedState(permission);
        drain();
    }
    // Cancels the permission alert on screen as the user would.
    void cancelPermissionAlert() {
        ASSERT_TRUE(driver.tapText("取消")) << driver.dump();
        drain();
    }
    int permissionAlertsShown() const {
        int n = 0;
        for (const auto& entry : ui::AlertRecorder::shared().shown()) n += entry.title == "网络权限受限";
        return n;
    }
    int configRequests() const { return server.hitCount(kConfigPath); }
    bool waitForStart() { return waitFor([&] { return gameStartedOn(gameUrl()); }); }

    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, AccessibleNetworkStartsTheGameOnce) {
    launch(State::Accessible);
    ASSERT_TRUE(waitForStart()) << logDump();
    EXPECT_TRUE(delegate->isPlatformInited());
    EXPECT_EQ(delegate->window(), NimboController::shareInstance().window());
    // The app's engine settings reach the runtime.
    EXPECT_EQ(nimbo::RuntimeOptions::getString("preloadPath"), foundation::AppHome::documents() + "/game/");
    EXPECT_STREQ(nimbo::RuntimeOptions::get("nativeRender"), "YES");
    EXPECT_STREQ(nimbo::RuntimeOptions::get("loadingTimeout"), "0");
    // The root controller carries the engine's view, without upside-down portrait.
    auto root = NimboController::shareInstance().viewController();
    EXPECT_EQ(root->view(), NimboController::shareInstance().nimboNative()->createEAGLView());
    EXPECT_EQ(root->supportedInterfaceOrientations(), 26u);
    // A second report, and a change to restricted, are ignored once the game started.
    setPermission(State::Unknown);
    setPermission(State::Accessible);
    setPermission(State::Restricted);
    EXPECT_EQ(configRequests(), 1);
    EXPECT_FALSE(delegate->isPlatformFailed());
    EXPECT_EQ(permissionAlertsShown(), 1);  // the monitor's own alert; the game goes on
}

TEST_F(AppDelegateTest, CancelAccessibleCancelShowsTheFailureScreenOnceAndTheGameStarts) {
    launch(State::Restricted);
    EXPECT_EQ(permissionAlertsShown(), 1);
    cancelPermissionAlert();
    auto failed = visibleLabels(NimboController::kFailedLabelTag);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->text(), localized("failedstr"));
    EXPECT_EQ(configRequests(), 0);

    setPermission(State::Accessible);
    ASSERT_TRUE(waitForStart()) << logDump();
    EXPECT_TRUE(visibleLabels(NimboController::kFailedLabelTag).empty());
    EXPECT_EQ(visibleLabels(NimboController::kLoadingLabelTag).size(), 1u);

    setPermission(State::Restricted);
    cancelPermissionAlert();
    EXPECT_EQ(permissionAlertsShown(), 2);
    EXPECT_TRUE(visibleLabels(NimboController::kFailedLabelTag).empty());
    EXPECT_EQ(configRequests(), 1);
}

TEST_F(AppDelegateTest, CancelAfterTheStartLeavesNothingOverTheGameOnceItLogsIn) {
    launch(State::Accessible);
    ASSERT_TRUE(waitForStart());
    setPermission(State::Restricted);
    cancelPermissionAlert();
    // The failure screen takes the loading screen's place.
    EXPECT_EQ(visibleLabels(NimboController::kFailedLabelTag).size(), 1u);
    EXPECT_TRUE(visibleLabels(NimboController::kLoadingLabelTag).empty());

    nimbo::ExternalInterface::callNative("__login", "{}");
    drain();
    advance(1.7);
    EXPECT_TRUE(visibleLabels(NimboController::kFailedLabelTag).empty()) << driver.dump();
    EXPECT_TRUE(visibleLabels(NimboController::kLoadingLabelTag).empty()) << driver.dump();
    EXPECT_EQ(NimboController::shareInstance().launchScreen(), nullptr);
}

TEST_F(AppDelegateTest, ForegroundBeforeTheStartRepeatsTheAlertOnlyWhileRestricted) {
    launch(State::Restricted);
    auto& application = ui::Application::shared();
    // An alert still open is not shown again over itself.
    application.enterBackground();
    application.enterForeground();
    drain();
    EXPECT_EQ(permissionAlertsShown(), 1);
    cancelPermissionAlert();
    application.enterBackground();
    application.enterForeground();
    drain();
    EXPECT_EQ(permissionAlertsShown(), 2);
    cancelPermissionAlert();

    net::NetworkPermissionMonitor::shared().setSimulatedState(State::Accessible);
    application.enterBackground();
    // The state changes while the app is away; coming back finds it accessible.
    drain();
    ASSERT_TRUE(waitForStart());
    application.enterForeground();
    drain();
    EXPECT_EQ(permissionAlertsShown(), 2);
}

TEST_F(AppDelegateTest, EveryRestartEventRestartsTheGame) {
    launch(State::Accessible);
    ASSERT_TRUE(waitForStart());
    auto first = NimboController::shareInstance().nimboNative();
    for (const char* data : {"true", "false"}) {
        int requests = configRequests();
        nimbo::RuntimeOptions::clear();
        app::Event::shareInstance().callEventListener(AppDelegate::kRestartEvent, foundation::Value(data));
        EXPECT_EQ(first->player(), nullptr);
        ASSERT_TRUE(waitForStart()) << data;
        EXPECT_EQ(configRequests(), requests + 1);
        EXPECT_NE(NimboController::shareInstance().nimboNative(), first);
        EXPECT_EQ(visibleLabels(NimboController::kLoadingLabelTag).size(), 1u);
        first = NimboController::shareInstance().nimboNative();
    }
    // The game's logout reaches the same restart through the bridge.
    int requests = configRequests();
    nimbo::ExternalInterface::callNative("__logout", "");
    drain();
    ASSERT_TRUE(waitFor([&] { return configRequests() == requests + 1; }));
}

TEST_F(AppDelegateTest, PauseAndResumeReachTheGameOnlyAfterItStarted) {
    launch(State::Restricted);
    auto& application = ui::Application::shared();
    application.enterBackground();  // no engine yet: nothing to pause
    application.enterForeground();
    drain();
    cancelPermissionAlert();
    setPermission(State::Accessible);
    ASSERT_TRUE(waitForStart());
    auto* runtime = NimboController::shareInstance().nimboNative()->player()->getContext();
    ASSERT_NE(runtime, nullptr);
    application.enterBackground();
    EXPECT_FALSE(runtime->running);
    application.enterForeground();
    EXPECT_TRUE(runtime->running);
    // Opened URLs go through the publisher SDK to the channel SDK, which takes them all.
    EXPECT_TRUE(application.openURL("VortaAliPayScheme100://safepay/?result=1"));
}

}  // namespace
}  // namespace apptest
