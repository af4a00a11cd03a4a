#include "platform/net/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLSession.h"

namespace net {

// The process-wide backend choice and the watching monitors.
struct ReachabilityRegistry {
    std::mutex mutex;
    bool fixed = false;
    NetworkReachability::Status fixedStatus = NetworkReachability::Status::ReachableViaWiFi;
    std::string serviceHost;
    double pollInterval = 2.0;
    foundation::TimerId timer = 0;
    foundation::RunLoop* timerLoop = nullptr;
    std::vector<std::weak_ptr<NetworkReachability>> watchers;

    static ReachabilityRegistry& shared() {
        static ReachabilityRegistry* r = new ReachabilityRegistry();
        return *r;
    }

    // Re-reads the flags on the main run loop and calls the watchers whose flags changed.
    void notifyWatchers() {
        foundation::RunLoop::main().post([this] {
            NetworkReachability::Flags flags = NetworkReachability::currentFlags();
            std::vector<std::shared_ptr<NetworkReachability>> live;
            {
                std::lock_guard<std::mutex> lock(mutex);
                watchers.erase(std::remove_if(watchers.begin(), watchers.end(),
                                              [](const auto& w) { return w.expired(); }),
                               watchers.end());
                for (auto& w : watchers)
                    if (auto r = w.lock()) live.push_back(r);
            }
            for (auto& r : live) {
                if (!r->watching_ || r->lastFlags_ == flags) continue;
                r->lastFlags_ = flags;
                if (r->callback_) r->callback_(flags);
            }
        });
    }

    // The system backend polls while someone watches.
    void updateTimer() {
        std::lock_guard<std::mutex> lock(mutex);
        bool want = !fixed && !watchers.empty();
        foundation::RunLoop& loop = foundation::RunLoop::main();
        if (timer && (!want || timerLoop != &loop || !loop.hasTimer(timer))) {
            if (timerLoop == &loop) loop.cancelTimer(timer);
            timer = 0;
        }
        if (want && !timer) {
            timerLoop = &loop;
            timer = loop.addTimer(foundation::now() + pollInterval, pollInterval, [this] { notifyWatchers(); });
        }
    }
};

namespace {

bool isLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), ::tolower);
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1" || host == "[::1]";
}

std::string hostOfURL(const std::string& url) {
    auto start = url.find("://");
    std::string rest = start == std::string::npos ? url : url.substr(start + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

// Interfaces that are up, running and not loopback.
std::set<std::string> activeInterfaces() {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return names;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING)) names.insert(a->ifa_name);
    }
    freeifaddrs(list);
    return names;
}

// Interfaces that carry a default route (IPv4 or IPv6).
std::set<std::string> defaultRouteInterfaces() {
    std::set<std::string> names;
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream in(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        in >> iface >> destination >> gateway >> std::hex >> flags;
        if (destination == "00000000" && (flags & 1u)) names.insert(iface);
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        std::string f;
        while (in >> f) fields.push_back(f);
        if (fields.size() >= 10 && fields[0] == std::string(32, '0') && fields[1] == "00" && fields[9] != "lo") {
            unsigned long flags = std::stoul(fields[8], nullptr, 16);
            if (flags & 1u) names.insert(fields[9]);
        }
    }
    return names;
}

bool isWireless(const std::string& iface) {
    struct stat st;
    return ::stat(("/sys/class/net/" + iface + "/wireless").c_str(), &st) == 0;
}

bool isCellular(const std::string& iface) {
    return iface.rfind("wwan", 0) == 0 || iface.rfind("ppp", 0) == 0 || iface.rfind("rmnet", 0) == 0;
}

NetworkReachability::Flags systemFlags(const std::string& serviceHost) {
    std::set<std::string> active = activeInterfaces();
    bool anyWifi = false;
    bool anyCellular = false;
    bool anyOther = false;
    for (const auto& iface : defaultRouteInterfaces()) {
        if (!active.count(iface)) continue;
        if (isCellular(iface)) anyCellular = true;
        else if (isWireless(iface)) anyWifi = true;
        else anyOther = true;
    }
    if (anyWifi || anyOther) return NetworkReachability::kReachable;
    if (anyCellular) return NetworkReachability::kReachable | NetworkReachability::kIsWWAN;
    if (!serviceHost.empty() && isLoopbackHost(serviceHost))
        return NetworkReachability::kReachable | NetworkReachability::kIsLocalAddress | NetworkReachability::kIsDirect;
    return 0;
}

}  // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::forInternet() {
    return std::shared_ptr<NetworkReachability>(new NetworkReachability());
}

NetworkReachability::~NetworkReachability() = default;

bool NetworkReachability::getFlags(Flags& flags) const {
    flags = currentFlags();
    return true;
}

void NetworkReachability::setCallback(std::function<void(Flags)> callback) {
    auto& reg = ReachabilityRegistry::shared();
    callback_ = std::move(callback);
    if (callback_ && !watching_) {
        watching_ = true;
        lastFlags_ = currentFlags();
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.watchers.push_back(weak_from_this());
    } else if (!callback_ && watching_) {
        watching_ = false;
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto self = this;
        reg.watchers.erase(std::remove_if(reg.watchers.begin(), reg.watchers.end(),
                                          [self](const auto& w) {
                                              auto r = w.lock();
                                              return !r || r.get() == self;
                                          }),
                           reg.watchers.end());
    }
    reg.updateTimer();
}

NetworkReachability::Flags NetworkReachability::currentFlags() {
    auto& reg = ReachabilityRegistry::shared();
    std::string host;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        if (reg.fixed) {
            switch (reg.fixedStatus) {
            case Status::NotReachable: return 0;
            case Status::ReachableViaWWAN: return kReachable | kIsWWAN;
            case Status::ReachableViaWiFi: return kReachable;
            }
        }
        host = reg.serviceHost;
    }
    return systemFlags(host);
}

void NetworkReachability::useSystemStatus() {
    auto& reg = ReachabilityRegistry::shared();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.fixed = false;
    }
    URLSession::setNetworkAvailableCheck(nullptr);
    reg.updateTimer();
    reg.notifyWatchers();
}

void NetworkReachability::useFixedStatus(Status status) {
    auto& reg = ReachabilityRegistry::shared();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.fixed = true;
        reg.fixedStatus = status;
    }
    if (status == Status::NotReachable) {
        URLSession::setNetworkAvailableCheck([] { return false; });
    } else {
        URLSession::setNetworkAvailableCheck(nullptr);
    }
    reg.updateTimer();
    reg.notifyWatchers();
}

bool NetworkReachability::isFixed() {
    auto& reg = ReachabilityRegistry::shared();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return reg.fixed;
}

void NetworkReachability::setServiceRoot(const std::string& url) {
    auto& reg = ReachabilityRegistry::shared();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.serviceHost = hostOfURL(url);
    }
    reg.notifyWatchers();
}

void NetworkReachability::setPollInterval(double seconds) {
    auto& reg = ReachabilityRegistry::shared();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.pollInterval = seconds > 0 ? seconds : 2.0;
        if (reg.timer && reg.timerLoop == &foundation::RunLoop::main()) reg.timerLoop->cancelTimer(reg.timer);
        reg.timer = 0;
    }
    reg.updateTimer();
}

void NetworkReachability::checkNow() { ReachabilityRegistry::shared().notifyWatchers(); }

}  // namespace net
