/*
 * Runs a text bar pinned above the system keyboard. The bar holds either a one-line text field, or
 * a multi-line text view with a send button, and it reports to the game through the TextInput's
 * "wxnotify" calls: 1 with the keyboard's top y, 2 on text changes, 3 on confirm and 4 when
 * editing ends. parseKeyboardOptions turns the game's JSON into KeyboardOptions, and show uses
 * them to pick the mode, cut the text to maxLength and focus the editor. beginUpdateUI sets the
 * TextInput and the first height before show; without a TextInput, no notification is sent.
 * Keyboard frame notifications move the bar, and its parts are created lazily by their accessors.
 */
#include "runtime/ios/NimboWXKeyboard.h"

#include <rapidjson/document.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/foundation/JsonDocument.h"
#include "platform/ui/Screen.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/core/foundation/PlatformUtils.h"
#include "runtime/ios/NimboSingleLineEdit.h"

namespace nimbo {

namespace {

// The send button's width in points; the text part takes the rest of the bar.
constexpr double kSendButtonWidth = 60;

// Loose truth: "yes" and "TRUE" in any case are true, but "1" as a string is false. Any nonzero
// number and any object or array count as true; null counts as false.
bool readBool(const rapidjson::Value& v) {
    if (v.IsBool()) return v.GetBool();
    if (v.IsObject() || v.IsArray()) return true;
    if (v.IsNumber()) return v.GetDouble() != 0;
    if (v.IsString()) return strcasecmp(v.GetString(), "YES") == 0 || strcasecmp(v.GetString(), "TRUE") == 0;
    return false;
}

// A number's integer value or a string read as a decimal integer; else the default.
// A number past an int's range reads as the nearest int: 1e20 or "4294967297" is the largest
// limit, not what the conversion would wrap it to.
int readInt(const rapidjson::Value& v, int defaultValue) {
    constexpr long long kLeast = std::numeric_limits<int>::min(), kMost = std::numeric_limits<int>::max();
    if (v.IsInt()) return v.GetInt();
    if (v.IsNumber()) return static_cast<int>(std::clamp(v.GetDouble(), double(kLeast), double(kMost)));
    // strtoll stops at the first non-digit, so "12abc" reads as 12 and "abc" reads as 0.
    // Fractional numbers are truncated toward zero, so 3.9 gives 3.
    if (v.IsString()) return static_cast<int>(std::clamp(std::strtoll(v.GetString(), nullptr, 10), kLeast, kMost));
    return defaultValue;
}

// Case-insensitive: "next" gives 1, "search" 2, "go" 3 and "send" 4. Any other name gives 0, which
// means Done.
int confirmTypeOf(const char* text) {
    static const char* const kNames[] = {"next", "search", "go", "send"};
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(text, kNames[i]) == 0) return i + 1;
    return 0;
}

}  // namespace

// The options are reset first. An empty string returns false with the defaults; JSON that does not
// parse, or is not an object, returns true with the defaults.
bool parseKeyboardOptions(const std::string& json, KeyboardOptions& options) {
    options = KeyboardOptions();
    if (json.empty()) return false;
    rapidjson::Document doc;
    if (!foundation::parseJsonDocument(doc, json) || !doc.IsObject()) return true;
    auto member = [&](const char* name) -> const rapidjson::Value* {
        auto it = doc.FindMember(name);
        return it == doc.MemberEnd() ? nullptr : &it->value;
    };
    if (const rapidjson::Value* v = member("defaultValue"); v && v->IsString())
        options.text.assign(v->GetString(), v->GetStringLength());
    if (const rapidjson::Value* v = member("multiple")) options.multiple = readBool(*v);
    if (const rapidjson::Value* v = member("confirmHold")) options.confirmHold = readBool(*v);
    // A present maxLength that is neither a number nor a string gives -1, which show treats as no
    // limit.
    if (const rapidjson::Value* v = member("maxLength")) options.maxLength = readInt(*v, -1);
    if (const rapidjson::Value* v = member("confirmType"); v && v->IsString())
        options.confirmType = confirmTypeOf(v->GetString());
    return true;
}

ui::ReturnKeyType returnKeyTypeFor(int confirmType) {
    switch (confirmType) {
        case 1: return ui::ReturnKeyType::Next;
        case 2: return ui::ReturnKeyType::Search;
        case 3: return ui::ReturnKeyType::Go;
        case 4: return ui::ReturnKeyType::Send;
        default: return ui::ReturnKeyType::Done;
    }
}

