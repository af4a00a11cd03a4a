/*
 * Lays out the portrait hall window and its look per menu. windowFrame fits the design canvas to
 * the screen, and drawIt places the lazily made background, title, menu strip, content table, tip
 * and close button. showMenuLook swaps the title image and fills the rule tip from the cached menu
 * model.
 */
#include "sdk/mall/hall/ZelPorPropsMallView.h"

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "sdk/mall/core/ZelJHDataFormat.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

// The design canvas's aspect ratio (667 / 375).
constexpr double kPorMallCanvasRatio = 1.7786666666666666;

bool isHallMenu(const std::string& menuId) {
    // Both ends count, so "11" and "15" are hall menus and "16" is not.
    long id = foundation::Value(menuId).integerValue();
    return id >= 11 && id <= 15;
}

}  // namespace

double ZelPorPropsMallView::scale(double x) const { return publisher::ZelJHPortraitScale(x); }

ui::Rect ZelPorPropsMallView::windowFrame() const {
    ui::Size screen = ui::Screen::main().bounds().size;
    double w = screen.width, h = screen.height;
    // On a tall screen, for example 375 x 812 (812/375 ≈ 2.17 > 1.7), the canvas height is
    // 1.7787·375 ≈ 667 and the y offset is (812 − 667)/2 = 72.5. Otherwise, for example 768 x
    // 1024, the x offset is (768 − 1024/1.7787)/2 ≈ 96 at the scaled size. The w > 0 test keeps
    // the division defined.
    if (w > 0 && h / w > 1.7) return {0, (h - kPorMallCanvasRatio * w) / 2, w, kPorMallCanvasRatio * w};
    return {(w - h / kPorMallCanvasRatio) / 2, 0, scale(375), scale(667)};
}

const char* ZelPorPropsMallView::titleImageFor(const std::string& menuId) {
    if (menuId == "14") return "ZelFUNSDK.bundle/portrait/por_tqtitlebg";
    if (menuId == "15") return "ZelFUNSDK.bundle/portrait/por_bugtitlebg";
    return "ZelFUNSDK.bundle/portrait/por_shoptitlebg";
}

const std::shared_ptr<ui::ImageView>& ZelPorPropsMallView::titleBg() {
    // The shop title is the default until showMenuLook sets the title image for a menu.
    if (!titleBg_) titleBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/por_shoptitlebg"));
    return titleBg_;
}

const std::shared_ptr<ui::Label>& ZelPorPropsMallView::topTipLabel() {
    if (!topTipLabel_) {
        topTipLabel_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", 9), ui::Color::rgb255(218, 214, 211),
                                 ui::TextAlignment::Left, 0);
    }
    return topTipLabel_;
}

const std::shared_ptr<ui::ImageView>& ZelPorPropsMallView::mainBg() {
    if (!mainBg_) {
        mainBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bgcon_supermall"));
        // This lets the table, strip and tip that sit inside the image view receive touches.
        mainBg_->setUserInteractionEnabled(true);
    }
    return mainBg_;
}

const std::shared_ptr<ZelPorMallMenuView>& ZelPorPropsMallView::propsMenuVC() {
    if (!propsMenuVC_) propsMenuVC_ = ui::make<ZelPorMallMenuView>();
    return propsMenuVC_;
}

const std::shared_ptr<ZelPorMallContentController>& ZelPorPropsMallView::dataVC() {
    if (!dataVC_) dataVC_ = ui::make<ZelPorMallContentController>();
    return dataVC_;
}

void ZelPorPropsMallView::drawIt() {
    // The frame is set first, so the scaled child frames below are laid out within the final
    // window.
    setFrame(windowFrame());
    addSubview(mainBg());
    mainBg()->setFrame(scaledRect(0, 42, 375, 545));
    mainBg()->addSubview(titleBg());
    titleBg()->setFrame(scaledRect(0, 12, 215, 86));
    auto contentTable = dataVC()->tableView();
    // The table starts at 118, which is where the strip ends (77 + 41).
    contentTable->setFrame(scaledRect(0, 118, 375, 445));
    mainBg()->addSubview(contentTable);
    auto menuStrip = propsMenuVC()->collectionView();
    menuStrip->setFrame(scaledRect(36, 77, 309, 41));
    mainBg()->addSubview(menuStrip);
    mainBg()->addSubview(topTipLabel());
    // The tip stands beside the title, above the menu strip (which starts at 77): a long
    // rule keeps to the lines that room holds, cut with "…", rather than wrap onto the strip.
    topTipLabel()->setFrame(scaledRect(210, 42, 140, 35));
    addSubview(makeCloseButton("ZelFUNSDK.bundle/portrait/main_hallclose", {0, 601, 66, 66}));
}

ui::Point ZelPorPropsMallView::versionLabelOrigin() const {
    // The label origin sits s·70 from the right edge and s·15 from the bottom.
    return {bounds().size.width - scale(70), bounds().size.height - scale(15)};
}

void ZelPorPropsMallView::showMenuLook(const std::string& menuId, const ModelCache& data) {
    titleBg()->setImage(ui::Image::named(titleImageFor(menuId)));
    // Other menus return here, leaving the tip as the last hall menu left it.
    if (!isHallMenu(menuId)) return;
    auto it = data.find(menuId);
    // A missing or null model entry, or an unset rule_1, gives an empty tip.
    std::string rule = it != data.end() && it->second ? it->second->rule_1.value_or("") : "";
    showFittedText(*topTipLabel(), rule, &ZelJHDataFormat::attContentText);
}

}  // namespace mall
