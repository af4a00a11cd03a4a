#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf16.h"

namespace ui {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
    text_ = text;
    attributed_.reset();
    setNeedsLayout();
}

void Label::setAttributedText(const AttributedString& text) {
    attributed_ = text;
    text_ = text.string();
    setNeedsLayout();
}

void Label::setFont(const Font& font) { font_ = font; }

void Label::setNumberOfLines(int n) {
    lines_ = n < 0 ? 0 : n;
    lineLimitSet_ = true;
}

// The one font of an attributed text (runs without a font take the label's), or none when
// it mixes fonts or holds attachments.
std::optional<Font> Label::uniformFont() const {
    if (!attributed_) return font_;
    std::vector<std::size_t> cuts{0};
    for (const auto& r : attributed_->runs()) {
        if (r.attributes.attachment) return std::nullopt;
        cuts.push_back(r.location);
        cuts.push_back(r.location + r.length);
    }
    std::optional<Font> found;
    for (std::size_t at : cuts) {
        if (at >= attributed_->length()) continue;
        Font f = attributed_->attributesAt(at).font.value_or(font_);
        if (found && !(*found == f)) return std::nullopt;
        found = f;
    }
    return found ? found : std::optional<Font>(font_);
}

Font Label::measuringFont() const {
    if (auto f = uniformFont()) return *f;
    TextAttributes a = attributed_->attributesAt(0);
    return a.font.value_or(font_);
}

std::vector<std::string> Label::allLines(double width, std::size_t limit, bool* more) const {
    if (text_.empty()) return {};
    LineBreakMode mode = lines_ == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    if (lineBreakMode_ == LineBreakMode::CharWrap) mode = LineBreakMode::CharWrap;
    return leadingLines(text_, measuringFont(), lines_ == 1 ? 0 : width, mode, limit, more);
}

