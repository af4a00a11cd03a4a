#pragma once
// Rasterising shaped text into 8-bit coverage (alpha) bitmaps: filled or stroked outlines, at
// a scale, with bold and italic made up where a face lacks them. Colour is the caller's.
#include <cstdint>
#include <vector>

#include "platform/text/TextShaper.h"

namespace text {

struct AlphaBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, the top row first, width bytes per row

    AlphaBitmap() = default;
    AlphaBitmap(int w, int h);
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct RasterOptions {
    float scale = 1;        // pixels per unit of the font size
    bool stroke = false;    // draw the outline's stroke instead of filling it
    float strokeWidth = 0;  // in font units (scaled); also pads rasterizeRun's box
    // Glyphs fitted to whole pixel rows (vertical light hinting); their widths and places
    // across are kept.
    bool lightHinting = false;
    // rasterizeRun: the text starts this much further right in its box (0 to 1 pixel, for
    // text placed at a part of a pixel); the box grows to hold it.
    float shiftX = 0;
};

// Draws the run with its pen origin (the left end of the baseline) at pixel (x, y) of the
// bitmap, y growing downwards; coverage is composited over what the bitmap holds and clipped
// to it.
void drawRun(AlphaBitmap& target, const ShapedRun& run, float x, float y, const RasterOptions& options);

// A bitmap of the run's typographic box at the scale, padded by the stroke width: the text
// starts strokeWidth / 2 + shiftX from the left edge and the baseline lies runBaseline rows
// below the top edge. Empty for an empty run, a size of 0, or a box beyond 16384 pixels on a
// side or 4096 x 4096 pixels in area.
AlphaBitmap rasterizeRun(const ShapedRun& run, const RasterOptions& options);
// The whole number of rows between the top of rasterizeRun's bitmap and the run's baseline:
// ascent + strokeWidth / 2 at the scale, rounded.
int runBaseline(const ShapedRun& run, const RasterOptions& options);

}  // namespace text
