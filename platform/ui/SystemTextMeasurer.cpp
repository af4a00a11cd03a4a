// Text measuring through the platform's font registry and line layout.
#include <algorithm>

#include "platform/text/FontRegistry.h"
#include "platform/text/TextShaper.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/PlatformFont.h"

namespace ui {

// Answers text-size questions for the ui layer by turning a ui Font into a platform text font and
// passing the string to the text module's measuring, layout and shaping calls. Each method
// resolves the font the same way: a descriptor built from the font's name, point size, weight and
// italic flag, looked up in the shared font registry. Line breaking returns substrings of the
// input, one per laid-out line, with optional per-line heights. prefixWidths sums glyph advances
// up to given offsets.
text::Font platformFont(const Font& f) {
    text::FontDescriptor d;
    d.family = f.name;
    d.size = static_cast<float>(f.pointSize);
    // Each ui weight maps to the text weight of the same name; a value outside these five cases
    // leaves d.weight as the descriptor was built.
    switch (f.weight) {
        case FontWeight::Regular: d.weight = text::FontWeight::Regular; break;
        case FontWeight::Medium: d.weight = text::FontWeight::Medium; break;
        case FontWeight::Semibold: d.weight = text::FontWeight::Semibold; break;
        case FontWeight::Bold: d.weight = text::FontWeight::Bold; break;
        case FontWeight::Heavy: d.weight = text::FontWeight::Heavy; break;
    }
    d.italic = f.italic;
    return text::FontRegistry::shared().font(d);
}

namespace {
text::Font resolve(const Font& f) { return platformFont(f); }
}  // namespace

double SystemTextMeasurer::lineHeight(const Font& font) { return resolve(font).metrics().lineHeight; }

double SystemTextMeasurer::lineWidth(const std::string& s, const Font& font) {
    // A width of 0 with NoWrap lays the string out as one unbroken line, so the result is its full
    // unwrapped width.
    return text::measureText(resolve(font), s, 0, text::LineBreakMode::NoWrap).width;
}

std::vector<std::string> SystemTextMeasurer::breakLines(const std::string& s, const Font& font, double maxWidth,
                                                        LineBreakMode mode) {
    return breakLinesWithHeights(s, font, maxWidth, mode, nullptr);
}

std::vector<std::string> SystemTextMeasurer::breakLinesWithHeights(const std::string& s, const Font& font,
                                                                   double maxWidth, LineBreakMode mode,
                                                                   std::vector<double>* heights) {
    // Wrapping needs both a positive width and one of the two wrap modes. Any other mode, or a
    // maxWidth of 0 or less (say -1 with WordWrap), lays the text out with NoWrap at width 0.
    bool wrap = maxWidth > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap);
    text::LineBreakMode m = !wrap ? text::LineBreakMode::NoWrap
                            : mode == LineBreakMode::CharWrap ? text::LineBreakMode::CharWrap
                                                              : text::LineBreakMode::WordWrap;
    text::TextBlock block = text::layoutText(resolve(font), s, wrap ? static_cast<float>(maxWidth) : 0, m);
    std::vector<std::string> lines;
    // Reset so that, afterwards, heights holds exactly one entry per returned line, in the same
    // order.
    if (heights) heights->clear();
    for (const auto& l : block.lines) {
        // l.start and l.length are offsets into s, so every returned line is a piece of the
        // original string.
        std::string line = s.substr(l.start, l.length);
        // Whitespace that hangs at a wrap is not part of the shown line.
        if (wrap)
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(std::move(line));
        if (heights) heights->push_back(l.height());
    }
    return lines;
}

std::vector<double> SystemTextMeasurer::prefixWidths(const std::string& s, const Font& font,
                                                     const std::vector<std::size_t>& ends) {
    // Each glyph's advance belongs to the characters it shows (its cluster's offset).
    text::ShapedRun run = text::shapeText(resolve(font), s);
    std::vector<std::pair<std::uint32_t, float>> advances;
    advances.reserve(run.glyphs.size());
    for (const auto& g : run.glyphs) advances.emplace_back(g.cluster, g.advance);
    // Sorting by cluster puts the advances in string order whatever order the shaper emitted
    // glyphs in. Glyphs sharing a cluster may swap places, which no sum depends on.
    std::sort(advances.begin(), advances.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> out;
    out.reserve(ends.size());
    double w = 0;
    std::size_t i = 0;
    // i and w only move forward, so for ascending ends each result is the sum of advances whose
    // cluster lies below that end. Example: clusters 0, 1, 2 with advances 5, 6, 7 and ends {1, 3}
    // give {5, 18}. An end below an earlier one repeats the earlier total.
    for (std::size_t e : ends) {
        while (i < advances.size() && advances[i].first < e) w += advances[i++].second;
        out.push_back(w);
    }
    return out;
}

}  // namespace ui
