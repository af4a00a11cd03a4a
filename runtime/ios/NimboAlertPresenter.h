#pragma once
// NimboAlertPresenter: shows the engine's alerts (window.alert of the game, `alert` of
// `nimbo_native`) with the platform's alert, over the player's view controller and so over
// the game and whatever it presents; with no controller to present it (or one that refuses),
// the alert shows in the platform's alert window all the same. The engine's alert queue
// shows them one at a time. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "runtime/core/foundation/PlatformUtils.h"

namespace ui {
class AlertController;
}

namespace nimbo {

class NimboNativePlayer_ios;

class NimboAlertPresenter : public AlertPresenter {
public:
    explicit NimboAlertPresenter(NimboNativePlayer_ios* player) : player_(player) {}

    void presentAlert(const std::string& message, const std::string& buttonTitle,
                      std::function<void()> onButton) override;
    void dismissAlert() override;

private:
    NimboNativePlayer_ios* player_;
    std::weak_ptr<ui::AlertController> shown_;
};

}  // namespace nimbo
