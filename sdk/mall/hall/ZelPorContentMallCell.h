#pragma once
// The portrait skin's feature cell (375 x 440 design units): the daily-gift button, the
// notice that the activity has ended and the bottom bar whose text the features set. The
// portrait window shows the rule tip itself. Bound to a menu id that no feature takes, it
// shows nothing.
#include "platform/ui/ImageView.h"
#include "sdk/mall/hall/ZelHallCell.h"

namespace mall {

class ZelPorContentMallCell : public ZelHallCell {
public:
    UI_VIEW_CLASS(ZelPorContentMallCell, ZelHallCell)
    using ZelHallCell::ZelHallCell;

    void drawIt() override;
    // The bare cell shows nothing, not even the empty bottom bar (the table of a menu whose
    // load is under way or failed). A feature's own binding replaces this and keeps the bar.
    void binDataWithEventData(const std::string& menuId, const ModelCache& data) override;
    double scale(double x) const override;
    ui::Rect dayGiftFrame() const override { return {313, 390, 52, 55}; }
    ui::Rect dayGiftClaimedFrame() const override { return {307, 390, 68, 55}; }

    const std::shared_ptr<ui::Label>& bottomTips();
    const std::shared_ptr<ui::ImageView>& bottomBg();

private:
    std::shared_ptr<ui::Label> bottomTips_;
    std::shared_ptr<ui::ImageView> bottomBg_;
};

}  // namespace mall