// Any type outside 1 to 4 falls back to index 0, "Done", so the table is never read out of range.
// show localizes the title.
const char* sendButtonTitleFor(int confirmType) {
    static const char* const kTitles[] = {"Done", "Next", "Search", "Go", "Send"};
    return kTitles[confirmType >= 1 && confirmType <= 4 ? confirmType : 0];
}

// Observes both keyboard frame notifications under this object, and the destructor removes them.
NimboWXKeyboard::NimboWXKeyboard(const ui::Rect& frame) : ui::View(frame) {
    layer().setBorderWidth(1);
    layer().setBorderColor(ui::Color::white(165.0 / 255));
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const char* name : {ui::KeyboardWillChangeFrameNotification, ui::KeyboardDidChangeFrameNotification})
        center.addObserver(this, name, nullptr, [this](const foundation::Notification& n) { keyboardHandleNotify(n); });
    setTopOrBottomEdge(8);
    setFont(ui::Font::systemFont(18));
    setMaxLine(3);
}

// Removes the observers registered under this object, then the text field's token, which was
// registered separately.
NimboWXKeyboard::~NimboWXKeyboard() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    if (fieldObserver_) center.removeObserver(fieldObserver_);
}

double NimboWXKeyboard::lineHeight() const { return font_.lineHeight(); }

// A line height of 21.5 gives a bar 22 + 2 × 8 = 38 high at the screen's bottom. btnH_ is set
// before setup, so the button and separator made there take this height.
void NimboWXKeyboard::beginUpdateUI(TextInput* textInput) {
    textInput_ = textInput;
    double height = std::ceil(lineHeight()) + 2 * topOrBottomEdge_;
    placeAbove(ui::Screen::main().bounds().size.height, height);
    btnH_ = height;
    setup();
}

ui::Rect NimboWXKeyboard::holderBounds() const {
    return superview() ? superview()->bounds() : ui::Screen::main().bounds();
}

// The bar spans the holder's width, and its bottom edge meets the keyboard's top.
void NimboWXKeyboard::placeAbove(double keyboardY, double height) {
    setFrame(ui::Rect(0, holderY(keyboardY) - height, holderBounds().size.width, height));
    fitPartsToWidth();
}

// The keyboard's y is capped at the screen's height and converted from screen coordinates into the
// superview's.
double NimboWXKeyboard::holderY(double keyboardY) const {
    double y = std::min(keyboardY, ui::Screen::main().bounds().size.height);
    return superview() ? superview()->convertPointFromView(ui::Point{0, y}, nullptr).y : y;
}

// Only parts already made are resized; the button moves so that it ends at the right edge.
void NimboWXKeyboard::fitPartsToWidth() {
    double width = bounds().size.width;
    double textWidth = std::max(0.0, width - kSendButtonWidth);
    for (ui::View* text :
         {static_cast<ui::View*>(textField_.get()), static_cast<ui::View*>(textView_.get())}) {
        if (!text) continue;
        ui::Rect f = text->frame();
        f.size.width = textWidth;
        text->setFrame(f);
    }
    if (sendBtn_) {
        ui::Rect f = sendBtn_->frame();
        f.origin.x = textWidth;
        sendBtn_->setFrame(f);
    }
}

// Adds every part; show then removes the ones the chosen mode does not use.
void NimboWXKeyboard::setup() {
    addSubview(textView());
    addSubview(sendBtn());
    sendBtn()->addSubview(line());
    addSubview(textField());
}

std::shared_ptr<ui::TextField> NimboWXKeyboard::textField() {
    if (textField_) return textField_;
    double width = bounds().size.width;
    textField_ = ui::make<ui::TextField>(
        ui::Rect(0, topOrBottomEdge_, std::max(0.0, width - kSendButtonWidth), std::ceil(lineHeight())));
    // Observes only this field's text changes; the token is kept so the destructor can remove it.
    fieldObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::TextFieldTextDidChangeNotification, textField_.get(),
        [this](const foundation::Notification& n) { textFieldTextDidChange(n); });
    textField_->setFont(font_);
    textField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(weakSelf<NimboWXKeyboard>()));
    textField_->textInputTraits().enablesReturnKeyAutomatically = true;
    return textField_;
}

std::shared_ptr<ui::TextView> NimboWXKeyboard::textView() {
    if (textView_) return textView_;
    double width = bounds().size.width;
    textView_ = ui::make<ui::TextView>(
        ui::Rect(0, topOrBottomEdge_, std::max(0.0, width - kSendButtonWidth), std::ceil(lineHeight())));
    textView_->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
    textView_->setFont(font_);
    textView_->setTextViewDelegate(std::weak_ptr<ui::TextViewDelegate>(weakSelf<NimboWXKeyboard>()));
    textView_->textInputTraits().enablesReturnKeyAutomatically = true;
    textView_->setTextContainerInset(ui::EdgeInsets{0, 0, 0, 0});
    return textView_;
}

