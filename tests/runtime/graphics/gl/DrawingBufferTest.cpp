// The on-screen context's renderbuffers and present, and the drawing buffer's blit, read
// back from presented frames on Mesa; failures on the recording GL.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GLContextFixture.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "support/LogCapture.h"

namespace {

using gltest::GLContextTest;
using gltest::StubOwner;
using nimbo::GLContext;
using nimbo::GLContextIOS;
using nimbo::RecordingGL;
namespace GLCalls = nimbo::GLCalls;

struct Screen {
    std::shared_ptr<gl::CAEAGLLayer> layer = gl::CAEAGLLayer::create();
    std::shared_ptr<gl::HeadlessFrameSink> sink = std::make_shared<gl::HeadlessFrameSink>();
    Screen(double width, double height) {
        layer->setBounds(width, height);
        layer->setFrameSink(sink);
    }
};

TEST_F(GLContextTest, PresentShowsTheDefaultFramebufferInTheLayer) {
    Screen screen(4, 3);
    testsupport::LogCapture log;
    GLContextIOS main;
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer)) << log.dump();
    EXPECT_NE(main.colourRenderbuffer(), 0u);
    EXPECT_NE(main.depthStencilRenderbuffer(), 0u);
    EXPECT_EQ(main.renderbufferWidth(), 4);
    EXPECT_EQ(main.renderbufferHeight(), 3);
    GLCalls::glClearColor(0, 0, 1, 1);
    GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    main.swapBuffers();
    ASSERT_EQ(screen.sink->frameCount(), 1u);
    gl::Frame frame = screen.sink->lastFrame();
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.pixel(3, 2), 0x0000ffffu);

    // A second layout at a new size renews the storage.
    screen.layer->setBounds(6, 5);
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    EXPECT_EQ(main.renderbufferWidth(), 6);
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
}

TEST_F(GLContextTest, LayoutAndPresentFailuresAreLogged) {
    Screen empty(0, 0);
    testsupport::LogCapture log;
    GLContextIOS main;
    main.swapBuffers();
    EXPECT_TRUE(log.contains("DEBUG", "GLContext: swap buffer failed")) << log.dump();
    EXPECT_FALSE(main.layoutRenderbuffers(empty.layer));
    EXPECT_TRUE(log.contains("ERROR", "set render buffer failed")) << log.dump();
    bool incomplete = false;
    for (const auto& line : log.lines()) {
        incomplete |= line.level == "ERROR" && line.text.rfind("Failed to make complete framebuffer object 0x", 0) == 0;
    }
    EXPECT_TRUE(incomplete) << log.dump();
}

// A 2×2 texture whose first row is its bottom row, blitted at offset (3.7, 1) of an 8×6
// drawable, shows upright at (3, 1) in GL's bottom-up rows.
TEST_F(GLContextTest, DrawingBufferBlitsTheTextureUprightAtTheCanvasOffset) {
    Screen screen(8, 6);
    nimbo::CanvasMetrics metrics;
    metrics.canvasWidth = 2;
    metrics.canvasHeight = 2;
    metrics.offsetX = 3.7f;
    metrics.offsetY = 1;
    metrics.drawableWidth = 8;
    metrics.drawableHeight = 6;
    nimbo::setCanvasMetrics(metrics);
    testsupport::LogCapture log;

    GLContextIOS main;
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    GLContext offscreen(&main);
    const unsigned char pixels[16] = {
        255, 0, 0, 255, 0, 255, 0, 255,      // first row: red, green (the bottom)
        0, 0, 255, 255, 255, 255, 255, 255,  // second row: blue, white (the top)
    };
    GLuint texture = GLCalls::glGenTextures();
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    main.useDrawingBuffer(texture);
    ASSERT_NE(main.drawingBuffer(), nullptr);
    EXPECT_NE(main.drawingBuffer()->program(), 0u) << log.dump();
    // The buffer's set-up is recorded in the main context's cache, the alignment is not.
    const nimbo::GLStateCache& cache = *main.stateCache();
    EXPECT_TRUE(cache.isEnabled(GL_CULL_FACE));
    EXPECT_FALSE(cache.isEnabled(GL_BLEND));
    EXPECT_EQ(cache.unpackAlignment, 4);
    EXPECT_EQ(cache.texture, texture);

    StubOwner owner;
    main.owner = &owner;
    main.drawn = true;
    nimbo::drawCallCount = 0;
    main.endFrame();
    main.swapBuffers();
    EXPECT_EQ(nimbo::lastFrameDrawCalls, 1);

    ASSERT_EQ(screen.sink->frameCount(), 1u);
    gl::Frame frame = screen.sink->lastFrame();
    ASSERT_EQ(frame.width, 8);
    ASSERT_EQ(frame.height, 6);
    // Frames run top down: GL row 1 is frame row 4, GL row 2 is frame row 3.
    EXPECT_EQ(frame.pixel(3, 4), 0xff0000ffu);
    EXPECT_EQ(frame.pixel(4, 4), 0x00ff00ffu);
    EXPECT_EQ(frame.pixel(3, 3), 0x0000ffffu);
    EXPECT_EQ(frame.pixel(4, 3), 0xffffffffu);
    // Outside the canvas the screen is cleared to transparent black.
    EXPECT_EQ(frame.pixel(2, 4), 0u);
    EXPECT_EQ(frame.pixel(5, 3), 0u);
    EXPECT_EQ(frame.pixel(3, 5), 0u);
    EXPECT_EQ(frame.pixel(3, 2), 0u);

    // A frame that did not draw leaves the screen alone.
    main.drawn = false;
    main.endFrame();
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
    offscreen.makeCurrent();
    GLCalls::glDeleteTextures(texture);
}

