#pragma once
// Shared pieces of the GL context tests: an owner stand-in and a fixture that leaves the
// process-wide GL state (current context, shared context, canvas layout, draw counts) as
// it found it.
#include <gtest/gtest.h>

#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/SharedGLContext.h"

namespace gltest {

struct StubOwner : nimbo::GLContextOwner {
    Rect viewport;
    Rect scissor;
    bool webgl = true;
    bool preserve = false;
    int flushes = 0;

    Rect ownerViewport() const override { return viewport; }
    Rect ownerScissor() const override { return scissor; }
    bool isWebGLContext() const override { return webgl; }
    bool preservesDrawingBuffer() const override { return preserve; }
    void flushFrame() override { ++flushes; }
};

// The canvas layout of a view of viewWidth × viewHeight points at the pixel ratio, with a
// canvas of canvasWidth × canvasHeight whose style box starts at (left + tx, top) points.
inline void setLayout(float ratio, int viewWidth, int viewHeight, int canvasWidth, int canvasHeight, int left = 0,
                      int top = 0, float tx = 0) {
    using nimbo::CanvasLayout;
    CanvasLayout::reset(nullptr);
    CanvasLayout::setDevicePixelRatio(ratio);
    CanvasLayout::setViewSize(viewWidth, viewHeight);
    CanvasLayout::setCanvasWidth(canvasWidth);
    CanvasLayout::setCanvasHeight(canvasHeight);
    CanvasLayout::setStyleWidth(viewWidth);
    CanvasLayout::setStyleHeight(viewHeight);
    CanvasLayout::setStyleLeft(left);
    CanvasLayout::setStyleTop(top);
    if (tx != 0) {
        float a = static_cast<float>(viewWidth) / static_cast<float>(canvasWidth);
        float d = static_cast<float>(viewHeight) / static_cast<float>(canvasHeight);
        CanvasLayout::setStyleTransform(a, 0, 0, d, tx, 0);
    }
}

class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::drawCallCount = 0;
        nimbo::lastFrameDrawCalls = 0;
    }
    void TearDown() override {
        nimbo::SharedGLContext::resetForTesting();
        nimbo::CanvasLayout::reset(nullptr);
    }
};

}  // namespace gltest
