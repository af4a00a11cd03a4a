// GL contexts on Mesa through EGL: creation, sharing, make-current, viewport and scissor
// mapping, end of frame, the shared secondary context and destruction.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

#include "GLContextFixture.h"
#include "platform/gl/EAGLContext.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "support/LogCapture.h"

namespace {

using gltest::GLContextTest;
using gltest::StubOwner;
using nimbo::GLContext;
using nimbo::GLContextIOS;
using nimbo::GLStateCache;
using nimbo::RecordingGL;
using Texts = std::vector<std::string>;

TEST_F(GLContextTest, MainAndSecondaryContextsShareObjects) {
    GLContextIOS main;
    GLContext secondary(&main);
    ASSERT_NE(main.platformContext(), nullptr);
    ASSERT_NE(secondary.platformContext(), nullptr);
    EXPECT_TRUE(main.isMain());
    EXPECT_FALSE(secondary.isMain());
    EXPECT_EQ(secondary.id(), main.id() + 1);
    EXPECT_EQ(secondary.platformContext()->sharegroup(), main.platformContext()->sharegroup());
    EXPECT_GT(main.maxTextureSize(), 0);
    EXPECT_GT(main.stateCache()->vertexAttribs.size(), 0u);
    EXPECT_EQ(GLContext::current, &secondary);
    EXPECT_EQ(GLStateCache::current, secondary.stateCache());

    // The main context only binds its framebuffer; a secondary one also sets up for canvases.
    const GLStateCache& m = *main.stateCache();
    EXPECT_NE(main.defaultFramebuffer(), 0u);
    EXPECT_EQ(m.framebuffer, main.defaultFramebuffer());
    EXPECT_EQ(m.blendDstRGB, static_cast<GLenum>(GL_ZERO));
    const GLStateCache& s = *secondary.stateCache();
    EXPECT_EQ(s.framebuffer, secondary.defaultFramebuffer());
    EXPECT_NE(s.renderbuffer, 0u);
    EXPECT_FALSE(s.isEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(s.blendSrcRGB, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(s.blendDstAlpha, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    // A texture made in the secondary context is a texture in the main one.
    GLuint texture = nimbo::GLCalls::glGenTextures();
    nimbo::GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    main.makeCurrent();
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    nimbo::GLCalls::glDeleteTextures(texture);
}

// Making the current context current again touches neither GL nor the platform; leaving a
// secondary context finishes it, leaving the main one does not.
TEST_F(GLContextTest, MakeCurrentFinishesOnlyWhenLeavingASecondaryContext) {
    GLContextIOS main;
    GLContext secondary(&main);
    main.makeCurrent();
    RecordingGL gl(RecordingGL::Forward);

    // Behind the context's back nothing is current on the platform: a platform call would
    // show.
    gl::EAGLContext::setCurrentContext(nullptr);
    main.makeCurrent();
    EXPECT_TRUE(gl.calls().empty());
    EXPECT_EQ(gl::EAGLContext::currentContext(), nullptr);
    gl::EAGLContext::setCurrentContext(main.sharedPlatformContext());

    secondary.makeCurrent();
    EXPECT_EQ(gl.count("glFinish"), 0);
    EXPECT_EQ(gl::EAGLContext::currentContext().get(), secondary.platformContext());
    EXPECT_EQ(GLStateCache::current, secondary.stateCache());

    main.makeCurrent();
    EXPECT_EQ(gl.count("glFinish"), 1);
    EXPECT_EQ(gl::EAGLContext::currentContext().get(), main.platformContext());
    EXPECT_EQ(GLStateCache::current, main.stateCache());
    // Switching re-applies no state: the glFinish is the only call.
    EXPECT_EQ(gl.calls().size(), 1u);
}

TEST_F(GLContextTest, ViewportAndScissorMappedToTheScreen) {
    GLContextIOS main;
    StubOwner owner;
    owner.viewport = {0, 0, 100, 50};
    owner.scissor = {3, 4, 10, 20};
    main.owner = &owner;
    // Scale (2, 2), offset (10, 0): a 100-point view at pixel ratio 2 showing a canvas of
    // 100 × 100 from 5 points in.
    gltest::setLayout(2, 100, 100, 100, 100, 5);
    ASSERT_EQ(nimbo::CanvasLayout::scaleX(), 2.0f);
    ASSERT_EQ(nimbo::CanvasLayout::offsetX(), 10.0f);

    RecordingGL gl(RecordingGL::Forward);
    main.applyViewportAndScissor(false);
    EXPECT_EQ(gl.texts({"glViewport", "glScissor"}), (Texts{"glViewport(10, 0, 200, 100)", "glScissor(16, 8, 20, 40)"}));
    const GLStateCache& cache = *main.stateCache();
    EXPECT_EQ(cache.viewport[0], 10);
    EXPECT_EQ(cache.viewport[2], 200);

    // Still on the screen: nothing is re-sent without force.
    gl.clear();
    main.applyViewportAndScissor(false);
    EXPECT_TRUE(gl.calls().empty());

    // Another framebuffer: the rectangles are used as they are.
    GLuint other = nimbo::GLCalls::glGenFramebuffers();
    nimbo::GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, other);
    gl.clear();
    main.applyViewportAndScissor(false);
    EXPECT_EQ(gl.texts(), (Texts{"glViewport(0, 0, 100, 50)", "glScissor(3, 4, 10, 20)"}));
    gl.clear();
    main.applyViewportAndScissor(true);
    EXPECT_EQ(gl.texts(), (Texts{"glViewport(0, 0, 100, 50)", "glScissor(3, 4, 10, 20)"}));

    // Fractions are truncated after scaling: scale (1.5, 1.5), offset (1.5, 0).
    gltest::setLayout(1.5f, 200, 200, 200, 200, 1);
    ASSERT_EQ(nimbo::CanvasLayout::scaleX(), 1.5f);
    ASSERT_EQ(nimbo::CanvasLayout::offsetX(), 1.5f);
    nimbo::GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, main.defaultFramebuffer());
    gl.clear();
    main.applyViewportAndScissor(false);
    EXPECT_EQ(gl.texts({"glViewport"}), (Texts{"glViewport(1, 0, 150, 75)"}));
    EXPECT_EQ(gl.texts({"glScissor"}), (Texts{"glScissor(6, 6, 15, 30)"}));
    glDeleteFramebuffers(1, &other);

    // A secondary context never maps to the screen; without an owner nothing happens.
    GLContext secondary(&main);
    secondary.owner = &owner;
    gl.clear();
    secondary.applyViewportAndScissor(true);
    EXPECT_EQ(gl.texts({"glViewport"}), (Texts{"glViewport(0, 0, 100, 50)"}));
    secondary.owner = nullptr;
    gl.clear();
    secondary.applyViewportAndScissor(true);
    EXPECT_TRUE(gl.calls().empty());
}

TEST_F(GLContextTest, EndFrameFlushesCanvasesAndRollsDrawCountsOfFramesThatDrew) {
    GLContextIOS main;
    StubOwner owner;
    main.endFrame();  // no owner: nothing
    main.owner = &owner;

    // A WebGL owner that drew: the count rolls.
    nimbo::drawCallCount = 7;
    main.drawn = true;
    main.endFrame();
    EXPECT_EQ(nimbo::lastFrameDrawCalls, 7);
    EXPECT_EQ(nimbo::drawCallCount, 0);
    EXPECT_EQ(owner.flushes, 0);

    // A frame that did not draw keeps the last frame's count.
    nimbo::drawCallCount = 3;
    main.drawn = false;
    main.endFrame();
    EXPECT_EQ(nimbo::lastFrameDrawCalls, 7);
    EXPECT_EQ(nimbo::drawCallCount, 3);

    // A 2D canvas owner is flushed every frame.
    owner.webgl = false;
    main.endFrame();
    EXPECT_EQ(owner.flushes, 1);
}

TEST_F(GLContextTest, FrameStartRebindsTheRecordedFramebufferAndForcesTheRectangles) {
    GLContextIOS main;
    StubOwner owner;
    owner.viewport = {0, 0, 8, 8};
    owner.scissor = {0, 0, 4, 4};
    main.owner = &owner;
    main.applyViewportAndScissor(false);
    RecordingGL gl(RecordingGL::Forward);
    nimbo::ContextFramebufferBinder(&main).bind();
    EXPECT_EQ(gl.texts(), (Texts{"glBindFramebuffer(36160, " + std::to_string(main.defaultFramebuffer()) + ")",
                                 "glViewport(0, 0, 8, 8)", "glScissor(0, 0, 4, 4)"}));
}

TEST_F(GLContextTest, SharedContextIsMadeOnceWhateverTheParent) {
    GLContextIOS main;
    GLContextIOS other;
    nimbo::SharedGLContext* shared = nimbo::getSharedGLContext(&main);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(nimbo::getSharedGLContext(&other), shared);
    EXPECT_FALSE(shared->context()->isMain());
    EXPECT_EQ(shared->context()->platformContext()->sharegroup(), main.platformContext()->sharegroup());
    EXPECT_EQ(shared->refCount(), 1);
}

TEST_F(GLContextTest, StencilRenderbufferOfTheMainContextHasTheDrawableSize) {
    gltest::setLayout(2, 32, 16, 32, 16);
    RecordingGL gl;  // fake: only the calls matter
    GLContextIOS main;
    // The renderbuffer a canvas bound stays bound around the stencil's set-up.
    nimbo::GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, 77);
    gl.clear();
    GLuint stencil = main.stencilRenderbuffer();
    EXPECT_NE(stencil, 0u);
    EXPECT_EQ(main.stencilRenderbuffer(), stencil);
    EXPECT_EQ(gl.texts({"glRenderbufferStorage"}), (Texts{"glRenderbufferStorage(36161, 36168, 64, 32)"}));
    EXPECT_EQ(main.stateCache()->renderbuffer, 77u);

    // A new stencil size resets the viewport once; storage of a size is given once.
    main.setStencilSize(20, 10);
    gl.clear();
    main.attachStencil(20, 10);
    main.attachStencil(20, 10);
    const std::string s = std::to_string(stencil);
    const Texts bind = {"glBindRenderbuffer(36161, " + s + ")"};
    const Texts attach = {"glFramebufferRenderbuffer(36160, 36128, 36161, " + s + ")", "glBindRenderbuffer(36161, 77)"};
    Texts expected = {"glViewport(0, 0, 20, 10)", bind[0], "glRenderbufferStorage(36161, 36168, 20, 10)"};
    expected.insert(expected.end(), attach.begin(), attach.end());
    expected.insert(expected.end(), bind.begin(), bind.end());
    expected.insert(expected.end(), attach.begin(), attach.end());
    EXPECT_EQ(gl.texts(), expected);
}

TEST_F(GLContextTest, FailedDefaultFramebufferIsLoggedAndTheContextStaysUsable) {
    testsupport::LogCapture log;
    RecordingGL gl;
    gl.setReturn("glGenFramebuffers", 0);
    GLContextIOS main;
    EXPECT_TRUE(log.contains("ERROR", "create default framebuffer failed")) << log.dump();
    EXPECT_EQ(main.defaultFramebuffer(), 0u);
    EXPECT_EQ(gl.texts({"glBindFramebuffer"}), (Texts{"glBindFramebuffer(36160, 0)"}));
    EXPECT_EQ(GLContext::current, &main);
}

TEST_F(GLContextTest, DestroyingTheCurrentContextLeavesNoneCurrent) {
    auto main = std::make_unique<GLContextIOS>();
    {
        GLContext secondary(main.get());
        main->makeCurrent();
    }
    // Destroying a context that is not current keeps the current one.
    EXPECT_EQ(GLContext::current, main.get());
    EXPECT_EQ(gl::EAGLContext::currentContext().get(), main->platformContext());
    EXPECT_EQ(GLStateCache::current, main->stateCache());

    main.reset();
    EXPECT_EQ(GLContext::current, nullptr);
    EXPECT_EQ(GLStateCache::current, nullptr);
    EXPECT_EQ(gl::EAGLContext::currentContext(), nullptr);
}

}  // namespace
