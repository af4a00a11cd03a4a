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

struct Font {
    std::string name;  // empty: the system font
    double pointSize = 17;
    bool bold = false;

    static Font systemFont(double size) { return {"", size, false}; }
    static Font boldSystemFont(double size) { return {"", size, true}; }
    // A named face (a missing face falls back to the system font when drawn).
    static Font named(std::string name, double size) { return {std::move(name), size, false}; }

    Font withSize(double size) const { return {name, size, bold}; }
    // Height of one line of text.
    double lineHeight() const;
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
    // Size of styled text (each run in its font, attachments as their bounds); by default
    // the platform's styled text layout.
    virtual Size attributedSize(const AttributedString& text, double maxWidth, const Font& defaultFont);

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
};

// Size of a text laid out at a width (<= 0: unbounded) with at most `lines` lines (0: any).
Size measureText(const std::string& text, const Font& font, double maxWidth, int lines = 0,
                 LineBreakMode mode = LineBreakMode::WordWrap);

}  // namespace ui
