#include "sdk/channel/community/Community.h"

#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/community/VTActivityVC.h"
#include "sdk/channel/community/VTGiftVC.h"
#include "sdk/channel/community/VTPingTwoVC.h"
#include "sdk/channel/community/VTPingVC.h"
#include "sdk/channel/community/VTServerVC.h"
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

template <class Cell>
void nib(const char* name) {
    if (ui::SceneRegistry::shared().hasNib(name)) return;
    VTScenes::registerNib(name, [] { return std::vector<ui::ViewPtr>{Cell::makeNib()}; });
}

}  // namespace

void registerCommunity() {
    scene<VTSuWelfareVC>("VTSuWelfareVC");
    scene<VTWelfareVC>("VTWelfareVC");
    scene<VTActivityVC>("VTActivityVC");
    scene<VTGiftVC>("VTGiftVC");
    scene<VTServerVC>("VTServerVC");
    scene<VTSuStrategyVC>("VTSuStrategyVC");
    scene<VTStrategyVC>("VTStrategyVC");
    scene<VTPingVC>("VTPingVC");
    nib<VTWelfareVipCell>("VTWelfareVipCell");
    nib<VTActivityCell>("VTActivityCell");
    nib<VTStrategyCell>("VTStrategyCell");
    nib<VTGiftCell>("VTGiftCell");
    nib<VTServerCell>("VTServerCell");
    nib<VTPingCell>("VTPingCell");
    nib<VTPingTwoCell>("VTPingTwoCell");
    nib<VTPingTwoHead>("VTPingTwoHead");
}

}  // namespace channel
