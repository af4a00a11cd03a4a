#pragma once
// A scrolling, multi-line text view. Editable views take the keyboard as text fields do
// (each change offered to the delegate's shouldChangeTextInRange, then didChange and the
// text-did-change notification); the return key types a line feed. The content size
// follows the text's measured height, line and paragraph spacing included, and the text
// scrolls with the content: while editing, a change and a new size keep the caret in
// sight. Links in the attributed text are followed through the delegate's
// shouldInteractWithURL (then the URL opener hook when it agrees).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class TextView;

extern const char* const TextViewTextDidBeginEditingNotification;
extern const char* const TextViewTextDidEndEditingNotification;
extern const char* const TextViewTextDidChangeNotification;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& tv) { return true; }
    virtual void textViewDidBeginEditing(TextView& tv) {}
    virtual bool textViewShouldEndEditing(TextView& tv) { return true; }
    virtual void textViewDidEndEditing(TextView& tv) {}
    virtual bool textViewShouldChangeTextInRange(TextView& tv, TextRange range, const std::string& text) {
        return true;
    }
    virtual void textViewDidChange(TextView& tv) {}
    virtual void textViewDidChangeSelection(TextView& tv) {}
    virtual bool textViewShouldInteractWithURL(TextView& tv, const std::string& url, TextRange range) { return true; }
};

class TextView : public ScrollView, public TextInput {
public:
    UI_VIEW_CLASS(TextView, ScrollView)
    explicit TextView(const Rect& frame = {});
    ~TextView() override;

    const std::string& text() const { return edit_.text; }
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool e);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    EdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(EdgeInsets e);
    // Shown while the text is empty.
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color c) { placeholderColor_ = c; }
    // Height of the laid-out text (without the container insets).
    double usedTextHeight() const;
    // Scrolls as little as needed for the line of the range's end to show whole (never
    // past the end of the text).
    void scrollRangeToVisible(TextRange range);
    // Where the caret stands before the text position (a UTF-16 index from 0 to the
    // length), in the view's coordinates (which scroll with the text), as drawn: as high as
    // its line, at the start of the next line after a line break.
    Rect caretRectForPosition(std::size_t position) const;
    // The colour links are drawn in.
    Color linkColor() const { return linkColor_; }
    void setLinkColor(Color c) { linkColor_ = c; }

    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setTextViewDelegate(std::weak_ptr<TextViewDelegate> d);

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return edit_.selection; }
    void setSelectedRange(TextRange r);

    // A tap on the link at the UTF-16 index: asks the delegate, then opens the URL through
    // the opener hook. False when there is no link there or the delegate said no.
    bool interactWithLinkAtIndex(std::size_t index);
    // Hit testing of the laid-out text, as drawn (inside the container inset and the line
    // padding, wrapped at the width), with points in the view's coordinates. The UTF-16
    // index of the character under the point, or none beside the text:
    std::optional<std::size_t> characterIndexAtPoint(Point point) const;
    // The text position (a UTF-16 index from 0 to the length) closest to the point: the
    // nearest line, then the nearest boundary between its characters.
    std::size_t closestPositionToPoint(Point point) const;
    using URLOpener = std::function<void(const std::string& url)>;
    static void setURLOpener(URLOpener opener);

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
    void returnKeyPressed() override { insertText("\n"); }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void dumpProperties(DumpProperties& out) const override;
    std::string displayText() const override { return edit_.text; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool perform(const std::optional<EditableText::Edit>& edit);
    struct GlyphBox;
    // The characters of the laid-out text with their boxes, line by line, in the view's
    // coordinates.
    std::vector<std::vector<GlyphBox>> layoutGlyphBoxes() const;
    void updateContentSize();
    // Keeps the content offset within the text, and while editing the caret in sight.
    void keepCaretInSight();
    double textHeight(double width) const;

    EditableText edit_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    Color linkColor_ = Color::rgba(0, 0.48, 1);
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
    bool selectable_ = true;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
    std::string placeholder_;
    Color placeholderColor_ = Color::white(0.7);
    std::weak_ptr<TextViewDelegate> textDelegate_;
    bool editing_ = false;
    std::shared_ptr<View> inputView_;
};

}  // namespace ui
