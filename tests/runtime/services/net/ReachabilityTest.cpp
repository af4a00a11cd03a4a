// Network state: the status from platform flags, change callbacks only on a change of
// status, and the player's status text.
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/NetworkReachability.h"
#include "runtime/services/net/Reachability.h"
#include "support/ManualTime.h"

using namespace nimbo;
using R = net::NetworkReachability;

namespace {

// Each row pairs platform flags with the status they must map to. kReachable alone is WiFi and
// kIsWWAN makes it WWAN. kConnectionRequired makes it NotReachable unless on-demand or on-traffic
// is also set. kInterventionRequired with kConnectionRequired makes it NotReachable again.
TEST(ReachabilityStatus, FromFlags) {
    struct Case {
        unsigned flags;
        int status;
    } cases[] = {
        {0, Reachability::NotReachable},
        {R::kConnectionOnDemand | R::kIsWWAN, Reachability::NotReachable},
        {R::kReachable | R::kIsWWAN, Reachability::ReachableViaWWAN},
        {R::kReachable | R::kIsWWAN | R::kConnectionRequired, Reachability::ReachableViaWWAN},
        {R::kReachable, Reachability::ReachableViaWiFi},
        {R::kReachable | R::kIsDirect | R::kIsLocalAddress, Reachability::ReachableViaWiFi},
        {R::kReachable | R::kConnectionRequired, Reachability::NotReachable},
        {R::kReachable | R::kConnectionRequired | R::kConnectionOnTraffic, Reachability::ReachableViaWiFi},
        {R::kReachable | R::kConnectionRequired | R::kConnectionOnDemand, Reachability::ReachableViaWiFi},
        {R::kReachable | R::kConnectionRequired | R::kConnectionOnDemand | R::kInterventionRequired,
         Reachability::NotReachable},
        {R::kReachable | R::kConnectionOnDemand | R::kInterventionRequired, Reachability::ReachableViaWiFi},
    };
    // The flags are printed in hex on failure, which tells the failing row apart.
    for (const auto& c : cases) EXPECT_EQ(Reachability::statusForFlags(c.flags), c.status) << std::hex << c.flags;
    EXPECT_STREQ(Reachability::statusName(0), "NotReachable");
    EXPECT_STREQ(Reachability::statusName(1), "ReachableViaWWAN");
    EXPECT_STREQ(Reachability::statusName(2), "ReachableViaWiFi");
    // Any number outside the three statuses is named "Error".
    EXPECT_STREQ(Reachability::statusName(7), "Error");
}

class ReachabilityTest : public testsupport::ManualTimeTest {
protected:
    void TearDown() override {
        // The callback and the fixed status are process-wide, so both are reset here, or they
        // would reach later tests.
        Reachability::setStatusCallback(nullptr);
        R::useSystemStatus();
        testsupport::ManualTimeTest::TearDown();
    }
    // One pass of the main run loop is what carries a status set by useFixedStatus to the callback
    // here.
    void drain() { foundation::RunLoop::main().runOnce(); }
};

TEST_F(ReachabilityTest, ListenerMakesOneMonitorThatReportsStatusChanges) {
    R::useFixedStatus(R::Status::ReachableViaWiFi);
    NetworkStateListener listener;
    Reachability* first = Reachability::instance();
    ASSERT_NE(first, nullptr);
    NetworkStateListener another;
    // A second listener gets the same instance, not a new monitor.
    EXPECT_EQ(Reachability::instance(), first);
    // The instance may come from an earlier test: bring it to a known status.
    first->flagsChanged(R::kReachable);
    EXPECT_EQ(Reachability::currentStatus(), Reachability::ReachableViaWiFi);

    std::vector<int> seen;
    Reachability::setStatusCallback([&](int status) { seen.push_back(status); });
    // Per the table above, kReachable with kIsDirect still maps to WiFi, so no callback fires.
    first->flagsChanged(R::kReachable | R::kIsDirect);  // flags change, status does not
    EXPECT_TRUE(seen.empty());
    R::useFixedStatus(R::Status::NotReachable);
    drain();
    R::useFixedStatus(R::Status::ReachableViaWWAN);
    drain();
    // Each status change is heard exactly once, in the order it happened.
    EXPECT_EQ(seen, (std::vector<int>{Reachability::NotReachable, Reachability::ReachableViaWWAN}));
    EXPECT_EQ(Reachability::currentStatus(), Reachability::ReachableViaWWAN);
}

}  // namespace
