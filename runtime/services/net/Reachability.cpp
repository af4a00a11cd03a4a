/*
 * Tracks whether the internet can be reached and reduces the platform's reachability flags to one
 * of three statuses. The single instance is created by the first NetworkStateListener and is never
 * deleted. The platform object reports flag changes through a callback set in the constructor.
 * Each change is passed through statusForFlags, and the status callback runs only when the
 * resulting status differs from the stored one.
 */
#include "runtime/services/net/Reachability.h"

#include "platform/net/NetworkReachability.h"
#include "runtime/core/foundation/Log.h"

namespace nimbo {

namespace {

Reachability* g_instance = nullptr;

}  // namespace

Reachability::Reachability() {
    callback_ = nullptr;
    reachability_ = net::NetworkReachability::forInternet();
    net::NetworkReachability::Flags flags = 0;
    // The starting status comes from the flags as they are now, or is NotReachable when the flags
    // cannot be read.
    status_ = reachability_->getFlags(flags) ? statusForFlags(flags) : NotReachable;
    // Changes arrive on the main run loop; the instance lives for the process.
    reachability_->setCallback([this](net::NetworkReachability::Flags changed) { flagsChanged(changed); });
}

Reachability* Reachability::instance() { return g_instance; }

// Before any listener exists, this returns NotReachable.
int Reachability::currentStatus() { return g_instance ? g_instance->status_ : NotReachable; }

void Reachability::setStatusCallback(StatusCallback callback) {
    // A callback set before the instance exists is dropped and is not kept for later.
    if (g_instance) g_instance->callback_ = std::move(callback);
}

int Reachability::statusForFlags(unsigned flags) {
    using R = net::NetworkReachability;
    auto letter = [flags](R::Flags bit, char c) { return (flags & bit) ? c : '-'; };
    // The log line shows each flag as its letter when set and '-' when clear, in a fixed order.
    Log::print(Log::Debug, "Reachability Flag Status: %c%c %c%c%c%c%c%c%c\n", letter(R::kIsWWAN, 'W'),
               letter(R::kReachable, 'R'), letter(R::kTransientConnection, 't'), letter(R::kConnectionRequired, 'c'),
               letter(R::kConnectionOnTraffic, 'C'), letter(R::kInterventionRequired, 'i'),
               letter(R::kConnectionOnDemand, 'D'), letter(R::kIsLocalAddress, 'l'), letter(R::kIsDirect, 'd'));
    if (!(flags & R::kReachable)) return NotReachable;
    if (flags & R::kIsWWAN) return ReachableViaWWAN;
    // Example: reachable with connection-required and connection-on-traffic set and no
    // intervention-required gives WiFi. Reachable with connection-required alone gives
    // NotReachable.
    if ((flags & (R::kConnectionOnTraffic | R::kConnectionOnDemand)) && !(flags & R::kInterventionRequired))
        return ReachableViaWiFi;
    return (flags & R::kConnectionRequired) ? NotReachable : ReachableViaWiFi;
}

const char* Reachability::statusName(int status) {
    switch (status) {
    case NotReachable: return "NotReachable";
    case ReachableViaWWAN: return "ReachableViaWWAN";
    case ReachableViaWiFi: return "ReachableViaWiFi";
    default: return "Error";
    }
}

void Reachability::flagsChanged(unsigned flags) {
    int status = statusForFlags(flags);
    // Flag changes that keep the same status do not call the callback.
    if (status == status_) return;
    status_ = status;
    if (callback_) callback_(status);
}

NetworkStateListener::NetworkStateListener() {
    // Only the first listener creates the instance; later listeners reuse it.
    if (!g_instance) g_instance = new Reachability();
}

}  // namespace nimbo
