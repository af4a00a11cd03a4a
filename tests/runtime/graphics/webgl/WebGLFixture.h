#pragma once
// Shared pieces of the WebGL tests: a fixture that gives the contexts a runtime (an
// on-screen GL context, mode 0, no image cache) and leaves the process-wide graphics state
// as it found it, one with a context on a recording GL, an image-cache stand-in that
// records what the texture calls tell it, and small helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextFixture.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

namespace webgltest {

template <class T>
nimbo::ObjectRef<T> adopt(T* object) {
    return nimbo::ObjectRef<T>::adopt(object);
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

// A context on the on-screen GL context of a recording GL; the GL's answers can be set up
// before the context is made (prepare).
class RecordedContextTest : public WebGLTest {
protected:
    virtual void prepare(nimbo::RecordingGL&) {}
    void SetUp() override {
        WebGLTest::SetUp();
        gl = std::make_unique<nimbo::RecordingGL>();
        prepare(*gl);
        main = std::make_unique<nimbo::GLContextIOS>();
        nimbo::WebGLHost::setMainContext(main.get());
        context = adopt(nimbo::WebGLRenderingContext::create(true));
        gl->clear();
    }
    void TearDown() override {
        context = {};
        main.reset();
        gl.reset();
        WebGLTest::TearDown();
    }
    std::unique_ptr<nimbo::RecordingGL> gl;
    std::unique_ptr<nimbo::GLContextIOS> main;
    nimbo::ObjectRef<nimbo::WebGLRenderingContext> context;
};

}  // namespace webgltest
