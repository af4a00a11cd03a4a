/*
 * Builds three views for the infinite-recharge cell: a confirm popup with a text and a sure
 * button, a success popup that shows an amount, and the tier button with its name label. Each
 * popup closes only once, guarded by closing_, and does so on a later main-queue turn. The chosen
 * block runs first unless the popup was ended by logout, and then the popup is removed. On the
 * confirm popup, sure runs sureBlock_ and close runs closeBlock(); on the success popup, both run
 * closeBlock().
 */
#include "sdk/mall/gifts/ZelJHInfiniteViews.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {

std::shared_ptr<ui::ImageView> panelImage(const char* name) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    view->setUserInteractionEnabled(true);
    return view;
}

}  // namespace

// Confirm popup

std::shared_ptr<ZelJHPopTipsView> ZelJHPopTipsView::create() {
    auto view = ui::make<ZelJHPopTipsView>();
    view->backBg_ = panelImage("ZelFUNSDK.bundle/portrait/frame_bgprops");
    // Text of up to 232 x 100 design units that wraps; it ends at y 148, above the sure button at
    // y 152.
    view->content_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHScale(14)),
                               ui::Color::rgb255(143, 62, 13), ui::TextAlignment::Left, 0);
    view->sureBtn_ = makeConfirmButton(ZelJHScale(16));
    view->sureBtn_->addTarget(
        [weak = view->weakSelf<ZelJHPopTipsView>()](ui::Control&) {
            if (auto self = weak.lock()) self->sureBtnClick();
        },
        ui::ControlEventTouchUpInside);
    for (const ui::ViewPtr& sub : std::initializer_list<ui::ViewPtr>{view->backBg_, view->closeBtn(), view->content_,
                                                                     view->sureBtn_, view->closeBtn()})
        view->addSubview(sub);
    view->backBg_->setFrame(ZelJHScaledRect(0, 0, 280, 180));
    view->closeBtn()->setFrame(ZelJHScaledRect(246, 5, 36, 36));
    view->content_->setFrame(ZelJHScaledRect(26, 48, 232, 100));
    view->sureBtn_->setFrame(ZelJHScaledRect(105, 152, 75, 26));
    return view;
}

void ZelJHPopTipsView::setContentString(const std::string& text) { content_->setText(text); }

void ZelJHPopTipsView::dissmiss() { closeWith(closeBlock()); }

void ZelJHPopTipsView::sureBtnClick() { closeWith(sureBlock_); }

// Whichever of sure or close comes first wins: the flag makes the second call return, so at most
// one block runs per popup. The shared capture keeps the popup alive until the queued work has
// run.
void ZelJHPopTipsView::closeWith(std::function<void()> block) {
    if (closing_) return;
    closing_ = true;
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelJHPopTipsView>(), block = std::move(block)] {
        // A popup ended by logout is removed without running its block; otherwise the block runs
        // before removeAll.
        if (block && !(self && self->endedByLogout())) block();
        if (self) self->removeAll();
    });
}

// Success popup

std::shared_ptr<ZelJHInfiniteSuccessView> ZelJHInfiniteSuccessView::create() {
    auto view = ui::make<ZelJHInfiniteSuccessView>();
    view->backBg_ = panelImage("ZelFUNSDK.bundle/gifts/Infinite_successbg");
    view->closeBtn()->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_successclose"));
    view->sureBtn_ = ui::make<ui::Button>();
    view->sureBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_sure"));
    view->sureBtn_->addTarget(
        [weak = view->weakSelf<ZelJHInfiniteSuccessView>()](ui::Control&) {
            if (auto self = weak.lock()) self->dissmiss();
        },
        ui::ControlEventTouchUpInside);
    view->moneyLabel_ =
        makeLabel(ui::Font::boldSystemFont(ZelJHScale(18)), ui::Color::black(), ui::TextAlignment::Center);
    for (const ui::ViewPtr& sub :
         std::initializer_list<ui::ViewPtr>{view->backBg_, view->closeBtn(), view->sureBtn_, view->moneyLabel_})
        view->addSubview(sub);
    view->backBg_->setFrame(ZelJHScaledRect(0, 0, 300, 280));
    view->closeBtn()->setFrame(ZelJHScaledRect(230, 5, 26, 26));
    view->sureBtn_->setFrame(ZelJHScaledRect(120, 225, 60, 25));
    view->moneyLabel_->setFrame(ZelJHScaledRect(0, 150, 288, 30));
    return view;
}

// Shows the given text after ￥ with no number formatting; for example, "300" becomes ￥300.
void ZelJHInfiniteSuccessView::bindModel(const std::string& amount) { moneyLabel_->setText("￥" + amount); }

// Same once-only, deferred close as the confirm popup, but both the close and sure buttons lead
// here, so either one runs closeBlock().
void ZelJHInfiniteSuccessView::dissmiss() {
    if (closing_) return;
    closing_ = true;
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelJHInfiniteSuccessView>()] {
        if (!self) return;
        if (self->closeBlock() && !self->endedByLogout()) self->closeBlock()();
        self->removeAll();
    });
}

// Tier button

std::shared_ptr<ZelJHInfiniteBtn> ZelJHInfiniteBtn::create() {
    auto button = ui::make<ZelJHInfiniteBtn>();
    // The name is centred white text in a strip at y 86, 104 wide and 15 high.
    button->name_ =
        makeLabel(ui::Font::systemFont(ZelJHScale(12)), ui::Color::whiteColor(), ui::TextAlignment::Center);
    button->name_->setFrame(ZelJHScaledRect(0, 86, 104, 15));
    button->addSubview(button->name_);
    return button;
}

}  // namespace mall
