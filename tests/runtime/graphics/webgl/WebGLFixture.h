#pragma once
// Shared pieces of the WebGL tests: a fixture that gives the contexts a runtime (an
// on-screen GL context, mode 0, no image cache) and leaves the process-wide graphics state
// as it found it, one with a context on a recording GL, and small helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextFixture.h"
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

// A linked program in use, as a draw needs (the recording GL links every program).
inline nimbo::ObjectRef<nimbo::WebGLProgram> useLinkedProgram(nimbo::WebGLRenderingContextBase& context) {
    auto program = adopt(context.createProgram());
    context.linkProgram(program.get());
    context.useProgram(program.get());
    return program;
}

class WebGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::drawCallCount = 0;
        nimbo::lastFrameDrawCalls = 0;
        nimbo::WebGLHost::setRuntimeMode(-1);
        nimbo::WebGLHost::setImageCache(nullptr);
    }
    void TearDown() override {
        nimbo::WebGLHost::setMainContext(nullptr);
        nimbo::WebGLHost::setImageCache(nullptr);
        nimbo::WebGLHost::setRuntimeMode(-1);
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
