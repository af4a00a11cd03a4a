#pragma once
// Helpers for tests that draw: a current context with a view-sized drawable, and
// pixel comparisons with a small tolerance.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/gl/ViewDrawable.h"

namespace gltest {

inline bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xff, e = (expected >> shift) & 0xff;
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

// A context made current, with a framebuffer whose renderbuffers come from a layer of
// width × height points at the given scale, shown in a headless sink.
struct ViewTarget {
    std::shared_ptr<gl::EAGLContext> context;
    std::shared_ptr<gl::CAEAGLLayer> layer;
    std::shared_ptr<gl::HeadlessFrameSink> sink;
    gl::ViewDrawable drawable;
    GLuint framebuffer = 0;

    bool make(double width, double height, double scale) {
        context = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
        if (!context || !gl::EAGLContext::setCurrentContext(context)) return false;
        layer = gl::CAEAGLLayer::create();
        layer->setBounds(width, height);
        layer->setContentsScale(scale);
        sink = std::make_shared<gl::HeadlessFrameSink>();
        layer->setFrameSink(sink);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return drawable.update(*context, layer);
    }

    ~ViewTarget() {
        if (context && gl::EAGLContext::setCurrentContext(context)) {
            drawable.release();
            glDeleteFramebuffers(1, &framebuffer);
        }
        gl::EAGLContext::setCurrentContext(nullptr);
    }
};

inline void clearTo(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace gltest
