#pragma once
// RenderTarget: what the render walk draws into — the screen (the renderer's root target)
// or an off-screen render buffer — with the state the walk inherits while it descends:
// the transform into the target, alpha, tint, clipping and stencil state and the filter
// applied to every quad drawn now.
#include <cstdint>

#include "runtime/graphics/native/Matrix2D.h"

namespace nimbo {

class FilterData;
class RenderBuffer;

struct RenderTarget {
    float width = 3, height = 3;
    Matrix2D matrix;
    // A copy kept while a flipped matrix is in use.
    Matrix2D savedMatrix;
    float alpha = 1;
    // Red and blue swapped, as nodes keep their tint.
    std::int32_t tint = 0xFFFFFF;
    bool clipActive = false;
    std::int32_t stencilDepth = 0;
    // Applied to every quad drawn now (the direct filter path); none otherwise.
    FilterData* filter = nullptr;
    // None for the root target.
    RenderBuffer* renderBuffer = nullptr;
    std::int32_t renderBufferId = 0;
    float pendingOffsetX = 0, pendingOffsetY = 0;
    // Restored when the target becomes current again.
    bool stencilOn = false, scissorOn = false;
    float scissorRect[4] = {0, 0, 0, 0};
};

}  // namespace nimbo
