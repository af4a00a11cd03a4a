/*
 * Builds the lucky-bag popup, shows it on the key window over a cover, and closes it. `create`
 * frames the picture and its button for the picture's shape and the orientation. `show` adds the
 * cover and the popup and arms the logout watch. Both the button and the logout end in `dissmiss`,
 * which removes the views later on the main queue. The close block is cleared before it runs, so a
 * second tap finds none.
 */
#include "sdk/mall/core/views/ZelJHLuckyGiftView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

double L(double x) { return ZelJHLandscapeScale(x); }
double P(double x) { return ZelJHPortraitScale(x); }
constexpr double k = 1.7786666666666666;  // 667 / 375

}  // namespace

std::shared_ptr<ZelJHLuckyGiftView> ZelJHLuckyGiftView::create() {
    auto view = ui::make<ZelJHLuckyGiftView>();
    view->addSubview(view->backBg());
    view->backBg()->addSubview(view->getBtn());
    const auto& image = view->backBg()->image();
    // A picture taller than it is wide gets a narrow frame; with no image the picture counts as
    // wide.
    bool tall = image && image->size().height > image->size().width;
    bool landscape = publisher::ZelJHIsLandscape();
    if (tall && !landscape) {
        view->backBg()->setFrame({0, 0, P(330), P(540)});
        view->getBtn()->setFrame({P(110), P(480), P(110), P(45)});
    } else if (tall) {
        // For a tall picture in landscape, the picture is L(330) high and L(330)/k wide, centred
        // in L(575). Unscaled that is about 185.5 wide at x ≈ 194.7, with the button at x ≈ 37.8
        // inside it.
        view->backBg()->setFrame({(L(575) - L(330) / k) / 2, 0, L(330) / k, L(330)});
        view->getBtn()->setFrame({(L(330) / k - L(110)) / 2, L(280), L(110), L(45)});
    } else if (!landscape) {
        // For a wide picture in portrait, the landscape-sized picture is centred in a box P(310)
        // wide and P(575) high.
        view->backBg()->setFrame({(P(310) - L(575)) / 2, (P(575) - L(310)) / 2, L(575), L(310)});
        view->getBtn()->setFrame({L(232), L(260), L(110), L(45)});
    } else {
        view->backBg()->setFrame({0, 0, L(575), L(310)});
        view->getBtn()->setFrame({L(232), L(260), L(110), L(45)});
    }
    return view;
}

const std::shared_ptr<ui::ImageView>& ZelJHLuckyGiftView::backBg() {
    if (!backBg_) {
        backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/luck/img_luck"));
        // The button lies inside this picture, so the picture takes touches to let them reach the
        // button.
        backBg_->setUserInteractionEnabled(true);
    }
    return backBg_;
}

const std::shared_ptr<ui::Button>& ZelJHLuckyGiftView::getBtn() {
    if (!getBtn_) {
        getBtn_ = ui::make<ui::Button>();
        getBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/luck/btn_luck"));
        getBtn_->addTarget(
            [weak = weakSelf<ZelJHLuckyGiftView>()](ui::Control&) {
                if (auto self = weak.lock()) self->luckyGiftBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return getBtn_;
}

void ZelJHLuckyGiftView::show() {
    auto key = ui::Application::shared().keyWindow();
    // Without a key window nothing is shown and no logout watch is armed.
    if (!key) return;
    coverView_ = makeZelPopupCover(key->bounds());
    key->addSubview(coverView_);
    if (publisher::ZelJHIsLandscape()) setFrame({0, 0, L(575), L(310)});
    else setFrame({0, 0, P(330), P(540)});
    // The popup gets the orientation's size and is centred on the key window, above the cover
    // added just before it.
    setCenter(key->center());
    key->addSubview(shared_from_this());
    // The bag is the login's: after a logout its button would claim it for the account
    // that left.
    logoutWatch_.arm([weak = weakSelf<ZelJHLuckyGiftView>()] {
        auto self = weak.lock();
        if (!self) return;
        // Clearing the block first means the logout's dismissal claims nothing.
        self->closeBlock_ = nullptr;
        self->dissmiss();
    });
}

void ZelJHLuckyGiftView::luckyGiftBtnClick() {
    // A second tap before the popup is gone claims nothing more.
    auto block = std::move(closeBlock_);
    // A moved-from function is left in an unspecified state, hence the explicit reset.
    closeBlock_ = nullptr;
    if (block) block();
    dissmiss();
}

void ZelJHLuckyGiftView::dissmiss() {
    // The strong capture keeps the popup alive until its views are removed.
    foundation::dispatch::mainQueue()->async([self = std::static_pointer_cast<ZelJHLuckyGiftView>(shared_from_this())] {
        if (self->coverView_) self->coverView_->removeFromSuperview();
        if (self->getBtn_) self->getBtn_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace mall
