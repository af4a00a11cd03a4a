#include "sdk/channel/usercentre/UserCentre.h"

#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {

void registerUserCentre() {
    registerUserCentreScenes();
    if (!HelperButton::isInstalled()) HelperButton::install([] { return HOBHelperBtn::shared(); });
}

void registerUserCentreScenes() {
    if (!ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, "VTSuWebVC"))
        VTScenes::registerScene(VTScenes::kSuTabBarVC, "VTSuWebVC", [] { return ui::make<VTSuWebVC>(); });
}

}  // namespace channel
