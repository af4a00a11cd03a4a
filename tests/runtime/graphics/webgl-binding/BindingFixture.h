#pragma once
// A script engine whose `nimbo_native` carries the graphics classes, with the WebGL host set
// up around a GL: by default a recording GL with an on-screen GL context (no real GL needed);
// the process-wide graphics state is left as it was found.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptFixture.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace bindingtest {

// The side of the drawing buffer in the pixel tests.
constexpr int kSize = 16;

class BindingTest : public scripttest::ScriptTest {
protected:
    // Called before the on-screen GL context is made: set up the recording's answers.
    virtual void prepare(nimbo::RecordingGL&) {}
    // Whether the test records GL calls (the pixel tests draw on Mesa instead).
    virtual bool recording() const { return true; }

    void SetUp() override {
        ScriptTest::SetUp();
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::drawCallCount = 0;
        nimbo::WebGLHost::setRuntimeMode(-1);
        nimbo::WebGLHost::setImageCache(nullptr);
        if (recording()) {
            gl = std::make_unique<nimbo::RecordingGL>();
            prepare(*gl);
            main = std::make_unique<nimbo::GLContextIOS>();
            nimbo::WebGLHost::setMainContext(main.get());
        }
        start();
        eval("var N = nimbo_native;");
    }
    void TearDown() override {
        // The engine goes first: its objects release their contexts while the GL is there.
        ScriptTest::TearDown();
        nimbo::WebGLHost::setMainContext(nullptr);
        main.reset();
        gl.reset();
        nimbo::WebGLHost::setRuntimeMode(-1);
        nimbo::SharedGLContext::resetForTesting();
        nimbo::CanvasLayout::reset(nullptr);
    }

    // Makes `gl`, the on-screen WebGL context of the script, and forgets the calls so far.
    void makeContext() {
        eval("var gl = N.WebGLRenderingContext.create(true);");
        if (gl) gl->clear();
    }

    std::unique_ptr<nimbo::RecordingGL> gl;
    std::unique_ptr<nimbo::GLContextIOS> main;
};

}  // namespace bindingtest
