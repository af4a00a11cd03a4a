/*
 * Sets up the shared cell views and runs the daily-gift claim. Each view accessor makes its view
 * on its first call, so drawIt and the skins' layouts share one instance. The daily gift moves
 * from bindDayGift, which records the menu id and defers the look to the main queue, to a tap that
 * sends one guarded claim whose success switches the button to its claimed look.
 */
#include "sdk/mall/gifts/ZelFeatureCell.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {

void ZelFeatureCell::didInit() {
    // No selection highlight and clear backgrounds, set before drawIt so the skin's views are
    // built over a transparent cell.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    drawIt();
}

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelFeatureCell::viewModel() {
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

const std::shared_ptr<ui::Label>& ZelFeatureCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", 20), ui::Color::rgb255(85, 53, 61));
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Label>& ZelFeatureCell::ruleLabel() {
    if (!ruleLabel_) {
        // Unlimited lines (0): the rules wrap for as long as they run.
        ruleLabel_ = makeLabel(ui::Color::rgb255(101, 80, 46), ui::TextAlignment::Left, 0);
    }
    return ruleLabel_;
}

const std::shared_ptr<ui::Button>& ZelFeatureCell::dayGiftImage() {
    if (!dayGiftImage_) {
        dayGiftImage_ = ui::make<ui::Button>();
        dayGiftImage_->addTarget(
            [weak = weakSelf<ZelFeatureCell>()](ui::Control&) {
                if (auto self = weak.lock()) self->dayGiftImageClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return dayGiftImage_;
}

const std::shared_ptr<ui::Label>& ZelFeatureCell::nosetLabel() {
    if (!nosetLabel_) {
        nosetLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", 12), ui::Color::rgb255(136, 98, 69),
                                ui::TextAlignment::Left);
        nosetLabel_->setHidden(true);
    }
    return nosetLabel_;
}

ui::AttributedString ZelFeatureCell::endedNoticeText(double (*scale)(double)) {
    ui::AttributedString text = ui::AttributedString::withAttachment(
        {ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_icon"), {0, scale(-20), scale(46), scale(46)}});
    text.append(ui::AttributedString(kEndedNotice));
    return text;
}

void ZelFeatureCell::bindDayGift(const ZelFeatureModel& model) {
    dayGiftMenuId_ = model.menu_id.value_or("");
    // Any value of day_gift_get other than 0, such as 1, shows the claimed look.
    bool claimable = model.day_gift_get == 0;
    // Only the bool crosses to the main queue; the weak capture skips a cell that is gone by then.
    foundation::dispatch::mainQueue()->async([weak = weakSelf<ZelFeatureCell>(), claimable] {
        auto self = weak.lock();
        if (!self) return;
        if (claimable) self->showDayGiftClaimable();
        else self->showDayGiftClaimed();
    });
}

void ZelFeatureCell::showDayGiftClaimable() {
    const auto& button = dayGiftImage();
    button->setUserInteractionEnabled(true);
    button->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/img_float_gift"));
    button->setFrame(dayGiftClaimableFrame());
    dayGiftPlaced();
}

void ZelFeatureCell::showDayGiftClaimed() {
    const auto& button = dayGiftImage();
    button->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/mall/img_float_giftgeted"));
    button->setUserInteractionEnabled(false);
    button->setFrame(dayGiftClaimedFrame());
    // Brought to the front so the claimed badge draws over any sibling the skin placed after it in
    // the same parent.
    if (button->superview()) button->superview()->bringSubviewToFront(button.get());
    dayGiftPlaced();
}

void ZelFeatureCell::dayGiftImageClick() {
    if (!dayGiftMenuId_) return;
    // Copied before sending so the success block reports the menu that was claimed even if a later
    // binding replaces dayGiftMenuId_.
    std::string menuId = *dayGiftMenuId_;
    // One claim at a time: the button stays off until the answer is applied.
    viewModel()->sendGuarded(tapGuard_, {dayGiftImage()}, [&] {
        viewModel()->dayGiftImageGetByMenuIDInfoModelSuccessBlockFailureBlock(
            menuId, userInfo_,
            [weak = weakSelf<ZelFeatureCell>(), menuId](const std::vector<std::shared_ptr<Items>>& rewards) {
                auto self = weak.lock();
                if (!self) return;
                self->showDayGiftClaimed();
                auto popup = ZelCommonGiftView::create();
                popup->binData(rewards);
                popup->show();
                if (self->eventHandlerBlock_)
                    self->eventHandlerBlock_(ZelPropsEventReload, {foundation::Value(menuId), {}});
            },
            nullptr);
    });
}

}  // namespace mall
