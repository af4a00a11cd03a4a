#include "sdk/mall/welfare/ZelJHShopGiftCoinCell.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHIsLandscape;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;
using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {
constexpr double kShopCoinTipOffset = 20;
}

void ZelJHShopGiftCoinCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    drawIt();
}

const std::shared_ptr<ui::ImageView>& ZelJHShopGiftCoinCell::contentBg() {
    if (!contentBg_) {
        contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/bg_totalcharge"));
        contentBg_->setUserInteractionEnabled(true);
    }
    return contentBg_;
}

const std::shared_ptr<ui::Label>& ZelJHShopGiftCoinCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(10)),
                                ui::Color::rgb255(103, 81, 48), ui::TextAlignment::Center);
    }
    return titleLabel_;
}

const std::shared_ptr<ZelItemStrip>& ZelJHShopGiftCoinCell::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ZelItemStrip>();
    return scrollView_;
}

const std::shared_ptr<ui::Button>& ZelJHShopGiftCoinCell::getBtn() {
    if (!getBtn_) {
        getBtn_ = ui::make<ui::Button>();
        getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(14)));
        getBtn_->addTarget(
            [weak = weakSelf<ZelJHShopGiftCoinCell>()](ui::Control&) {
                if (auto self = weak.lock()) self->getBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return getBtn_;
}

void ZelJHShopGiftCoinCell::drawIt() {
    portrait_ = !ZelJHIsLandscape();
    contentView()->addSubview(contentBg());
    contentBg()->addSubview(titleLabel());
    contentBg()->addSubview(scrollView());
    contentBg()->addSubview(getBtn());
    if (portrait_) {
        titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHPortraitScale(10)));
        contentBg()->setFrame(ZelJHScaledRect(0, 0, 300, 94));
        titleLabel()->setFrame(ZelJHScaledRect(0, 8, 285, 18));
        scrollView()->setFrame(ZelJHScaledRect(5, 30, 235, 64));
        scrollView()->setContentSize({ZelJHScale(235), ZelJHScale(64)});
        getBtn()->setFrame(ZelJHScaledRect(248, 35, 45, 26));
    } else {
        contentBg()->setFrame(ZelJHScaledRect(0, 0, 425, 94));
        titleLabel()->setFrame(ZelJHScaledRect(0, 8, 408, 18));
        scrollView()->setFrame(ZelJHScaledRect(12, 30, 328, 64));
        scrollView()->setContentSize({ZelJHScale(316), ZelJHScale(64)});
        getBtn()->setFrame(ZelJHScaledRect(350, 35, 65, 26));
    }
}

void ZelJHShopGiftCoinCell::binShopData(std::shared_ptr<ZelJHShopGiftModel> gift) {
    listmodel_ = std::move(gift);
    titleLabel()->setText(listmodel_ ? listmodel_->title.value_or("") : "");
    const std::size_t count = listmodel_ ? listmodel_->items.size() : 0;
    scrollView()->setTiles(count, {{0, 0, 50, 65}, 56, 0, 0, ZelJHIsLandscape() ? ZelJHLandscapeScale : ZelJHPortraitScale},
                           [weak = weakSelf<ZelJHShopGiftCoinCell>(), gift = listmodel_](std::size_t i) {
                               auto button = ZelJHPropsButton::create();
                               button->setModel(gift->items[i]);
                               button->addTarget(
                                   [weak](ui::Control& sender) {
                                       auto self = weak.lock();
                                       if (auto prop = dynamic_cast<ZelJHPropsButton*>(&sender); self && prop)
                                           self->clickFixedBtn(*prop);
                                   },
                                   ui::ControlEventTouchUpInside);
                               return button;
                           });
    scrollView()->setContentSize({ZelJHScale(56) * static_cast<double>(count), ZelJHScale(64)});

    const bool exchanged = listmodel_ && listmodel_->status == 1;
    const ui::Font font = ui::Font::named("YouSheBiaoTiHei", ZelJHScale(ZelJHIsLandscape() ? 14 : 13));
    ui::TextAttributes style = plateTitleStyle(font);
    if (exchanged) {
        style.font = font;
        style.foregroundColor = ui::Color::rgb255(121, 94, 24);
    }
    getBtn()->setUserInteractionEnabled(!exchanged);
    getBtn()->setBackgroundImage(ui::Image::named(exchanged ? "ZelFUNSDK.bundle/gifts/time_btn_disabled"
                                                            : "ZelFUNSDK.bundle/gifts/time_btn_normal"));
    getBtn()->setAttributedTitle(ui::AttributedString(exchanged ? "已兑换" : "兑 换", style));
}

void ZelJHShopGiftCoinCell::getBtnClick() {
    if (!eventHandlerBlock_) return;
    std::string id = listmodel_ ? listmodel_->ID.value_or("") : "";
    eventHandlerBlock_(4, {Value::dictionary({{"good_id", id}}), {}});
}

void ZelJHShopGiftCoinCell::clickFixedBtn(const ZelJHPropsButton& sender) {
    if (ZelJHIsLandscape())
        welfare::showLandscapeTip(sender);
    else
        welfare::showPortraitTip(sender, kShopCoinTipOffset);
}

}  // namespace mall
