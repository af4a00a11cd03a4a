// Text measuring through the platform's font registry and line layout.
#include "platform/text/FontRegistry.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/PlatformFont.h"

namespace ui {

text::Font platformFont(const Font& f) {
    text::FontDescriptor d;
    d.family = f.name;
    d.size = static_cast<float>(f.pointSize);
    d.weight = f.bold ? text::FontWeight::Bold : text::FontWeight::Regular;
    return text::FontRegistry::shared().font(d);
}

namespace {
text::Font resolve(const Font& f) { return platformFont(f); }
}  // namespace

double SystemTextMeasurer::lineHeight(const Font& font) { return resolve(font).metrics().lineHeight; }

double SystemTextMeasurer::lineWidth(const std::string& s, const Font& font) {
    return text::measureText(resolve(font), s, 0, text::LineBreakMode::NoWrap).width;
}

std::vector<std::string> SystemTextMeasurer::breakLines(const std::string& s, const Font& font, double maxWidth,
                                                        LineBreakMode mode) {
    bool wrap = maxWidth > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap);
    text::LineBreakMode m = !wrap ? text::LineBreakMode::NoWrap
                            : mode == LineBreakMode::CharWrap ? text::LineBreakMode::CharWrap
                                                              : text::LineBreakMode::WordWrap;
    text::TextBlock block = text::layoutText(resolve(font), s, wrap ? static_cast<float>(maxWidth) : 0, m);
    std::vector<std::string> lines;
    for (const auto& l : block.lines) {
        std::string line = s.substr(l.start, l.length);
        // Whitespace that hangs at a wrap is not part of the shown line.
        if (wrap)
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ui
