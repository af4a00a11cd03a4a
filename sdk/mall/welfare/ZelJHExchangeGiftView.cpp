/*
 * Builds the exchange popup's views and drives its confirm button. The getters create the
 * background, title picture and confirm button on first use, and drawIt adds them and places them
 * at design sizes scaled by ZelJHScaledRect. binData titles the button with the gift's price and
 * fills the grid. A tap goes through sureBtnClick's restartable wait to delayMethod, which runs
 * the exchange block on the main queue.
 */
#include "sdk/mall/welfare/ZelJHExchangeGiftView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {
// The one key under which every wait is kept, so a new tap replaces the pending wait instead of
// adding a second exchange.
constexpr const char* kDelayKey = "delayMethod";
}  // namespace

void ZelJHExchangeGiftView::didInit() { drawIt(); }

void ZelJHExchangeGiftView::drawIt() {
    addSubview(backBg());
    addSubview(collectionView());
    addSubview(sureBtn());
    // The title picture is added after the background and grid, so it draws over them.
    addSubview(titleBg());
    placeCloseButton(backBg());
    backBg()->setFrame(ZelJHScaledRect(0, 0, 360, 286));
    collectionView()->setFrame(ZelJHScaledRect(30, 70, 300, 165));
    sureBtn()->setFrame(ZelJHScaledRect(120, 248, 125, 30));
    titleBg()->setFrame(ZelJHScaledRect(130, 35, 100, 15));
    closeBtn()->setFrame(ZelJHScaledRect(315, 20, 36, 36));
}

const std::shared_ptr<ui::ImageView>& ZelJHExchangeGiftView::backBg() {
    if (!backBg_) {
        backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_bgprops"));
        backBg_->setUserInteractionEnabled(true);
    }
    return backBg_;
}

const std::shared_ptr<ui::ImageView>& ZelJHExchangeGiftView::titleBg() {
    if (!titleBg_) titleBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_gifttitle"));
    return titleBg_;
}

const std::shared_ptr<ui::Button>& ZelJHExchangeGiftView::sureBtn() {
    if (!sureBtn_) {
        sureBtn_ = ui::make<ui::Button>();
        sureBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_litime_btn"));
        sureBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHScale(10)));
        sureBtn_->addTarget(
            [weak = weakSelf<ZelJHExchangeGiftView>()](ui::Control&) {
                if (auto self = weak.lock()) self->sureBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return sureBtn_;
}

void ZelJHExchangeGiftView::binData(const std::shared_ptr<ZelJHShopGiftModel>& gift) {
    ui::TextAttributes style;
    style.font = ui::Font::named("FZZhengHeiS-B-GB", ZelJHScale(10));
    style.foregroundColor = ui::Color::rgb255(0x8F, 0x3E, 0x0D);
    ui::Shadow shadow;
    shadow.color = ui::Color::rgb255(0xFC, 0xE8, 0x6D);
    style.shadow = shadow;
    // A missing gift or missing coins gives an empty price, so the title is just "泽鹿币兑换"; coins
    // "300" give "300泽鹿币兑换".
    const std::string coins = gift ? gift->coins.value_or("") : "";
    sureBtn()->setAttributedTitle(ui::AttributedString(coins + "泽鹿币兑换", style));
    // Without a gift the grid is emptied, so it does not keep the previous gift's items.
    grid_->setItems(gift ? gift->items : std::vector<std::shared_ptr<ZelJHGiftItems>>{});
}

void ZelJHExchangeGiftView::sureBtnClick() {
    // The pending exchange keeps the popup alive, as a closed popup's exchange still runs.
    delayed_.performAfterDelay(kDelayKey, kExchangeDelay, [self = sharedSelf<ZelJHExchangeGiftView>()] {
        if (self) self->delayMethod();
    });
}

void ZelJHExchangeGiftView::delayMethod() {
    // The strong capture keeps the popup alive until the queued turn runs.
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelJHExchangeGiftView>()] {
        // A logout meanwhile ended the popup: its exchange is not the next login's.
        if (self && self->exchangeBlock_ && !self->endedByLogout()) self->exchangeBlock_();
    });
}

}  // namespace mall
