#pragma once
// The bounds the native renderer puts on what a display-list buffer asks for, from the
// settings ("graphics.*"): particles per emitter, the side of a render buffer's texture,
// and the count of items (vertices, quads, filters, configuration values) one command may
// carry. Read on first use; main thread only.
#include <cstdint>

namespace nimbo {

struct RendererLimits {
    std::int32_t maxParticles = 10000;
    std::int32_t maxTextureSize = 4096;
    std::int32_t maxCommandCount = 1 << 20;

    static const RendererLimits& current();
    // Reads the settings again (after a test or a tool changed them).
    static void reload();
};

}  // namespace nimbo
