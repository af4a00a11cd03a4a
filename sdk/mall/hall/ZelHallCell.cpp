/*
 * Implements the base hall cell's shared parts. Set-up clears the cell's colours and calls the
 * drawIt hook. The daily-gift button and the ended-activity notice are made on first access and
 * kept. The gift button changes look either from a bound model or from a claim, which goes through
 * the gifts view model under the tap guard. A successful claim switches to the claimed look, shows
 * the reward popup and reports a reload carrying the menu id through the event block.
 */
#include "sdk/mall/hall/ZelHallCell.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {

void ZelHallCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // The hook runs after the backgrounds are made clear, so whatever a feature adds sits on a
    // transparent content view.
    drawIt();
}

// Features call this before adding their own views, so the gift button and the notice lie beneath
// them until a claimed look raises the button.
void ZelHallCell::drawIt() {
    contentView()->addSubview(dayGiftImage());
    dayGiftImage()->setFrame(scaledRect(dayGiftFrame()));
    contentView()->addSubview(nosetLabel());
}

// The base ignores both arguments, so a menu with no registered feature shows an empty cell.
void ZelHallCell::binDataWithEventData(const std::string&, const ModelCache&) {}

ui::Rect ZelHallCell::scaledRect(double x, double y, double width, double height) const {
    return {scale(x), scale(y), scale(width), scale(height)};
}

const std::shared_ptr<ui::Button>& ZelHallCell::dayGiftImage() {
    if (!dayGiftImage_) {
        dayGiftImage_ = ui::Button::create(ui::ButtonType::Custom);
        dayGiftImage_->addTarget(
            [weak = weakSelf<ZelHallCell>()](ui::Control&) {
                if (auto self = weak.lock()) self->dayGiftImageClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return dayGiftImage_;
}

const std::shared_ptr<ui::Label>& ZelHallCell::nosetLabel() {
    if (!nosetLabel_) {
        nosetLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", 12), ui::Color::rgb255(136, 98, 69),
                                ui::TextAlignment::Left);
        // The notice is the voucher icon followed by the ended text; the icon's box is 46 by 46
        // design units, offset -20 on y.
        ui::AttributedString text = ui::AttributedString::withAttachment(
            {ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_icon"), scaledRect(0, -20, 46, 46)});
        text.append(ui::AttributedString(kActivityEndedText));
        nosetLabel_->setAttributedText(text);
        // It starts hidden; features decide when to show it.
        nosetLabel_->setHidden(true);
    }
    return nosetLabel_;
}

// The design's brown reads at 2.3:1 on the dark face.
void ZelHallCell::showNoticeOnDarkFace() { nosetLabel()->setTextColor(ui::Color::rgb255(255, 236, 204)); }

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelHallCell::viewModel() {
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

const std::shared_ptr<ZelEventHandleViewModel>& ZelHallCell::handleModel() {
    if (!handleModel_) handleModel_ = std::make_shared<ZelEventHandleViewModel>();
    return handleModel_;
}

void ZelHallCell::showDayGiftState(bool claimed) {
    const auto& button = dayGiftImage();
    button->setBackgroundImage(ui::Image::named(claimed ? kDayGiftClaimedImage : kDayGiftImage));
    button->setUserInteractionEnabled(!claimed);
    button->setFrame(scaledRect(claimed ? dayGiftClaimedFrame() : dayGiftFrame()));
    // A claimed button is brought in front of views added after it, so feature views cannot cover
    // it.
    if (claimed)
        if (auto parent = button->superview()) parent->bringSubviewToFront(button.get());
}

void ZelHallCell::bindDayGift(const std::shared_ptr<ZelFeatureModel>& model) {
    if (!model) return;
    // Any non-zero day_gift_get counts as claimed.
    bool claimed = model->day_gift_get != 0;
    foundation::dispatch::mainQueue()->async([weak = weakSelf<ZelHallCell>(), claimed] {
        // The weak capture lets the update drop silently if the cell is gone by the time the queue
        // runs it.
        if (auto self = weak.lock()) self->showDayGiftState(claimed);
    });
}

void ZelHallCell::claimDayGift(const std::shared_ptr<ZelFeatureModel>& model) {
    if (!model) return;
    // An absent menu id is sent as an empty string.
    std::string menuId = model->menu_id.value_or("");
    // One claim at a time: the button stays off until the answer is applied.
    viewModel()->sendGuarded(tapGuard_, {dayGiftImage()}, [&] {
        viewModel()->dayGiftImageGetByMenuIDInfoModelSuccessBlockFailureBlock(
            menuId, userInfo_,
            [weak = weakSelf<ZelHallCell>(), menuId](const std::vector<std::shared_ptr<Items>>& rewards) {
                auto self = weak.lock();
                if (!self) return;
                self->showDayGiftState(true);
                // Replaces the claimed frame that showDayGiftState just set with the just-claimed
                // one, which a feature may override.
                self->dayGiftImage()->setFrame(self->scaledRect(self->dayGiftJustClaimedFrame()));
                auto popup = ZelCommonGiftView::create();
                popup->binData(rewards);
                popup->show();
                // Asks the window to reload this menu; the menu id travels as the event's value
                // and the other fields stay empty.
                self->report(ZelPropsEventReload, ZelPropsEventData{foundation::Value(menuId), {}, nullptr});
            },
            [](const foundation::Value&) {});
    });
}

void ZelHallCell::report(long code, const ZelPropsEventData& data) {
    // Reports made while no block is set are dropped.
    if (eventHandlerBlock_) eventHandlerBlock_(code, data);
}

}  // namespace mall
