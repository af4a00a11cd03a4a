/*
 * Lays out the shared portrait views of a feature cell and keeps the bottom tip and the rules text
 * fitted to their frames. `drawIt` places the daily-gift button, bottom tip, title, rules and
 * ended notice on the content view. The bottom tip's full text is kept in `bottomTip_`, so
 * `dayGiftPlaced` can narrow its frame and fit the same text again. `bindDayGiftInFront` binds the
 * gift and raises its button on a later main-queue turn.
 */
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {
using publisher::ZelJHPortraitRect;
}  // namespace

void ZelPorContentGiftCell::drawIt() {
    const ui::ViewPtr& content = contentView();
    // Placed by the content view's size at creation; features that show the button set
    // its frame on binding.
    const ui::Size size = content->frame().size;

    content->addSubview(dayGiftImage());
    // The origin is the content size less the 62×60 button, scaled; a 375×525 content view gives
    // scaled (313, 465), which is the claimable frame.
    dayGiftImage()->setFrame({ZelJHPortraitScale(size.width - 62), ZelJHPortraitScale(size.height - 60), 62, 60});
    content->addSubview(bottomTipLabel());
    bottomTipLabel()->setFrame(ZelJHPortraitRect(22, 484, 320, 22));
    content->addSubview(titleLabel());
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    titleLabel()->setFrame(ZelJHPortraitRect(30, 15, 150, 30));
    content->addSubview(ruleLabel());
    ruleLabel()->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", 11));
    const ui::Rect title = titleLabel()->frame();
    // The rules start 12 scaled units under the title's bottom edge (design 15 + 30), with the
    // same x as the title.
    ruleLabel()->setFrame({title.origin.x, title.origin.y + title.size.height + ZelJHPortraitScale(12),
                           ZelJHPortraitScale(220), ZelJHPortraitScale(40)});
    content->addSubview(nosetLabel());
    nosetLabel()->setFrame(ZelJHPortraitRect(80, 220, 260, 46));
    nosetLabel()->setAttributedText(endedNoticeText(&ZelJHPortraitScale));
}

const std::shared_ptr<ui::Label>& ZelPorContentGiftCell::bottomTipLabel() {
    if (!bottomTipLabel_) {
        bottomTipLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", 10),
                                    ui::Color::rgb255(101, 80, 46), ui::TextAlignment::Center, 0);
    }
    return bottomTipLabel_;
}

void ZelPorContentGiftCell::showBottomTip(const std::string& text) {
    bottomTip_ = text;
    fitBottomTip();
}

void ZelPorContentGiftCell::fitBottomTip() {
    ui::TextAttributes tip;
    // The attributes carry the scaled size, so they decide the look over the label's own unscaled
    // 10-point font.
    tip.font = ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHPortraitScale(10));
    tip.foregroundColor = ui::Color::rgb255(114, 68, 11);
    tip.shadow = ui::Shadow{ui::Color::rgb255(244, 241, 233), {0, 1}, 0};
    // The builder wraps whichever text `showFittedText` settles on, full or shortened, in the
    // tip's look.
    showFittedText(*bottomTipLabel(), bottomTip_, [&tip](const std::string& shown) { return ui::AttributedString(shown, tip); });
}

void ZelPorContentGiftCell::showRuleText(const std::string& text) {
    showFittedText(*ruleLabel(), text, &publisher::ZelJHFunDataFormat::attContentText);
}

void ZelPorContentGiftCell::bindDayGiftInFront(const ZelFeatureModel& model) {
    bindDayGift(model);
    // Queued after the look itself.
    foundation::dispatch::mainQueue()->async([weak = weakSelf<ZelPorContentGiftCell>()] {
        auto self = weak.lock();
        if (self && self->dayGiftImage()->superview())
            self->dayGiftImage()->superview()->bringSubviewToFront(self->dayGiftImage().get());
    });
}

ui::Rect ZelPorContentGiftCell::dayGiftClaimableFrame() const {
    return ZelJHPortraitRect(313, 465, 62, 60);
}

ui::Rect ZelPorContentGiftCell::dayGiftClaimedFrame() const {
    return ZelJHPortraitRect(305, 470, 68, 55);
}

void ZelPorContentGiftCell::dayGiftPlaced() {
    const auto& tip = bottomTipLabel();
    const auto& gift = dayGiftImage();
    // The frames are compared only when both views have the same parent, since that is the only
    // case where they share coordinates.
    if (!tip->superview() || tip->superview() != gift->superview()) return;
    const ui::Rect button = gift->frame();
    ui::Rect frame = tip->frame();
    // This is a strict overlap test: a tip that only touches the button's edge keeps its width.
    const bool meets = button.minX() < frame.maxX() && frame.minX() < button.maxX() && button.minY() < frame.maxY() &&
                       frame.minY() < button.maxY();
    if (!meets) return;
    // The tip is made to end 4 scaled units before the button, with a floor of 0. For example, a
    // tip at design x 22 and a button at 313 gets width 287 instead of 320. It is then fitted
    // again for the narrower frame.
    frame.size.width = std::max(0.0, button.minX() - ZelJHPortraitScale(4) - frame.origin.x);
    tip->setFrame(frame);
    fitBottomTip();
}

}  // namespace mall
