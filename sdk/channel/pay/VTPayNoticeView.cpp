/*
 * Builds the 280 by 160 result notice in code: a title, a multi-line status label and two buttons
 * whose actions reach doCancel and doGo. Each action hands the stored payError and payStatus to
 * its block, and a tap does nothing while that block is unset. The status label starts empty and
 * is reached through statusL.
 */
#include "sdk/channel/pay/VTPayNoticeView.h"

#include "sdk/channel/core/ui/ViewExtension.h"

namespace channel {
namespace {

std::shared_ptr<ui::Button> noticeButton(const ui::Rect& frame, const std::string& title, ui::Color background,
                                         std::function<void()> action) {
    auto b = ui::make<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(ui::Color::whiteColor());
    b->setBackgroundColor(background);
    b->titleLabel()->setFont(ui::Font::systemFont(15));
    // The action runs unchecked; both callers pass a lambda.
    b->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEventTouchUpInside);
    return b;
}

}  // namespace

std::shared_ptr<VTPayNoticeView> VTPayNoticeView::fromNib() {
    auto notice = ui::make<VTPayNoticeView>(ui::Rect{0, 0, 280, 160});
    notice->setBackgroundColor(ui::Color::whiteColor());
    auto title = ui::make<ui::Label>(ui::Rect{0, 15, 280, 24});
    title->setText("支付结果");
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    auto status = ui::make<ui::Label>(ui::Rect{20, 50, 240, 40});
    status->setFont(ui::Font::systemFont(15));
    status->setTextAlignment(ui::TextAlignment::Center);
    status->setNumberOfLines(0);
    // The buttons capture the notice weakly; a strong capture would form a cycle through notice,
    // button and action.
    auto weak = notice->weakSelf<VTPayNoticeView>();
    auto back = noticeButton({20, 105, 110, 40}, "返回游戏", ui::Color::rgb255(110, 110, 110), [weak] {
        if (auto self = weak.lock()) self->doCancel();
    });
    auto apply = noticeButton({150, 105, 110, 40}, "申请返利", ui::Color::rgb255(97, 55, 231), [weak] {
        if (auto self = weak.lock()) self->doGo();
    });
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{ui::ViewPtr(title), ui::ViewPtr(status), ui::ViewPtr(back), ui::ViewPtr(apply)})
        notice->addSubview(v);
    notice->statusL_ = status;
    return notice;
}

void VTPayNoticeView::awakeFromNib() {
    ui::View::awakeFromNib();
    Extension::setLayerCornerRadius(*this, 5);
}

void VTPayNoticeView::doCancel() {
    if (!goToGameBlock_) return;
    // Held for the call: leaving the superview may drop the last other owner.
    auto self = shared_from_this();
    // The notice leaves before the block runs, so the block finds it already gone.
    removeFromSuperview();
    goToGameBlock_(payError_, payStatus_);
}

void VTPayNoticeView::doGo() {
    if (!goToApplyBlock_) return;
    // As in doCancel: the block may drop the last other owner while it runs.
    auto self = shared_from_this();
    goToApplyBlock_(payError_, payStatus_);
}

}  // namespace channel
