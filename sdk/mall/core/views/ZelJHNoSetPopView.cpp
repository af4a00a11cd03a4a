/*
 * Builds the no-configuration popup and the cover every mall popup lies on. `create` lays out the
 * picture and the close button. `show` puts a cover and then the popup on the host window and arms
 * the logout watch. Both the close button and the logout call `dissmiss`, which removes them later
 * on the main queue.
 */
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "platform/ui/VisualEffectView.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

std::shared_ptr<ui::Button> makeZelPopupCover(const ui::Rect& bounds) {
    // A button over the whole bounds catches taps meant for what lies beneath; it has no action,
    // so tapping it does nothing.
    auto cover = ui::make<ui::Button>(bounds);
    cover->setBackgroundColor(ui::Color::clear());
    // The blur fills the cover and is drawn at half strength over a clear background.
    auto blur = ui::make<ui::VisualEffectView>(ui::BlurEffectStyle::Dark, ui::Rect{0, 0, bounds.size.width, bounds.size.height});
    blur->setAlpha(0.5);
    cover->addSubview(blur);
    return cover;
}

std::shared_ptr<ZelJHNoSetPopView> ZelJHNoSetPopView::create() {
    auto view = ui::make<ZelJHNoSetPopView>();
    view->addSubview(view->backBg());
    view->addSubview(view->closeBtn());
    view->backBg()->setFrame(publisher::ZelJHScaledRect(0, 0, 355, 180));
    // The 36-unit close button sits in the picture's top-right corner, reaching 315 + 36 = 351 of
    // its 355 units.
    view->closeBtn()->setFrame(publisher::ZelJHScaledRect(315, 15, 36, 36));
    return view;
}

const std::shared_ptr<ui::ImageView>& ZelJHNoSetPopView::backBg() {
    if (!backBg_) backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_noset"));
    return backBg_;
}

const std::shared_ptr<ui::Button>& ZelJHNoSetPopView::closeBtn() {
    if (!closeBtn_) {
        closeBtn_ = ui::make<ui::Button>();
        closeBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_selectclose"));
        closeBtn_->addTarget(
            [weak = weakSelf<ZelJHNoSetPopView>()](ui::Control&) {
                if (auto self = weak.lock()) self->dissmiss();
            },
            ui::ControlEventTouchUpInside);
    }
    return closeBtn_;
}

void ZelJHNoSetPopView::show() {
    auto host = zelHostWindow();
    // Without a host window nothing is shown and no logout watch is armed.
    if (!host) return;
    coverView_ = makeZelPopupCover(host->bounds());
    host->addSubview(coverView_);
    using publisher::ZelJHLandscapeScale;
    using publisher::ZelJHPortraitScale;
    // 177 is about half the width of 355. In portrait the popup is centred on the 375-wide design
    // screen, e.g. unscaled x = 187.5 - 177 = 10.5. In landscape it is centred near x = 333.
    if (publisher::ZelJHIsLandscape())
        setFrame({ZelJHLandscapeScale(333) - ZelJHLandscapeScale(177), ZelJHLandscapeScale(90),
                  ZelJHLandscapeScale(355), ZelJHLandscapeScale(180)});
    else
        setFrame({ZelJHPortraitScale(375) / 2 - ZelJHPortraitScale(177), ZelJHPortraitScale(200),
                  ZelJHPortraitScale(355), ZelJHPortraitScale(180)});
    host->addSubview(shared_from_this());
    logoutWatch_.arm([weak = weakSelf<ZelJHNoSetPopView>()] {
        if (auto self = weak.lock()) self->dissmiss();
    });
}

void ZelJHNoSetPopView::dissmiss() {
    // The strong capture keeps the popup alive until its views are removed.
    foundation::dispatch::mainQueue()->async([self = std::static_pointer_cast<ZelJHNoSetPopView>(shared_from_this())] {
        if (self->coverView_) self->coverView_->removeFromSuperview();
        if (self->closeBtn_) self->closeBtn_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace mall
