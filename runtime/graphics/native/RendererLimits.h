#pragma once
// The bounds the native renderer puts on what a display-list buffer asks for, from the
// settings ("graphics.*"): particles per emitter, the side of a render buffer's texture,
// and the count of items (vertices, quads, filters, configuration values) one command may
// carry. Read on first use; main thread only.
#include <cmath>
#include <cstdint>

namespace nimbo {

// A size or offset of the display list (a float) as whole pixels for the GL: truncated, not
// a number as 0, and saturated to the 32-bit range instead of overflowing.
inline std::int32_t pixelsOf(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

struct RendererLimits {
    std::int32_t maxParticles = 10000;
    std::int32_t maxTextureSize = 4096;
    std::int32_t maxCommandCount = 1 << 20;

    static const RendererLimits& current();
    // Reads the settings again (after a test or a tool changed them).
    static void reload();
};

}  // namespace nimbo
