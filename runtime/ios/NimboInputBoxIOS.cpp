#include "runtime/ios/NimboInputBoxIOS.h"

#include <climits>
#include <cmath>

#include "platform/foundation/JsonDocument.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "rapidjson/document.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/ios/NimboMultiLineEdit.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/ios/NimboSingleLineEdit.h"

namespace nimbo {

namespace {

// The editors go in front of the GL view and the views the host added below them.
constexpr long kEditorIndex = 5;

double numberMember(const rapidjson::Document& doc, const char* name) {
    if (!doc.IsObject()) return 0;
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsNumber()) return 0;
    return it->value.GetDouble();
}

// A number member as an int the way the canvas layout takes its sizes: cut toward zero and
// held to the int range (a maxLength past it is still a limit, not none), 0 when missing.
int intMember(const rapidjson::Document& doc, const char* name) {
    const double v = numberMember(doc, name);
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

const rapidjson::Value* stringMember(const rapidjson::Document& doc, const char* name) {
    if (!doc.IsObject()) return nullptr;
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString()) return nullptr;
    return &it->value;
}

std::string stringOf(const rapidjson::Value* value) {
    return value ? std::string(value->GetString(), value->GetStringLength()) : std::string();
}

// A ratio of sizes, 1 while a size is not known yet.
double ratio(double numerator, double denominator) { return denominator > 0 && numerator > 0 ? numerator / denominator : 1; }

}  // namespace

NimboInputBoxIOS::NimboInputBoxIOS(std::shared_ptr<ui::View> rootView, TextInput* textInput)
    : textInput_(textInput), rootView_(std::move(rootView)) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::KeyboardWillChangeFrameNotification, nullptr,
                       [this](const foundation::Notification& n) { keyboardHandleNotify(n); });
    center.addObserver(this, ui::KeyboardDidChangeFrameNotification, nullptr, [](const foundation::Notification&) {});
    singleLineEdit_ = NimboSingleLineEdit::create(textInput);
    multiLineEdit_ = NimboMultiLineEdit::create(rootView_ ? rootView_->bounds().size.width : 0, textInput);
}

NimboInputBoxIOS::~NimboInputBoxIOS() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

ui::TextAlignment NimboInputBoxIOS::TextAlignFromString(const std::string* align) {
    if (align && *align == "center") return ui::TextAlignment::Center;
    if (align && *align == "right") return ui::TextAlignment::Right;
    return ui::TextAlignment::Left;
}

void NimboInputBoxIOS::enterEditing(const std::string& json, int inputId, bool multiLine) {
    if (editing_) exitEditing();
    inputId_ = inputId;
    editing_ = multiLine ? static_cast<NimboInputEditDelegate*>(multiLineEdit_.get())
                         : static_cast<NimboInputEditDelegate*>(singleLineEdit_.get());

    // A text that does not parse reads as no keys: numbers 0, no strings.
    rapidjson::Document doc;
    foundation::parseJsonDocument(doc, json);
    std::string inputType = stringOf(stringMember(doc, "inputType"));
    const rapidjson::Value* alignValue = stringMember(doc, "textAlign");
    std::string align = stringOf(alignValue);
    std::string text = stringOf(stringMember(doc, "text"));
    double x = numberMember(doc, "x"), y = numberMember(doc, "y");
    double w = numberMember(doc, "w"), h = numberMember(doc, "h");
    double fontSize = numberMember(doc, "font_size");
    const int color = intMember(doc, "font_color");
    const int maxLength = intMember(doc, "maxLength");
    const int returnType = intMember(doc, "returnType");

    // Canvas coordinates of the game to points of the root view.
    NimboNativePlayer_ios* player = textInput_ ? textInput_->player() : nullptr;
    double contentScale = player ? player->getContentScaleFactor() : 1;
    double sx = ratio(ratio(CanvasLayout::drawableWidth(), CanvasLayout::viewWidth()), contentScale);
    double sy = ratio(ratio(CanvasLayout::drawableHeight(), CanvasLayout::viewHeight()), contentScale);
    scaleY_ = static_cast<float>(sy);

    editing_->setInputType(inputType);
    editing_->setEditTextAlignment(TextAlignFromString(alignValue ? &align : nullptr));
    editing_->setEditText(text);
    ui::Color textColor = ui::Color::rgb255((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff, 1);
    editing_->startEdit(sx * x, sy * y, sx * w, sy * h, static_cast<float>(sx * fontSize), textColor, maxLength,
                        returnType);
    ui::View& view = editing_->editorView();
    if (rootView_) rootView_->insertSubview(view.sharedSelf<ui::View>(), kEditorIndex);
    view.becomeFirstResponder();
}

void NimboInputBoxIOS::exitEditing() {
    if (!editing_) return;
    ui::View& view = editing_->editorView();
    auto keep = view.sharedSelf<ui::View>();
    view.resignFirstResponder();
    view.removeFromSuperview();
    editing_ = nullptr;
    if (textInput_) textInput_->notifyClosed(inputId_);
}

void NimboInputBoxIOS::setTextWithColor(const std::string& text, int color) {
    if (!editing_) return;
    editing_->updateTextColor(ui::Color::rgb255((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff, 1));
    editing_->setEditText(text);
    editing_->updateConfig();
}

void NimboInputBoxIOS::updateBound(const std::string& json) {
    if (!editing_) return;
    rapidjson::Document doc;
    foundation::parseJsonDocument(doc, json);
    editing_->updateBound(static_cast<float>(numberMember(doc, "y") * scaleY_),
                          static_cast<float>(numberMember(doc, "height") * scaleY_));
}

double NimboInputBoxIOS::getInputBoxBottomY() const {
    if (!editing_) return 0;
    ui::Rect f = editing_->editorView().frame();
    return f.origin.y + f.size.height + 5;
}

void NimboInputBoxIOS::keyboardHandleNotify(const foundation::Notification& notification) {
    ui::Rect end = ui::keyboardFrame(notification, ui::KeyboardFrameEndUserInfoKey);
    ui::Rect screen = ui::Screen::main().bounds();
    double screenBottom = screen.origin.y + screen.size.height;
    double top = end.origin.y;
    // A keyboard that is not docked at the bottom over the full width (floating or split)
    // counts as ending at the screen's bottom.
    bool docked = static_cast<int>(end.origin.x) == 0 &&
                  static_cast<int>(end.origin.x + end.size.width) == static_cast<int>(screen.origin.x + screen.size.width) &&
                  end.origin.y + end.size.height >= screenBottom;
    if (!docked) top = screen.size.height;
    bool visible = static_cast<int>(end.size.width) >= 1 && static_cast<int>(end.size.height) >= 1 &&
                   end.origin.y < screenBottom;
    // With nothing to keep above the keyboard the game goes back to its place: the screen's
    // height is never above the game's top.
    double offset = screen.size.height;
    if (editing_ && visible) offset = static_cast<int>(top) - getInputBoxBottomY();
    NimboNativePlayer_ios* player = textInput_ ? textInput_->player() : nullptr;
    if (player) player->offsetForKeyBoard(offset);
}

}  // namespace nimbo
