/*
 * Implements a scrolling multi-line text view whose text lives in an EditableText, optionally with
 * an AttributedString copy that supplies run fonts, links and line spacing. The content size
 * follows textHeight at the current width, and keepCaretInSight clamps the offset, scrolling to
 * the caret while editing. Keyboard edits pass through perform: delegate veto, apply, drop the
 * attributed copy, resize, scroll, then didChange and the notification. Hit testing and caret
 * placement share layoutGlyphBoxes, which lays out the text with the text library and turns glyphs
 * into per-character boxes indexed in UTF-16. A tap on a link of a non-editable view asks the
 * delegate, then calls the process-wide URL opener.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/PlatformFont.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace utf16 = foundation::utf16;

const char* const TextViewTextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";
const char* const TextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";

namespace {
TextView::URLOpener& urlOpener() {
    // One opener shared by every text view, built on first use; it stays empty until setURLOpener,
    // and an empty opener opens nothing.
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
    // updateContentSize makes the content as wide as the bounds, so there is nothing to scroll
    // horizontally.
    setBackgroundColor(Color::whiteColor());
    setShowsHorizontalScrollIndicator(false);
}

void TextView::setText(const std::string& text) {
    attributed_.reset();
    edit_.reset(utf16::toValidUtf8(text));
    // Resizes first so keepCaretInSight clamps the offset against the new text's height.
    updateContentSize();
    keepCaretInSight();
}

void TextView::setAttributedText(const AttributedString& text) {
    // The attributed copy is kept and its plain string goes to the editor.
    attributed_ = text;
    edit_.reset(text.string());
    updateContentSize();
    keepCaretInSight();
}

void TextView::setFont(const Font& f) {
    font_ = f;
    updateContentSize();
}

void TextView::setEditable(bool e) {
    editable_ = e;
    // canBecomeFirstResponder follows editable_, so an editing view must also resign here.
    if (!e && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(EdgeInsets e) {
    textContainerInset_ = e;
    updateContentSize();
}

void TextView::setTextViewDelegate(std::weak_ptr<TextViewDelegate> d) {
    textDelegate_ = d;
    // The same object is registered as the scroll view's delegate, so scroll callbacks reach it
    // too.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
}

void TextView::setSelectedRange(TextRange r) {
    std::size_t len = edit_.length();
    r.location = std::min(r.location, len);
    // Clamped as in the text field: with length 4, {1,9} becomes {1,3}. The delegate hears of
    // every call, even one that leaves the selection unchanged.
    r.length = std::min(r.length, len - r.location);
    edit_.selection = r;
    if (auto d = textViewDelegate()) d->textViewDidChangeSelection(*this);
}

double TextView::textHeight(double width) const {
    // Wrap width is the bounds minus the side insets and 5 of padding on each side, e.g. 320 with
    // no side insets gives 310.
    double w = std::max(0.0, width - textContainerInset_.left - textContainerInset_.right - 2 * kLinePadding);
    double h;
    if (attributed_ && !attributed_->runs().empty()) {
        h = attributed_->boundingSize(w, font_).height;
    } else {
        TextMeasurer& m = TextMeasurer::current();
        // At least one line, so empty text still measures one line height; e.g. a 14.3 line height
        // gives ceil(14.3) = 15, plus the default insets 8 and 8 for 31.
        std::size_t lines = std::max<std::size_t>(1, m.breakLines(edit_.text, font_, w, LineBreakMode::WordWrap).size());
        h = std::ceil(lines * m.lineHeight(font_));
    }
    return h + textContainerInset_.top + textContainerInset_.bottom;
}

double TextView::usedTextHeight() const {
    // The same layout as textHeight at the current width, minus the vertical insets it added.
    return textHeight(bounds().size.width) - textContainerInset_.top - textContainerInset_.bottom;
}

void TextView::scrollRangeToVisible(TextRange range) {
    // The caret at the range's end, clamped to the text.
    const Rect caret = caretRectForPosition(std::min(range.end(), edit_.length()));
    const double height = bounds().size.height;
    const double end = std::max(0.0, contentSize().height - height);
    // Starts from the current offset clamped into [0, end], so an out-of-range offset is corrected
    // even when the caret already shows.
    double y = std::clamp(contentOffset().y, 0.0, end);
    // The whole line, with the container's inset beside it where the line is the first or
    // the last.
    const double top = caret.minY() - textContainerInset_.top;
    const double bottom = caret.maxY() + textContainerInset_.bottom;
    // Aligns the line with the top when it is above the view, or with the bottom when below:
    // height 100, offset 0 and bottom 138 give y 38.
    if (top < y)
        y = top;
    else if (bottom > y + height)
        y = bottom - height;
    y = std::clamp(y, 0.0, end);
    // The offset is set only when it changes.
    if (y != contentOffset().y) setContentOffset({contentOffset().x, y});
}

void TextView::keepCaretInSight() {
    if (editing_) {
        scrollRangeToVisible(edit_.selection);
        return;
    }
    // Not editing: only clamps, e.g. content 300, bounds 200 and offset 150 give 100.
    const double end = std::max(0.0, contentSize().height - bounds().size.height);
    const double y = std::clamp(contentOffset().y, 0.0, end);
    if (y != contentOffset().y) setContentOffset({contentOffset().x, y});
}

void TextView::updateContentSize() {
    Size b = bounds().size;
    setContentSize({b.width, textHeight(b.width)});
}

void TextView::layoutSubviews() {
    // Each layout pass rewraps at the current width, so a bounds change updates the height and
    // offset.
    updateContentSize();
    keepCaretInSight();
}

Size TextView::sizeThatFits(Size size) const {
    // A width of 0 or less means the current width.
    double w = size.width > 0 ? size.width : bounds().size.width;
    return {w, textHeight(w)};
}

// Offers the change to the delegate, then makes it; false when refused or not editing.
bool TextView::perform(const std::optional<EditableText::Edit>& e) {
    if (!editing_ || !e) return false;
    auto self = sharedSelf<TextView>();  // a delegate may drop the view
    if (auto d = textViewDelegate(); d && !d->textViewShouldChangeTextInRange(*this, e->range, e->text)) return false;
    edit_.apply(*e);
    // After the edit the runs no longer match the text, so the copy goes before measuring, and the
    // measurement falls back to plain text.
    attributed_.reset();
    updateContentSize();
    // Scrolling follows the resize so it clamps against the new content height.
    keepCaretInSight();
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
    foundation::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
    return true;
}

// These build edits from the current selection and marked range; each goes through perform.
void TextView::insertText(const std::string& text) { perform(edit_.insertion(text)); }

void TextView::deleteBackward() { perform(edit_.backspace()); }

void TextView::setMarkedText(const std::string& text, TextRange selected) { perform(edit_.composition(text, selected)); }

// Commits directly, without the delegate or the notification.
void TextView::unmarkText() { edit_.commitMarked(); }

bool TextView::interactWithLinkAtIndex(std::size_t index) {
    // Needs the attributed copy; setting a selectable view's text in plain form disables links.
    if (!attributed_ || !selectable_) return false;
    auto link = attributed_->linkAt(index);
    if (!link) return false;
    // The link's whole run.
    TextRange range{index, 1};
    for (const auto& r : attributed_->runs())
        if (r.attributes.link == link && index >= r.location && index < r.location + r.length)
            range = {r.location, r.length};
    // The delegate or the opener may release the view.
    auto self = sharedSelf<TextView>();
    bool follow = true;
    if (auto d = textViewDelegate()) follow = d->textViewShouldInteractWithURL(*this, *link, range);
    // The return value reflects the delegate's answer, even when no opener is set.
    if (follow && urlOpener()) urlOpener()(*link);
    return follow;
}

bool TextView::becomeFirstResponder() {
    // As for the text field: an existing first responder succeeds at once; otherwise the view must
    // be editable and in a window.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return Keyboard::shared().becomeFirstResponderKeepingKeyboard(*this);
}

bool TextView::canResignFirstResponder() const {
    auto d = textViewDelegate();
    // The delegate takes a non-const view, hence the const_cast.
    return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
    editing_ = true;
    // Editing begins with a caret at the end of the text; no control events are sent here.
    edit_.selection = {edit_.length(), 0};
    Keyboard::shared().attach(this, this);
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder() {
    // Delegate callbacks and observers below may release the view.
    auto self = sharedSelf<TextView>();
    // Marked text is committed before editing_ is cleared, so no composition stays open.
    unmarkText();
    editing_ = false;
    Keyboard::shared().detach(this);
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    // Editable views start editing on a tap; only the first touch is hit-tested for links.
    if (editable_ && !isFirstResponder()) becomeFirstResponder();
    // A tap on a link of a text that is shown, not edited, follows the link.
    if (!editable_ && selectable_ && attributed_ && !touches.empty()) {
        if (auto index = characterIndexAtPoint(touches.front()->locationInView(this))) interactWithLinkAtIndex(*index);
    }
}

// One character (grapheme's first glyph) of a laid-out line: its UTF-16 range, its left
// and right edges and the line's top and bottom.
struct TextView::GlyphBox {
    // UTF-16 indices; end is filled in after sorting, so a box covers any code units that begin no
    // glyph of their own.
    std::size_t location = 0, end = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};

std::vector<std::vector<TextView::GlyphBox>> TextView::layoutGlyphBoxes() const {
    std::vector<std::vector<GlyphBox>> lines;
    const std::string& s = edit_.text;
    // Empty text yields no lines; callers handle that separately.
    if (s.empty()) return lines;
    // The text lies in the content, which scrolls: its first line at the container's top.
    EdgeInsets in = textContainerInset_;
    Rect b = bounds();
    double originX = in.left + kLinePadding, originY = in.top;
    // The same wrap width as textHeight, so hit testing matches the measured height.
    float maxWidth = static_cast<float>(std::max(0.0, b.size.width - in.left - in.right - 2 * kLinePadding));
    // The fonts of the attributed runs, as the renderer lays them out.
    std::vector<text::TextSpan> spans;
    if (attributed_) {
        for (const auto& run : attributed_->runs()) {
            // Runs without their own font use the base font; their UTF-16 ranges become UTF-8 byte
            // ranges for the layout library.
            if (!run.attributes.font || run.length == 0) continue;
            auto bytes = utf16::byteRange(s, {run.location, run.length});
            spans.push_back({bytes.location, bytes.length, platformFont(*run.attributes.font)});
        }
    }
    text::Font base = platformFont(font_);
    text::TextBlock block = text::layoutStyledText(s, spans, base, maxWidth, text::LineBreakMode::WordWrap);
    // Accumulates, so each line moves down by the spacing of every line above it as well.
    double spacing = 0;  // the line and paragraph spacing above the line so far
    for (const text::TextLine& line : block.lines) {
        if (attributed_) spacing += attributed_->spaceAboveLineAt(line.start);
        double x0 = originX;
        if (alignment_ == TextAlignment::Center) x0 += (maxWidth - line.width) / 2;
        else if (alignment_ == TextAlignment::Right) x0 += maxWidth - line.width;
        std::vector<GlyphBox> boxes;
        for (const text::LineRun& lr : text::shapeLine(s, spans, base, line)) {
            for (const text::ShapedGlyph& g : lr.run.glyphs) {
                // A glyph's cluster is a byte offset within its run; glyphs sharing the previous
                // box's character are skipped, so only the first glyph of a cluster gets a box.
                std::size_t byte = lr.start + g.cluster;
                if (!boxes.empty() && utf16::utf16Range(s, {0, byte}).length == boxes.back().location) continue;
                GlyphBox box;
                box.location = utf16::utf16Range(s, {0, byte}).length;
                box.left = x0 + lr.x + g.x;
                box.right = box.left + g.advance;
                box.top = originY + spacing + line.top;
                box.bottom = box.top + line.height();
                boxes.push_back(box);
            }
        }
        // Sorted by index so each box's end can come from the next one, whatever order the runs
        // and glyphs came in.
        std::sort(boxes.begin(), boxes.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.location < b.location; });
        std::size_t lineEnd = utf16::utf16Range(s, {0, line.start + line.length}).length;
        // Boxes at 0, 1 and 3 on a line ending at 5 get ends 1, 3 and 5.
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i].end = i + 1 < boxes.size() ? boxes[i + 1].location : lineEnd;
        // A line with no glyphs still gets a zero-width box at its start, so callers can always
        // use front() and back().
        if (boxes.empty()) {
            GlyphBox empty;
            empty.location = empty.end = utf16::utf16Range(s, {0, line.start}).length;
            empty.left = empty.right = x0;
            empty.top = originY + spacing + line.top;
            empty.bottom = empty.top + line.height();
            boxes.push_back(empty);
        }
        lines.push_back(std::move(boxes));
    }
    return lines;
}

std::optional<std::size_t> TextView::characterIndexAtPoint(Point p) const {
    for (const auto& line : layoutGlyphBoxes())
        for (const GlyphBox& box : line)
            if (box.end > box.location && p.y >= box.top && p.y < box.bottom && p.x >= box.left && p.x < box.right)
                return box.location;
    return std::nullopt;
}

std::size_t TextView::closestPositionToPoint(Point p) const {
    auto lines = layoutGlyphBoxes();
    if (lines.empty()) return 0;
    // The line under the point, else the nearest one above or below it.
    const std::vector<GlyphBox>* line = &lines.back();
    for (const auto& l : lines) {
        // The first line whose bottom lies below the point; a point below every line keeps the
        // last.
        if (p.y < l.front().bottom) {
            line = &l;
            break;
        }
    }
    // The boundary nearest the point: before a character when the point lies left of its
    // middle, else after it.
    for (const GlyphBox& box : *line)
        if (box.end > box.location && p.x < (box.left + box.right) / 2) return box.location;
    // Right of every midpoint: the line's end.
    return line->back().end;
}

Rect TextView::caretRectForPosition(std::size_t position) const {
    // With no text, the caret stands where an empty line's caret would, one font line high at the
    // top inset; centred with width 300 that is 5 + 150.
    constexpr double kCaretWidth = 2;
    const EdgeInsets in = textContainerInset_;
    const double width = std::max(0.0, bounds().size.width - in.left - in.right - 2 * kLinePadding);
    // Where an empty line's caret stands, by the alignment.
    double lineStart = in.left + kLinePadding;
    if (alignment_ == TextAlignment::Center)
        lineStart += width / 2;
    else if (alignment_ == TextAlignment::Right)
        lineStart += width;
    const double lineHeight = platformFont(font_).metrics().lineHeight;
    const auto lines = layoutGlyphBoxes();
    if (lines.empty()) return {lineStart, in.top, kCaretWidth, lineHeight};
    position = std::min(position, edit_.length());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<GlyphBox>& line = lines[i];
        const std::size_t end = line.back().end;
        // After a line's last character: on this line when a line break (or the text's end)
        // follows, else (a wrapped line) at the start of the next.
        const bool lastLine = i + 1 == lines.size();
        // A gap between this line's end and the next line's start means a line break was consumed;
        // no gap means the line wrapped.
        const bool hardBreak = !lastLine && lines[i + 1].front().location > end;
        // On a wrapped line ending at 10 whose next line starts at 10, position 10 goes to the
        // next line's start; with a break, it stays after this line's last character.
        if (position > end || (position == end && !lastLine && !hardBreak)) continue;
        for (const GlyphBox& box : line)
            if (position >= box.location && position < box.end)
                return {box.left, box.top, kCaretWidth, box.bottom - box.top};
        const GlyphBox& last = line.back();
        return {last.right, last.top, kCaretWidth, last.bottom - last.top};
    }
    // Past every line: the text ends with a line break, and the caret stands on the new line.
    const GlyphBox& last = lines.back().back();
    // The new line sits below the last one, with any spacing the attributed text puts above a line
    // at the text's end.
    const double space = attributed_ ? attributed_->spaceAboveLineAt(edit_.text.size()) : 0;
    return {lineStart, last.bottom + space, kCaretWidth, lineHeight};
}

void TextView::dumpProperties(DumpProperties& out) const {
    ScrollView::dumpProperties(out);
    // The raw text even when empty or secure-looking; the placeholder goes in its own entry, and
    // editable only when false.
    out.add("text", edit_.text);
    if (edit_.text.empty() && !placeholder_.empty()) out.add("placeholder", placeholder_);
    if (editing_) out.add("editing", "true");
    if (!editable_) out.add("editable", "false");
}

void TextView::reloadInputViews() {
    // Only the first responder's input views are on screen to reload.
    if (isFirstResponder()) Keyboard::shared().reloadInputViews();
}

}  // namespace ui
