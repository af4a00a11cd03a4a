#include "platform/ui/Font.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"

namespace ui {

namespace {

std::shared_ptr<TextMeasurer>& installed() {
    static std::shared_ptr<TextMeasurer> m;
    return m;
}

// Byte length of the UTF-8 sequence that starts with c (1 for stray bytes).
std::size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

double Font::lineHeight() const { return TextMeasurer::current().lineHeight(*this); }

std::string Font::description() const {
    std::string n = name.empty() ? "system" : name;
    switch (weight) {
        case FontWeight::Regular: break;
        case FontWeight::Medium: n += "-medium"; break;
        case FontWeight::Semibold: n += "-semibold"; break;
        case FontWeight::Bold: n += "-bold"; break;
        case FontWeight::Heavy: n += "-heavy"; break;
    }
    if (italic) n += "-italic";
    return n + " " + formatNumber(pointSize);
}

TextMeasurer& TextMeasurer::current() {
    static SystemTextMeasurer fallback;
    auto& m = installed();
    return m ? *m : static_cast<TextMeasurer&>(fallback);
}

void TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) { installed() = std::move(measurer); }

double FixedWidthTextMeasurer::lineWidth(const std::string& text, const Font& font) {
    double w = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8Length(static_cast<unsigned char>(text[i]));
        w += n == 1 ? font.pointSize * 0.5 : font.pointSize;
        i += n;
    }
    return w;
}

