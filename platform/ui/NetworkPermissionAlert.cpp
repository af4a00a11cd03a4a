// The network-permission monitor's alert shown with the toolkit's alert controller.
#include "platform/net/NetworkPermissionMonitor.h"
#include "platform/ui/Alert.h"

namespace net {

void NetworkPermissionMonitor::useSystemAlert() {
    setAlertPresenter([](const Alert& alert) {
        auto controller = ui::AlertController::create(alert.title, alert.message);
        auto openSettings = alert.openSettings;
        auto cancel = alert.cancel;
        controller->addAction({alert.settingsButtonTitle, ui::AlertAction::Style::Default,
                               [openSettings](const ui::AlertAction&) {
                                   if (openSettings) openSettings();
                               }});
        controller->addAction({alert.cancelButtonTitle, ui::AlertAction::Style::Cancel,
                               [cancel](const ui::AlertAction&) {
                                   if (cancel) cancel();
                               }});
        controller->show();
    });
}

}  // namespace net
