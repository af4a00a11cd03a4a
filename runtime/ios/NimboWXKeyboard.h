#pragma once
// NimboWXKeyboard: the mini-game keyboard bar, a white bar on top of the system keyboard with
// a text field, or a text view and a send button. This is the text input's slot for it: the
// set-up the text input does at its init, the options of a show, the show itself and the
// text setter. The bar's own layout, keyboard tracking and "wxnotify" events are built with
// the mini-game keyboard API.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace nimbo {

class TextInput;

// The options of a keyboard-bar show.
struct KeyboardOptions {
    std::string text;
    bool multiple = false;
    bool confirmHold = false;
    int maxLength = -1;
    int confirmType = 0;
};

// False for an empty options text; the defaults otherwise.
inline bool parseKeyboardOptions(const std::string& json, KeyboardOptions& options) {
    options = KeyboardOptions();
    return !json.empty();
}

class NimboWXKeyboard : public ui::View {
public:
    UI_VIEW_CLASS(NimboWXKeyboard, ui::View)
    explicit NimboWXKeyboard(const ui::Rect& frame = {}) : ui::View(frame) {}

    void beginUpdateUI(TextInput* textInput) { textInput_ = textInput; }
    void setMaxLine(int lines) { maxLine_ = lines < 1 ? 3 : lines; }
    void setFont(const ui::Font& font) { font_ = font; }
    void setTopOrBottomEdge(double edge) { topOrBottomEdge_ = edge == 0 ? 10 : edge; }
    void show(const KeyboardOptions& options) { text_ = options.text; }
    void setText(const std::string& text) { text_ = text; }

    TextInput* textInput() const { return textInput_; }
    int maxLine() const { return maxLine_; }
    const ui::Font& font() const { return font_; }
    double topOrBottomEdge() const { return topOrBottomEdge_; }
    const std::string& text() const { return text_; }

private:
    TextInput* textInput_ = nullptr;
    int maxLine_ = 3;
    ui::Font font_ = ui::Font::systemFont(18);
    double topOrBottomEdge_ = 8;
    std::string text_;
};

}  // namespace nimbo
