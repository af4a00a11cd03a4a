#pragma once
// Shaping: a line of UTF-8 text in a font becomes positioned glyphs. Each character goes to
// the first face of the font's chain that has it; runs of one face are shaped with their
// context. A line with right-to-left text is ordered by the Unicode bidirectional algorithm
// in a left-to-right paragraph, as the web orders a canvas's line. No line breaking here
// (see TextLayout.h); a tab shapes as a space, other control characters as the faces map
// them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"

namespace text {

namespace detail {
class FontFace;
}

struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;  // byte offset in the text of the characters this glyph shows
    uint16_t face = 0;     // index into ShapedRun::faces
    float x = 0;           // pen position of the glyph's origin from the run's start
    float y = 0;           // offset above the baseline
    float advance = 0;
};

// A face used by a run, with the traits the rasteriser must make up for it.
struct ShapedFace {
    std::shared_ptr<const detail::FontFace> face;
    bool syntheticBold = false;
    bool syntheticItalic = false;
    // Heavy: emboldened twice as far (a bold face asked for heavy is emboldened once).
    bool syntheticHeavy = false;
};

struct ShapedRun {
    Font font;
    std::vector<ShapedGlyph> glyphs;  // in visual order
    std::vector<ShapedFace> faces;
    float width = 0;  // sum of the advances
    // The largest ascent, descent and leading of the faces used (at least the primary's).
    float ascent = 0;
    float descent = 0;
    float leading = 0;

    float lineHeight() const { return ascent + descent + leading; }
    // The advance width of the glyphs whose characters lie in the byte range [begin, end).
    float widthOfRange(size_t begin, size_t end) const;
};

ShapedRun shapeText(const Font& font, std::string_view utf8);
// The advance width of one line of text.
float textAdvance(const Font& font, std::string_view utf8);

}  // namespace text
