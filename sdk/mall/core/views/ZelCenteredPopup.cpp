#include "sdk/mall/core/views/ZelCenteredPopup.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

const std::shared_ptr<ui::Button>& ZelCenteredPopup::closeBtn() {
    if (!closeBtn_) {
        closeBtn_ = ui::make<ui::Button>();
        closeBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_selectclose"));
        closeBtn_->addTarget(
            [weak = weakSelf<ZelCenteredPopup>()](ui::Control&) {
                if (auto self = weak.lock()) self->dissmiss();
            },
            ui::ControlEventTouchUpInside);
    }
    return closeBtn_;
}

ui::AttributedString ZelCenteredPopup::confirmTitle(double fontSize) {
    ui::TextAttributes style;
    style.font = ui::Font::named("FZZhengHeiS-B-GB", fontSize);
    style.foregroundColor = ui::Color::rgb255(143, 62, 13);
    style.shadow = ui::Shadow{ui::Color::rgb255(252, 232, 109), {0, 1}, 0};
    return ui::AttributedString("确 定", style);
}

std::shared_ptr<ui::Button> ZelCenteredPopup::makeConfirmButton(double fontSize) {
    auto button = ui::make<ui::Button>();
    button->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_litime_btn"));
    button->setAttributedTitle(confirmTitle(fontSize));
    return button;
}

void ZelCenteredPopup::placeCloseButton(const std::shared_ptr<ui::View>& panel) {
    if (publisher::ZelJHIsLandscape()) addSubview(closeBtn());
    else panel->addSubview(closeBtn());
}

void ZelCenteredPopup::show() {
    auto key = ui::Application::shared().keyWindow();
    if (!key) return;
    coverView_ = makeZelPopupCover(key->bounds());
    coverView_->setBackgroundColor(coverColor());
    key->addSubview(coverView_);
    const ui::Size size = designSize();
    setFrame(publisher::ZelJHScaledRect(0, 0, size.width, size.height));
    setCenter(key->center());
    key->addSubview(shared_from_this());
    endedByLogout_ = false;
    logoutWatch_.arm([weak = weakSelf<ZelCenteredPopup>()] {
        auto self = weak.lock();
        if (!self) return;
        self->endedByLogout_ = true;
        self->removeAll();
    });
}

void ZelCenteredPopup::dissmiss() {
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelCenteredPopup>()] {
        if (self) self->removeAll();
    });
}

void ZelCenteredPopup::closeAndRemove() {
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelCenteredPopup>()] {
        if (!self) return;
        if (self->closeBlock_ && !self->endedByLogout_) self->closeBlock_();
        self->removeAll();
    });
}

void ZelCenteredPopup::removeAll() {
    logoutWatch_.disarm();
    if (coverView_) coverView_->removeFromSuperview();
    if (closeBtn_) closeBtn_->removeFromSuperview();
    removeFromSuperview();
}

}  // namespace mall
