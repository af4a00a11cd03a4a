#pragma once
// Fonts by name and size, and the text measuring the controls size their text with.
// Measuring goes through a replaceable TextMeasurer: by default the platform's text
// layout (real faces, shaping, line breaking); tests may install the fixed-width model
// (half the point size per ASCII character, the full size for others) for exact numbers.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class AttributedString;

enum class FontWeight { Regular, Medium, Semibold, Bold, Heavy };

// A font by family and size, with a weight and a slant. The system family and named
// families alike take every weight and italic: from their own files where the family has
// them, else made up when drawn (bold thickened, italic slanted).
struct Font {
    std::string name;  // empty: the system font
    double pointSize = 17;
    FontWeight weight = FontWeight::Regular;
    bool italic = false;

    static Font systemFont(double size, FontWeight weight = FontWeight::Regular) { return {"", size, weight, false}; }
    static Font boldSystemFont(double size) { return {"", size, FontWeight::Bold, false}; }
    static Font italicSystemFont(double size) { return {"", size, FontWeight::Regular, true}; }
    // A named face (a missing face falls back to the system font when drawn).
    static Font named(std::string name, double size, FontWeight weight = FontWeight::Regular, bool italic = false) {
        return {std::move(name), size, weight, italic};
    }

    Font withSize(double size) const { return {name, size, weight, italic}; }
    Font withWeight(FontWeight w) const { return {name, pointSize, w, italic}; }
    Font withItalic(bool i) const { return {name, pointSize, weight, i}; }
    bool isBold() const {
        return weight == FontWeight::Bold || weight == FontWeight::Semibold || weight == FontWeight::Heavy;
    }
    // Height of one line of text.
    double lineHeight() const;
    // "system 17", "system-bold 17", "Name-medium-italic 12", ...
    std::string description() const;
    bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Text measuring: sizes and line breaking of a text in a font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double lineHeight(const Font& font) = 0;
    // Width of one line of the text (no breaking).
    virtual double lineWidth(const std::string& text, const Font& font) = 0;
    // The lines the text breaks into at maxWidth (<= 0: no width limit), honouring
    // explicit line breaks.
    virtual std::vector<std::string> breakLines(const std::string& text, const Font& font, double maxWidth,
                                                LineBreakMode mode) = 0;
    // The same lines, with the height each takes as drawn in `heights` (when given): a line
    // holding characters of a taller fallback face is taller than the font's own line. By
    // default every line is lineHeight(font) high.
    virtual std::vector<std::string> breakLinesWithHeights(const std::string& text, const Font& font,
                                                           double maxWidth, LineBreakMode mode,
                                                           std::vector<double>* heights);
    // Size of styled text (each run in its font, attachments as their bounds); by default
    // the platform's styled text layout.
    virtual Size attributedSize(const AttributedString& text, double maxWidth, const Font& defaultFont);
    // Widths, on one line, of the text's beginnings that end at the given byte offsets
    // (ascending). By default one measure per offset.
    virtual std::vector<double> prefixWidths(const std::string& text, const Font& font,
                                             const std::vector<std::size_t>& ends);

    // The measurer in force (the platform's text layout unless another was installed).
    static TextMeasurer& current();
    static void install(std::shared_ptr<TextMeasurer> measurer);  // null restores the platform's
};

// Measuring with the platform's fonts and text layout.
class SystemTextMeasurer : public TextMeasurer {
public:
    double lineHeight(const Font& font) override;
    double lineWidth(const std::string& text, const Font& font) override;
    std::vector<std::string> breakLines(const std::string& text, const Font& font, double maxWidth,
                                        LineBreakMode mode) override;
    std::vector<std::string> breakLinesWithHeights(const std::string& text, const Font& font, double maxWidth,
                                                   LineBreakMode mode, std::vector<double>* heights) override;
    // One shaping of the whole text.
    std::vector<double> prefixWidths(const std::string& text, const Font& font,
                                     const std::vector<std::size_t>& ends) override;
};

// The fixed-width measurer: every ASCII character is half the point size wide, every other
// character the full size; a line is 1.2 times the size high.
class FixedWidthTextMeasurer : public TextMeasurer {
public:
    // Lines break only at line feeds; each character takes its run's font, an attachment
    // its bounds' width, and a line is as high as its tallest font or attachment.
    Size attributedSize(const AttributedString& text, double maxWidth, const Font& defaultFont) override;
    double lineHeight(const Font& font) override { return font.pointSize * 1.2; }
    double lineWidth(const std::string& text, const Font& font) override;
    std::vector<std::string> breakLines(const std::string& text, const Font& font, double maxWidth,
                                        LineBreakMode mode) override;
    std::vector<double> prefixWidths(const std::string& text, const Font& font,
                                     const std::vector<std::size_t>& ends) override;
};

// One line cut to the width with an ellipsis ("…") at its end (TruncateTail; also every
// mode that does not truncate), its start (TruncateHead) or its middle (TruncateMiddle),
// always between user-perceived characters. `more`: text that does not show follows the
// line, so it ends with the ellipsis even when it fits. A line that fits (without `more`)
// and a width of 0 or less leave the line as it is.
std::string truncateLine(const std::string& line, const Font& font, double width, LineBreakMode mode,
                         bool more = false);

// The first lines of a text at a width (as TextMeasurer::breakLines), at most `limit` of
// them (0: all). Only as much of the text is broken as those lines need, so a long text
// costs what the lines show, not what it holds. `more`, when given, tells whether text
// follows the lines returned; `heights`, when given, gets each line's height as drawn.
std::vector<std::string> leadingLines(const std::string& text, const Font& font, double maxWidth,
                                      LineBreakMode mode, std::size_t limit, bool* more = nullptr,
                                      std::vector<double>* heights = nullptr);

// Size of a text laid out at a width (<= 0: unbounded) with at most `lines` lines (0: any):
// its lines as high as they are drawn.
Size measureText(const std::string& text, const Font& font, double maxWidth, int lines = 0,
                 LineBreakMode mode = LineBreakMode::WordWrap);

}  // namespace ui
