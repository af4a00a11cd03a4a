#pragma once
// NimboWXKeyboard: the mini-game keyboard bar. A white bar that sits on top of the system
// keyboard and holds either a one-line text field or a text view of a few lines with a send
// button. The text input opens it (show type 3), sets its text and removes it; the bar
// reports to the game through "wxnotify" of the text input: (1, keyboard top y) once per
// show, (2, text) on a change, (3, text) on confirm, (4, text) when editing ended. The bar
// spans the view that holds it (the game's safe-area container once shown, the screen
// before), its bottom on the keyboard's top, and its text and send button fit that width.
// Main thread only.
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace nimbo {

class TextInput;

// The options of a keyboard-bar show.
struct KeyboardOptions {
    std::string text;
    bool multiple = false;
    bool confirmHold = false;
    int maxLength = -1;
    int confirmType = 0;  // "next" 1, "search" 2, "go" 3, "send" 4, anything else 0
};

// False for an empty options text. Otherwise true, with the defaults for whatever is missing
// or of another kind, and for a text that is no JSON object.
bool parseKeyboardOptions(const std::string& json, KeyboardOptions& options);

// The return key of the text field and the send button's title for a confirm type.
ui::ReturnKeyType returnKeyTypeFor(int confirmType);
const char* sendButtonTitleFor(int confirmType);

class NimboWXKeyboard : public ui::View, public ui::TextFieldDelegate, public ui::TextViewDelegate {
public:
    UI_VIEW_CLASS(NimboWXKeyboard, ui::View)
    // Grey border, keyboard observation, edge 8, the system font of size 18, three lines.
    explicit NimboWXKeyboard(const ui::Rect& frame = {});
    ~NimboWXKeyboard() override;

    // Keeps the text input (not owned), sizes the bar at its holder's bottom and builds it.
    void beginUpdateUI(TextInput* textInput);
    void setMaxLine(int lines) { maxLine_ = lines < 1 ? 3 : lines; }
    void setFont(const ui::Font& font) { font_ = font; }
    void setTopOrBottomEdge(double edge) { topOrBottomEdge_ = edge == 0 ? 10 : edge; }
    void show(const KeyboardOptions& options);
    void setText(const std::string& text);

    void resizeTextField();
    void resizeTextView();
    void keyboardHandleNotify(const foundation::Notification& notification);
    void updateViewPosWithKeyboardY(double keyboardY, double duration, bool keyboardVisible);
    void onButtonSend();

    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    // ui::TextViewDelegate
    void textViewDidChange(ui::TextView& view) override;

    void textFieldTextDidChange(const foundation::Notification& notification);

    TextInput* textInput() const { return textInput_; }
    int maxLine() const { return maxLine_; }
    const ui::Font& font() const { return font_; }
    double topOrBottomEdge() const { return topOrBottomEdge_; }
    const std::string& text() const { return text_; }
    double keyboardY() const { return keyboardY_; }
    double btnH() const { return btnH_; }
    bool multiline() const { return multiline_; }
    // The parts, made on first use.
    std::shared_ptr<ui::TextField> textField();
    std::shared_ptr<ui::TextView> textView();
    std::shared_ptr<ui::Button> sendBtn();
    std::shared_ptr<ui::View> line();

protected:
    void willMoveToSuperview(ui::View* newSuperview) override;
    void didMoveToSuperview() override;

private:
    void setup();
    // The bounds of the view that holds the bar: its superview, or the screen before it has one.
    ui::Rect holderBounds() const;
    // A y of the screen (the keyboard's top, at most the screen's height) in the holder.
    double holderY(double keyboardY) const;
    // Gives the bar `height`, its holder's width and its bottom at the keyboard's top.
    void placeAbove(double keyboardY, double height);
    // The text field, the text view and the send button across the bar's width.
    void fitPartsToWidth();
    void notifyInt(int code, int value);
    void notifyText(int code, const std::string& text);
    double lineHeight() const;

    TextInput* textInput_ = nullptr;
    double keyboardY_ = 0;
    bool showEventSend_ = false;
    bool multiline_ = false;
    bool confirmHold_ = false;
    int maxLength_ = -1;
    std::string text_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<ui::TextView> textView_;
    double topOrBottomEdge_ = 8;
    int maxLine_ = 3;
    ui::Font font_ = ui::Font::systemFont(18);
    std::shared_ptr<ui::View> line_;
    double btnH_ = 0;
    foundation::ObserverToken fieldObserver_ = 0;
    bool leaving_ = false;
};

}  // namespace nimbo
