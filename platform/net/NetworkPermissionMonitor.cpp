#include "platform/net/NetworkPermissionMonitor.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace net {

NetworkPermissionMonitor& NetworkPermissionMonitor::shared() {
    static NetworkPermissionMonitor* monitor = new NetworkPermissionMonitor();
    return *monitor;
}

void NetworkPermissionMonitor::startMonitoring() {
    if (monitoring_) return;
    monitoring_ = true;
    update();
}

void NetworkPermissionMonitor::stopMonitoring() {
    monitoring_ = false;
    ++generation_;
}

void NetworkPermissionMonitor::setSimulatedState(State state) {
    simulated_ = state;
    if (monitoring_) update();
}

// Applies the simulated state on a later turn of the main run loop; a newer update or a
// stop makes an older one void.
void NetworkPermissionMonitor::update() {
    unsigned generation = ++generation_;
    foundation::RunLoop::main().post([this, generation] {
        if (generation != generation_ || !monitoring_) return;
        State next = simulated_;
        if (next == state_) return;
        state_ = next;
        foundation::NotificationCenter::defaultCenter().post(
            kStateDidChangeNotification, this,
            foundation::Value::dictionary({{"state", static_cast<int>(state_)}}));
        if (state_ == State::Restricted && alertEnabled_) showRestrictedAlert();
    });
}

void NetworkPermissionMonitor::showRestrictedAlert() {
    if (alertOpen_) return;
    Alert alert;
    alert.title = "网络权限受限";
    alert.message = "应用需要使用网络才能进入游戏，请在系统设置中允许本应用访问网络。";
    alert.settingsButtonTitle = "去设置";
    alert.cancelButtonTitle = "取消";
    alert.openSettings = [this] {
        alertOpen_ = false;
        if (openSettings_) openSettings_();
        else foundation::log(foundation::LogLevel::Info, "net", "open settings asked; no settings opener installed");
    };
    alert.cancel = [this] {
        alertOpen_ = false;
        auto block = cancelBlock_;
        if (!block) return;
        if (foundation::RunLoop::main().isCurrentThread()) block();
        else foundation::RunLoop::main().post(block);
    };
    if (presenter_) {
        alertOpen_ = true;
        presenter_(alert);
    } else foundation::logf(foundation::LogLevel::Warning, "net", "%s: %s", alert.title.c_str(), alert.message.c_str());
}

void NetworkPermissionMonitor::reset() {
    monitoring_ = false;
    alertEnabled_ = false;
    state_ = State::Checking;
    simulated_ = State::Accessible;
    ++generation_;
    alertOpen_ = false;
    cancelBlock_ = nullptr;
    openSettings_ = nullptr;
    presenter_ = nullptr;
}

}  // namespace net
