/*
 * Registers the pay centre's three nib views and its two storyboard scenes with the SDK scene
 * registry. The nibs go through registerNibOnce, and the scenes are registered again on each call.
 */
#include "sdk/channel/pay/PayScenes.h"

#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/pay/VTCouponsCell.h"
#include "sdk/channel/pay/VTCouponsVC.h"
#include "sdk/channel/pay/VTPayCell.h"
#include "sdk/channel/pay/VTPayNoticeView.h"
#include "sdk/channel/pay/VTPayVC.h"

namespace channel::PayScenes {

void registerPayScenes() {
    // Each nib name maps to the fromNib builder of its cell or view.
    VTScenes::registerNibOnce("VTPayCell", &VTPayCell::fromNib);
    VTScenes::registerNibOnce("VTCouponsCell", &VTCouponsCell::fromNib);
    VTScenes::registerNibOnce("VTPayNoticeView", &VTPayNoticeView::fromNib);
    // Scenes are registered every time: a registration replaces the same one.
    VTScenes::registerScene(VTScenes::kPayVC, "VTPayVC", [] { return ui::makeController<VTPayVC>(); });
    VTScenes::registerScene(VTScenes::kPayVC, "VTCouponsVC", [] { return ui::makeController<VTCouponsVC>(); });
}

}  // namespace channel::PayScenes
