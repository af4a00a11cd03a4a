#pragma once
// Shared pieces of the GL context tests: an owner stand-in and a fixture that leaves the
// process-wide GL state (current context, shared context, canvas metrics, draw counts) as
// it found it.
#include <gtest/gtest.h>

#include "runtime/graphics/gl/CanvasMetrics.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/SharedGLContext.h"

namespace gltest {

struct StubOwner : nimbo::GLContextOwner {
    Rect viewport;
    Rect scissor;
    bool webgl = true;
    int flushes = 0;

    Rect ownerViewport() const override { return viewport; }
    Rect ownerScissor() const override { return scissor; }
    bool isWebGLContext() const override { return webgl; }
    void flushFrame() override { ++flushes; }
};

class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::setCanvasMetrics({});
        nimbo::drawCallCount = 0;
        nimbo::lastFrameDrawCalls = 0;
    }
    void TearDown() override {
        nimbo::SharedGLContext::resetForTesting();
        nimbo::setCanvasMetrics({});
    }
};

}  // namespace gltest
