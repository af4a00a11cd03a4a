#pragma once
// The channel SDK's toast: a black rounded box with white bold text, centred across the
// view at two thirds of its free height, fading out after a short while. A text wider than
// the view wraps, on as many lines as the platform's toasts show at most (the last one
// ending with "…"). Toasts do not queue: each call adds its own. Every toast is also
// recorded (HUDRecorder, kind "toast").
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace channel {

class HOBMessage {
public:
    static constexpr double kFadeDelay = 0.3;
    static constexpr double kFadeDuration = 2.0;

    // Shows the text over the view; nothing happens for an empty text or a missing view.
    static void showMessage(const std::string& text, const std::shared_ptr<ui::View>& superView);
    // The same over HOBWindowManager::topWindow().
    static void showMessage(const std::string& text);
    // A reply value as the toast's text: nil and null show nothing, a number its decimal text.
    static void showMessage(const foundation::Value& text);
    // The width of the text on one line in the system font of the size (13 when 0 or
    // less); an empty text is measured as "无". Not rounded.
    static double getWidthWithText(const std::string& text, double height, double fontSize);
};

}  // namespace channel
