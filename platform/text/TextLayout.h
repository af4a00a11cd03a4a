#pragma once
// Laying text out in lines: hard breaks (LF, CR, CR LF, U+2028, U+2029) always end a line;
// with a width, lines also wrap at the line-break opportunities of the Unicode rules, and a
// word longer than the width breaks between characters. Whitespace at a wrap hangs past the
// width and does not count in the line's width. An empty text is one empty line.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"

namespace text {

struct TextLine {
    size_t start = 0;   // byte range of the line's text, without the break that ends it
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
TextBlock layoutText(const Font& font, std::string_view utf8, float maxWidth = 0);
// The bounding size of the text laid out in maxWidth (unrounded).
TextSize measureText(const Font& font, std::string_view utf8, float maxWidth = 0);

}  // namespace text
