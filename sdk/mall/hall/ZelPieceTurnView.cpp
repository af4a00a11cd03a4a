#include "sdk/mall/hall/ZelPieceTurnView.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {
// The prize name's size, and the least it shrinks to for a long name (points).
constexpr double kNameSize = 10.5;
constexpr double kSmallestNameSize = 9;
}  // namespace

void ZelPieceTurnView::didInit() {
    addSubview(maskingBg());
    addSubview(iconBg());
    iconBg()->addSubview(icon());
    addSubview(name());
    addSubview(selectBtn());
    selectBtn()->addSubview(arrow());
    addSubview(tipsBtn());
    maskingBg()->setFrame(ZelJHScaledRect(30, 38, 32, 32));
    iconBg()->setFrame(ZelJHScaledRect(26, 34, 40, 40));
    icon()->setFrame(ZelJHScaledRect(6, 5, 28, 28));
    // The name reads at 10.5 points across the slot's width (a wheel's segment has that
    // room at the rim), and never shrinks under 9 (a longer one is cut in its middle).
    name()->setFrame(ZelJHScaledRect(10, 13, 72, 16));
    name()->setFont(ui::Font::boldSystemFont(ZelJHScale(kNameSize)));
    name()->setMinimumScaleFactor(std::min(1.0, kSmallestNameSize / ZelJHScale(kNameSize)));
    selectBtn()->setFrame(ZelJHScaledRect(0, 0, 95, 118));
    arrow()->setFrame(ZelJHScaledRect(36, 68, 21, 45));
    tipsBtn()->setFrame(ZelJHScaledRect(26, 0, 40, 74));
}

const std::shared_ptr<ui::ImageView>& ZelPieceTurnView::iconBg() {
    if (!iconBg_) iconBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/mall/frame_item"));
    return iconBg_;
}

const std::shared_ptr<ui::ImageView>& ZelPieceTurnView::maskingBg() {
    if (!maskingBg_) maskingBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/mall/bg_item_bug"));
    return maskingBg_;
}

const std::shared_ptr<ui::ImageView>& ZelPieceTurnView::icon() {
    if (!icon_) icon_ = ui::make<ui::ImageView>();
    return icon_;
}

const std::shared_ptr<ui::ImageView>& ZelPieceTurnView::arrow() {
    if (!arrow_) arrow_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/mall/arrow_lottery_bug"));
    return arrow_;
}

const std::shared_ptr<ui::Label>& ZelPieceTurnView::name() {
    if (!name_) {
        name_ = makeLabel(ui::Color::rgb255(235, 247, 244), ui::TextAlignment::Center);
        // A long prize name ("铜钱 * 10000") takes a smaller size to show whole on its one
        // line: the slot has no room for a second.
        name_->setAdjustsFontSizeToFitWidth(true);
    }
    return name_;
}

const std::shared_ptr<ui::Button>& ZelPieceTurnView::selectBtn() {
    if (!selectBtn_) selectBtn_ = ui::make<ui::Button>();
    return selectBtn_;
}

const std::shared_ptr<ui::Button>& ZelPieceTurnView::tipsBtn() {
    if (!tipsBtn_) {
        tipsBtn_ = ui::make<ui::Button>();
        tipsBtn_->addTarget(
            [weak = weakSelf<ZelPieceTurnView>()](ui::Control& sender) {
                if (auto self = weak.lock()) self->tapTurnView(sender);
            },
            ui::ControlEventTouchUpInside);
    }
    return tipsBtn_;
}

void ZelPieceTurnView::setItem(std::shared_ptr<Items> item) {
    item_ = std::move(item);
    icon()->setImageWithURL(item_ ? item_->icon.value_or("") : "");
    name()->setText(item_ ? item_->name.value_or("") : "");
}

void ZelPieceTurnView::setHighlighted(bool on) {
    auto image = on ? ui::Image::named(kChooseImage) : nullptr;
    selectBtn()->setSelected(on);
    selectBtn()->setBackgroundImage(image, ui::ControlStateNormal);
    selectBtn()->setBackgroundImage(image, ui::ControlStateHighlighted);
    arrow()->setHidden(!on);
}

void ZelPieceTurnView::tapTurnView(const ui::View& touched) {
    auto tip = ZelFloatTipView::create();
    tip->setType(type_);
    tip->setModel(item_);
    if (publisher::ZelJHIsLandscape()) {
        // slot, wheel picture, cell content view, feature cell
        ui::View* host = touched.superview();
        for (int i = 1; i < 4 && host; ++i) host = host->superview();
        tip->showInHost(host ? host->sharedSelf<ui::View>() : nullptr, touched, ZelFloatTipView::Placement::Beside);
    } else {
        tip->showInHost(ZelFloatTipView::portraitHost("2"), touched, ZelFloatTipView::Placement::Above, 20);
    }
}

}  // namespace mall
