/*
 * Implements a one-line text field that keeps its text in an EditableText and takes keyboard input
 * while it is first responder. Keyboard edits go through perform, which drops them unless editing,
 * lets the delegate veto them, applies them and then calls announceChange to send the
 * editing-changed event and post the change notification. Becoming first responder sets editing_,
 * moves the caret to the end and attaches the field to the shared Keyboard; resigning commits
 * marked text, clears editing_ and detaches. Text set in code resets the editor directly, with no
 * delegate call or notification.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace utf16 = foundation::utf16;

// Posted with the field as the object; observers match on these strings.
const char* const TextFieldTextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
const char* const TextFieldTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";
const char* const TextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";

// An editor that goes away while the keyboard types into it lets the keyboard go.
TextField::~TextField() { Keyboard::shared().detach(this); }

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(const std::string& text) {
    // Plain text drops the attributed copy, so attributedText() is empty afterwards; the string is
    // passed through toValidUtf8 before the editor takes it.
    attributed_.reset();
    edit_.reset(utf16::toValidUtf8(text));
}

void TextField::setAttributedText(const AttributedString& text) {
    // The editor takes the plain characters; the attributed copy lasts until a keyboard edit,
    // clear or setText drops it.
    edit_.reset(text.string());
    attributed_ = text;
}

void TextField::setLeftView(ViewPtr v) {
    // The old view leaves the hierarchy first; a null v only removes it, and the layout request
    // lets layoutSubviews place and show or hide the new one.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(ViewPtr v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

void TextField::setSelectedRange(TextRange r) {
    // Clamps the range into the text: with length 5, {7,3} becomes {5,0} and {2,10} becomes {2,3}.
    std::size_t len = edit_.length();
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    edit_.selection = r;
}

std::string TextField::displayedText() const {
    // The placeholder wins whenever the text is empty, secure entry or not; otherwise one bullet
    // per unit of edit_.length(), so a length of 4 shows four bullets.
    if (edit_.text.empty()) return placeholder_;
    if (!traits_.secureTextEntry) return edit_.text;
    std::string bullets;
    for (std::size_t i = 0, n = edit_.length(); i < n; ++i) bullets += "\u2022";
    return bullets;
}

void TextField::announceChange() {
    // The attributed runs no longer match the changed text, so the copy is dropped.
    attributed_.reset();
    sendActionsForControlEvents(ControlEventEditingChanged);
    foundation::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
}

// Offers the change to the delegate, then makes it; false when refused.
// Offers the change to the delegate, then makes it; false when refused or not editing.
bool TextField::perform(const std::optional<EditableText::Edit>& e) {
    if (!editing_ || !e) return false;
    auto self = sharedSelf<TextField>();  // a delegate may drop the view
    // A refusal leaves the text and selection exactly as they were.
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, e->range, e->text)) return false;
    edit_.apply(*e);
    announceChange();
    return true;
}

// The editor builds the edit; an empty optional is dropped by perform.
void TextField::insertText(const std::string& text) { perform(edit_.insertion(text)); }

void TextField::deleteBackward() { perform(edit_.backspace()); }

void TextField::setMarkedText(const std::string& text, TextRange selected) { perform(edit_.composition(text, selected)); }

// Commits directly, with no delegate question and no change announcement.
void TextField::unmarkText() { edit_.commitMarked(); }

void TextField::returnKeyPressed() {
    if (!editing_) return;
    auto self = sharedSelf<TextField>();
    // Composition is committed before the delegate is asked, so it sees the final text.
    unmarkText();
    bool ok = true;
    if (auto d = delegate()) ok = d->textFieldShouldReturn(*this);
    // Sent only with no delegate or the delegate's consent; resigning first responder is left to
    // whoever handles the action.
    if (ok) sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clear() {
    // Unlike perform, this runs even when not editing, and the delegate is asked
    // textFieldShouldClear rather than shouldChangeCharactersInRange.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    edit_.reset("");
    announceChange();
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    // An existing first responder succeeds without asking the delegate again; otherwise the field
    // must be enabled and in a window.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return Keyboard::shared().becomeFirstResponderKeepingKeyboard(*this);
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate();
    // The delegate takes a non-const field, hence the const_cast.
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
    editing_ = true;
    // Any earlier selection is replaced by a caret at the end of the text.
    edit_.selection = {edit_.length(), 0};
    Keyboard::shared().attach(this, this);
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    foundation::NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, this);
}

void TextField::didResignFirstResponder() {
    // Delegate callbacks, actions and observers below may release the field.
    auto self = sharedSelf<TextField>();
    unmarkText();
    editing_ = false;
    Keyboard::shared().detach(this);
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    foundation::NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, this);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    // The base handler runs first so control touch events still go out; a tap on an enabled field
    // then starts editing.
    if (isEnabled() && !isFirstResponder()) becomeFirstResponder();
}

Size TextField::sizeThatFits(Size) const {
    TextMeasurer& m = TextMeasurer::current();
    std::string shown = displayedText();
    // The given size is ignored: one line of the displayed text (placeholder or bullets included)
    // and one line height.
    return {m.lineWidth(shown, font_), m.lineHeight(font_)};
}

void TextField::layoutSubviews() {
    Size s = bounds().size;
    // Each side view keeps its own size and is centred vertically, e.g. bounds height 30 and view
    // height 20 give y 5. Never hides it, WhileEditing shows it only while editing, UnlessEditing
    // only when not, Always always.
    if (leftView_) {
        Rect f = leftView_->frame();
        leftView_->setFrame({0, (s.height - f.size.height) / 2, f.size.width, f.size.height});
        leftView_->setHidden(leftViewMode_ == TextFieldViewMode::Never ||
                             (leftViewMode_ == TextFieldViewMode::WhileEditing && !editing_) ||
                             (leftViewMode_ == TextFieldViewMode::UnlessEditing && editing_));
    }
    if (rightView_) {
        Rect f = rightView_->frame();
        // The right view's right edge sits on the field's right edge.
        rightView_->setFrame({s.width - f.size.width, (s.height - f.size.height) / 2, f.size.width, f.size.height});
        rightView_->setHidden(rightViewMode_ == TextFieldViewMode::Never ||
                              (rightViewMode_ == TextFieldViewMode::WhileEditing && !editing_) ||
                              (rightViewMode_ == TextFieldViewMode::UnlessEditing && editing_));
    }
}

void TextField::dumpProperties(DumpProperties& out) const {
    Control::dumpProperties(out);
    out.add("text", displayedText());
    // When this flag is set, the "text" entry above holds the placeholder.
    if (edit_.text.empty() && !placeholder_.empty()) out.add("placeholder", "true");
    if (traits_.secureTextEntry) out.add("secure", "true");
    if (editing_) out.add("editing", "true");
    // Written as location+length, e.g. "3+2".
    if (edit_.marked)
        out.add("marked", std::to_string(edit_.marked->location) + "+" + std::to_string(edit_.marked->length));
}

void TextField::reloadInputViews() {
    // Only the first responder's input views are on screen to reload.
    if (isFirstResponder()) Keyboard::shared().reloadInputViews();
}

}  // namespace ui