std::shared_ptr<ui::Button> NimboWXKeyboard::sendBtn() {
    if (sendBtn_) return sendBtn_;
    double width = bounds().size.width;
    sendBtn_ = ui::Button::create(ui::ButtonType::Custom);
    sendBtn_->setTitle("");
    sendBtn_->setTitleColor(ui::Color::white(60.0 / 255));
    sendBtn_->setBackgroundColor(ui::Color::whiteColor());
    sendBtn_->setFrame(ui::Rect(width - kSendButtonWidth, 0, kSendButtonWidth, btnH_));
    sendBtn_->titleLabel()->setFont(ui::Font::systemFont(14));
    sendBtn_->addTarget([this](ui::Control&) { onButtonSend(); }, ui::ControlEventTouchUpInside);
    return sendBtn_;
}

// A 1-point divider on the button, inset 5 at the top and bottom: a 38-high button gives it 28.
std::shared_ptr<ui::View> NimboWXKeyboard::line() {
    if (line_) return line_;
    line_ = ui::make<ui::View>(ui::Rect(0, 5, 1, btnH_ - 10));
    line_->setBackgroundColor(ui::Color::white(194.0 / 255));
    return line_;
}

void NimboWXKeyboard::show(const KeyboardOptions& options) {
    // Until a frame notification arrives, the keyboard is taken to sit at the screen's bottom.
    keyboardY_ = ui::Screen::main().bounds().size.height;
    placeAbove(keyboardY_, frame().size.height);
    // Cleared on every show, so the game hears event 1 once for each show.
    showEventSend_ = false;

    multiline_ = options.multiple;
    confirmHold_ = options.confirmHold;
    maxLength_ = options.maxLength;
    // A negative limit keeps the default text whole.
    text_ = maxLength_ >= 0 ? truncateToComposedCharacters(options.text, static_cast<long>(maxLength_)) : options.text;

    // Multi-line confirms with the send button; single-line confirms with the return key, typed by
    // confirmType.
    if (multiline_) {
        textField()->removeFromSuperview();
        sendBtn()->setTitle(localizedSystemString(sendButtonTitleFor(options.confirmType)));
        textView()->setText(text_);
        addSubview(textView());
        addSubview(sendBtn());
        resizeTextView();
        textView()->becomeFirstResponder();
    } else {
        sendBtn()->removeFromSuperview();
        textView()->removeFromSuperview();
        textField()->setText(text_);
        textField()->setReturnKeyType(returnKeyTypeFor(options.confirmType));
        addSubview(textField());
        resizeTextField();
        textField()->becomeFirstResponder();
    }
    if (!showEventSend_ && textInput_) {
        notifyInt(1, static_cast<int>(keyboardY_));
        showEventSend_ = true;
    }
}

void NimboWXKeyboard::setText(const std::string& text) {
    text_ = maxLength_ >= 0 ? truncateToComposedCharacters(text, static_cast<long>(maxLength_)) : text;
    if (multiline_) {
        textView()->setText(text_);
        resizeTextView();
    } else {
        textField()->setText(text_);
    }
}

// The bar's height is the field's line height plus both edges.
void NimboWXKeyboard::resizeTextField() {
    auto field = textField();
    double lh = field->font().lineHeight();
    ui::Rect ff = field->frame();
    ff.size.height = lh;
    field->setFrame(ff);
    placeAbove(keyboardY_, lh + 2 * topOrBottomEdge_);
}

// Grows with the content up to maxLine_ lines plus insets: 3 lines of 21.5 with zero insets cap it
// at 65, and beyond that the text scrolls. The selection is kept in view, and the button and
// divider stretch to the new height.
void NimboWXKeyboard::resizeTextView() {
    auto view = textView();
    ui::EdgeInsets inset = view->textContainerInset();
    double most = std::ceil(lineHeight() * maxLine_ + inset.top + inset.bottom);
    double h = std::min(view->contentSize().height, most);
    ui::Rect vf = view->frame();
    vf.size.height = h;
    view->setFrame(vf);
    view->scrollRangeToVisible(view->selectedRange());

    double height = std::ceil(h) + 2 * topOrBottomEdge_;
    placeAbove(keyboardY_, height);
    ui::Rect bf = sendBtn()->frame();
    bf.size.height = height;
    sendBtn()->setFrame(bf);
    ui::Rect lf = line()->frame();
    lf.size.height = height - 10;
    line()->setFrame(lf);
}

