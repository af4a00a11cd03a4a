/*
 * Tests the network-state pieces: NetworkReachability with a fixed or the system status, reporting
 * changes on the main run loop and failing URL loading when offline; NetworkPermissionMonitor's
 * notifications, alert presenter and cancel and settings blocks; the settings that choose
 * simulated states; and the monitor's system alert in the UI layer. Reachability and the
 * permission monitor are process-wide, so each fixture resets them in SetUp or TearDown. drain
 * runs one turn of the main run loop, the turn on which changes are delivered.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkPermissionMonitor.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/URLSession.h"
#include "support/ManualTime.h"

using namespace net;
using Flags = NetworkReachability::Flags;
using Status = NetworkReachability::Status;

namespace {

// Service root and fixed status are static, so they go back to their defaults after each test.
class ReachabilityTest : public testsupport::ManualTimeTest {
protected:
    void TearDown() override {
        NetworkReachability::useSystemStatus();
        NetworkReachability::setServiceRoot("");
        testsupport::ManualTimeTest::TearDown();
    }
    void drain() { foundation::RunLoop::main().runOnce(); }
};

// A callback fires only when the status differs from the last one reported. Registration counts as
// the first, so the unchanged first step adds none.
TEST_F(ReachabilityTest, FixedStatusReportsOnlyChanges) {
    NetworkReachability::useFixedStatus(Status::ReachableViaWiFi);
    auto reachability = NetworkReachability::forInternet();
    std::vector<Flags> seen;
    reachability->setCallback([&](Flags flags) {
        EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
        seen.push_back(flags);
    });
    // Each step applies a status and gives the total number of callbacks expected after it.
    struct Step {
        Status status;
        std::size_t callbacks;
    } steps[] = {
        {Status::ReachableViaWiFi, 0},  // same as at registration
        {Status::NotReachable, 1},
        {Status::NotReachable, 1},
        {Status::ReachableViaWWAN, 2},
        {Status::ReachableViaWiFi, 3},
    };
    for (const auto& step : steps) {
        NetworkReachability::useFixedStatus(step.status);
        drain();
        EXPECT_EQ(seen.size(), step.callbacks);
    }
    // NotReachable reports 0, WWAN reports reachable with the WWAN bit, and WiFi reports reachable
    // alone.
    EXPECT_EQ(seen, (std::vector<Flags>{0, NetworkReachability::kReachable | NetworkReachability::kIsWWAN,
                                        NetworkReachability::kReachable}));
    // After the callback is cleared a change reports nothing, and the count stays at 3.
    reachability->setCallback(nullptr);
    NetworkReachability::useFixedStatus(Status::NotReachable);
    drain();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ReachabilityTest, NoNetworkFailsUrlLoadingWithNotConnected) {
    NetworkReachability::useFixedStatus(Status::NotReachable);
    URLError error;
    bool done = false;
    // URL loading fails with NotConnectedToInternet, not CannotConnectToHost, so the reachability
    // check comes before any connection to port 1.
    auto session = URLSession::create({}, nullptr, foundation::dispatch::mainQueue());
    session->dataTask(URLRequest("http://127.0.0.1:1/"), [&](const std::string&, auto, const URLError& e) {
        error = e;
        done = true;
    })->resume();
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 5));
    EXPECT_EQ(error.code, URLErrorNotConnectedToInternet);
}

// Under the system status, a service root on loopback counts as reachable.
TEST_F(ReachabilityTest, SystemStatusCountsALoopbackServiceRoot) {
    NetworkReachability::useSystemStatus();
    NetworkReachability::setServiceRoot("http://127.0.0.1:8600");
    Flags flags = 0;
    ASSERT_TRUE(NetworkReachability::forInternet()->getFlags(flags));
    EXPECT_TRUE(NetworkReachability::isReachable(flags));

    // Polling an unchanged system reports nothing.
    auto reachability = NetworkReachability::forInternet();
    int calls = 0;
    reachability->setCallback([&](Flags) { ++calls; });
    // Ten seconds of manual time let any polling run; an unchanged system gives no callback.
    advance(10);
    EXPECT_EQ(calls, 0);
}

class PermissionMonitorTest : public testsupport::ManualTimeTest {
protected:
    // Resetting the shared monitor before and after each test keeps states and blocks from passing
    // between tests.
    void SetUp() override {
        testsupport::ManualTimeTest::SetUp();
        NetworkPermissionMonitor::shared().reset();
    }
    void TearDown() override {
        NetworkPermissionMonitor::shared().reset();
        testsupport::ManualTimeTest::TearDown();
    }
    void drain() { foundation::RunLoop::main().runOnce(); }
};

// States arrive as integers, 2 for Accessible and 3 for Restricted, on the turn after
// startMonitoring. Setting Accessible again posts nothing, and after stopMonitoring a change posts
// nothing.
TEST_F(PermissionMonitorTest, ReportsTheFirstStateAndEveryChange) {
    auto& monitor = NetworkPermissionMonitor::shared();
    std::vector<long> states;
    foundation::NotificationCenter::defaultCenter().addObserver(
        NetworkPermissionMonitor::kStateDidChangeNotification, nullptr, [&](const foundation::Notification& n) {
            EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
            states.push_back(n.userInfo["state"].asInteger());
        });
    monitor.startMonitoring();
    EXPECT_TRUE(states.empty());  // never inside the call
    drain();
    ASSERT_EQ(states, std::vector<long>{2});
    EXPECT_EQ(monitor.currentState(), NetworkPermissionMonitor::State::Accessible);
    monitor.setSimulatedState(NetworkPermissionMonitor::State::Accessible);
    drain();
    monitor.setSimulatedState(NetworkPermissionMonitor::State::Restricted);
    drain();
    EXPECT_EQ(states, (std::vector<long>{2, 3}));
    monitor.stopMonitoring();
    monitor.setSimulatedState(NetworkPermissionMonitor::State::Accessible);
    drain();
    EXPECT_EQ(states.size(), 2u);
}

// Runs twice: first with the alert disabled, where Restricted shows nothing; then, after reset,
// with the presenter and blocks set again and the alert enabled.
TEST_F(PermissionMonitorTest, RestrictedAlertOffersSettingsAndCancel) {
    auto& monitor = NetworkPermissionMonitor::shared();
    std::vector<NetworkPermissionMonitor::Alert> shown;
    monitor.setAlertPresenter([&](const NetworkPermissionMonitor::Alert& a) { shown.push_back(a); });
    int cancels = 0;
    int settingsOpened = 0;
    monitor.setCancelBlock([&] {
        EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
        ++cancels;
    });
    monitor.setOpenSettingsHandler([&] { ++settingsOpened; });
    monitor.setSimulatedState(NetworkPermissionMonitor::State::Restricted);

    // Without the alert enabled the state changes silently.
    monitor.startMonitoring();
    drain();
    EXPECT_TRUE(shown.empty());
    monitor.stopMonitoring();
    monitor.reset();
    monitor.setAlertPresenter([&](const NetworkPermissionMonitor::Alert& a) { shown.push_back(a); });
    monitor.setCancelBlock([&] { ++cancels; });
    monitor.setOpenSettingsHandler([&] { ++settingsOpened; });
    monitor.setSimulatedState(NetworkPermissionMonitor::State::Restricted);
    monitor.setAlertEnabled(true);
    monitor.startMonitoring();
    drain();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].title.empty());
    EXPECT_FALSE(shown[0].settingsButtonTitle.empty());
    EXPECT_FALSE(shown[0].cancelButtonTitle.empty());
    // The alert carries its own cancel and openSettings actions, which call the blocks given to
    // the monitor.
    shown[0].cancel();
    EXPECT_EQ(cancels, 1);
    shown[0].openSettings();
    EXPECT_EQ(settingsOpened, 1);
    // The alert can be shown again on demand, which adds a second one.
    monitor.showRestrictedAlert();
    EXPECT_EQ(shown.size(), 2u);
}

// "restricted" selects the Restricted permission, and "none" fixes reachability with flags 0.
// Setting empty Values and applying again gives Accessible and the system status back.
TEST_F(PermissionMonitorTest, SettingsChooseTheSimulatedStates) {
    auto& settings = foundation::Settings::shared();
    settings.set("network.permission", "restricted");
    settings.set("network.reachability", "none");
    applyNetworkSettings();
    EXPECT_EQ(NetworkPermissionMonitor::shared().simulatedState(), NetworkPermissionMonitor::State::Restricted);
    EXPECT_TRUE(NetworkReachability::isFixed());
    EXPECT_EQ(NetworkReachability::currentFlags(), 0u);
    settings.set("network.permission", foundation::Value());
    settings.set("network.reachability", foundation::Value());
    applyNetworkSettings();
    EXPECT_EQ(NetworkPermissionMonitor::shared().simulatedState(), NetworkPermissionMonitor::State::Accessible);
    EXPECT_FALSE(NetworkReachability::isFixed());
}

}  // namespace

#include "platform/ui/Alert.h"
#include "platform/ui/UiTest.h"

namespace {

// Clears the alert recorder on both sides so alerts shown by one test are not counted in the next.
class PermissionAlertTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        NetworkPermissionMonitor::shared().reset();
        ui::AlertRecorder::shared().clear();
    }
    void TearDown() override {
        NetworkPermissionMonitor::shared().reset();
        ui::AlertRecorder::shared().clear();
        uitest::UiTest::TearDown();
    }
};

// With the system alert, the monitor shows a ui::AlertController with two actions. Triggering the
// second action by its title runs the cancel block once and dismisses the alert.
TEST_F(PermissionAlertTest, SystemAlertCancelRunsTheCancelBlock) {
    auto window = makeWindow();
    auto& monitor = NetworkPermissionMonitor::shared();
    monitor.useSystemAlert();
    int cancels = 0;
    monitor.setCancelBlock([&] { ++cancels; });
    monitor.setAlertEnabled(true);
    monitor.setSimulatedState(NetworkPermissionMonitor::State::Restricted);
    monitor.startMonitoring();
    foundation::RunLoop::main().runOnce();
    auto alerts = ui::AlertRecorder::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(alerts[0]);
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_TRUE(alert->triggerAction(alert->actions()[1].title));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(ui::AlertRecorder::shared().visibleAlerts().empty());
}

}  // namespace
