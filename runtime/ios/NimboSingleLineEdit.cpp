/*
 * A text field for the runtime's text input. create makes the field its own delegate, and
 * startEdit styles and places the field and observes its text changes. Each change is cut to
 * maxLength UTF-16 units without splitting a composed character and passed to the TextInput.
 * Return hides the input, and observing stops when the field leaves its superview or is destroyed.
 */
#include "runtime/ios/NimboSingleLineEdit.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"
#include "runtime/context/input/TextInput.h"

namespace nimbo {

std::string truncateToComposedCharacters(const std::string& text, long maxLength) {
    // A negative maxLength means no limit, and the length is counted in UTF-16 units, so an emoji
    // counts as 2.
    if (maxLength < 0) return text;
    std::size_t limit = static_cast<std::size_t>(maxLength);
    if (foundation::utf16::length(text) <= limit) return text;
    // The sequence that holds the first unit beyond the limit starts at or before the limit;
    // everything from its start is dropped.
    foundation::TextRange sequence = foundation::utf16::rangeOfComposedCharacterSequenceAtIndex(text, limit);
    std::size_t cut = std::min(limit, sequence.location);
    return foundation::utf16::substringTo(text, cut);
}

std::shared_ptr<NimboSingleLineEdit> NimboSingleLineEdit::create(nimbo::TextInput* textInput) {
    auto edit = ui::make<NimboSingleLineEdit>(textInput);
    // The delegate is set after make, because weakSelf needs the object to exist already; the
    // reference is weak, so the field does not keep itself alive.
    edit->setDelegate(edit->weakSelf<NimboSingleLineEdit>());
    return edit;
}

NimboSingleLineEdit::NimboSingleLineEdit(nimbo::TextInput* textInput) : textInput_(textInput) {
    setReturnKeyType(ui::ReturnKeyType::Done);
    setBackgroundColor(ui::Color::whiteColor());
}

NimboSingleLineEdit::~NimboSingleLineEdit() { stopObserving(); }

void NimboSingleLineEdit::setInputType(const std::string& inputType) {
    // "password" gives hidden text with the default keyboard, "tel" gives the decimal pad, and any
    // other type gives plain text.
    if (inputType == "password") {
        setSecureTextEntry(true);
        setKeyboardType(ui::KeyboardType::Default);
    } else if (inputType == "tel") {
        setSecureTextEntry(false);
        setKeyboardType(ui::KeyboardType::DecimalPad);
    } else {
        setSecureTextEntry(false);
        setKeyboardType(ui::KeyboardType::Default);
    }
}

void NimboSingleLineEdit::startEdit(double x, double y, double width, double height, float textSize,
                                    ui::Color textColor, int maxLength, int) {
    setBackgroundColor(ui::Color::clear());
    setFont(ui::Font::systemFont(textSize));
    setTextColor(textColor);
    setAutocorrectionType(ui::TextAutocorrectionType::No);
    setReturnKeyType(ui::ReturnKeyType::Done);
    // The height is at least what the font needs; a requested 20 with a fitting height of 24 gives
    // 24.
    double fitting = sizeThatFits({width, height}).height;
    setFrame(ui::Rect(x, y, width, std::max(height, fitting)));
    maxLength_ = maxLength;
    // Any earlier observer is removed first, so repeated calls to startEdit observe only once.
    stopObserving();
    observer_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::TextFieldTextDidChangeNotification, static_cast<ui::TextField*>(this),
        [this](const foundation::Notification& n) { textFieldTextDidChange(n); });
}

void NimboSingleLineEdit::stopObserving() {
    if (!observer_) return;
    foundation::NotificationCenter::defaultCenter().removeObserver(observer_);
    observer_ = 0;
}

void NimboSingleLineEdit::willMoveToSuperview(ui::View* newSuperview) {
    // Only removal from the view tree stops observing; moving to another superview keeps it.
    if (!newSuperview) stopObserving();
    ui::TextField::willMoveToSuperview(newSuperview);
}

void NimboSingleLineEdit::textFieldTextDidChange(const foundation::Notification&) {
    std::string current = text();
    std::string cut = truncateToComposedCharacters(current, maxLength_);
    // While a candidate is being composed the field keeps what it shows; the game still gets
    // the cut text.
    if (cut != current && !markedTextRange()) setText(cut);
    // The game is notified on every change, even when the cut left the text unchanged.
    if (textInput_) textInput_->notifyText(cut);
}

bool NimboSingleLineEdit::textFieldShouldReturn(ui::TextField&) {
    // Return hides the runtime's text input, and the field's own return handling gets false.
    if (textInput_) textInput_->hide();
    return false;
}

}  // namespace nimbo
