#pragma once
// Network reachability in the phone platform's style: flags for "the internet" (the
// zero address), read from the system (Linux routes and interfaces) or fixed by the
// settings, and a change callback on the main run loop that runs only when the flags
// change. A service root on loopback counts as reachable even without a route out,
// so the dev server setup works on a machine without a network.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    using Flags = std::uint32_t;
    static constexpr Flags kTransientConnection = 1u << 0;
    static constexpr Flags kReachable = 1u << 1;
    static constexpr Flags kConnectionRequired = 1u << 2;
    static constexpr Flags kConnectionOnTraffic = 1u << 3;
    static constexpr Flags kInterventionRequired = 1u << 4;
    static constexpr Flags kConnectionOnDemand = 1u << 5;
    static constexpr Flags kIsLocalAddress = 1u << 16;
    static constexpr Flags kIsDirect = 1u << 17;
    static constexpr Flags kIsWWAN = 1u << 18;

    enum class Status { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    // A monitor for the internet at large.
    static std::shared_ptr<NetworkReachability> forInternet();
    ~NetworkReachability();

    // The current flags; false when they cannot be read.
    bool getFlags(Flags& flags) const;
    // Watches for changes (replacing an earlier callback; null stops watching). The
    // callback runs on the main run loop with the new flags, only when they changed.
    void setCallback(std::function<void(Flags flags)> callback);

    // Backends. System: flags from routes and interfaces, checked every poll interval
    // of the clock while someone watches. Fixed: the given status until changed; a
    // change is reported to the watchers at once. NotReachable also makes URL loading
    // fail with -1009, as on a device without a network.
    static void useSystemStatus();
    static void useFixedStatus(Status status);
    static bool isFixed();
    // The root URL of the app's services; a loopback host counts as reachable.
    static void setServiceRoot(const std::string& url);
    static void setPollInterval(double seconds);
    // Flags of the backend in force.
    static Flags currentFlags();
    // Re-reads the flags and reports changes now (tests; the poll timer does this).
    static void checkNow();

    static bool isReachable(Flags flags) { return (flags & kReachable) != 0; }

private:
    NetworkReachability() = default;
    friend struct ReachabilityRegistry;
    std::function<void(Flags)> callback_;
    Flags lastFlags_ = 0;
    bool watching_ = false;
};

}  // namespace net
