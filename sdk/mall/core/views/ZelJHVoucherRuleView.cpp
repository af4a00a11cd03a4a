/*
 * Builds the rule popup once in create: five views are added back to front, framed in design units
 * through ZelJHScale, and the text view gets its font. Each accessor makes its view on its first
 * call and returns that same pointer afterwards, so create and any later caller share one
 * instance. The confirm button only dismisses the popup.
 */
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

std::shared_ptr<ZelJHVoucherRuleView> ZelJHVoucherRuleView::create() {
    auto view = ui::make<ZelJHVoucherRuleView>();
    // Order matters: each view is added above the ones before it, so the title, the close button,
    // the text and the confirm button all draw over the background frame.
    for (const ui::ViewPtr& sub : std::initializer_list<ui::ViewPtr>{view->backBg(), view->titleBg(), view->closeBtn(),
                                                                     view->content(), view->sureBtn()})
        view->addSubview(sub);
    view->placeCloseButton(view->backBg());
    view->backBg()->setFrame(ZelJHScaledRect(0, 0, 360, 286));
    view->titleBg()->setFrame(ZelJHScaledRect(150, 35, 58, 15));
    view->closeBtn()->setFrame(ZelJHScaledRect(315, 20, 36, 36));
    view->content()->setFrame(ZelJHScaledRect(36, 70, 292, 165));
    view->sureBtn()->setFrame(ZelJHScaledRect(140, 248, 84, 32));
    view->content()->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHScale(14)));
    return view;
}

const std::shared_ptr<ui::ImageView>& ZelJHVoucherRuleView::backBg() {
    if (!backBg_) {
        backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_bgprops"));
        backBg_->setUserInteractionEnabled(true);
    }
    return backBg_;
}

const std::shared_ptr<ui::ImageView>& ZelJHVoucherRuleView::titleBg() {
    if (!titleBg_) titleBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_bgprops_ruletitle"));
    return titleBg_;
}

const std::shared_ptr<ui::TextView>& ZelJHVoucherRuleView::content() {
    if (!content_) {
        content_ = ui::make<ui::TextView>();
        content_->setBackgroundColor(ui::Color::clear());
        content_->setEditable(false);
        content_->setTextColor(ui::Color::rgb255(143, 62, 13));
        content_->setTextAlignment(ui::TextAlignment::Left);
    }
    return content_;
}

const std::shared_ptr<ui::Button>& ZelJHVoucherRuleView::sureBtn() {
    if (!sureBtn_) {
        sureBtn_ = makeConfirmButton(ZelJHScale(16));
        sureBtn_->addTarget(
            [weak = weakSelf<ZelJHVoucherRuleView>()](ui::Control&) {
                // The weak capture keeps the button's target from holding the popup that owns the
                // button; a tap after the popup is gone does nothing.
                if (auto self = weak.lock()) self->dissmiss();
            },
            ui::ControlEventTouchUpInside);
    }
    return sureBtn_;
}

void ZelJHVoucherRuleView::setContentString(const std::string& text) { content()->setText(text); }

}  // namespace mall
