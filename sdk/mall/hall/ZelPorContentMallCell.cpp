/*
 * Lays out the portrait feature cell in portrait design units. The bottom bar and its tip label,
 * both made on first use, are placed before the base cell draws its own parts. The default binding
 * hides that bar.
 */
#include "sdk/mall/hall/ZelPorContentMallCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

double ZelPorContentMallCell::scale(double x) const { return publisher::ZelJHPortraitScale(x); }

void ZelPorContentMallCell::drawIt() {
    contentView()->addSubview(bottomBg());
    bottomBg()->setFrame(scaledRect(8, 361, 365, 84));
    bottomBg()->addSubview(bottomTips());
    bottomTips()->setFrame(scaledRect(32, 25, 270, 40));
    // The label frame below is set after the base drawIt runs, so this portrait placement is the
    // one that holds.
    ZelHallCell::drawIt();
    nosetLabel()->setFrame(scaledRect(80, 180, 260, 46));
    showNoticeOnDarkFace();
}

void ZelPorContentMallCell::binDataWithEventData(const std::string&, const ModelCache&) {
    bottomBg()->setHidden(true);
}

const std::shared_ptr<ui::Label>& ZelPorContentMallCell::bottomTips() {
    if (!bottomTips_) {
        bottomTips_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", 9), ui::Color::rgb255(158, 79, 45),
                                ui::TextAlignment::Left, 0);
    }
    return bottomTips_;
}

const std::shared_ptr<ui::ImageView>& ZelPorContentMallCell::bottomBg() {
    if (!bottomBg_) bottomBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_mallbottom"));
    return bottomBg_;
}

}  // namespace mall
