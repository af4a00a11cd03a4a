#include "sdk/channel/pay/VTCouponsCell.h"

#include <algorithm>

#include "platform/foundation/MoneyText.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/ViewExtension.h"

namespace channel {
namespace {

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, ui::Color color) {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    return l;
}

// A label whose line shrinks to its width, down to `least` points, before it is cut: an
// amount (eight whole digits and two decimals at most) is read whole at every size.
void shrinksToFit(ui::Label& l, double least) {
    l.setAdjustsFontSizeToFitWidth(true);
    l.setMinimumScaleFactor(least / l.font().pointSize);
}

// The amount column: the amount and its threshold, wide enough for the longest amount at
// their smallest sizes; the texts' column runs from its right to the use button. The
// panel's inset and the gaps between the columns leave the texts' column room for a name
// of two of the longest amounts and the validity's date and time at a size still read in
// the narrowest row (a portrait phone's).
constexpr double kAmountColumn = 100;
constexpr double kUseButtonWidth = 65;
constexpr double kInset = 8;
constexpr double kGap = 6;

}  // namespace

std::shared_ptr<VTCouponsCell> VTCouponsCell::fromNib() {
    auto cell = ui::make<VTCouponsCell>(ui::TableViewCellStyle::Default, "VTCouponsCell");
    cell->setFrame({0, 0, 355, 100});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto bg = ui::make<ui::View>(ui::Rect{10, 5, 335, 90});
    bg->setBackgroundColor(ui::Color::whiteColor());
    auto amount = label({10, 15, kAmountColumn, 30}, 22, ui::Color::rgb255(200, 52, 40));
    auto threshold = label({10, 50, kAmountColumn, 20}, 12, ui::Color::rgb255(110, 110, 110));
    auto name = label({120, 10, 130, 22}, 15, ui::Color::black());
    auto time = label({120, 38, 130, 18}, 11, ui::Color::rgb255(110, 110, 110));
    auto kind = label({120, 60, 130, 18}, 11, ui::Color::rgb255(97, 55, 231));
    // The amounts, a name made of them ("满10000.50减1000.50") and the validity's date and
    // time shrink rather than cut.
    shrinksToFit(*amount, 11);
    shrinksToFit(*threshold, 9);
    shrinksToFit(*name, 9);
    shrinksToFit(*time, 9);
    auto use = ui::make<ui::Button>(ui::Rect{260, 27, kUseButtonWidth, 36});
    use->setTitle("立即使用");
    use->setTitleColor(ui::Color::whiteColor());
    auto weak = cell->weakSelf<VTCouponsCell>();
    use->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->btnClick();
        },
        ui::ControlEventTouchUpInside);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{amount, threshold, name, time, kind, use}) bg->addSubview(v);
    cell->contentView()->addSubview(bg);
    cell->bgView_ = bg;
    cell->couponsL_ = amount;
    cell->moneyL_ = threshold;
    cell->nameL_ = name;
    cell->timeL_ = time;
    cell->showL_ = kind;
    cell->btn_ = use;
    return cell;
}

void VTCouponsCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setBackgroundColor(ui::Color::clear());
    auto button = btn();
    auto panel = bgView();
    if (!button || !panel) return;
    button->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    Extension::setLayerCornerRadius(*panel, 5);
    Extension::setLayerCornerRadius(*button, 5);
    button->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(28, 100, 200)), ui::ControlStateNormal);
    button->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(118, 118, 118)), ui::ControlStateDisabled);
}

void VTCouponsCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The panel fills the row less its margins; the amounts keep to its left end, the use
    // button to its right end, and the texts take the room between them.
    auto panel = bgView();
    auto button = btn();
    if (!panel || !button) return;
    const ui::Rect b = bounds();
    panel->setFrame({10, 5, std::max(0.0, b.size.width - 20), std::max(0.0, b.size.height - 10)});
    const ui::Size room = panel->frame().size;
    button->setFrame({room.width - kUseButtonWidth - kInset, (room.height - 36) / 2, kUseButtonWidth, 36});
    for (const auto& amount : {couponsL(), moneyL()}) {
        if (!amount) continue;
        ui::Rect f = amount->frame();
        amount->setFrame({kInset, f.origin.y, kAmountColumn, f.size.height});
    }
    const double textX = kInset + kAmountColumn + kGap;
    const double textWidth = std::max(0.0, button->frame().minX() - kGap - textX);
    for (const auto& text : {nameL(), timeL(), showL()}) {
        if (!text) continue;
        ui::Rect f = text->frame();
        text->setFrame({textX, f.origin.y, textWidth, f.size.height});
    }
}

void VTCouponsCell::setModel(std::shared_ptr<VTCouponsModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto b = btn()) {
        b->setEnabled(model_->isUsable());
        VTColor::setBorderUIColor(b->layer(), ui::Color::rgb255(28, 100, 200));
    }
    if (auto l = nameL()) l->setText(model_->coupon_name.stringValue());
    if (auto l = couponsL()) l->setText(foundation::money::figure(model_->coupon_money, "coupon_money") + "元");
    if (auto l = moneyL()) l->setText("满" + foundation::money::figure(model_->pay_money, "pay_money") + "元可用");
    if (auto l = timeL()) l->setText("有效期:" + model_->av_time.stringValue());
    if (auto l = showL()) l->setText(model_->isDedicated() ? "专用券" : "通用券");
}

void VTCouponsCell::btnClick() {
    if (couponsBlock_ && model_) couponsBlock_(model_);
}

}  // namespace channel