// The game's first show event carries the keyboard's reported top.
void NimboWXKeyboard::keyboardHandleNotify(const foundation::Notification& notification) {
    double duration = notification.userInfo[ui::KeyboardAnimationDurationUserInfoKey].doubleValue();
    ui::Rect end = ui::keyboardFrame(notification, ui::KeyboardFrameEndUserInfoKey);
    keyboardY_ = end.origin.y;
    if (!showEventSend_ && textInput_) {
        notifyInt(1, static_cast<int>(end.origin.y));
        showEventSend_ = true;
    }
    ui::Rect screen = ui::Screen::main().bounds();
    double screenBottom = screen.origin.y + screen.size.height;
    bool visible = static_cast<int>(end.size.width) >= 1 && static_cast<int>(end.size.height) >= 1 &&
                   end.origin.y < screenBottom;
    // A floating or split keyboard leaves the bar at the screen's bottom edge.
    bool docked = static_cast<int>(end.origin.x) == 0 &&
                  static_cast<int>(end.origin.x + end.size.width) == static_cast<int>(screen.origin.x + screen.size.width) &&
                  end.origin.y + end.size.height >= screenBottom;
    // Unless the keyboard is both visible and docked full width at the bottom, the bar rests at
    // the screen's bottom.
    if (!(visible && docked)) keyboardY_ = screen.size.height;
    updateViewPosWithKeyboardY(keyboardY_, duration, visible);
}

void NimboWXKeyboard::updateViewPosWithKeyboardY(double keyboardY, double duration, bool keyboardVisible) {
    double y = holderY(keyboardY) - frame().size.height;
    auto move = [this, y] {
        ui::Rect f = frame();
        f.origin.y = y;
        setFrame(f);
    };
    // Moves with the keyboard's animation only when the keyboard is visible; otherwise it jumps.
    if (keyboardVisible)
        ui::View::animate(duration, move);
    else
        move();
}

void NimboWXKeyboard::textFieldTextDidChange(const foundation::Notification&) {
    auto field = textField();
    std::string current = field->text();
    std::string cut = truncateToComposedCharacters(current, static_cast<long>(maxLength_));
    // While text is being composed (marked text), the field is left alone so the composition is
    // not broken; the game still gets the cut text.
    if (cut != current && !field->markedTextRange()) field->setText(cut);
    notifyText(2, cut);
}

void NimboWXKeyboard::textViewDidChange(ui::TextView& view) {
    std::string current = view.text();
    std::string cut = truncateToComposedCharacters(current, static_cast<long>(maxLength_));
    if (cut != current && !view.markedTextRange()) view.setText(cut);
    // Reports only real changes compared with text_, sending the view's text, which can still
    // exceed the limit during composition.
    if (cut != text_) notifyText(2, view.text());
    text_ = cut;
    resizeTextView();
}

// Confirm is always reported; with confirmHold the keyboard stays up.
bool NimboWXKeyboard::textFieldShouldReturn(ui::TextField& field) {
    notifyText(3, field.text());
    if (confirmHold_) return false;
    field.resignFirstResponder();
    return true;
}

void NimboWXKeyboard::textFieldDidEndEditing(ui::TextField& field) {
    notifyText(4, field.text());
    // When another editor took the keyboard, the hide would close that editor instead.
    // While the bar is being taken out of the tree it is already on its way out.
    if (!leaving_ && textInput_ && textInput_->mode() == TextInput::KeyboardBarMode) textInput_->hide();
}

void NimboWXKeyboard::willMoveToSuperview(ui::View* newSuperview) {
    leaving_ = newSuperview == nullptr;
    ui::View::willMoveToSuperview(newSuperview);
}

void NimboWXKeyboard::didMoveToSuperview() {
    leaving_ = false;
    ui::View::didMoveToSuperview();
}

// Mirrors the return key for the multi-line view: 3, then, unless held, resign, 4 and hide.
void NimboWXKeyboard::onButtonSend() {
    std::string text = textView()->text();
    notifyText(3, text);
    if (confirmHold_) return;
    textView()->resignFirstResponder();
    notifyText(4, text);
    if (textInput_ && textInput_->mode() == TextInput::KeyboardBarMode) textInput_->hide();
}

// Nothing is sent without a TextInput.
void NimboWXKeyboard::notifyInt(int code, int value) {
    if (textInput_) textInput_->callMethodIntInt("wxnotify", code, value);
}

void NimboWXKeyboard::notifyText(int code, const std::string& text) {
    if (textInput_) textInput_->callMethodIntString("wxnotify", code, text.c_str());
}

}  // namespace nimbo
