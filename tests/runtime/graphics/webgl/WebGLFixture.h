#pragma once
// Shared pieces of the WebGL tests: a fixture that gives the contexts a runtime (an
// on-screen GL context, mode 0, no image cache) and leaves the process-wide graphics state
// as it found it, an image-cache stand-in that records what the texture calls tell it, and
// small helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

namespace webgltest {

template <class T>
nimbo::ObjectRef<T> adopt(T* object) {
    return nimbo::ObjectRef<T>::adopt(object);
}

// A canvas of canvasWidth × canvasHeight with a style box of the same size in points at
// (left, top), in a view of viewWidth × viewHeight points at the pixel ratio.
inline void setLayout(float ratio, int canvasWidth, int canvasHeight, int viewWidth, int viewHeight, int left = 0,
                      int top = 0) {
    using nimbo::CanvasLayout;
    CanvasLayout::reset(nullptr);
    CanvasLayout::setDevicePixelRatio(ratio);
    CanvasLayout::setViewSize(viewWidth, viewHeight);
    CanvasLayout::setCanvasWidth(canvasWidth);
    CanvasLayout::setCanvasHeight(canvasHeight);
    CanvasLayout::setStyleWidth(canvasWidth);
    CanvasLayout::setStyleHeight(canvasHeight);
    CanvasLayout::setStyleLeft(left);
    CanvasLayout::setStyleTop(top);
}

struct FakeTextureCache : nimbo::WebGLTextureCache {
    std::vector<std::string> events;
    nimbo::WebGLTexture* bound = nullptr;
    bool loaded = true;

    void addTexture(nimbo::WebGLTexture* t) override { events.push_back("add " + std::to_string(t->name())); }
    void removeTexture(nimbo::WebGLTexture* t) override { events.push_back("remove " + std::to_string(t->name())); }
    void setBoundTexture(nimbo::WebGLTexture* t) override {
        bound = t;
        events.push_back("bound " + std::string(t ? std::to_string(t->name()) : "none"));
    }
    void drawElements(nimbo::GLenum mode, nimbo::GLsizei count, nimbo::GLenum type, nimbo::GLintptr offset) override {
        events.push_back("drawElements " + std::to_string(count));
        nimbo::GLCalls::glDrawElements(mode, count, type, reinterpret_cast<const void*>(offset));
    }
    bool imageLoaded(nimbo::Image*) override { return loaded; }
    void texImage2D(nimbo::GLenum, nimbo::GLint, nimbo::GLenum format, nimbo::GLenum type, nimbo::Image*,
                    bool premultiply, bool flip) override {
        events.push_back("texImage2D " + std::to_string(format) + " " + std::to_string(type) +
                         (premultiply ? " premultiply" : "") + (flip ? " flip" : ""));
    }
    std::uint8_t* decodeImage(nimbo::Image*, nimbo::GLenum, int, bool, bool, int*, int*) override { return nullptr; }
};

class WebGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::drawCallCount = 0;
        nimbo::lastFrameDrawCalls = 0;
        nimbo::WebGLHost::setRuntimeMode(0);
        nimbo::WebGLHost::setTextureCache(nullptr);
    }
    void TearDown() override {
        nimbo::WebGLHost::setMainContext(nullptr);
        nimbo::WebGLHost::setTextureCache(nullptr);
        nimbo::WebGLHost::setRuntimeMode(0);
        nimbo::SharedGLContext::resetForTesting();
        nimbo::CanvasLayout::reset(nullptr);
    }
};

}  // namespace webgltest
