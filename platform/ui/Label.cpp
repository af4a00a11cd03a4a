#include "platform/ui/Label.h"

#include <cmath>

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

void Label::setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n; }

Font Label::measuringFont() const {
    if (attributed_ && !attributed_->runs().empty()) {
        TextAttributes a = attributed_->attributesAt(0);
        if (a.font) return *a.font;
    }
    return font_;
}

std::vector<std::string> Label::allLines(double width) const {
    if (text_.empty()) return {};
    LineBreakMode mode = lines_ == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    if (lineBreakMode_ == LineBreakMode::CharWrap) mode = LineBreakMode::CharWrap;
    return TextMeasurer::current().breakLines(text_, measuringFont(), lines_ == 1 ? 0 : width, mode);
}

std::vector<std::string> Label::displayedLines() const {
    double width = bounds().size.width;
    Font font = measuringFont();
    TextMeasurer& m = TextMeasurer::current();
    auto lines = allLines(width);
    std::size_t maxLines = lines_ > 0 ? static_cast<std::size_t>(lines_) : lines.size();
    double lineHeight = m.lineHeight(font);
    if (lineHeight > 0 && bounds().size.height > 0) {
        auto fit = static_cast<std::size_t>(std::floor(bounds().size.height / lineHeight + 1e-9));
        maxLines = std::min(maxLines, std::max<std::size_t>(fit, 1));
    }
    bool cut = lines.size() > maxLines;
    if (cut) {
        // The last shown line carries on with the rest of the text, to be truncated below.
        const char* joint = lineBreakMode_ == LineBreakMode::CharWrap ? "" : " ";
        for (std::size_t i = maxLines; i < lines.size(); ++i) lines[maxLines - 1] += joint + lines[i];
        lines.resize(maxLines);
    }
    if (lines.empty()) return lines;
    std::string& last = lines.back();
    bool truncating = lineBreakMode_ == LineBreakMode::TruncateTail || lineBreakMode_ == LineBreakMode::TruncateHead ||
                      lineBreakMode_ == LineBreakMode::TruncateMiddle;
    if (truncating && (cut || (width > 0 && m.lineWidth(last, font) > width + 1e-9))) {
        // Drop characters from the end until the text and the ellipsis fit.
        const std::string ellipsis = "\xE2\x80\xA6";
        std::string s = last;
        while (!s.empty() && width > 0 && m.lineWidth(s + ellipsis, font) > width + 1e-9) {
            std::size_t i = s.size() - 1;
            while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
            s.erase(i);
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        last = s + ellipsis;
    }
    return lines;
}

bool Label::isTruncated() const {
    auto shown = displayedLines();
    auto all = allLines(bounds().size.width);
    return shown != all;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    if (attributed_ && needsStyledMeasure(*attributed_)) {
        // Runs in several fonts or images in the text: the styled measure.
        return TextMeasurer::current().attributedSize(*attributed_, lines_ == 1 ? 0 : size.width, font_);
    }
    Font font = measuringFont();
    double width = lines_ == 1 ? 0 : size.width;
    Size s = measureText(text_, font, width, lines_,
                         lineBreakMode_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap);
    return {std::ceil(s.width), std::ceil(s.height)};
}

// Attachments, or runs in more than one font.
bool Label::needsStyledMeasure(const AttributedString& s) {
    std::optional<Font> first;
    for (const auto& r : s.runs()) {
        if (r.attributes.attachment) return true;
        if (!r.attributes.font) continue;
        if (first && !(*first == *r.attributes.font)) return true;
        first = r.attributes.font;
    }
    return false;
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
