/*
 * Turns shaped runs into 8-bit coverage. drawRun walks a run's glyphs and skips those that cannot
 * reach the target. It asks each glyph's face for a coverage image at a quarter-pixel horizontal
 * phase and composites that image into the bitmap with blit. rasterizeRun sizes a fresh bitmap
 * from the run's box, scale, stroke and shift. It then calls drawRun with the pen half a stroke
 * plus the shift in from the left and runBaseline rows down, using validScale and strokePixels,
 * which compute scale and stroke the same way drawRun does.
 */
#include "platform/text/GlyphRasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/text/FontFace.h"

namespace text {

namespace {

// Each side of a rasterizeRun bitmap stays at or below this, and runBaseline is clamped to it as
// well.
constexpr int kMaxBitmapSide = 16384;
// 4096 x 4096: a larger run (a font hundreds of times the screen, or a stroke as wide) would
// take a gigabyte and seconds to fill for text that no texture or screen can show.
constexpr double kMaxBitmapPixels = 1 << 24;

// Coverage composited over coverage (source over destination for alpha).
inline uint8_t over(uint8_t dst, uint8_t src) {
    // Adds src's share of the coverage dst leaves uncovered, rounded to nearest: dst 128 over src
    // 128 gives 128 + (128 * 127 + 127) / 255 = 128 + 64 = 192, and dst 255 stays 255.
    return static_cast<uint8_t>(dst + (src * (255 - dst) + 127) / 255);
}

// The image's pixel (col, row) lands at (left + col, top + row), so only columns in [x0, x1) and
// rows in [y0, y1) are written; an image wholly outside the target gives an empty range and writes
// nothing.
void blit(AlphaBitmap& target, const detail::GlyphImage& image, int originX, int originY) {
    const int left = originX + image.left;
    // image.top counts upwards from the baseline, so it is subtracted to get a row in the
    // downward-growing bitmap.
    const int top = originY - image.top;
    const int x0 = std::max(0, -left), x1 = std::min(image.width, target.width - left);
    const int y0 = std::max(0, -top), y1 = std::min(image.height, target.height - top);
    for (int row = y0; row < y1; ++row) {
        const uint8_t* src = image.pixels.data() + static_cast<size_t>(row) * image.width;
        uint8_t* dst = target.pixels.data() + static_cast<size_t>(top + row) * target.width + left;
        for (int col = x0; col < x1; ++col) {
            // Zero coverage would leave dst unchanged, so those pixels are skipped.
            if (src[col]) dst[col] = over(dst[col], src[col]);
        }
    }
}

}  // namespace

// Negative sizes become 0, which gives an empty bitmap with no pixels.
AlphaBitmap::AlphaBitmap(int w, int h) : width(std::max(0, w)), height(std::max(0, h)) {
    pixels.assign(static_cast<size_t>(width) * height, 0);
}

void drawRun(AlphaBitmap& target, const ShapedRun& run, float x, float y, const RasterOptions& options) {
    if (target.empty() || run.glyphs.empty()) return;
    // A NaN, infinite or non-positive scale becomes 0, which makes pixelSize 0, so the run draws
    // nothing.
    const float scale = std::isfinite(options.scale) && options.scale > 0 ? options.scale : 0;
    const float pixelSize = run.font.size() * scale;
    if (pixelSize <= 0 || !std::isfinite(x) || !std::isfinite(y)) return;
    const float strokePixels =
        std::isfinite(options.strokeWidth) && options.strokeWidth > 0 ? options.strokeWidth * scale : 0;
    // A stroke request without a usable width draws nothing rather than falling back to a fill.
    if (options.stroke && strokePixels <= 0) return;
    // No glyph reaches further than this from its origin.
    const float reach = 4 * pixelSize + strokePixels;
    for (const ShapedGlyph& glyph : run.glyphs) {
        const float gx = x + glyph.x * scale;
        const float gy = y - glyph.y * scale;
        if (gx + reach < 0 || gx - reach > target.width || gy + reach < 0 || gy - reach > target.height) continue;
        const ShapedFace& face = run.faces[glyph.face];
        float whole = std::floor(gx);
        // The fraction across is rounded to quarter pixels: gx 10.3 gives whole 10 and quarter 1,
        // while gx 10.9 rounds to quarter 4, which is carried into whole 11 with quarter 0, so
        // subpixelX stays in 0 to 3.
        int quarter = static_cast<int>(std::lround((gx - whole) * 4));
        if (quarter == 4) {
            whole += 1;
            quarter = 0;
        }
        detail::GlyphRequest request;
        request.glyph = glyph.glyph;
        request.pixelSize = pixelSize;
        request.stroke = options.stroke;
        request.strokeWidth = options.stroke ? strokePixels : 0;
        request.bold = face.syntheticBold;
        request.heavy = face.syntheticHeavy;
        request.italic = face.syntheticItalic;
        request.subpixelX = quarter;
        request.lightHinting = options.lightHinting;
        auto image = face.face->renderGlyph(request);
        // Only the vertical position is rounded to a whole row; the horizontal fraction has
        // already gone to the face as subpixelX.
        if (image && image->width > 0) blit(target, *image, static_cast<int>(whole), static_cast<int>(std::lround(gy)));
    }
}

namespace {

float validScale(const RasterOptions& options) {
    return std::isfinite(options.scale) && options.scale > 0 ? options.scale : 0;
}

float strokePixels(const RasterOptions& options, float scale) {
    return std::isfinite(options.strokeWidth) && options.strokeWidth > 0 ? options.strokeWidth * scale : 0;
}

}  // namespace

int runBaseline(const ShapedRun& run, const RasterOptions& options) {
    const float scale = validScale(options);
    // Example: ascent 10, scale 2 and strokeWidth 1 give round(20 + 2 / 2) = 21 rows.
    const double baseline = std::round(static_cast<double>(run.ascent) * scale + strokePixels(options, scale) / 2);
    return std::isfinite(baseline) ? static_cast<int>(std::clamp(baseline, 0.0, double{kMaxBitmapSide})) : 0;
}

AlphaBitmap rasterizeRun(const ShapedRun& run, const RasterOptions& options) {
    const float scale = validScale(options);
    const float stroke = strokePixels(options, scale);
    if (run.glyphs.empty() || run.font.size() <= 0 || scale <= 0) return AlphaBitmap();
    // A shiftX outside 0 to 1 is clamped, and NaN becomes 0.
    const float shift = std::isfinite(options.shiftX) ? std::clamp(options.shiftX, 0.0f, 1.0f) : 0;
    // Example: width 50.3, scale 2, stroke 2 and shift 0.5 give ceil(100.6 + 2 + 0.5) = 104
    // columns.
    const double w = std::ceil(static_cast<double>(run.width) * scale + stroke + shift);
    const double h = std::ceil(static_cast<double>(run.ascent + run.descent) * scale + stroke);
    // The negated form also rejects NaN sizes, for which every comparison is false.
    if (!(w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels))
        return AlphaBitmap();
    AlphaBitmap bitmap(static_cast<int>(w), static_cast<int>(h));
    // The pen starts half a stroke in, so the stroke's outer half stays inside a box that was
    // padded by a whole stroke width.
    drawRun(bitmap, run, stroke / 2 + shift, static_cast<float>(runBaseline(run, options)), options);
    return bitmap;
}

}  // namespace text
