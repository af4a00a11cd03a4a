/*
 * Builds the modal layer for the SDK's popups. presentZelJHPopup adds a cover and then the popup
 * to the key window, so the popup stacks above the cover. The caller keeps the returned cover so
 * dismissZelJHPopup can remove it later with the popup.
 */
#include "sdk/publisher/ui/ZelJHPopup.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"

namespace publisher {

std::shared_ptr<ui::Button> makeZelJHCover(const ui::Rect& bounds) {
    auto cover = ui::make<ui::Button>(bounds);
    cover->setBackgroundColor(ui::Color::black().withAlpha(0.3));
    // The blur gets an origin-zero rect of the cover's size so it fills the cover. With
    // interaction off, touches fall through to the cover button.
    auto blur = ui::make<ui::VisualEffectView>(ui::BlurEffectStyle::Dark, ui::Rect{0, 0, bounds.width(), bounds.height()});
    blur->setAlpha(0.5);
    blur->setUserInteractionEnabled(false);
    cover->addSubview(blur);
    return cover;
}

std::shared_ptr<ui::Button> presentZelJHPopup(const std::shared_ptr<ui::View>& popup, ui::Size size) {
    auto window = ui::Application::shared().keyWindow();
    if (!window || !popup) return nullptr;
    ui::Rect b = window->bounds();
    auto cover = makeZelJHCover({0, 0, b.width(), b.height()});
    window->addSubview(cover);
    popup->setFrame({0, 0, size.width, size.height});
    // The centre comes from the window's bounds, not the popup's size. A 1334×750 window centres
    // any popup at (667, 375).
    popup->setCenter({b.width() / 2, b.height() / 2});
    window->addSubview(popup);
    return cover;
}

std::shared_ptr<ui::Button> makeZelJHImageButton(const std::string& imageName, std::function<void()> action) {
    auto button = ui::make<ui::Button>();
    button->setBackgroundImage(ui::Image::named(imageName));
    button->addTarget([action = std::move(action)](ui::Control&) {
        if (action) action();
    }, ui::ControlEventTouchUpInside);
    return button;
}

void dismissZelJHPopup(std::vector<std::shared_ptr<ui::View>> views) {
    // The views are moved into the block, which keeps them alive until the main queue runs it.
    foundation::dispatch::mainQueue()->async([views = std::move(views)] {
        for (const auto& v : views)
            if (v) v->removeFromSuperview();
    });
}

}  // namespace publisher
