/*
 * Implements the `textInput` script object on iOS: script calls arrive through the four bound
 * functions and are routed by mode_ either to the input box, which serves both editors, or to the
 * keyboard bar. init must run before show does anything, since both views are made there and only
 * when the runtime is an iOS context with a player. The keyboard bar enters the player's root view
 * on each show whose options parse and leaves it on hide or on options that do not. Text changes
 * and closes travel back to the script through notifyText and notifyClosed.
 */
#include "runtime/context/input/TextInput.h"

#include "platform/ui/Font.h"
#include "platform/ui/View.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/ios/NimboInputBoxIOS.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/ios/NimboWXKeyboard.h"

namespace nimbo {

namespace {

// The keyboard bar goes where the editors go in the root view.
constexpr long kKeyboardBarIndex = 5;

// Arguments are read by position: type, input id, then the text, which for the keyboard bar
// carries its options.
JSValueRef showFn(TextInput& self, ScriptCall& call) {
    self.show(call.toInt(0), call.toInt(1), call.toString(2));
    return call.undefined();
}
JSValueRef hideFn(TextInput& self, ScriptCall& call) {
    self.hide();
    return call.undefined();
}
JSValueRef setBoundFn(TextInput& self, ScriptCall& call) {
    self.setBound(call.toString(0));
    return call.undefined();
}
JSValueRef setTextFn(TextInput& self, ScriptCall& call) {
    self.setText(call.toString(0), call.toInt(1));
    return call.undefined();
}

}  // namespace

ScriptClass& TextInput::scriptClass() {
    // Built once, on first use, and shared by every TextInput binding.
    static ScriptClass cls("TextInput", {{"show", bindMethod<TextInput, showFn>},
                                         {"hide", bindMethod<TextInput, hideFn>},
                                         {"setBound", bindMethod<TextInput, setBoundFn>},
                                         {"setText", bindMethod<TextInput, setTextFn>}});
    return cls;
}

void TextInput::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

TextInput::TextInput(NativeContext* runtime) : runtime_(runtime) {}

TextInput::~TextInput() {
    if (inputBox_) inputBox_->exitEditing();
    inputBox_.reset();
    if (keyboardBar_) keyboardBar_->removeFromSuperview();
    keyboardBar_.reset();
}

NimboNativePlayer_ios* TextInput::player() const {
    // A runtime that is not an iOS context yields no player, and so init makes no views.
    auto* context = dynamic_cast<iOSNativeContext*>(runtime_);
    return context ? context->player : nullptr;
}

bool TextInput::init() {
    if (inputBox_) {
        Log::print(Log::Warning, "repeated creation of InputBoxImp");
        return true;
    }
    NimboNativePlayer_ios* owner = player();
    // Returning true with no views lets creation succeed; every later call then finds null
    // pointers and does nothing.
    if (!owner) return true;
    inputBox_ = std::make_unique<NimboInputBoxIOS>(owner->rootView(), this);
    keyboardBar_ = ui::make<NimboWXKeyboard>(ui::Rect());
    keyboardBar_->setBackgroundColor(ui::Color::whiteColor());
    keyboardBar_->setMaxLine(5);
    keyboardBar_->setFont(ui::Font::systemFont(18));
    keyboardBar_->setTopOrBottomEdge(10);
    keyboardBar_->beginUpdateUI(this);
    return true;
}

void TextInput::show(int type, int inputId, const std::string& text) {
    // An open editor is closed before the new one opens; a mode of 0 means nothing was shown yet.
    if (mode_ != 0 && mode_ != KeyboardBarMode && inputBox_) inputBox_->exitEditing();
    mode_ = type;
    if (type != KeyboardBarMode) {
        // Type 2 selects multi-line; every other type besides 3 opens the single-line editor.
        if (inputBox_) inputBox_->enterEditing(text, inputId, type == 2);
        return;
    }
    if (!keyboardBar_) return;
    KeyboardOptions options;
    if (parseKeyboardOptions(text, options)) {
        // Into the view tree first: only a view in a window can take the keyboard.
        NimboNativePlayer_ios* owner = player();
        if (std::shared_ptr<ui::View> root = owner ? owner->rootView() : nullptr)
            root->insertSubview(keyboardBar_, kKeyboardBarIndex);
        keyboardBar_->show(options);
    } else {
        // Options that fail to parse take the bar out of the view tree instead of showing it.
        keyboardBar_->removeFromSuperview();
    }
}

void TextInput::hide() {
    // Before any show there is nothing to hide; after a hide mode_ keeps its value, so a second
    // hide repeats the close.
    if (mode_ == 0) return;
    if (mode_ == KeyboardBarMode) {
        if (keyboardBar_) keyboardBar_->removeFromSuperview();
        return;
    }
    if (inputBox_) inputBox_->exitEditing();
}

void TextInput::setBound(const std::string& json) {
    // The keyboard bar has no bound to set, so the call is dropped in that mode.
    if (mode_ == KeyboardBarMode) return;
    if (inputBox_) inputBox_->updateBound(json);
}

void TextInput::setText(const std::string& text, int color) {
    if (mode_ == KeyboardBarMode) {
        if (keyboardBar_) keyboardBar_->setText(text);
        return;
    }
    // The color reaches only the input box; the keyboard bar takes plain text.
    if (inputBox_) inputBox_->setTextWithColor(text, color);
}

void TextInput::notifyText(const std::string& text) { callMethodIntString("notify", 1, text.c_str()); }

void TextInput::notifyClosed(int inputId) { callMethodIntInt("notify", 2, inputId); }

}  // namespace nimbo
