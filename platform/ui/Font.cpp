#include "platform/ui/Font.h"

#include <algorithm>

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
    std::string n = name.empty() ? (bold ? "system-bold" : "system") : name;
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

Size measureText(const std::string& text, const Font& font, double maxWidth, int lines, LineBreakMode mode) {
    TextMeasurer& m = TextMeasurer::current();
    if (text.empty()) return {0, 0};
    auto broken = m.breakLines(text, font, maxWidth, mode);
    if (lines > 0 && static_cast<int>(broken.size()) > lines) broken.resize(lines);
    double w = 0;
    for (auto& l : broken) w = std::max(w, m.lineWidth(l, font));
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return {w, m.lineHeight(font) * broken.size()};
}

}  // namespace ui
