/*
 * Registers the community tab containers, their pages and their table cells with the user centre's
 * storyboard under string names. Scenes are bound to kSuTabBarVC by type, and cells are bound to
 * their makeNib factories.
 */
#include "sdk/channel/community/Community.h"

#include "sdk/channel/community/VTActivityVC.h"
#include "sdk/channel/community/VTGiftVC.h"
#include "sdk/channel/community/VTPingTwoVC.h"
#include "sdk/channel/community/VTPingVC.h"
#include "sdk/channel/community/VTServerVC.h"
#include "sdk/channel/community/VTSuWelfareVC.h"
#include "sdk/channel/community/VTWelfareVC.h"
#include "sdk/channel/core/ui/VTScenes.h"

namespace channel {
void registerCommunity() {
    // These names must match the scene strings that the segmented containers look up through
    // pageFor, which shows an empty page for any name missing from the registry.
    VTScenes::registerSceneOnce<VTSuWelfareVC>(VTScenes::kSuTabBarVC, "VTSuWelfareVC");
    VTScenes::registerSceneOnce<VTWelfareVC>(VTScenes::kSuTabBarVC, "VTWelfareVC");
    VTScenes::registerSceneOnce<VTActivityVC>(VTScenes::kSuTabBarVC, "VTActivityVC");
    VTScenes::registerSceneOnce<VTGiftVC>(VTScenes::kSuTabBarVC, "VTGiftVC");
    VTScenes::registerSceneOnce<VTServerVC>(VTScenes::kSuTabBarVC, "VTServerVC");
    VTScenes::registerSceneOnce<VTSuStrategyVC>(VTScenes::kSuTabBarVC, "VTSuStrategyVC");
    VTScenes::registerSceneOnce<VTStrategyVC>(VTScenes::kSuTabBarVC, "VTStrategyVC");
    VTScenes::registerSceneOnce<VTPingVC>(VTScenes::kSuTabBarVC, "VTPingVC");
    // Cell names must match the identifiers that the lists register and dequeue, for example
    // VTActivityCell and VTStrategyCell in the post lists.
    VTScenes::registerNibOnce("VTWelfareVipCell", &VTWelfareVipCell::makeNib);
    VTScenes::registerNibOnce("VTActivityCell", &VTActivityCell::makeNib);
    VTScenes::registerNibOnce("VTStrategyCell", &VTStrategyCell::makeNib);
    VTScenes::registerNibOnce("VTGiftCell", &VTGiftCell::makeNib);
    VTScenes::registerNibOnce("VTServerCell", &VTServerCell::makeNib);
    VTScenes::registerNibOnce("VTPingCell", &VTPingCell::makeNib);
    VTScenes::registerNibOnce("VTPingTwoCell", &VTPingTwoCell::makeNib);
    VTScenes::registerNibOnce("VTPingTwoHead", &VTPingTwoHead::makeNib);
}

}  // namespace channel
