#pragma once
// Laying text out in lines: hard breaks (LF, CR, CR LF, U+2028, U+2029) always end a line;
// with a width, lines also wrap, by default at the line-break opportunities of the Unicode
// rules, with a word longer than the width broken between characters. Whitespace at a wrap
// hangs past the width and does not count in the line's width. An empty text is one empty
// line. Styled text gives ranges of the text their own fonts.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/TextShaper.h"

namespace text {

enum class LineBreakMode {
    WordWrap,  // at line-break opportunities; long words between characters
    CharWrap,  // between any two characters
    NoWrap,    // only at hard breaks (clipped or truncated lines)
};

// A byte range of the text drawn in its own font. A character takes the font of its first
// byte; where spans overlap, the later one wins; bytes outside every span take the default
// font.
struct TextSpan {
    size_t start = 0;
    size_t length = 0;
    Font font;
};

struct TextLine {
    size_t start = 0;  // byte range of the line's text, without the break that ends it
    size_t length = 0;
    float width = 0;
    float ascent = 0, descent = 0, leading = 0;
    float top = 0;       // from the top of the block
    float baseline = 0;  // from the top of the block

    float height() const { return ascent + descent + leading; }
};

struct TextBlock {
    std::vector<TextLine> lines;
    float width = 0;   // the widest line
    float height = 0;  // the sum of the line heights
};

struct TextSize {
    float width = 0;
    float height = 0;
};

// maxWidth <= 0 (or infinite) lays the text out without wrapping.
TextBlock layoutText(const Font& font, std::string_view utf8, float maxWidth = 0,
                     LineBreakMode mode = LineBreakMode::WordWrap);
TextBlock layoutStyledText(std::string_view utf8, const std::vector<TextSpan>& spans, const Font& defaultFont,
                           float maxWidth = 0, LineBreakMode mode = LineBreakMode::WordWrap);

// The bounding size of the text laid out in maxWidth (unrounded).
TextSize measureText(const Font& font, std::string_view utf8, float maxWidth = 0,
                     LineBreakMode mode = LineBreakMode::WordWrap);
TextSize measureStyledText(std::string_view utf8, const std::vector<TextSpan>& spans, const Font& defaultFont,
                           float maxWidth = 0, LineBreakMode mode = LineBreakMode::WordWrap);

// One font's stretch of a laid-out line, shaped, with its pen position from the line start.
struct LineRun {
    ShapedRun run;
    float x = 0;
    size_t start = 0;  // byte offset in the text; glyph clusters count from here
};

// The runs that draw one line of a block made by layoutStyledText with the same text and
// spans (or by layoutText, with no spans and that font as the default).
std::vector<LineRun> shapeLine(std::string_view utf8, const std::vector<TextSpan>& spans, const Font& defaultFont,
                               const TextLine& line);

}  // namespace text
