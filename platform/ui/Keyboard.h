#pragma once
// Text input and the simulated keyboard. A view that edits text implements TextInput;
// when it becomes first responder the keyboard shows for it, when the last editor
// resigns it hides. Showing, hiding and frame changes post the keyboard notifications
// (will now, did after the animation's duration on the run loop's clock) with the begin
// and end frames and the duration. The keyboard is docked at the bottom of the screen
// (full width) or floating. Keys reach the input through the keyboard: typed text,
// backspace, return, and composition (marked text, then a committed candidate); the
// window backend's key and text events arrive here too. An input's own input view (an
// emoji keyboard) is shown on screen in the keyboard's place, in a window above the
// others, so its keys take touches.
#include <memory>
#include <optional>
#include <string>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

enum class KeyboardType {
    Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad,
    Twitter, WebSearch, ASCIICapableNumberPad
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
enum class TextAutocorrectionType { Default, No, Yes };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };

struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    bool secureTextEntry = false;
    // The return key does nothing while the input is empty.
    bool enablesReturnKeyAutomatically = false;
};

using foundation::TextRange;

// What the keyboard talks to. Ranges count UTF-16 units.
class TextInput {
public:
    virtual ~TextInput() = default;
    // The keyboard's settings for this input.
    TextInputTraits& textInputTraits() { return traits_; }
    KeyboardType keyboardType() const { return traits_.keyboardType; }
    void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
    ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
    TextAutocorrectionType autocorrectionType() const { return traits_.autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType t) { traits_.autocorrectionType = t; }
    // Typed or committed text: replaces the marked text, else the selection.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
    // Composition: the marked text replaces the current marked text (else the selection)
    // and stays marked; selected is the caret range inside it.
    virtual void setMarkedText(const std::string& text, TextRange selected) = 0;
    // Commits the marked text as it stands.
    virtual void unmarkText() = 0;
    virtual std::optional<TextRange> markedTextRange() const = 0;
    virtual void returnKeyPressed() = 0;
    // A view shown in place of the system keyboard (an emoji keyboard), or null.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }

protected:
    TextInputTraits traits_;
};

extern const char* const KeyboardWillShowNotification;
extern const char* const KeyboardDidShowNotification;
extern const char* const KeyboardWillHideNotification;
extern const char* const KeyboardDidHideNotification;
extern const char* const KeyboardWillChangeFrameNotification;
extern const char* const KeyboardDidChangeFrameNotification;
// User info keys: frames as [x, y, width, height] in screen points, the duration in
// seconds, the animation curve as a number.
extern const char* const KeyboardFrameBeginUserInfoKey;
extern const char* const KeyboardFrameEndUserInfoKey;
extern const char* const KeyboardAnimationDurationUserInfoKey;
extern const char* const KeyboardAnimationCurveUserInfoKey;

// The frame under a key of a keyboard notification's user info (the null rectangle when
// absent).
Rect keyboardFrame(const foundation::Notification& n, const char* key);

class Keyboard {
public:
    static Keyboard& shared();
    // Tests: hidden, docked, nothing attached, no pending notifications.
    static void reset();

    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    bool isVisible() const { return visible_; }
    // The keyboard's frame on screen while it shows (in screen points).
    Rect frame() const;
    bool isFloating() const { return floating_; }
    // Floating: the keyboard leaves the bottom edge and shows at the given frame; a change
    // while it shows posts the frame-change notifications.
    void setFloating(bool floating, const Rect& floatingFrame = {20, 200, 320, 216});
    // The input the keyboard types into (the first responder that edits text).
    TextInput* input() const { return input_; }
    // The traits of the input it shows for (keyboard type, return key, secure entry).
    std::optional<TextInputTraits> currentTraits() const;

    // ---- keys
    void type(const std::string& text);
    void deleteBackward();
    void pressReturn();
    void setMarkedText(const std::string& text);
    void commitMarkedText();

    // The input's input view changed (the system keyboard for an emoji keyboard, say): a
    // keyboard on screen is replaced by the new one, announced as the phone does with
    // will-show and did-show (and the frame-change pair) carrying its frame.
    void reloadInputViews();
    // The interface turned: a keyboard on screen takes its new frame (frame-change
    // notifications).
    void interfaceDidTurn();

    // ---- used by text inputs
    void attach(TextInput* input, View* view);
    void detach(TextInput* input);
    // Makes the editor first responder; the keyboard stays up while an old editor resigns
    // and the new one takes over.
    bool becomeFirstResponderKeepingKeyboard(View& editor);

private:
    Keyboard() = default;
    Rect dockedFrame() const;
    Rect offscreenFrame() const;
    void post(const char* willName, const char* didName, const Rect& from, const Rect& to);
    // Takes the frame of the input's keyboard; returns the frame it had.
    Rect takeNewFrame();
    void endHandOver();
    // Puts the input's input view on screen at the keyboard's frame while the keyboard
    // shows, and takes it away otherwise.
    void hostInputView();

    bool visible_ = false;
    bool floating_ = false;
    Rect floatingFrame_{20, 200, 320, 216};
    TextInput* input_ = nullptr;
    bool handingOver_ = false;
    bool hidePending_ = false;
    unsigned long generation_ = 0;
    Rect lastFrame_;
    std::shared_ptr<Window> inputWindow_;
};

}  // namespace ui
