/*
 * Lays out and fills one recommended-voucher card. Each subview is made lazily by its getter on
 * first access, so drawIt, run once from didInit, both creates and places the card, the two icon
 * views stacked in one frame and the name label. binModel then shows exactly one of the icon views
 * for the voucher's URL and resizes the label to its text.
 */
#include "sdk/mall/welfare/ZelVoucherRecommendCell.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;
using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {
constexpr const char* kPlaceholder = "ZelFUNSDK.bundle/gifts/voucher_reco_icon.png";
}

void ZelVoucherRecommendCell::didInit() { drawIt(); }

const std::shared_ptr<ui::ImageView>& ZelVoucherRecommendCell::contentBg() {
    if (!contentBg_) {
        contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_bg.png"));
        contentBg_->setUserInteractionEnabled(true);
    }
    return contentBg_;
}

const std::shared_ptr<ui::AnimatedImageView>& ZelVoucherRecommendCell::icon() {
    if (!icon_) icon_ = ui::make<ui::AnimatedImageView>(ui::Image::named(kPlaceholder));
    return icon_;
}

const std::shared_ptr<ui::ImageView>& ZelVoucherRecommendCell::iconImge() {
    if (!iconImge_) {
        iconImge_ = ui::make<ui::ImageView>(ui::Image::named(kPlaceholder));
        // Starts hidden, so before the first bind only the animated view shows the placeholder.
        iconImge_->setHidden(true);
    }
    return iconImge_;
}

const std::shared_ptr<ui::Label>& ZelVoucherRecommendCell::nameLabel() {
    if (!nameLabel_) {
        nameLabel_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", 10), ui::Color::rgb255(127, 95, 69),
                               ui::TextAlignment::Center, 0);
    }
    return nameLabel_;
}

void ZelVoucherRecommendCell::drawIt() {
    contentView()->addSubview(contentBg());
    contentBg()->setFrame(ZelJHScaledRect(0, 0, 90, 114));
    contentView()->addSubview(icon());
    icon()->setFrame(ZelJHScaledRect(18, 10, 54, 54));
    contentView()->addSubview(iconImge());
    iconImge()->setFrame(ZelJHScaledRect(18, 10, 54, 54));
    // The label sits inside the card, not the content view, and this frame lasts only until
    // binModel sets its own.
    contentBg()->addSubview(nameLabel());
    nameLabel()->setFrame({ZelJHPortraitScale(5), ZelJHPortraitScale(57), ZelJHPortraitScale(80), ZelJHPortraitScale(30)});
}

void ZelVoucherRecommendCell::binModel(const std::shared_ptr<ZelJHVoucherListModel>& voucher) {
    // A null voucher or a missing icon gives an empty URL, which has no "gif" in it, so the still
    // view is the one shown.
    std::string url = voucher ? voucher->game_bigico.value_or("") : "";
    // Any "gif" in the URL counts, not only the extension: ".../gifts/a.png" goes to the animated
    // view, ".../a.GIF" to the still one.
    const bool animated = url.find("gif") != std::string::npos;
    icon()->setHidden(!animated);
    iconImge()->setHidden(animated);
    (animated ? icon() : iconImge())->setImageWithURL(url, ui::Image::named(kPlaceholder));

    std::string name = voucher ? voucher->game_name.value_or("") : "";
    nameLabel()->setText(name);
    // A game's name under its icon: three lines at most.
    double height = std::ceil(PUXGeneral::pux_heightForLines(name, nameLabel()->font(), ZelJHScale(80), 3));
    nameLabel()->setFrame({ZelJHScale(5), ZelJHScale(70), ZelJHScale(80), height + 5});
}

}  // namespace mall
