#pragma once
// The runtime's view of the network: one process-wide monitor of the internet's
// reachability (the zero address), made by the first NetworkStateListener and kept for the
// process. Its status is 0 not reachable, 1 reachable over the cellular network, 2 over
// Wi-Fi; a change of status (not of flags alone) calls the one status callback on the
// main run loop. Main thread only; the status is read without a lock.
#include <functional>
#include <memory>

namespace net {
class NetworkReachability;
}

namespace nimbo {

class Reachability {
public:
    enum Status { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using StatusCallback = std::function<void(int status)>;

    // The instance, or null before the first NetworkStateListener.
    static Reachability* instance();
    // The current status; the instance must exist.
    static int currentStatus();
    // Replaces the callback when the instance exists.
    static void setStatusCallback(StatusCallback callback);
    // The status of a set of platform reachability flags; writes the flags to the log.
    static int statusForFlags(unsigned flags);
    // "NotReachable", "ReachableViaWWAN", "ReachableViaWiFi", or "Error" for other values.
    static const char* statusName(int status);

    int status() const { return status_; }
    // A flag change from the platform: stores a new status and calls the callback.
    void flagsChanged(unsigned flags);

private:
    friend class NetworkStateListener;
    Reachability();

    StatusCallback callback_;
    int status_ = NotReachable;
    std::shared_ptr<net::NetworkReachability> reachability_;
};

// Made by the player when it starts; its construction creates the Reachability instance.
class NetworkStateListener {
public:
    NetworkStateListener();
    ~NetworkStateListener() = default;
    void attach() {}
};

}  // namespace nimbo