TEST_F(GLContextTest, DrawingBufferBlitSequence) {
    nimbo::CanvasMetrics metrics;
    metrics.canvasWidth = 320;
    metrics.canvasHeight = 240;
    metrics.offsetX = 12.7f;
    nimbo::setCanvasMetrics(metrics);
    RecordingGL gl;
    GLContextIOS main;
    main.useDrawingBuffer(42);
    // The quad is uploaded once: four vertices of x, y, u, v.
    const nimbo::GLCall* upload = gl.last("glBufferData");
    ASSERT_NE(upload, nullptr);
    const float quad[16] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
    EXPECT_EQ(upload->data, std::string(reinterpret_cast<const char*>(quad), sizeof quad));
    const nimbo::DrawingBuffer& buffer = *main.drawingBuffer();
    gl.clear();
    StubOwner owner;
    main.owner = &owner;
    main.drawn = true;
    main.endFrame();
    auto s = [](unsigned n) { return std::to_string(n); };
    EXPECT_EQ(gl.texts(), (std::vector<std::string>{
                              "glBindFramebuffer(36160, " + s(main.defaultFramebuffer()) + ")",
                              "glViewport(12, 0, 320, 240)",
                              "glBindTexture(3553, 42)",
                              "glBindBuffer(34962, " + s(buffer.quadBuffer()) + ")",
                              "glUseProgram(" + s(buffer.program()) + ")",
                              "glVertexAttribPointer(0, 2, 5126, 0, 16, 0)",
                              "glVertexAttribPointer(0, 2, 5126, 0, 16, 8)",
                              "glClear(16384)",
                              "glDrawArrays(5, 0, 4)",
                          }));
}

TEST_F(GLContextTest, DrawingBufferFailuresAreLoggedAndTheBlitStillRuns) {
    struct Row {
        const char* what;
        std::function<void(RecordingGL&)> setUp;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    const Row rows[] = {
        {"compile error",
         [](RecordingGL& gl) {
             gl.setInteger(GL_COMPILE_STATUS, 0);
             gl.setInfoLog("0:1: syntax error");
         },
         {{"WARNING", "DrawingBuffer::createShader fail: 0:1: syntax error"},
          {"ERROR", "DrawingBuffer create GL_VERTEX_SHADER failed"}}},
        {"no fragment shader",
         [](RecordingGL& gl) {
             gl.respond("glCreateShader", [](const nimbo::GLCall& c) { return c.arg(0) == GL_FRAGMENT_SHADER ? 0 : 7; });
         },
         {{"ERROR", "DrawingBuffer create GL_FRAGMENT_SHADER failed"}}},
        {"no program", [](RecordingGL& gl) { gl.setReturn("glCreateProgram", 0); },
         {{"ERROR", "DrawingBuffer create program failed"}}},
        {"link error", [](RecordingGL& gl) { gl.setInteger(GL_LINK_STATUS, 0); },
         {{"ERROR", "DrawingBuffer linkProgram failed"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingGL gl;
        GLContextIOS main;
        row.setUp(gl);
        testsupport::LogCapture log;
        main.useDrawingBuffer(3);
        std::vector<std::pair<std::string, std::string>> lines;
        for (const auto& line : log.lines()) lines.emplace_back(line.level, line.text);
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(main.drawingBuffer()->quadBuffer(), 0u);

        StubOwner owner;
        main.owner = &owner;
        main.drawn = true;
        gl.clear();
        main.endFrame();
        EXPECT_EQ(gl.count("glDrawArrays"), 1);
    }
}

}  // namespace
