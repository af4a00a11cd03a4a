#pragma once
// A one-line text field. A tap makes it first responder (its delegate may refuse); the
// keyboard then types into it: each change is offered to the delegate first
// (shouldChangeCharactersInRange), then made, and announced by the editing-changed
// control event and the text-did-change notification. Composition shows the marked text
// in the field in place of the marked range only; the rest of the text stays as it was
// until the candidate is committed. Setting the text in code asks and announces nothing.
// Secure entry shows bullets.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Keyboard.h"

namespace ui {

class TextField;

extern const char* const TextFieldTextDidBeginEditingNotification;
extern const char* const TextFieldTextDidEndEditingNotification;
extern const char* const TextFieldTextDidChangeNotification;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
    virtual void textFieldDidBeginEditing(TextField& field) {}
    virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
    virtual void textFieldDidEndEditing(TextField& field) {}
    virtual bool textFieldShouldChangeCharactersInRange(TextField& field, TextRange range,
                                                        const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& field) { return true; }
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInput {
public:
    UI_VIEW_CLASS(TextField, Control)
    explicit TextField(const Rect& frame = {});
    ~TextField() override;

    const std::string& text() const { return edit_.text; }
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    const ViewPtr& leftView() const { return leftView_; }
    void setLeftView(ViewPtr v);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode m) { leftViewMode_ = m; }
    const ViewPtr& rightView() const { return rightView_; }
    void setRightView(ViewPtr v);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightViewMode_ = m; }

    // Traits.
    bool isSecureTextEntry() const { return traits_.secureTextEntry; }
    void setSecureTextEntry(bool s) { traits_.secureTextEntry = s; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return edit_.selection; }
    void setSelectedRange(TextRange r);
    // The text shown: bullets for secure entry, the placeholder when empty.
    std::string displayedText() const;

    // A view shown in place of the system keyboard while editing; reloadInputViews shows
    // a change at once.
    std::shared_ptr<View> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
    void reloadInputViews();

    // ---- TextInput
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !edit_.text.empty(); }
    void setMarkedText(const std::string& text, TextRange selected) override;
    void unmarkText() override;
    std::optional<TextRange> markedTextRange() const override { return edit_.marked; }
    void returnKeyPressed() override;
    // The clear button: asks the delegate, then empties the field.
    void clear();

    // ---- first responder
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void dumpProperties(DumpProperties& out) const override;
    std::string displayText() const override { return displayedText(); }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool perform(const std::optional<EditableText::Edit>& edit);
    void announceChange();

    EditableText edit_;
    std::optional<AttributedString> attributed_;
    std::string placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    ViewPtr leftView_, rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
    std::shared_ptr<View> inputView_;
};

}  // namespace ui
