/*
 * Reads the network keys from the shared settings once and hands each to its component. The
 * service root and the reachability backend go to NetworkReachability, the simulated permission
 * state to NetworkPermissionMonitor, and an extra certificate authority file to TlsTrust.
 */
#include "platform/net/NetworkSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkPermissionMonitor.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/TlsTrust.h"

namespace net {

void applyNetworkSettings() {
    auto& settings = foundation::Settings::shared();
    NetworkReachability::setServiceRoot(settings.string("gameConfig.serviceRoot"));

    std::string reachability = settings.string("network.reachability", "system");
    if (reachability == "wifi") NetworkReachability::useFixedStatus(NetworkReachability::Status::ReachableViaWiFi);
    else if (reachability == "wwan") NetworkReachability::useFixedStatus(NetworkReachability::Status::ReachableViaWWAN);
    else if (reachability == "none") NetworkReachability::useFixedStatus(NetworkReachability::Status::NotReachable);
    else {
        // Any value other than the three fixed ones falls back to the system backend. The
        // comparison is case-sensitive, so "WiFi" logs a warning and uses the system flags;
        // "system" itself is not logged.
        if (reachability != "system")
            foundation::logf(foundation::LogLevel::Warning, "net", "unknown network.reachability \"%s\"; using system",
                             reachability.c_str());
        NetworkReachability::useSystemStatus();
    }

    std::string permission = settings.string("network.permission", "accessible");
    auto& monitor = NetworkPermissionMonitor::shared();
    // Any other permission value, including a misspelled one, becomes Accessible without a
    // warning, unlike the reachability key.
    if (permission == "restricted") monitor.setSimulatedState(NetworkPermissionMonitor::State::Restricted);
    else if (permission == "unknown") monitor.setSimulatedState(NetworkPermissionMonitor::State::Unknown);
    else monitor.setSimulatedState(NetworkPermissionMonitor::State::Accessible);

    std::string ca = settings.string("network.extraCAFile");
    // An empty value makes no call, so an extra file set earlier stays in force rather than being
    // cleared.
    if (!ca.empty()) TlsTrust::setExtraCertificateFile(ca);
}

}  // namespace net
