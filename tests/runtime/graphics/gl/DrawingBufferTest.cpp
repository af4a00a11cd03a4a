// The on-screen context's renderbuffers and present, and the drawing buffer's blit, read
// back from presented frames on Mesa; failures on the recording GL.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>

#include "GLContextFixture.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/GLFrame.h"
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

// The frame loop's GL steps: a frame starts on a cleared screen after a present, and a
// produced frame is presented.
TEST_F(GLContextTest, FrameStepsClearAfterAPresentAndPresentProducedFrames) {
    Screen screen(4, 4);
    GLContextIOS main;
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    StubOwner owner;
    owner.viewport = {0, 0, 4, 4};
    owner.scissor = {0, 0, 4, 4};
    main.owner = &owner;

    main.drawn = true;
    nimbo::GLFrame::begin(main, false, true);
    EXPECT_FALSE(main.drawn);
    GLCalls::glClearColor(1, 0, 0, 1);
    GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    main.drawn = true;
    nimbo::GLFrame::end(main, true);
    ASSERT_EQ(screen.sink->frameCount(), 1u);
    EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0xff0000ffu);

    // Drawing was left in another framebuffer, under a scissor and a colour mask: the screen is
    // cleared whole (colour, depth and stencil), and the game's binding, clear values, masks and
    // scissor come back. The state reads are left out: they record the addresses they fill.
    GLuint other = GLCalls::glGenFramebuffers();
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, other);
    GLCalls::glEnable(GL_SCISSOR_TEST);
    GLCalls::glColorMask(true, false, true, true);
    RecordingGL gl(RecordingGL::Forward);
    nimbo::GLFrame::begin(main, true, false);
    std::vector<std::string> calls = gl.texts();
    std::erase_if(calls, [](const std::string& call) { return call.rfind("glGet", 0) == 0; });
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "glBindFramebuffer(36160, " + std::to_string(main.defaultFramebuffer()) + ")",
                         "glDisable(3089)", "glColorMask(1, 1, 1, 1)", "glDepthMask(1)", "glStencilMask(4294967295)",
                         "glClearDepthf(1)", "glClearStencil(0)", "glClearColor(0, 0, 0, 0)", "glClear(17664)",
                         "glClearColor(1, 0, 0, 1)", "glDepthMask(1)", "glStencilMaskSeparate(1028, 4294967295)",
                         "glStencilMaskSeparate(1029, 4294967295)", "glClearDepthf(1)", "glClearStencil(0)",
                         "glColorMask(1, 0, 1, 1)", "glEnable(3089)",
                         "glBindFramebuffer(36160, " + std::to_string(other) + ")"}));
    EXPECT_EQ(main.stateCache()->framebuffer, other);
    GLCalls::glDisable(GL_SCISSOR_TEST);
    GLCalls::glColorMask(true, true, true, true);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, main.defaultFramebuffer());
    nimbo::GLFrame::end(main, true);
    EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);

    // Without a produced frame nothing is presented; the default framebuffer, bound already,
    // is not bound again.
    gl.clear();
    nimbo::GLFrame::begin(main, true, false);
    nimbo::GLFrame::end(main, false);
    EXPECT_EQ(gl.count("glBindFramebuffer"), 0);
    EXPECT_EQ(screen.sink->frameCount(), 2u);
    glDeleteFramebuffers(1, &other);
}

// A screen buffer that nothing drew into since the frame loop cleared it is clear still:
// empty frames send no clear. After a draw (to any framebuffer) each buffer is cleared once
// more when it comes round again, then empty frames cost no clear again.
TEST_F(GLContextTest, EmptyFramesSendNoClearOfAScreenThatIsClear) {
    Screen screen(4, 4);
    GLContextIOS main;
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    auto frame = [&](const std::function<void()>& draw = nullptr) {
        nimbo::GLFrame::begin(main, true, false);
        if (draw) draw();
        nimbo::GLFrame::end(main, true);
    };
    frame();
    frame();  // both buffers had their first clear
    RecordingGL gl(RecordingGL::Forward);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(gl.count("glClear"), 0);
    EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);

    frame([] {
        GLCalls::glClearColor(0, 1, 0, 1);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    });
    EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0x00ff00ffu);
    gl.clear();
    frame();  // the other buffer
    frame();  // the one drawn into
    EXPECT_EQ(gl.count("glClear"), 2);
    EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);
    gl.clear();
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(gl.count("glClear"), 0);
    EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);

    // A new layout gives the buffers new storage: they are cleared again.
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    gl.clear();
    frame();
    EXPECT_EQ(gl.count("glClear"), 1);
}

