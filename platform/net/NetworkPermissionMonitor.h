#pragma once
// The network-permission monitor: whether the app may use the network. The state is
// simulated from the settings (a desktop has no per-app permission); a change is posted
// as a notification on the main thread. While the state is restricted and the alert is
// enabled, the monitor shows its own alert (open the settings, or cancel) through the
// presenter the UI installs; cancelling runs the cancel block on the main thread.
#include <functional>
#include <string>

namespace net {

class NetworkPermissionMonitor {
public:
    enum class State { Checking = 0, Unknown = 1, Accessible = 2, Restricted = 3 };

    // The notification posted on every change; its user info holds "state" (integer).
    static constexpr const char* kStateDidChangeNotification = "NetworkPermissionStateDidChangeNotification";

    // What the alert shows and what its two buttons do.
    struct Alert {
        std::string title;
        std::string message;
        std::string settingsButtonTitle;
        std::string cancelButtonTitle;
        std::function<void()> openSettings;
        std::function<void()> cancel;
    };
    using AlertPresenter = std::function<void(const Alert& alert)>;

    static NetworkPermissionMonitor& shared();

    // Starts watching: the first state is reported (as a change) on a later turn of the
    // main run loop.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return monitoring_; }
    State currentState() const { return state_; }

    void setAlertEnabled(bool enabled) { alertEnabled_ = enabled; }
    bool isAlertEnabled() const { return alertEnabled_; }
    void setCancelBlock(std::function<void()> block) { cancelBlock_ = std::move(block); }
    // Shows the restricted alert now (when there is a presenter), unless the one shown
    // last is still open: it is answered (either button) before another is shown.
    void showRestrictedAlert();

    // Installed by the UI layer; without one the alert is only logged.
    void setAlertPresenter(AlertPresenter presenter) { presenter_ = std::move(presenter); }
    // Presents the alert as a system alert with its two buttons (the toolkit's alert
    // controller).
    void useSystemAlert();
    // What "open settings" does (the URL opener installs one); logged when unset.
    void setOpenSettingsHandler(std::function<void()> handler) { openSettings_ = std::move(handler); }

    // The simulated permission (from the settings, or a test). While monitoring, a
    // change is reported on a later turn of the main run loop.
    void setSimulatedState(State state);
    State simulatedState() const { return simulated_; }

    // Tests: back to a fresh, stopped monitor.
    void reset();

private:
    NetworkPermissionMonitor() = default;
    void update();

    bool monitoring_ = false;
    bool alertEnabled_ = false;
    State state_ = State::Checking;
    State simulated_ = State::Accessible;
    unsigned generation_ = 0;
    bool alertOpen_ = false;
    std::function<void()> cancelBlock_;
    std::function<void()> openSettings_;
    AlertPresenter presenter_;
};

}  // namespace net
