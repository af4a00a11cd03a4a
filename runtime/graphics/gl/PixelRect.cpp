/*
 * Clips a script's pixel rectangle to a surface and reads that part back. clip finds the
 * on-surface part and how far into the requested rectangle it starts. place copies a tightly
 * packed block of that part into the caller's whole-rectangle buffer. readPixelsClipped joins the
 * two around glReadPixels, then restores the pack alignment recorded in the state cache.
 */
#include "runtime/graphics/gl/PixelRect.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

PixelRect PixelRect::clip(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                          std::int64_t surfaceWidth, std::int64_t surfaceHeight) {
    PixelRect r;
    // Any non-positive size gives the default, empty rectangle. Example: x = -10 and width = 30 on
    // a surface 15 wide give left 0 and right min(20, 15) = 15, so width 15 and skipX 10.
    if (width <= 0 || height <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return r;
    const std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min(x + width, surfaceWidth), bottom = std::min(y + height, surfaceHeight);
    if (left >= right || top >= bottom) return r;
    // Inside the surface, whose sides are ints: every number below fits in one.
    r.x = static_cast<int>(left);
    r.y = static_cast<int>(top);
    r.width = static_cast<int>(right - left);
    r.height = static_cast<int>(bottom - top);
    r.skipX = static_cast<int>(left - x);
    r.skipY = static_cast<int>(top - y);
    return r;
}

void PixelRect::place(const std::uint8_t* block, std::size_t blockRowBytes, std::uint8_t* out,
                      std::size_t outRowBytes, int pixelBytes) const {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelBytes);
    // Each block row lands skipY rows down and skipX pixels in, so bytes of the rectangle that lie
    // off the surface are never written.
    for (int row = 0; row < height; ++row) {
        std::memcpy(out + (static_cast<std::size_t>(skipY) + static_cast<std::size_t>(row)) * outRowBytes +
                        static_cast<std::size_t>(skipX) * static_cast<std::size_t>(pixelBytes),
                    block + static_cast<std::size_t>(row) * blockRowBytes, rowBytes);
    }
}

void readPixelsClipped(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, int surfaceWidth,
                       int surfaceHeight, GLenum format, GLenum type, int pixelBytes, std::size_t rowBytes,
                       void* pixels) {
    // Returns before touching GL, so the pack alignment is unchanged on this path.
    if (!pixels || pixelBytes <= 0) return;
    const PixelRect part = PixelRect::clip(x, y, width, height, surfaceWidth, surfaceHeight);
    if (part.empty()) return;
    const std::size_t tight = static_cast<std::size_t>(part.width) * static_cast<std::size_t>(pixelBytes);
    const GLApi& gl = glApi();
    // Alignment 1 makes GL write rows exactly `tight` bytes apart, which the block's size and
    // place() depend on.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The read goes straight into `pixels` only when the whole rectangle is on the surface and its
    // rows are packed. For example, 10 pixels of 4 bytes with rowBytes 48 go through the block
    // instead.
    if (part.skipX == 0 && part.skipY == 0 && part.width == width && part.height == height && tight == rowBytes) {
        gl.glReadPixels(part.x, part.y, part.width, part.height, format, type, pixels);
    } else {
        std::vector<std::uint8_t> block(tight * static_cast<std::size_t>(part.height));
        gl.glReadPixels(part.x, part.y, part.width, part.height, format, type, block.data());
        part.place(block.data(), tight, static_cast<std::uint8_t*>(pixels), rowBytes, pixelBytes);
    }
    // Falls back to 4, GL's initial value, when no cache is current.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, GLStateCache::current ? GLStateCache::current->packAlignment : 4);
}

}  // namespace nimbo
