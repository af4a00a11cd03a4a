// Measuring attributed strings with the platform's styled text layout.
#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf16.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/PlatformFont.h"

namespace ui {

namespace utf16 = foundation::utf16;

std::optional<std::pair<std::size_t, std::size_t>> AttributedString::rangeOfString(const std::string& s) const {
    if (s.empty()) return std::nullopt;
    auto pos = text_.find(s);
    if (pos == std::string::npos) return std::nullopt;
    auto r = utf16::utf16Range(text_, {pos, s.size()});
    return std::make_pair(r.location, r.length);
}

std::optional<std::string> AttributedString::linkAt(std::size_t index) const {
    if (index >= length_) return std::nullopt;
    return attributesAt(index).link;
}

AttributedString AttributedString::withAttachment(const TextAttachment& attachment) {
    TextAttributes a;
    a.attachment = attachment;
    return AttributedString(kAttachmentCharacter, a);
}

Size AttributedString::boundingSize(double maxWidth, const Font& defaultFont) const {
    text::Font base = platformFont(defaultFont);
    // Byte ranges of the runs that set a font or hold an attachment.
    struct ByteRun {
        std::size_t start, end;
        const TextAttributes* attributes;
    };
    std::vector<ByteRun> byteRuns;
    for (const auto& r : runs_) {
        auto b = utf16::byteRange(text_, {r.location, r.length});
        byteRuns.push_back({b.location, b.location + b.length, &r.attributes});
    }
    double width = 0, height = 0;
    std::size_t pstart = 0;
    bool first = true;
    while (pstart <= text_.size()) {
        std::size_t pend = text_.find('\n', pstart);
        if (pend == std::string::npos) pend = text_.size();
        std::string para = text_.substr(pstart, pend - pstart);
        std::vector<text::TextSpan> spans;
        struct Box {
            std::size_t at;
            Rect bounds;
            double glyphWidth;
        };
        std::vector<Box> boxes;
        for (const auto& br : byteRuns) {
            std::size_t s = std::max(br.start, pstart), e = std::min(br.end, pend);
            if (s >= e) continue;
            if (br.attributes->font) spans.push_back({s - pstart, e - s, platformFont(*br.attributes->font)});
            if (br.attributes->attachment) {
                // Every attachment character of the run is one box.
                for (std::size_t at = para.find(kAttachmentCharacter, s - pstart); at != std::string::npos && at < e - pstart;
                     at = para.find(kAttachmentCharacter, at + 3)) {
                    text::Font f = br.attributes->font ? platformFont(*br.attributes->font) : base;
                    double gw = text::measureText(f, kAttachmentCharacter, 0, text::LineBreakMode::NoWrap).width;
                    boxes.push_back({at, br.attributes->attachment->bounds, gw});
                }
            }
        }
        std::size_t u16start = utf16::utf16Range(text_, {pstart, 0}).location;
        ParagraphStyle ps;
        if (auto p = attributesAt(u16start).paragraphStyle) ps = *p;
        text::TextBlock block = text::layoutStyledText(para, spans, base, maxWidth > 0 ? static_cast<float>(maxWidth) : 0,
                                                       ps.lineBreakMode == LineBreakMode::CharWrap
                                                           ? text::LineBreakMode::CharWrap
                                                           : text::LineBreakMode::WordWrap);
        if (!first) height += ps.paragraphSpacing;
        first = false;
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            const auto& line = block.lines[i];
            double w = line.width, ascent = line.ascent, descent = line.descent;
            for (const auto& b : boxes) {
                if (b.at < line.start || b.at >= line.start + std::max<std::size_t>(line.length, 1)) continue;
                w += b.bounds.size.width - b.glyphWidth;
                ascent = std::max(ascent, b.bounds.origin.y + b.bounds.size.height);
                descent = std::max(descent, -b.bounds.origin.y);
            }
            double h = std::max(ascent + descent + line.leading, ps.minimumLineHeight);
            if (i > 0) height += ps.lineSpacing;
            height += h;
            width = std::max(width, w + (i == 0 ? ps.firstLineHeadIndent : ps.headIndent));
        }
        if (pend >= text_.size()) break;
        pstart = pend + 1;
    }
    return {std::ceil(width), std::ceil(height)};
}

double AttributedString::spaceAboveLineAt(std::size_t byte) const {
    if (byte == 0 || byte > text_.size()) return 0;
    const std::size_t before = text_.rfind('\n', byte - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    ParagraphStyle ps;
    if (auto p = attributesAt(utf16::utf16Range(text_, {start, 0}).location).paragraphStyle) ps = *p;
    return start == byte ? ps.paragraphSpacing : ps.lineSpacing;
}

Size TextMeasurer::attributedSize(const AttributedString& text, double maxWidth, const Font& defaultFont) {
    return text.boundingSize(maxWidth, defaultFont);
}

Size FixedWidthTextMeasurer::attributedSize(const AttributedString& text, double, const Font& defaultFont) {
    const std::string& s = text.string();
    double width = 0, height = 0, lineW = 0, ascent = 0, descent = 0;
    auto endLine = [&] {
        width = std::max(width, lineW);
        height += ascent + descent;
        lineW = ascent = descent = 0;
    };
    std::size_t index = 0;  // UTF-16 index of the character at byte i
    for (std::size_t i = 0; i < s.size();) {
        auto bytes = utf16::byteRange(s, {index, 1});
        std::size_t n = std::max<std::size_t>(1, bytes.length);
        std::string ch = s.substr(i, n);
        TextAttributes a = text.attributesAt(index);
        Font f = a.font ? *a.font : defaultFont;
        ascent = std::max(ascent, f.pointSize * 1.2);
        if (ch == "\n") {
            endLine();
        } else if (a.attachment) {
            lineW += a.attachment->bounds.size.width;
            ascent = std::max(ascent, a.attachment->bounds.origin.y + a.attachment->bounds.size.height);
            descent = std::max(descent, -a.attachment->bounds.origin.y);
        } else {
            lineW += n == 1 ? f.pointSize * 0.5 : f.pointSize;
        }
        index += utf16::length(ch);
        i += n;
    }
    if (lineW > 0 || ascent > 0 || height == 0) {
        if (ascent == 0) ascent = defaultFont.pointSize * 1.2;
        endLine();
    }
    return {std::ceil(width), std::ceil(height)};
}

}  // namespace ui
