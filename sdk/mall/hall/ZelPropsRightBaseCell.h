#pragma once
// The landscape skin's feature cell (562 x 375 design units): the daily-gift button, the
// notice that the activity has ended, the rule tip (each feature puts its model's rule_1
// in it) and the content background whose image the feature sets. Bound to a menu id
// that no feature takes, it shows nothing.
#include "platform/ui/ImageView.h"
#include "sdk/mall/hall/ZelHallCell.h"

namespace mall {

class ZelPropsRightBaseCell : public ZelHallCell {
public:
    UI_VIEW_CLASS(ZelPropsRightBaseCell, ZelHallCell)
    using ZelHallCell::ZelHallCell;

    void drawIt() override;
    double scale(double x) const override;
    // Ten points above the design's place: clear of the home indicator.
    ui::Rect dayGiftFrame() const override { return {456, 295, 52, 55}; }
    ui::Rect dayGiftClaimedFrame() const override { return {440, 295, 68, 55}; }

    const std::shared_ptr<ui::Label>& topTipLabel();
    const std::shared_ptr<ui::ImageView>& cellContentImage();

private:
    std::shared_ptr<ui::Label> topTipLabel_;
    std::shared_ptr<ui::ImageView> cellContentImage_;
};

}  // namespace mall
