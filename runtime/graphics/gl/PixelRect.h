#pragma once
// Rectangles of pixels that a script names (reads of the canvas, of WebGL and of the native
// renderer, writes into a canvas) clipped to the surface they read or write. The clip is
// computed in 64 bits, so no sum of a script's numbers (x + width with x near 2^31) wraps,
// and the GL only ever sees a rectangle inside its surface.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

struct PixelRect {
    // The part on the surface, in surface pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Where that part starts inside the rectangle asked for: its columns and rows before it.
    int skipX = 0;
    int skipY = 0;

    bool empty() const { return width <= 0 || height <= 0; }

    // The part of (x, y, width, height) that lies in (0, 0, surfaceWidth, surfaceHeight);
    // empty when none does (or a size is not positive).
    static PixelRect clip(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                          std::int64_t surfaceWidth, std::int64_t surfaceHeight);

    // Copies this part's rows from `block` (the part alone, rows `blockRowBytes` apart) to
    // their place in `out` (the whole rectangle, rows `outRowBytes` apart).
    void place(const std::uint8_t* block, std::size_t blockRowBytes, std::uint8_t* out, std::size_t outRowBytes,
               int pixelBytes) const;
};

// A surface side to clip to: the side, or, while it is not known (0), the whole int range,
// within which the GL clips a rectangle itself without overflow.
inline int surfaceSide(int side) { return side > 0 ? side : INT_MAX; }

// GL rows count from the surface's bottom, a script's from the canvas's top: the row there
// of the bottom edge of canvas rows y to y + h (in canvas units, whatever numbers a script
// gave; clamped to the int range).
inline int rowFromBottom(int canvasHeight, int y, int h) {
    const long long row = static_cast<long long>(canvasHeight) - y - h;
    return static_cast<int>(row < INT_MIN ? INT_MIN : row > INT_MAX ? INT_MAX : row);
}

// glReadPixels of the part of (x, y, width, height) that lies on the bound surface of
// surfaceWidth x surfaceHeight, into `pixels`: the whole rectangle, rows `rowBytes` apart,
// `pixelBytes` to a pixel, the first row at its bottom (y). Pixels outside the surface are
// left as they are. The pack alignment is the state cache's again afterwards.
void readPixelsClipped(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, int surfaceWidth,
                       int surfaceHeight, GLenum format, GLenum type, int pixelBytes, std::size_t rowBytes,
                       void* pixels);

}  // namespace nimbo