// A new layout gives both colour renderbuffers new storage, which holds nothing drawn: while
// an owner that preserves its drawing buffer has not drawn since, the buffer drawn into reads
// as transparent black, and so does every present, whichever buffer was drawn last and
// whatever the storage held before.
TEST_F(GLContextTest, NewStorageReadsAsClearedInBothBuffers) {
    Screen screen(4, 4);
    GLContextIOS main;
    StubOwner owner;
    owner.viewport = owner.scissor = {0, 0, 4, 4};
    main.owner = &owner;
    auto backPixel = [] {
        unsigned char p[4] = {9, 9, 9, 9};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (unsigned{p[0]} << 24) | (unsigned{p[1]} << 16) | (unsigned{p[2]} << 8) | p[3];
    };
    for (auto size : {std::pair{4, 4}, std::pair{6, 5}}) {
        SCOPED_TRACE(size.first);
        screen.layer->setBounds(4, 4);
        ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
        // Both buffers drawn red, the screen's owner not preserving.
        owner.preserve = false;
        for (int frame = 0; frame < 2; ++frame) {
            GLCalls::glClearColor(1, 0, 0, 1);
            GLCalls::glClear(GL_COLOR_BUFFER_BIT);
            main.swapBuffers();
        }
        GLCalls::glClearColor(0, 0, 1, 1);

        owner.preserve = true;
        screen.layer->setBounds(size.first, size.second);
        ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
        EXPECT_EQ(backPixel(), 0u);
        main.presentLastFrame();
        EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);
        main.swapBuffers();
        EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);
        main.swapBuffers();
        EXPECT_EQ(screen.sink->lastFrame().pixel(1, 1), 0u);
    }
}

// Presents and layouts bind the screen's own renderbuffers and framebuffer for their work;
// the bindings of the page's context that draws here come back, so its next
// renderbufferStorage or draw goes where it bound.
TEST_F(GLContextTest, PresentsAndLayoutsKeepThePagesBindings) {
    Screen screen(4, 4);
    GLContextIOS main;
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    GLuint framebuffer = GLCalls::glGenFramebuffers();
    GLuint renderbuffer = GLCalls::glGenRenderbuffers();
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    auto bindings = [] {
        GLint f = 0, r = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &f);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &r);
        return std::pair{static_cast<GLuint>(f), static_cast<GLuint>(r)};
    };
    StubOwner owner;
    main.owner = &owner;
    for (bool preserve : {false, true}) {
        owner.preserve = preserve;
        main.swapBuffers();
        EXPECT_EQ(bindings(), std::pair(framebuffer, renderbuffer)) << preserve;
        main.presentLastFrame();
        EXPECT_EQ(bindings(), std::pair(framebuffer, renderbuffer)) << preserve;
    }
    screen.layer->setBounds(5, 4);
    ASSERT_TRUE(main.layoutRenderbuffers(screen.layer));
    EXPECT_EQ(bindings(), std::pair(framebuffer, renderbuffer));
    EXPECT_EQ(main.renderbufferWidth(), 5);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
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

