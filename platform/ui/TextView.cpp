#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"

namespace ui {

namespace utf16 = foundation::utf16;

const char* const TextViewTextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";
const char* const TextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";

namespace {
TextView::URLOpener& urlOpener() {
    static TextView::URLOpener opener;
    return opener;
}
// Horizontal padding of the text inside its container.
constexpr double kLinePadding = 5;
}  // namespace

void TextView::setURLOpener(URLOpener opener) { urlOpener() = std::move(opener); }

// An editor that goes away while the keyboard types into it lets the keyboard go.
TextView::~TextView() { Keyboard::shared().detach(this); }

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    setBackgroundColor(Color::whiteColor());
    setShowsHorizontalScrollIndicator(false);
}

void TextView::setText(const std::string& text) {
    attributed_.reset();
    edit_.reset(utf16::toValidUtf8(text));
    updateContentSize();
}

void TextView::setAttributedText(const AttributedString& text) {
    attributed_ = text;
    edit_.reset(text.string());
    updateContentSize();
}

void TextView::setFont(const Font& f) {
    font_ = f;
    updateContentSize();
}

void TextView::setEditable(bool e) {
    editable_ = e;
    if (!e && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(EdgeInsets e) {
    textContainerInset_ = e;
    updateContentSize();
}

void TextView::setTextViewDelegate(std::weak_ptr<TextViewDelegate> d) {
    textDelegate_ = d;
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
}

void TextView::setSelectedRange(TextRange r) {
    std::size_t len = edit_.length();
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    edit_.selection = r;
    if (auto d = textViewDelegate()) d->textViewDidChangeSelection(*this);
}

double TextView::textHeight(double width) const {
    double w = std::max(0.0, width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
    double h;
    if (attributed_ && !attributed_->runs().empty()) {
        h = attributed_->boundingSize(w, font_).height;
    } else {
        TextMeasurer& m = TextMeasurer::current();
        std::size_t lines = std::max<std::size_t>(1, m.breakLines(edit_.text, font_, w, LineBreakMode::WordWrap).size());
        h = std::ceil(lines * m.lineHeight(font_));
    }
    return h + textContainerInset_.top + textContainerInset_.bottom;
}

double TextView::usedTextHeight() const {
    return textHeight(bounds().size.width) - textContainerInset_.top - textContainerInset_.bottom;
}

void TextView::scrollRangeToVisible(TextRange range) {
    // The text up to the range's end decides how far down the range lies.
    std::string upTo = utf16::substringTo(edit_.text, std::min(range.end(), edit_.length()));
    TextMeasurer& m = TextMeasurer::current();
    double w = std::max(0.0, bounds().size.width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
    double lineH = m.lineHeight(font_);
    double bottom = textContainerInset_.top +
                    std::max<std::size_t>(1, m.breakLines(upTo, font_, w, LineBreakMode::WordWrap).size()) * lineH;
    scrollRectToVisible({0, bottom - lineH, bounds().size.width, lineH}, false);
}

void TextView::updateContentSize() {
    Size b = bounds().size;
    setContentSize({b.width, textHeight(b.width)});
}

void TextView::layoutSubviews() { updateContentSize(); }

Size TextView::sizeThatFits(Size size) const {
    double w = size.width > 0 ? size.width : bounds().size.width;
    return {w, textHeight(w)};
}

// Offers the change to the delegate, then makes it; false when refused or not editing.
bool TextView::perform(const std::optional<EditableText::Edit>& e) {
    if (!editing_ || !e) return false;
    auto self = sharedSelf<TextView>();  // a delegate may drop the view
    if (auto d = textViewDelegate(); d && !d->textViewShouldChangeTextInRange(*this, e->range, e->text)) return false;
    edit_.apply(*e);
    attributed_.reset();
    updateContentSize();
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
    foundation::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
    return true;
}

void TextView::insertText(const std::string& text) { perform(edit_.insertion(text)); }

void TextView::deleteBackward() { perform(edit_.backspace()); }

void TextView::setMarkedText(const std::string& text, TextRange selected) { perform(edit_.composition(text, selected)); }

void TextView::unmarkText() { edit_.commitMarked(); }

bool TextView::interactWithLinkAtIndex(std::size_t index) {
    if (!attributed_ || !selectable_) return false;
    auto link = attributed_->linkAt(index);
    if (!link) return false;
    // The link's whole run.
    TextRange range{index, 1};
    for (const auto& r : attributed_->runs())
        if (r.attributes.link == link && index >= r.location && index < r.location + r.length)
            range = {r.location, r.length};
    auto self = sharedSelf<TextView>();
    bool follow = true;
    if (auto d = textViewDelegate()) follow = d->textViewShouldInteractWithURL(*this, *link, range);
    if (follow && urlOpener()) urlOpener()(*link);
    return follow;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return Keyboard::shared().becomeFirstResponderKeepingKeyboard(*this);
}

bool TextView::canResignFirstResponder() const {
    auto d = textViewDelegate();
    return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
    editing_ = true;
    edit_.selection = {edit_.length(), 0};
    Keyboard::shared().attach(this, this);
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder() {
    auto self = sharedSelf<TextView>();
    unmarkText();
    editing_ = false;
    Keyboard::shared().detach(this);
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (editable_ && !isFirstResponder()) becomeFirstResponder();
}

void TextView::dumpProperties(DumpProperties& out) const {
    ScrollView::dumpProperties(out);
    out.add("text", edit_.text);
    if (edit_.text.empty() && !placeholder_.empty()) out.add("placeholder", placeholder_);
    if (editing_) out.add("editing", "true");
    if (!editable_) out.add("editable", "false");
}

void TextView::reloadInputViews() {
    if (isFirstResponder()) Keyboard::shared().reloadInputViews();
}

}  // namespace ui
