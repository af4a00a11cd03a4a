#include "sdk/channel/community/Community.h"

#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/community/VTSuWelfareVC.h"
#include "sdk/channel/community/VTWelfareVC.h"
#include "sdk/channel/core/ui/VTScenes.h"

namespace channel {
namespace {

template <class Controller>
void scene(const char* identifier) {
    if (ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, identifier)) return;
    VTScenes::registerScene(VTScenes::kSuTabBarVC, identifier, [] { return ui::makeController<Controller>(); });
}

}  // namespace

void registerCommunity() {
    scene<VTSuWelfareVC>("VTSuWelfareVC");
    scene<VTWelfareVC>("VTWelfareVC");
    if (!ui::SceneRegistry::shared().hasNib("VTWelfareVipCell"))
        VTScenes::registerNib("VTWelfareVipCell", [] { return std::vector<ui::ViewPtr>{VTWelfareVipCell::makeNib()}; });
}

}  // namespace channel