// A 2×2 texture whose first row is its bottom row, blitted at offset (3.7, 1) of an 8×8
// drawable for a canvas shown at its own size, shows upright with its top-left corner at
// (3, 1) counted from the drawable's top, where the page put it.
TEST_F(GLContextTest, DrawingBufferBlitsTheTextureUprightAtTheCanvasOffset) {
    Screen screen(8, 8);
    gltest::setLayout(1, 8, 8, 2, 2, 3, 1, 0.7f);
    nimbo::CanvasLayout::setStyleWidth(2);
    nimbo::CanvasLayout::setStyleHeight(2);
    ASSERT_NEAR(nimbo::CanvasLayout::offsetX(), 3.7f, 1e-5);
    ASSERT_EQ(nimbo::CanvasLayout::offsetY(), 1.0f);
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

    // The main context holds the state of a WebGL context that draws there, into a buffer of
    // its own: the blit neither takes it over (blending, culling, scissor, depth and stencil
    // tests, the colour mask, the clear colour would change its pixels) nor changes it.
    main.makeCurrent();
    GLuint pageFramebuffer = GLCalls::glGenFramebuffers();
    GLuint pageBuffer = GLCalls::glGenBuffers();
    GLuint pageTexture = GLCalls::glGenTextures();
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, pageBuffer);
    GLCalls::glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    GLCalls::glVertexAttribPointer(0, 3, GL_UNSIGNED_BYTE, GL_TRUE, 12, reinterpret_cast<const void*>(4));
    GLCalls::glEnableVertexAttribArray(0);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLCalls::glBindTexture(GL_TEXTURE_2D, pageTexture);
    GLCalls::glActiveTexture(GL_TEXTURE2);
    for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST})
        GLCalls::glEnable(capability);
    GLCalls::glBlendFunc(GL_ONE, GL_ONE);
    GLCalls::glCullFace(GL_FRONT_AND_BACK);
    glDepthFunc(GL_NEVER);
    GLCalls::glStencilFunc(GL_NEVER, 0, 0xff);
    GLCalls::glScissor(0, 0, 1, 1);
    GLCalls::glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    GLCalls::glClearColor(0.5f, 0, 0, 1);
    GLCalls::glViewport(1, 2, 3, 4);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, pageFramebuffer);
    auto integer = [](GLenum pname) {
        GLint value = -1;
        glGetIntegerv(pname, &value);
        return value;
    };
    auto pageState = [&] {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        std::ostringstream out;
        out << "fb " << (integer(GL_FRAMEBUFFER_BINDING) == static_cast<GLint>(pageFramebuffer))
            << " viewport " << viewport[0] << viewport[1] << viewport[2] << viewport[3] << " unit "
            << integer(GL_ACTIVE_TEXTURE) - GL_TEXTURE0 << " array "
            << (integer(GL_ARRAY_BUFFER_BINDING) == 0) << " program " << integer(GL_CURRENT_PROGRAM)
            << " clear " << clear[0] << clear[3] << " mask " << int{mask[0]} << int{mask[1]} << " caps";
        for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST})
            out << int{glIsEnabled(capability)};
        GLint size = 0, stride = 0, buffer = 0, enabled = 0;
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        out << " attrib " << enabled << ' ' << size << ' ' << stride << ' '
            << (buffer == static_cast<GLint>(pageBuffer)) << ' ' << reinterpret_cast<std::uintptr_t>(pointer);
        GLCalls::glActiveTexture(GL_TEXTURE0);
        out << " texture " << (integer(GL_TEXTURE_BINDING_2D) == static_cast<GLint>(pageTexture));
        GLCalls::glActiveTexture(GL_TEXTURE2);
        return out.str();
    };
    const std::string before = pageState();
    ASSERT_EQ(before,
              "fb 1 viewport 1234 unit 2 array 1 program 0 clear 0.51 mask 01 caps11111 attrib 1 3 12 1 4 "
              "texture 1");

    main.useDrawingBuffer(texture);
    ASSERT_NE(main.drawingBuffer(), nullptr);
    EXPECT_NE(main.drawingBuffer()->program(), 0u) << log.dump();
    EXPECT_EQ(pageState(), before);

    StubOwner owner;
    main.owner = &owner;
    main.drawn = true;
    nimbo::drawCallCount = 0;
    main.endFrame();
    EXPECT_EQ(pageState(), before);
    // The state cache still tells that state.
    const nimbo::GLStateCache& cache = *main.stateCache();
    EXPECT_EQ(cache.framebuffer, pageFramebuffer);
    EXPECT_TRUE(cache.isEnabled(GL_BLEND));
    EXPECT_EQ(cache.activeTexture, 2);
    EXPECT_EQ(cache.program, 0u);
    EXPECT_EQ(cache.arrayBuffer, 0u);
    EXPECT_EQ(cache.clearColor[0], 0.5f);
    EXPECT_FALSE(cache.colorMask[0]);
    main.swapBuffers();
    EXPECT_EQ(nimbo::lastFrameDrawCalls, 1);

    ASSERT_EQ(screen.sink->frameCount(), 1u);
    gl::Frame frame = screen.sink->lastFrame();
    ASSERT_EQ(frame.width, 8);
    ASSERT_EQ(frame.height, 8);
    // Frames run top down: the canvas's top row is frame row 1, its bottom row frame row 2.
    EXPECT_EQ(frame.pixel(3, 2), 0xff0000ffu);
    EXPECT_EQ(frame.pixel(4, 2), 0x00ff00ffu);
    EXPECT_EQ(frame.pixel(3, 1), 0x0000ffffu);
    EXPECT_EQ(frame.pixel(4, 1), 0xffffffffu);
    // Outside the canvas the screen is cleared to transparent black.
    EXPECT_EQ(frame.pixel(2, 2), 0u);
    EXPECT_EQ(frame.pixel(5, 1), 0u);
    EXPECT_EQ(frame.pixel(3, 3), 0u);
    EXPECT_EQ(frame.pixel(3, 0), 0u);

    // A frame that did not draw leaves the screen alone.
    main.drawn = false;
    main.endFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
    glDeleteFramebuffers(1, &pageFramebuffer);
    GLCalls::glDeleteBuffers(pageBuffer);
    GLCalls::glDeleteTextures(pageTexture);
    offscreen.makeCurrent();
    GLCalls::glDeleteTextures(texture);
}

