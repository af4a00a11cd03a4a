/*
 * Lays out the landscape feature cell on top of its base cell's drawing. The rule tip and the
 * content picture are created lazily and placed by landscape-scaled design frames, and the
 * activity-ended notice is raised above them.
 */
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"

#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

// scaledRect and the label fonts go through this, so every frame below is in landscape design
// units.
double ZelPropsRightBaseCell::scale(double x) const { return publisher::ZelJHLandscapeScale(x); }

void ZelPropsRightBaseCell::drawIt() {
    // The base draws first, so contentView and nosetLabel exist before they are placed here.
    ZelHallCell::drawIt();
    contentView()->addSubview(topTipLabel());
    topTipLabel()->setFrame(scaledRect(15, 48, 150, 25));
    contentView()->addSubview(cellContentImage());
    cellContentImage()->setFrame(scaledRect(10, 85, 445, 245));
    nosetLabel()->setFrame(scaledRect(120, 180, 480, 46));
    // The notice reads on the content picture (a feature's panel): in front of it, never
    // under it.
    contentView()->bringSubviewToFront(nosetLabel().get());
}

const std::shared_ptr<ui::Label>& ZelPropsRightBaseCell::topTipLabel() {
    if (!topTipLabel_) {
        topTipLabel_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", 9), ui::Color::rgb255(218, 214, 211),
                                 ui::TextAlignment::Left, 0);
    }
    return topTipLabel_;
}

const std::shared_ptr<ui::ImageView>& ZelPropsRightBaseCell::cellContentImage() {
    if (!cellContentImage_) cellContentImage_ = ui::make<ui::ImageView>();
    return cellContentImage_;
}

}  // namespace mall
