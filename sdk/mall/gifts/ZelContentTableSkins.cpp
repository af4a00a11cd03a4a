/*
 * Fixes each skin's one row height on that skin's design scale and forwards the portrait gift
 * cells' selections.
 */
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

double ZelJHRightBaseController::rowHeight() const { return publisher::ZelJHLandscapeScale(367); }

double ZelPorContentViewController::rowHeight() const { return publisher::ZelJHPortraitScale(525); }

void ZelPorContentViewController::wireCell(ZelFeatureCell& cell) {
    auto* portraitCell = dynamic_cast<ZelPorContentGiftCell*>(&cell);
    if (!portraitCell) return;
    // Only portrait gift cells report selections; each index goes to selectBlock_ through a weak
    // reference, dropped while none is set.
    portraitCell->setSelectBlock([weak = weakSelf<ZelPorContentViewController>()](long index) {
        auto self = weak.lock();
        if (self && self->selectBlock_) self->selectBlock_(index);
    });
}

}  // namespace mall
