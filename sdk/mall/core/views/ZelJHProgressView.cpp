/*
 * Keeps one loading overlay for the whole mall and shows or hides it on the key window. `show` and
 * `dissmiss` only queue `showNow` or `dismissNow` on the main queue. `showNow` sizes the cover and
 * the overlay to the key window, slips them under a HUD message if one is there, and starts the
 * ring turning. `dismissNow` takes the pieces off and then sweeps any overlay still left on the
 * key window.
 */
#include "sdk/mall/core/views/ZelJHProgressView.h"

#include <cfloat>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace mall {

std::shared_ptr<ZelJHProgressView> ZelJHProgressView::sharedView() {
    // The overlay is made once, on first use, with the delegate window's bounds or else the
    // screen's, and is never reset.
    static std::shared_ptr<ZelJHProgressView> view;
    if (!view) {
        auto host = ui::Application::shared().delegateWindow();
        view = ui::make<ZelJHProgressView>(host ? host->bounds() : ui::Screen::main().bounds());
    }
    return view;
}

const std::shared_ptr<ui::Button>& ZelJHProgressView::coverView() {
    if (!coverView_) {
        coverView_ = ui::make<ui::Button>();
        coverView_->setBackgroundColor(ui::Color::clear());
    }
    return coverView_;
}

const std::shared_ptr<ui::ImageView>& ZelJHProgressView::lightImage() {
    if (!lightImage_) lightImage_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/loading"));
    return lightImage_;
}

const std::shared_ptr<ui::ImageView>& ZelJHProgressView::loading() {
    if (!loading_) loading_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/loadingicon"));
    return loading_;
}

const std::shared_ptr<ui::VisualEffectView>& ZelJHProgressView::visualView() {
    if (!visualView_) visualView_ = ui::make<ui::VisualEffectView>(ui::BlurEffectStyle::Light);
    return visualView_;
}

void ZelJHProgressView::show() {
    foundation::dispatch::mainQueue()->async([] { sharedView()->showNow(); });
}

void ZelJHProgressView::dissmiss() {
    foundation::dispatch::mainQueue()->async([] { sharedView()->dismissNow(); });
}

void ZelJHProgressView::showNow() {
    auto key = ui::Application::shared().keyWindow();
    // Without a key window the call does nothing.
    if (!key) return;
    coverView()->setFrame(key->bounds());
    setFrame(key->bounds());
    setCenter(key->center());
    // A message the HUD shows (a claim's result while the page reloads) stays above the
    // loading ring.
    const ui::View* hud = nullptr;
    // The last HUD view among the key window's subviews is the one used.
    for (const auto& sub : key->subviews())
        if (sub->isKindOf("HUDView")) hud = sub.get();
    if (hud) {
        // Both are put just below the HUD, so the order from bottom to top is cover, overlay, HUD.
        key->insertSubviewBelow(coverView(), hud);
        key->insertSubviewBelow(shared_from_this(), hud);
    } else {
        key->addSubview(coverView());
        key->addSubview(shared_from_this());
    }
    ui::Rect screen = ui::Screen::main().bounds();
    // The ring is a 100-point square centred on the screen, not on the key window; e.g. a 375 ×
    // 667 screen puts it at (137.5, 283.5).
    ui::Rect ring{screen.size.width / 2 - 50, screen.size.height / 2 - 50, 100, 100};
    lightImage()->setFrame(ring);
    loading()->setFrame(ring);
    addSubview(lightImage());
    addSubview(loading());
    // The ring turns behind the still icon.
    auto turn = ui::Animation::basic("transform.rotation.z");
    // The ring makes one full counter-clockwise turn each second, repeated without end.
    turn->toValue = -6.283185307179586;
    turn->duration = 1.0;
    turn->repeatCount = FLT_MAX;
    lightImage()->layer().addAnimation(turn, "rotateAnimation");
}

void ZelJHProgressView::dismissNow() {
    if (coverView_) coverView_->removeFromSuperview();
    if (lightImage_) lightImage_->removeFromSuperview();
    if (loading_) loading_->removeFromSuperview();
    removeFromSuperview();
    // After that, every `ZelJHProgressView` still on the key window is removed as well, not only
    // the shared one.
    if (auto key = ui::Application::shared().keyWindow()) {
        // The list is copied because removing views changes the list being walked.
        auto subviews = key->subviews();
        for (const auto& sub : subviews)
            if (std::dynamic_pointer_cast<ZelJHProgressView>(sub)) sub->removeFromSuperview();
    }
}

}  // namespace mall
