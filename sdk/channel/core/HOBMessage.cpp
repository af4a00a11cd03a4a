/*
 * Shows toasts that fade out on their own. The text is measured to decide whether the label wraps,
 * the box is placed inside the host view's safe area, and a delayed alpha animation fades it
 * before the box is removed from its view. The text-only and value overloads reach the view
 * overload through the top window. failureText first turns a blank or null-like server message
 * into the SDK's own text, and showFailure then shows the result.
 */
#include "sdk/channel/core/HOBMessage.h"

#include <algorithm>

#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/HOBWindowManager.h"

namespace channel {

double HOBMessage::getWidthWithText(const std::string& text, double height, double fontSize) {
    // A font size of zero or less falls back to 13 points, and an empty text is measured as "无",
    // so it still gets a non-zero width.
    ui::Font font = ui::Font::systemFont(fontSize > 0 ? fontSize : 13);
    return ui::TextMeasurer::current().lineWidth(text.empty() ? "无" : text, font);
}

void HOBMessage::showMessage(const std::string& text, const std::shared_ptr<ui::View>& superView) {
    if (text.empty() || !superView) return;
    ui::HUDRecorder::shared().record({"toast", text, superView->className()});
    auto toast = ui::make<ui::View>();
    toast->setBackgroundColor(ui::Color::black());
    toast->setAlpha(1);
    toast->layer().setCornerRadius(5);
    toast->setClipsToBounds(true);
    superView->addSubview(toast);

    // Within the view's safe area (clear of the cutout at a side in landscape, and of the
    // home indicator), wherever the view scrolled to.
    const ui::Rect bounds = superView->bounds();
    const ui::EdgeInsets safe = superView->safeAreaInsets();
    const double left = bounds.minX() + safe.left, top = bounds.minY() + safe.top;
    // The width is clamped at 0, so insets larger than the bounds never give a negative width; the
    // height below is clamped the same way.
    const double viewWidth = std::max(0.0, bounds.size.width - safe.left - safe.right);
    const double viewHeight = std::max(0.0, bounds.size.height - safe.top - safe.bottom);
    ui::Font font = ui::Font::boldSystemFont(16);
    auto label = ui::make<ui::Label>();
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(font);
    double width = getWidthWithText(text, ui::TextMeasurer::current().lineHeight(font), 16);
    // The box keeps 20 points on each side. With a 400-point safe width, text up to 360 points
    // wide stays on one line; anything wider is capped at 360 and wraps.
    if (width > viewWidth - 40) {
        width = std::max(0.0, viewWidth - 40);
        label->setNumberOfLines(ui::HUDView::kMaxTextLines);
    }
    // The origin at 10,10 puts the label inside the box's 10-point padding. The height of 0 is a
    // placeholder that sizeToFit replaces from the text.
    label->setFrame({10, 10, width, 0});
    label->setText(text);
    label->sizeToFit();
    toast->addSubview(label);

    ui::Size size = label->frame().size;
    // The box is centred horizontally and placed at two thirds of the vertical space left over.
    // Example: a safe height of 600 and a label 40 tall give (600-40-20)/3*2 = 360 points below
    // the safe top.
    toast->setFrame({left + (viewWidth - size.width - 20) / 2,
                     top + std::max(0.0, (viewHeight - size.height - 20) / 3 * 2), size.width + 20,
                     size.height + 20});
    // The animation blocks hold the toast weakly, so they do not own it; if it has already been
    // released, they do nothing.
    std::weak_ptr<ui::View> weakToast = toast;
    ui::View::animate(kFadeDuration, kFadeDelay, ui::AnimationOptionAllowUserInteraction,
                      [weakToast] {
                          if (auto t = weakToast.lock()) t->setAlpha(0);
                      },
                      [weakToast](bool) {
                          if (auto t = weakToast.lock()) t->removeFromSuperview();
                      });
}

void HOBMessage::showMessage(const std::string& text) {
    auto window = HOBWindowManager::topWindow();
    showMessage(text, window);
}

std::string HOBMessage::failureText(const foundation::Value& message) {
    // Numbers are accepted and shown through description(), even though they are not texts.
    if (message.isNumber()) return message.description();
    if (message.isString()) {
        const std::string& text = message.asString();
        // A text counts as blank only when it is whitespace alone; "(null)" and "<null>" are also
        // rejected, so a printed missing value never reaches the player.
        const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!blank && text != "(null)" && text != "<null>") return text;
    }
    return kFailureText;
}

void HOBMessage::showFailure(const foundation::Value& message, const std::shared_ptr<ui::View>& superView) {
    if (superView) showMessage(failureText(message), superView);
    else showMessage(failureText(message));
}

void HOBMessage::showMessage(const foundation::Value& text) {
    // Only a text or a number is something to read: a list or a dictionary is no message.
    if (!text.isString() && !text.isNumber()) return;
    showMessage(text.stringValue());
}

}  // namespace channel
