#pragma once
// The channel SDK's toast: a black rounded box with white bold text, centred across the
// view's safe area at two thirds of its free height, fading out after a short while. A
// text wider than the safe area wraps, on as many lines as the platform's toasts show at
// most (the last one ending with "…"). Toasts do not queue: each call adds its own. Every
// toast is also recorded (HUDRecorder, kind "toast").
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
    // A reply value as the toast's text: a number shows its decimal text; nil, null, a list
    // or a dictionary show nothing.
    static void showMessage(const foundation::Value& text);

    // The SDK's own failure text, for a refusal that carries none.
    static constexpr const char* kFailureText = "服务器错误";
    // What a failure says to the player: the server's message when it is a text with
    // something to read (or a number), else kFailureText; never "(null)", a dictionary's
    // dump or an empty box.
    static std::string failureText(const foundation::Value& message);
    // A failure's toast over the view (the top window when there is none).
    static void showFailure(const foundation::Value& message, const std::shared_ptr<ui::View>& superView = nullptr);
    // The width of the text on one line in the system font of the size (13 when 0 or
    // less); an empty text is measured as "无". Not rounded.
    static double getWidthWithText(const std::string& text, double height, double fontSize);
};

}  // namespace channel
