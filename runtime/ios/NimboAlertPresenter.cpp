/*
 * Builds a one-button alert whose action runs the given callback and presents it over the player's
 * view controller when there is one. It keeps only a weak handle, so dismissAlert can close it.
 */
#include "runtime/ios/NimboAlertPresenter.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace nimbo {

void NimboAlertPresenter::presentAlert(const std::string& message, const std::string& buttonTitle,
                                       std::function<void()> onButton) {
    auto alert = ui::AlertController::create("", message);
    ui::AlertAction action;
    action.title = buttonTitle;
    action.handler = [onButton = std::move(onButton)](const ui::AlertAction&) {
        if (onButton) onButton();
    };
    alert->addAction(std::move(action));
    shown_ = alert;
    if (std::shared_ptr<ui::ViewController> controller = player_ ? player_->getViewController() : nullptr)
        controller->presentAlertController(alert, true);
    // Shown in the platform's own alert window when no controller presented it.
    if (!alert->isVisible()) alert->show();
}

void NimboAlertPresenter::dismissAlert() {
    if (std::shared_ptr<ui::AlertController> alert = shown_.lock()) alert->dismiss();
    shown_.reset();
}

}  // namespace nimbo
