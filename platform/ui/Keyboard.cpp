/*
 * Runs the shared simulated keyboard. attach and detach track the text input that is first
 * responder and flip visible_. Each change takes a begin and an end frame and hands them to post,
 * which sends the will notifications at once and the did notifications kAnimationDuration later on
 * the main queue. frame() is derived from visible_, floating_, the input and the screen, so
 * callers read the old frame before changing state. lastFrame_ holds the frame last announced, and
 * generation_ drops did notifications from a transition that a later post or reset superseded.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

const char* const KeyboardWillShowNotification = "KeyboardWillShowNotification";
const char* const KeyboardDidShowNotification = "KeyboardDidShowNotification";
const char* const KeyboardWillHideNotification = "KeyboardWillHideNotification";
const char* const KeyboardDidHideNotification = "KeyboardDidHideNotification";
const char* const KeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
const char* const KeyboardDidChangeFrameNotification = "KeyboardDidChangeFrameNotification";
const char* const KeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
const char* const KeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
const char* const KeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";
const char* const KeyboardAnimationCurveUserInfoKey = "KeyboardAnimationCurveUserInfoKey";

namespace {

// Packs a rectangle as the four-number array [x, y, width, height] that keyboardFrame reads back.
foundation::Value rectValue(const Rect& r) {
    return foundation::Value::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

}  // namespace

Rect keyboardFrame(const foundation::Notification& n, const char* key) {
    const foundation::Value& v = n.userInfo[key];
    // A value that is not an array of exactly four elements gives the null rectangle rather than a
    // partial one.
    if (!v.isArray() || v.count() != 4) return Rect::null();
    return {v.at(0).doubleValue(), v.at(1).doubleValue(), v.at(2).doubleValue(), v.at(3).doubleValue()};
}

// The window of an input view lies above alerts: a text field in an alert types with it.
constexpr double kInputViewWindowLevel = WindowLevelAlert + 1000;

Keyboard& Keyboard::shared() {
    // The application outlives the keyboard, whose input view window it lists.
    Application::shared();
    static Keyboard keyboard;
    return keyboard;
}

// Bumping generation_ makes any did notification already scheduled by post return without posting.
// hostInputView then takes down the input view window, since nothing is visible.
void Keyboard::reset() {
    Keyboard& k = shared();
    k.visible_ = false;
    k.floating_ = false;
    // The same floating frame as the member initialiser and setFloating's default argument.
    k.floatingFrame_ = {20, 200, 320, 216};
    k.input_ = nullptr;
    k.handingOver_ = false;
    k.hidePending_ = false;
    ++k.generation_;
    k.hostInputView();
}

// Docked: the full screen width at the bottom, 216 points high in portrait and 162 in
// landscape, plus the home indicator's inset.
Rect Keyboard::dockedFrame() const {
    Screen& screen = Screen::main();
    Rect b = screen.bounds();
    // Landscape is judged from the bounds alone: 844×390 bounds give 162 points plus the bottom
    // inset.
    bool landscape = b.size.width > b.size.height;
    double h = (landscape ? 162 : 216) + screen.safeAreaInsets().bottom;
    // A custom input view sets the height (the home indicator's inset comes on top).
    if (input_)
        if (auto v = input_->inputView()) h = v->frame().size.height + screen.safeAreaInsets().bottom;
    // With 390×844 bounds and a 34-point inset, h is 216 + 34 = 250, and the frame is {0, 594,
    // 390, 250}.
    return {0, b.size.height - h, b.size.width, h};
}

Rect Keyboard::offscreenFrame() const {
    // The same size as the frame on screen, moved so its top sits on the screen's bottom edge. It
    // is the begin frame of a show and the end frame of a hide.
    Rect f = floating_ ? floatingFrame_ : dockedFrame();
    f.origin.y = Screen::main().bounds().size.height;
    return f;
}

Rect Keyboard::frame() const {
    if (!visible_) return offscreenFrame();
    return floating_ ? floatingFrame_ : dockedFrame();
}

void Keyboard::hostInputView() {
    // A view is hosted only while the keyboard is visible and the input supplies an input view; in
    // every other case the window is removed.
    std::shared_ptr<View> view = visible_ && input_ ? input_->inputView() : nullptr;
    if (!view) {
        if (inputWindow_) {
            // The list is copied before each subview is removed, so the loop does not walk a list
            // that the removals change.
            const std::vector<ViewPtr> subviews = inputWindow_->subviews();
            for (const auto& sub : subviews) sub->removeFromSuperview();
            inputWindow_->setHidden(true);
            inputWindow_.reset();
        }
        return;
    }
    const Rect f = frame();
    if (!inputWindow_) {
        inputWindow_ = make<Window>(f);
        inputWindow_->setWindowLevel(kInputViewWindowLevel);
    }
    inputWindow_->setFrame(f);
    // Old children are cleared only when this view is not already the window's child, so hosting
    // the same view again keeps it in place.
    if (view->superview() != inputWindow_.get()) {
        const std::vector<ViewPtr> subviews = inputWindow_->subviews();
        for (const auto& sub : subviews) sub->removeFromSuperview();
        inputWindow_->addSubview(view);
    }
    // The view keeps its own height (the home indicator's inset stays below it).
    view->setFrame({0, 0, f.size.width, view->frame().size.height});
    inputWindow_->setHidden(false);
}

std::optional<TextInputTraits> Keyboard::currentTraits() const {
    if (!input_) return std::nullopt;
    return input_->textInputTraits();
}

// Will-change-frame always goes out first, then the optional will name. The did pair follows after
// kAnimationDuration, unless another post or a reset bumps generation_ in the meantime.
void Keyboard::post(const char* willName, const char* didName, const Rect& from, const Rect& to) {
    foundation::Value info = foundation::Value::dictionary({
        {KeyboardFrameBeginUserInfoKey, rectValue(from)},
        {KeyboardFrameEndUserInfoKey, rectValue(to)},
        {KeyboardAnimationDurationUserInfoKey, kAnimationDuration},
        {KeyboardAnimationCurveUserInfoKey, kAnimationCurve},
    });
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(KeyboardWillChangeFrameNotification, nullptr, info);
    if (willName) center.post(willName, nullptr, info);
    unsigned long gen = ++generation_;
    // The name is copied into a string that the delayed block owns; an empty string means no named
    // did notification.
    std::string did = didName ? didName : "";
    foundation::dispatch::after(kAnimationDuration, foundation::dispatch::mainQueue(), [info, did, gen] {
        // A hide posted within 0.25 s of a show bumps the generation, so the stale did-show is
        // dropped here.
        if (shared().generation_ != gen) return;
        auto& c = foundation::NotificationCenter::defaultCenter();
        c.post(KeyboardDidChangeFrameNotification, nullptr, info);
        if (!did.empty()) c.post(did, nullptr, info);
    });
}

// The frame is read before and after the change. Notifications go out only while the keyboard
// shows and the frame actually moved, but lastFrame_ is updated even while the keyboard is hidden.
void Keyboard::setFloating(bool floating, const Rect& floatingFrame) {
    Rect from = frame();
    floating_ = floating;
    floatingFrame_ = floatingFrame;
    lastFrame_ = frame();
    if (visible_ && !(from == lastFrame_)) post(nullptr, nullptr, from, lastFrame_);
    hostInputView();
}

// Call this after the state behind frame() has changed: the returned old frame and the new
// lastFrame_ then bracket the transition.
Rect Keyboard::takeNewFrame() {
    Rect from = lastFrame_;
    lastFrame_ = frame();
    return from;
}

void Keyboard::reloadInputViews() {
    if (!visible_) return;
    Rect from = takeNewFrame();
    hostInputView();
    // Unlike interfaceDidTurn, show notifications go out here even when the frame stayed the same.
    post(KeyboardWillShowNotification, KeyboardDidShowNotification, from, lastFrame_);
}

void Keyboard::interfaceDidTurn() {
    if (!visible_) return;
    Rect from = takeNewFrame();
    hostInputView();
    if (!(from == lastFrame_)) post(nullptr, nullptr, from, lastFrame_);
}

void Keyboard::attach(TextInput* input, View*) {
    bool wasVisible = visible_;
    input_ = input;
    // A new attach cancels a hide deferred during a hand-over, so endHandOver finds an input and
    // leaves the keyboard up.
    hidePending_ = false;
    if (wasVisible) {
        // The new input may bring another keyboard (its own input view): it comes in.
        Rect from = takeNewFrame();
        hostInputView();
        if (!(from == lastFrame_)) post(KeyboardWillShowNotification, KeyboardDidShowNotification, from, lastFrame_);
        return;
    }
    // A hidden keyboard animates in from below the screen to its docked or floating frame.
    Rect from = offscreenFrame();
    visible_ = true;
    lastFrame_ = frame();
    hostInputView();
    post(KeyboardWillShowNotification, KeyboardDidShowNotification, from, lastFrame_);
}

void Keyboard::detach(TextInput* input) {
    // Detaching an input that is not the current one is ignored, so an old editor that resigns
    // after a new one attached does not hide the keyboard.
    if (input_ != input) return;
    // The frame is read before input_ is cleared, because the height of a custom input view feeds
    // into dockedFrame.
    Rect from = frame();
    input_ = nullptr;
    hostInputView();
    // During a hand-over the hide is deferred to endHandOver, which hides only if no new input
    // attached meanwhile.
    if (handingOver_) {
        hidePending_ = true;
        return;
    }
    if (!visible_) return;
    visible_ = false;
    post(KeyboardWillHideNotification, KeyboardDidHideNotification, from, offscreenFrame());
}

bool Keyboard::becomeFirstResponderKeepingKeyboard(View& editor) {
    handingOver_ = true;
    // This calls View's own becomeFirstResponder, skipping any override, with handingOver_ set for
    // the length of the call.
    bool ok = editor.View::becomeFirstResponder();
    // endHandOver runs whether the editor accepted or not, so a failed hand-over still hides a
    // keyboard that the old editor left without an input.
    endHandOver();
    return ok;
}

void Keyboard::endHandOver() {
    handingOver_ = false;
    if (hidePending_ && !input_) {
        hidePending_ = false;
        if (visible_) {
            // lastFrame_ is the frame last announced; frame() would no longer account for the
            // detached input's view.
            Rect from = lastFrame_;
            visible_ = false;
            post(KeyboardWillHideNotification, KeyboardDidHideNotification, from, offscreenFrame());
        }
    }
    // Cleared in every case, so a pending hide that met an attached input does not carry into a
    // later hand-over.
    hidePending_ = false;
}

void Keyboard::type(const std::string& text) {
    if (input_) input_->insertText(text);
}

void Keyboard::deleteBackward() {
    if (input_) input_->deleteBackward();
}

void Keyboard::pressReturn() {
    if (!input_) return;
    // With enablesReturnKeyAutomatically set, return is swallowed while the input has no text.
    if (input_->textInputTraits().enablesReturnKeyAutomatically && !input_->hasText()) return;
    input_->returnKeyPressed();
}

void Keyboard::setMarkedText(const std::string& text) {
    // The caret goes to the end of the marked text: a three-unit string gives the range {3, 0}.
    if (input_) input_->setMarkedText(text, {foundation::utf16::length(text), 0});
}

void Keyboard::commitMarkedText() {
    if (input_) input_->unmarkText();
}

}  // namespace ui