namespace {

// Hard line breaks shown on one line read as spaces.
std::string onOneLine(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (s[i] == '\n' || s[i] == '\r') {
            out += ' ';
        } else if (s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> Label::displayedLines() const {
    if (text_.empty()) return {};
    const double width = bounds().size.width;
    const Font font = measuringFont();
    TextMeasurer& m = TextMeasurer::current();
    const bool truncating = lineBreakMode_ == LineBreakMode::TruncateTail ||
                            lineBreakMode_ == LineBreakMode::TruncateHead ||
                            lineBreakMode_ == LineBreakMode::TruncateMiddle;
    if (lines_ == 1) {
        // The text on one line, cut once: a long text is not broken into lines first. A label
        // that fits its font to its width shrinks it first, down to its minimum scale, and
        // is cut only when the text does not fit even then.
        std::string line = onOneLine(text_);
        if (!truncating) return {line};
        std::string cut = truncateLine(line, font, width, lineBreakMode_);
        if (adjustsFontSize_ && width > 0 && cut != line) {
            const double least = font.pointSize * minimumScaleFactor_;
            double size = std::max(least, font.pointSize * width / m.lineWidth(line, font));
            // A line's measure need not scale exactly with the size: step down until it fits.
            for (int i = 0; i < 8; ++i) {
                cut = truncateLine(line, font.withSize(size), width, lineBreakMode_);
                if (cut == line || size <= least) break;
                size = std::max(least, size * 0.97);
            }
        }
        return {cut};
    }
    std::size_t maxLines = lines_ > 0 ? static_cast<std::size_t>(lines_) : 0;
    double lineHeight = m.lineHeight(font);
    if (lineHeight > 0 && bounds().size.height > 0) {
        auto fit = std::max<std::size_t>(static_cast<std::size_t>(std::floor(bounds().size.height / lineHeight + 1e-9)), 1);
        maxLines = maxLines ? std::min(maxLines, fit) : fit;
    }
    // Only the lines that show are broken: a long text costs what the label shows.
    bool cut = false;
    auto lines = allLines(width, maxLines, &cut);
    if (lines.empty()) return lines;
    bool more = false;
    if (cut) {
        // The last shown line carries on with the rest of its paragraph as it stands in the
        // text (no spaces are made up where the lines were wrapped), cut below; what
        // follows the paragraph does not show.
        std::size_t at = 0;
        for (std::size_t i = 0; i + 1 < maxLines; ++i) {
            std::size_t found = text_.find(lines[i], at);
            if (found == std::string::npos) break;
            at = found + lines[i].size();
        }
        std::size_t start = text_.find(lines[maxLines - 1], at);
        if (start == std::string::npos) start = at;
        std::size_t end = text_.find_first_of("\r\n", start);
        more = end != std::string::npos;
        lines.back() = text_.substr(start, more ? end - start : std::string::npos);
    }
    std::string& last = lines.back();
    // A cut line runs on past the width (its paragraph wrapped, or more follows), so it is
    // not measured whole.
    if (truncating && (cut || (width > 0 && m.lineWidth(last, font) > width + 1e-9)))
        last = truncateLine(last, font, width, lineBreakMode_, more);
    return lines;
}

bool Label::isTruncated() const {
    auto shown = displayedLines();
    bool more = false;
    auto all = allLines(bounds().size.width, shown.size(), &more);
    return more || shown != all;
}

std::optional<AttributedString> Label::displayedAttributedText() const {
    if (!attributed_ || attributed_->length() == 0) return attributed_;
    if (lines_ != 1 || lineBreakMode_ != LineBreakMode::TruncateTail) return attributed_;
    const std::vector<std::string> shown = displayedLines();
    static const std::string kEllipsis = "\xE2\x80\xA6";
    if (shown.empty() || shown.front() == onOneLine(text_)) return attributed_;
    std::string kept = shown.front();
    if (kept.size() >= kEllipsis.size() && kept.compare(kept.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0)
        kept.resize(kept.size() - kEllipsis.size());
    const std::size_t keptUnits = std::min(foundation::utf16::length(kept), attributed_->length());
    // The kept beginning in pieces between the runs' edges, each in its attributes.
    std::vector<std::size_t> cuts{0, keptUnits};
    for (const auto& run : attributed_->runs())
        for (std::size_t at : {run.location, run.location + run.length})
            if (at < keptUnits) cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    AttributedString out;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        out.append(AttributedString(foundation::utf16::substring(text_, {cuts[i], cuts[i + 1] - cuts[i]}),
                                    attributed_->attributesAt(cuts[i])));
    TextAttributes last = attributed_->attributesAt(keptUnits > 0 ? keptUnits - 1 : 0);
    last.attachment.reset();
    out.append(AttributedString(kEllipsis, last));
    return out;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    if (attributed_ && !uniformFont()) {
        // Runs in several fonts (a partial-range font included) or images in the text: each
        // piece measured in its own font.
        return TextMeasurer::current().attributedSize(*attributed_, lines_ == 1 ? 0 : size.width, font_);
    }
    Font font = measuringFont();
    double width = lines_ == 1 ? 0 : size.width;
    Size s = measureText(text_, font, width, lines_,
                         lineBreakMode_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap);
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

static const char* alignmentName(TextAlignment a) {
    switch (a) {
        case TextAlignment::Left: return "left";
        case TextAlignment::Center: return "center";
        case TextAlignment::Right: return "right";
        case TextAlignment::Justified: return "justified";
        case TextAlignment::Natural: return "natural";
    }
    return "natural";
}

void Label::dumpProperties(DumpProperties& out) const {
    out.add("text", text_);
    if (attributed_) out.add("attributed", "true");
    out.add("font", measuringFont().description());
    out.add("color", textColor_.hex());
    if (alignment_ != TextAlignment::Natural) out.add("align", alignmentName(alignment_));
    if (lines_ != 1) out.add("lines", std::to_string(lines_));
}

}  // namespace ui