std::vector<std::string> FixedWidthTextMeasurer::breakLines(const std::string& text, const Font& font, double maxWidth,
                                                            LineBreakMode mode) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        bool wrap = maxWidth > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap);
        if (!wrap) {
            out.push_back(para);
        } else {
            // Greedy breaking by characters, preferring the last space for word wrapping.
            std::string line;
            double width = 0;
            std::size_t lastSpace = std::string::npos;
            for (std::size_t i = 0; i < para.size();) {
                std::size_t n = utf8Length(static_cast<unsigned char>(para[i]));
                std::string ch = para.substr(i, n);
                double cw = lineWidth(ch, font);
                if (width + cw > maxWidth + 1e-9 && !line.empty()) {
                    if (mode == LineBreakMode::WordWrap && lastSpace != std::string::npos && ch != " ") {
                        std::string rest = line.substr(lastSpace + 1);
                        out.push_back(line.substr(0, lastSpace));
                        line = rest;
                    } else {
                        out.push_back(line);
                        line.clear();
                    }
                    lastSpace = std::string::npos;
                    width = lineWidth(line, font);
                    if (ch == " " && line.empty()) {
                        i += n;
                        continue;
                    }
                }
                if (ch == " ") lastSpace = line.size();
                line += ch;
                width += cw;
                i += n;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> TextMeasurer::breakLinesWithHeights(const std::string& text, const Font& font,
                                                             double maxWidth, LineBreakMode mode,
                                                             std::vector<double>* heights) {
    std::vector<std::string> lines = breakLines(text, font, maxWidth, mode);
    if (heights) heights->assign(lines.size(), lineHeight(font));
    return lines;
}

std::vector<double> TextMeasurer::prefixWidths(const std::string& text, const Font& font,
                                               const std::vector<std::size_t>& ends) {
    std::vector<double> out;
    out.reserve(ends.size());
    for (std::size_t e : ends) out.push_back(lineWidth(text.substr(0, std::min(e, text.size())), font));
    return out;
}

std::vector<double> FixedWidthTextMeasurer::prefixWidths(const std::string& text, const Font& font,
                                                         const std::vector<std::size_t>& ends) {
    std::vector<double> out;
    out.reserve(ends.size());
    double w = 0;
    std::size_t i = 0;
    for (std::size_t e : ends) {
        e = std::min(e, text.size());
        while (i < e) {
            std::size_t n = utf8Length(static_cast<unsigned char>(text[i]));
            w += n == 1 ? font.pointSize * 0.5 : font.pointSize;
            i += n;
        }
        out.push_back(w);
    }
    return out;
}

namespace {
// Trims spaces that would stand next to the ellipsis.
std::string trimmedEnd(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
std::string trimmedStart(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}
}  // namespace

namespace {

// One end of a line measured between its user-perceived characters: a leading (or
// trailing) part of the line, grown until it is wider than needed or is the whole line, so
// a long line is not measured to its far end.
struct MeasuredEnd {
    std::size_t start = 0;            // byte offset of the part in the line
    std::vector<std::size_t> cuts;    // offsets in the line between characters
    std::vector<double> widths;       // width of the part's text before each cut
    bool whole = false;
    double total() const { return widths.back(); }
};

MeasuredEnd measureEnd(const std::string& line, const Font& font, double enough, bool leading) {
    TextMeasurer& m = TextMeasurer::current();
    MeasuredEnd out;
    std::size_t size = 64;
    while (true) {
        size = std::min(size, line.size());
        std::size_t from = leading ? 0 : line.size() - size;
        // Keep whole UTF-8 sequences.
        if (leading)
            while (size < line.size() && (static_cast<unsigned char>(line[size]) & 0xC0) == 0x80) ++size;
        else
            while (from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;
        std::string part = leading ? line.substr(0, size) : line.substr(from);
        out.start = from;
        out.cuts = foundation::utf16::graphemeBoundaries(part);
        out.widths = m.prefixWidths(part, font, out.cuts);
        for (auto& c : out.cuts) c += from;
        out.whole = part.size() == line.size();
        if (out.whole || out.total() > enough) return out;
        size *= 4;
    }
}

// The last cut whose leading text fits in the room (the first cut when none does).
std::size_t lastFitting(const MeasuredEnd& e, double room) {
    auto it = std::upper_bound(e.widths.begin(), e.widths.end(), room + 1e-9);
    return it == e.widths.begin() ? 0 : static_cast<std::size_t>(it - e.widths.begin() - 1);
}

// The first cut whose trailing text (to the line's end) fits in the room.
std::size_t firstFittingEnd(const MeasuredEnd& e, double room, std::size_t notBefore) {
    auto it = std::lower_bound(e.widths.begin(), e.widths.end(), e.total() - room - 1e-9);
    std::size_t i = it == e.widths.end() ? e.cuts.size() - 1 : static_cast<std::size_t>(it - e.widths.begin());
    while (i + 1 < e.cuts.size() && e.cuts[i] < notBefore) ++i;
    return e.cuts[i];
}

}  // namespace

std::string truncateLine(const std::string& line, const Font& font, double width, LineBreakMode mode, bool more) {
    if (width <= 0 || line.empty()) return more && width > 0 ? "\xE2\x80\xA6" : line;
    static const std::string ellipsis = "\xE2\x80\xA6";
    const double room = width - TextMeasurer::current().lineWidth(ellipsis, font);
    const bool head = !more && mode == LineBreakMode::TruncateHead;
    const bool middle = !more && mode == LineBreakMode::TruncateMiddle;
    if (!head) {
        MeasuredEnd front = measureEnd(line, font, width, true);
        if (!more && front.whole && front.total() <= width + 1e-9) return line;
        if (!middle) return trimmedEnd(line.substr(0, front.cuts[lastFitting(front, room)])) + ellipsis;
        std::size_t i = lastFitting(front, room / 2);
        std::size_t left = front.cuts[i];
        MeasuredEnd back = measureEnd(line, font, width, false);
        std::size_t right = firstFittingEnd(back, room - front.widths[i], left);
        return trimmedEnd(line.substr(0, left)) + ellipsis + trimmedStart(line.substr(right));
    }
    MeasuredEnd back = measureEnd(line, font, width, false);
    if (back.whole && back.total() <= width + 1e-9) return line;
    return ellipsis + trimmedStart(line.substr(firstFittingEnd(back, room, 0)));
}

std::vector<std::string> leadingLines(const std::string& text, const Font& font, double maxWidth,
                                      LineBreakMode mode, std::size_t limit, bool* more, std::vector<double>* heights) {
    TextMeasurer& m = TextMeasurer::current();
    // A first guess of the bytes the lines hold (narrow characters, three bytes each),
    // doubled until the text broken so far runs past the lines. Lines that end before the
    // last one of a leading part of the text break there as in the whole text.
    const double narrowest = std::max(font.pointSize * 0.25, 1.0);
    const double perLine = maxWidth > 0 ? maxWidth / narrowest + 2 : 128;
    std::size_t budget = limit == 0 ? text.size()
                                    : static_cast<std::size_t>(std::min(perLine * 3 * static_cast<double>(limit + 1),
                                                                        static_cast<double>(text.size())));
    while (true) {
        std::size_t cut = std::min(budget, text.size());
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        const bool whole = cut >= text.size();
        std::vector<std::string> lines =
            heights ? m.breakLinesWithHeights(whole ? text : text.substr(0, cut), font, maxWidth, mode, heights)
                    : m.breakLines(whole ? text : text.substr(0, cut), font, maxWidth, mode);
        if (heights && heights->size() != lines.size()) heights->assign(lines.size(), m.lineHeight(font));
        if (limit > 0 && lines.size() > limit) {
            lines.resize(limit);
            if (heights) heights->resize(limit);
            if (more) *more = true;
            return lines;
        }
        if (whole) {
            if (more) *more = false;
            return lines;
        }
        budget = std::max<std::size_t>(budget * 2, 64);
    }
}

Size measureText(const std::string& text, const Font& font, double maxWidth, int lines, LineBreakMode mode) {
    TextMeasurer& m = TextMeasurer::current();
    if (text.empty()) return {0, 0};
    std::vector<double> heights;
    auto broken =
        leadingLines(text, font, maxWidth, mode, lines > 0 ? static_cast<std::size_t>(lines) : 0, nullptr, &heights);
    double w = 0, h = 0;
    for (auto& l : broken) w = std::max(w, m.lineWidth(l, font));
    // Lines all of one height (the common case) count as that height times their number,
    // exactly; lines of several heights add up.
    if (std::all_of(heights.begin(), heights.end(), [&](double lh) { return lh == heights.front(); }))
        h = heights.empty() ? 0 : heights.front() * static_cast<double>(heights.size());
    else
        for (double lh : heights) h += lh;
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return {w, h};
}

}  // namespace ui
