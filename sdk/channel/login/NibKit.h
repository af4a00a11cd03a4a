#pragma once
// Small builders for the login screens' nibs, which are made in code: fields, buttons and
// labels with the screens' common look.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace channel::nibkit {

// The text of a field that may be gone ("" then).
inline std::string textIn(const std::shared_ptr<ui::TextField>& field) {
    return field ? field->text() : std::string();
}

inline std::shared_ptr<ui::TextField> field(const ui::Rect& frame, const std::string& placeholder,
                                            bool secure = false) {
    auto f = ui::make<ui::TextField>(frame);
    f->setPlaceholder(placeholder);
    f->setFont(ui::Font::systemFont(14));
    f->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    f->setBackgroundColor(ui::Color::whiteColor());
    f->setSecureTextEntry(secure);
    return f;
}

template <class B = ui::Button>
std::shared_ptr<B> button(const ui::Rect& frame, const std::string& title,
                          ui::Color color = ui::Color::whiteColor(),
                          ui::Color background = ui::Color::rgb255(184, 82, 0)) {
    auto b = ui::make<B>(frame);
    b->setTitle(title);
    b->setTitleColor(color);
    b->titleLabel()->setFont(ui::Font::systemFont(14));
    b->setBackgroundColor(background);
    b->layer().setCornerRadius(4);
    return b;
}

// A plain text button (links, the agreement tick).
inline std::shared_ptr<ui::Button> link(const ui::Rect& frame, const std::string& title) {
    return button(frame, title, ui::Color::rgb255(184, 82, 0), ui::Color::clear());
}

// Runs the owner's action on a tap (touch up inside) while the owner lives.
template <class T, class Owner>
void onTap(const std::shared_ptr<ui::Control>& control, std::weak_ptr<T> owner,
           void (Owner::*action)(ui::Control&)) {
    control->addTarget(
        [owner, action](ui::Control& sender) {
            if (auto o = owner.lock()) (o.get()->*action)(sender);
        },
        ui::ControlEventTouchUpInside);
}
template <class T, class Owner>
void onTap(const std::shared_ptr<ui::Control>& control, std::weak_ptr<T> owner, void (Owner::*action)()) {
    control->addTarget(
        [owner, action](ui::Control&) {
            if (auto o = owner.lock()) (o.get()->*action)();
        },
        ui::ControlEventTouchUpInside);
}

inline std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double size = 14,
                                        ui::Color color = ui::Color::black()) {
    auto l = ui::make<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    return l;
}

}  // namespace channel::nibkit
