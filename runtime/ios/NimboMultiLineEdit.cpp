/*
 * Builds the multi-line text view that stands in for a game's text area while it is edited. create
 * makes the view and then points its own delegate at it. startEdit places it and sets its font,
 * color and negative spacing. Each text change goes to the text input and then scrolls so the last
 * line stays in view. updateConfig scrolls the same way and reapplies the stored font and
 * paragraph attributes to the text.
 */
#include "runtime/ios/NimboMultiLineEdit.h"

#include "runtime/context/input/TextInput.h"

namespace nimbo {

std::shared_ptr<NimboMultiLineEdit> NimboMultiLineEdit::create(double width, nimbo::TextInput* textInput) {
    auto edit = ui::make<NimboMultiLineEdit>(width, textInput);
    // The delegate is set only after make returns, once the edit is held by a shared pointer that
    // a weak reference can be taken from.
    edit->setTextViewDelegate(edit->weakSelf<NimboMultiLineEdit>());
    return edit;
}

NimboMultiLineEdit::NimboMultiLineEdit(double width, nimbo::TextInput* textInput)
    : ui::TextView(ui::Rect(0, 0, width, 0)), textInput_(textInput) {
    setTextAlignment(ui::TextAlignment::Left);
}

void NimboMultiLineEdit::setInputType(const std::string& inputType) {
    setKeyboardType(inputType == "tel" ? ui::KeyboardType::DecimalPad : ui::KeyboardType::Default);
}

// maxLength and returnType are ignored here: the multi-line editor sets no limit and always uses
// the default return key.
void NimboMultiLineEdit::startEdit(double x, double y, double width, double height, float textSize,
                                   ui::Color textColor, int, int) {
    setFrame(ui::Rect(x, y, width, height));
    setBackgroundColor(ui::Color::clear());
    textSize_ = textSize;
    ui::Font font = ui::Font::systemFont(textSize);
    setFont(font);
    textColor1_ = textColor;
    setTextColor(textColor);
    setAutocorrectionType(ui::TextAutocorrectionType::No);
    setReturnKeyType(ui::ReturnKeyType::Default);
    // Pulls the first line up to the game's own text position.
    setContentInset(ui::EdgeInsets{-(textSize / 5 + 8), -5, -100, 0});
    ui::ParagraphStyle paragraph;
    paragraph.paragraphSpacing = -textSize / 5;
    paragraph.lineSpacing = -textSize / 5;
    attributes_ = ui::TextAttributes();
    attributes_.font = font;
    attributes_.paragraphStyle = paragraph;
    attributesSet_ = false;
}

// Only scrolls when the text overflows: a content height of 300 in a frame of 100 gives an offset
// of 200, and 80 in 100 leaves the offset as it is.
void NimboMultiLineEdit::scrollToLastLine() {
    double contentHeight = contentSize().height;
    double frameHeight = frame().size.height;
    if (contentHeight > frameHeight) setContentOffset(ui::Point{0, contentHeight - frameHeight});
}

void NimboMultiLineEdit::textViewDidChange(ui::TextView&) {
    if (textInput_) textInput_->notifyText(text());
    scrollToLastLine();
}

void NimboMultiLineEdit::updateTextColor(ui::Color color) {
    textColor1_ = color;
    setTextColor(color);
}

void NimboMultiLineEdit::updateConfig() {
    scrollToLastLine();
    updateAttributes();
}

// attributes_ holds only a font and a paragraph style, so the color is set again after the
// attributed text replaces the text.
void NimboMultiLineEdit::updateAttributes() {
    if (attributesSet_) return;
    setAttributedText(ui::AttributedString(text(), attributes_));
    setTextColor(textColor1_);
}

void NimboMultiLineEdit::updateBound(float y, float height) {
    ui::Rect f = frame();
    setFrame(ui::Rect(f.origin.x, y, f.size.width, height));
}

}  // namespace nimbo