// The blit covers the canvas where the screen shows it: a 320 × 240 canvas styled to the
// 400 × 300 view fills the view. It reads the state it sets first, then puts it back: the
// framebuffer, viewport, unit 0's texture and the active unit, the array buffer, the program,
// the capabilities, the colour mask and clear colour, and its two attributes.
TEST_F(GLContextTest, DrawingBufferBlitSequence) {
    gltest::setLayout(1, 400, 300, 320, 240, 12, 0, 0.7f);
    ASSERT_NEAR(nimbo::CanvasLayout::offsetX(), 12.7f, 1e-4);
    RecordingGL gl;
    GLContextIOS main;
    main.useDrawingBuffer(42);
    // The quad is uploaded once: two strips of four vertices of x, y, u, v, for textures whose
    // first row is their bottom row (drawn here) and for those whose first row is their top,
    // then the two mirrored left to right (for a canvas its style mirrors).
    const nimbo::GLCall* upload = gl.last("glBufferData");
    ASSERT_NE(upload, nullptr);
    const float quad[64] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0,
                            -1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1,
                            -1, 1, 1, 1, -1, -1, 1, 0, 1, 1, 0, 1, 1, -1, 0, 0,
                            -1, 1, 1, 0, -1, -1, 1, 1, 1, 1, 0, 0, 1, -1, 0, 1};
    EXPECT_EQ(upload->data, std::string(reinterpret_cast<const char*>(quad), sizeof quad));
    const nimbo::DrawingBuffer& buffer = *main.drawingBuffer();
    // What the GL answers of the state the blit changes (first values only).
    gl.setInteger(GL_FRAMEBUFFER_BINDING, 7);
    gl.setInteger(GL_VIEWPORT, 3);
    gl.setInteger(GL_ACTIVE_TEXTURE, GL_TEXTURE2);
    gl.setInteger(GL_TEXTURE_BINDING_2D, 11);
    gl.setInteger(GL_ARRAY_BUFFER_BINDING, 5);
    gl.setInteger(GL_CURRENT_PROGRAM, 9);
    gl.setInteger(GL_COLOR_WRITEMASK, 1);
    gl.setInteger(GL_VERTEX_ATTRIB_ARRAY_SIZE, 3);
    gl.setInteger(GL_VERTEX_ATTRIB_ARRAY_TYPE, GL_FLOAT);
    gl.setInteger(GL_VERTEX_ATTRIB_ARRAY_STRIDE, 12);
    gl.setInteger(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, 5);
    gl.setReturn("glIsEnabled", 1);
    gl.clear();
    StubOwner owner;
    main.owner = &owner;
    main.drawn = true;
    main.endFrame();
    std::vector<std::string> calls = gl.texts();
    std::erase_if(calls, [](const std::string& call) {
        return call.rfind("glGet", 0) == 0 || call.rfind("glIs", 0) == 0;
    });
    auto s = [](unsigned n) { return std::to_string(n); };
    // The recording GL gives both attributes location 0.
    const std::vector<std::string> restoreAttrib = {"glBindBuffer(34962, 5)",
                                                    "glVertexAttribPointer(0, 3, 5126, 0, 12, 0)",
                                                    "glDisableVertexAttribArray(0)"};
    std::vector<std::string> expected = {
        "glActiveTexture(33984)",
        "glDisable(3042)",
        "glDisable(2884)",
        "glDisable(2929)",
        "glDisable(3089)",
        "glDisable(2960)",
        "glDisable(32926)",
        "glDisable(32928)",
        "glColorMask(1, 1, 1, 1)",
        "glBindFramebuffer(36160, " + s(main.defaultFramebuffer()) + ")",
        "glViewport(12, 0, 400, 300)",
        "glBindTexture(3553, 42)",
        "glBindBuffer(34962, " + s(buffer.quadBuffer()) + ")",
        "glUseProgram(" + s(buffer.program()) + ")",
        "glVertexAttribPointer(0, 2, 5126, 0, 16, 0)",
        "glVertexAttribPointer(0, 2, 5126, 0, 16, 8)",
        "glEnableVertexAttribArray(0)",
        "glEnableVertexAttribArray(0)",
        "glClearColor(0, 0, 0, 0)",
        "glClear(16384)",
        "glDrawArrays(5, 0, 4)",
    };
    expected.insert(expected.end(), restoreAttrib.begin(), restoreAttrib.end());
    expected.insert(expected.end(), restoreAttrib.begin(), restoreAttrib.end());
    for (const char* call :
         {"glColorMask(1, 1, 1, 1)", "glClearColor(0, 0, 0, 0)", "glEnable(3042)", "glEnable(2884)",
          "glEnable(2929)", "glEnable(3089)", "glEnable(2960)", "glEnable(32926)", "glEnable(32928)", "glUseProgram(9)", "glBindBuffer(34962, 5)",
          "glBindTexture(3553, 11)", "glActiveTexture(33986)", "glViewport(3, 0, 0, 0)",
          "glBindFramebuffer(36160, 7)"})
        expected.emplace_back(call);
    EXPECT_EQ(calls, expected);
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
