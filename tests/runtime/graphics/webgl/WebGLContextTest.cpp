// The WebGL context and its GL context: which GL context a context attaches to, who owns
// the screen, the canvas mapping of viewport and scissor, the draw count and the drawn
// mark, and the backing texture of an off-screen context. On the recording GL.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "WebGLFixture.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"

namespace {

using namespace nimbo;
using webgltest::adopt;
using webgltest::WebGLTest;
using Texts = std::vector<std::string>;

TEST_F(WebGLTest, FirstContextTakesTheScreenLaterOnesGetSharedContexts) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);

    auto first = adopt(WebGLRenderingContext::create(false));
    EXPECT_EQ(first->glContext(), nullptr);  // attached at its first operation
    first->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(first->glContext(), &main);
    EXPECT_EQ(main.owner, first.get());
    EXPECT_EQ(first->backingTexture(), nullptr);

    auto second = adopt(WebGLRenderingContext::create(false));
    gl.clear();
    second->clear(GL_COLOR_BUFFER_BIT);
    GLContext* own = second->glContext();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &main);
    EXPECT_FALSE(own->isMain());
    EXPECT_EQ(own->owner, second.get());
    EXPECT_EQ(main.owner, first.get());
    // Its backing texture: linear, clamped, allocated at the drawing-buffer size and attached
    // to the new context's default framebuffer.
    ASSERT_NE(second->backingTexture(), nullptr);
    GLuint backing = second->backingTexture()->name();
    EXPECT_EQ(gl.texts({"glTexParameteri", "glTexImage2D", "glFramebufferTexture2D"}),
              (Texts{"glTexParameteri(3553, 10241, 9729)", "glTexParameteri(3553, 10240, 9729)",
                     "glTexParameteri(3553, 10242, 33071)", "glTexParameteri(3553, 10243, 33071)",
                     "glTexImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, 0)",
                     "glFramebufferTexture2D(36160, 36064, 3553, " + std::to_string(backing) + ", 0)"}));

    // A main context made by the script takes the screen from its owner; destroying the old
    // owner leaves the new one on the screen.
    auto third = adopt(WebGLRenderingContext::create(true));
    EXPECT_EQ(third->glContext(), &main);
    EXPECT_EQ(main.owner, third.get());
    first = {};
    EXPECT_EQ(main.owner, third.get());
    third = {};
    EXPECT_EQ(main.owner, nullptr);
    second = {};
}

TEST_F(WebGLTest, MiniGameContextsNeverBorrowTheScreen) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    WebGLHost::setRuntimeMode(1);
    auto context = adopt(WebGLRenderingContext::create(false));
    context->viewport(0, 0, 1, 1);
    EXPECT_NE(context->glContext(), &main);
    EXPECT_EQ(main.owner, nullptr);

    // Shown on the screen through the on-screen context's drawing buffer while another
    // context draws there; its draws then mark the screen's frame.
    auto screen = adopt(WebGLRenderingContext::create(true));
    context->drawToDrawingBuffer();
    EXPECT_EQ(main.owner, context.get());
    ASSERT_NE(main.drawingBuffer(), nullptr);
    main.drawn = false;
    auto program = webgltest::useLinkedProgram(*context);
    context->drawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_TRUE(main.drawn);
    context = {};
    EXPECT_EQ(main.owner, nullptr);
}

// Viewport and scissor reach the GL in screen pixels only while the on-screen context draws
// into its default framebuffer; getParameter(VIEWPORT) answers what the script set.
TEST_F(WebGLTest, ViewportAndScissorAreMappedOnTheScreenOnly) {
    RecordingGL gl;
    // Scale 2 (a canvas of 100 pixels in a view of 100 points at ratio 2), its top-left
    // corner at (50, 100) of the 200-pixel drawable: GL's rows count from the bottom, where
    // the canvas's bottom row lies 100 pixels below the drawable's.
    gltest::setLayout(2, 100, 100, 100, 100, 25, 50);
    ASSERT_EQ(CanvasLayout::scaleX(), 2.0f);
    ASSERT_EQ(CanvasLayout::offsetX(), 50.0f);
    ASSERT_EQ(CanvasLayout::offsetY(), 100.0f);
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto onScreen = adopt(WebGLRenderingContext::create(true));
    auto offScreen = adopt(WebGLRenderingContext::create(false));
    offScreen->flush();  // attached

    gl.clear();
    onScreen->viewport(0, 0, 100, 100);
    onScreen->scissor(1, 2, 3, 4);
    offScreen->viewport(0, 0, 100, 100);
    EXPECT_EQ(
        gl.texts({"glViewport", "glScissor"}),
        (Texts{"glViewport(50, -100, 200, 200)", "glScissor(52, -96, 6, 8)", "glViewport(0, 0, 100, 100)"}));
    EXPECT_FALSE(offScreen->glContext()->viewportScaled());

    NativeValue v = onScreen->getParameter(GL_VIEWPORT);
    ASSERT_EQ(v.tag, NativeValue::Int32Array);
    ASSERT_EQ(v.length, 4u);
    const auto* box = static_cast<const GLint*>(v.payload.bytes);
    EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}), (std::vector<GLint>{0, 0, 100, 100}));
    NativeValue::release(v);

    // Into a framebuffer of its own the canvas rectangle goes unmapped; back on the screen
    // mapped again.
    auto framebuffer = adopt(onScreen->createFramebuffer());
    gl.clear();
    onScreen->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    onScreen->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    EXPECT_EQ(gl.texts({"glBindFramebuffer", "glViewport", "glScissor"}),
              (Texts{"glBindFramebuffer(36160, " + std::to_string(framebuffer->name()) + ")",
                     "glViewport(0, 0, 100, 100)", "glScissor(1, 2, 3, 4)",
                     "glBindFramebuffer(36160, " + std::to_string(main.defaultFramebuffer()) + ")",
                     "glViewport(50, -100, 200, 200)", "glScissor(52, -96, 6, 8)"}));

    // The copies into a level of 16-bit texels read the screen through the same mapping.
    onScreen->setCanvasWidth(100);
    onScreen->setCanvasHeight(100);
    auto texture = adopt(onScreen->createTexture());
    onScreen->bindTexture(GL_TEXTURE_2D, texture.get());
    onScreen->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, nullptr);
    gl.clear();
    onScreen->copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, 10, 10);
    EXPECT_EQ(gl.texts({"glCopyTexSubImage2D"}),
              (Texts{"glCopyTexSubImage2D(3553, 0, 0, 0, 52, -98, 20, 20)"}));
}

TEST_F(WebGLTest, DrawsAreCountedAndMarkTheScreenFrame) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto onScreen = adopt(WebGLRenderingContext::create(true));
    auto offScreen = adopt(WebGLRenderingContext::create(false));
    auto indices = adopt(onScreen->createBuffer());
    onScreen->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    onScreen->bufferData(GL_ELEMENT_ARRAY_BUFFER, 12, GL_STATIC_DRAW);
    auto onScreenProgram = webgltest::useLinkedProgram(*onScreen);
    auto offScreenProgram = webgltest::useLinkedProgram(*offScreen);

    onScreen->drawArrays(GL_TRIANGLES, 0, 3);
    onScreen->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(drawCallCount, 2);
    EXPECT_TRUE(main.drawn);

    // Into a WebGL framebuffer, or on an off-screen context not shown: counted, not marked.
    main.drawn = false;
    auto framebuffer = adopt(onScreen->createFramebuffer());
    onScreen->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    onScreen->clear(GL_COLOR_BUFFER_BIT);
    onScreen->drawArrays(GL_TRIANGLES, 0, 3);
    offScreen->drawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(drawCallCount, 4);
    EXPECT_FALSE(main.drawn);

    // Unbinding the framebuffer by deleting it: drawing reaches the screen again.
    onScreen->deleteFramebuffer(framebuffer.get());
    EXPECT_EQ(onScreen->boundFramebuffer(), nullptr);
    EXPECT_EQ(GLStateCache::current->framebuffer, main.defaultFramebuffer());
    onScreen->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(main.drawn);
}

// On a screen the canvas covers only in part, a clear of the on-screen canvas stays in the
// canvas's rectangle (and the scissor box, when the test is on), and the GL's scissor state
// is as the script left it afterwards.
TEST_F(WebGLTest, ClearOfACanvasSmallerThanTheScreenStaysInside) {
    RecordingGL gl;
    // A 50 x 50 canvas at (25, 10) of a 100-point view at ratio 2: drawable pixels (50, 20)
    // to (150, 120), whose bottom row is 80 pixels above the drawable's.
    gltest::setLayout(2, 100, 100, 50, 50, 25, 10);
    CanvasLayout::setStyleWidth(50);
    CanvasLayout::setStyleHeight(50);
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto context = adopt(WebGLRenderingContext::create(true));
    context->setCanvasWidth(50);
    context->setCanvasHeight(50);
    // The first use makes the drawing buffer at its new size, cleared.
    context->getParameter(GL_VIEWPORT);
    const Texts calls{"glScissor", "glEnable", "glDisable", "glClear"};
    gl.clear();
    context->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl.texts(calls), (Texts{"glScissor(50, 80, 100, 100)", "glEnable(3089)", "glClear(16384)",
                                      "glDisable(3089)", "glScissor(50, 80, 100, 100)"}));
    context->enable(GL_SCISSOR_TEST);
    context->scissor(40, 0, 20, 10);  // half of it beyond the canvas's right edge
    gl.clear();
    context->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl.texts(calls),
              (Texts{"glScissor(130, 80, 20, 20)", "glClear(16384)", "glScissor(130, 80, 40, 20)"}));
    EXPECT_TRUE(main.stateCache()->isEnabled(GL_SCISSOR_TEST));
    // A canvas that fills the screen clears as it is (its scissor box first follows the new
    // layout).
    gltest::setLayout(2, 100, 100, 100, 100);
    context->disable(GL_SCISSOR_TEST);
    gl.clear();
    context->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl.texts(calls), (Texts{"glScissor(80, 0, 40, 20)", "glClear(16384)"}));
}

// The size the canvas gives the context when it makes it sets the viewport and scissor box to
// the whole drawing buffer; a later size leaves them as they are, whether the script set
// them or not.
TEST_F(WebGLTest, ViewportCoversTheFirstDrawingBufferAndStaysOnResize) {
    RecordingGL gl;
    gltest::setLayout(2, 100, 100, 100, 100, 25, 50);
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto context = adopt(WebGLRenderingContext::create(true));
    auto box = [&](GLenum pname) {
        NativeValue v = context->getParameter(pname);
        const auto* b = static_cast<const GLint*>(v.payload.bytes);
        std::vector<GLint> r{b[0], b[1], b[2], b[3]};
        NativeValue::release(v);
        return r;
    };
    context->setCanvasWidth(40);
    gl.clear();
    context->setCanvasHeight(30);
    EXPECT_EQ(box(GL_VIEWPORT), (std::vector<GLint>{0, 0, 40, 30}));
    EXPECT_EQ(box(GL_SCISSOR_BOX), (std::vector<GLint>{0, 0, 40, 30}));
    EXPECT_EQ(gl.texts({"glViewport", "glScissor"}),
              (Texts{"glViewport(50, -100, 80, 60)", "glScissor(50, -100, 80, 60)"}));

    context->setCanvasWidth(20);
    context->setCanvasHeight(10);
    EXPECT_EQ(box(GL_VIEWPORT), (std::vector<GLint>{0, 0, 40, 30}));
    EXPECT_EQ(box(GL_SCISSOR_BOX), (std::vector<GLint>{0, 0, 40, 30}));
    context->viewport(1, 2, 3, 4);
    context->setCanvasWidth(50);
    EXPECT_EQ(box(GL_VIEWPORT), (std::vector<GLint>{1, 2, 3, 4}));
    // A context given a GL context after its size starts with the whole drawing buffer too.
    auto later = adopt(WebGLRenderingContext::create(false));
    later->setCanvasWidth(12);
    later->setCanvasHeight(8);
    NativeValue v = later->getParameter(GL_VIEWPORT);
    const auto* b = static_cast<const GLint*>(v.payload.bytes);
    EXPECT_EQ((std::vector<GLint>{b[0], b[1], b[2], b[3]}), (std::vector<GLint>{0, 0, 12, 8}));
    NativeValue::release(v);
}

TEST_F(WebGLTest, CanvasSizeReallocatesOnlyAnOffScreenBackingTexture) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto onScreen = adopt(WebGLRenderingContext::create(true));
    auto offScreen = adopt(WebGLRenderingContext::create(false));
    offScreen->clear(0);

    onScreen->viewport(0, 0, 10, 10);
    onScreen->scissor(0, 0, 10, 10);
    gl.clear();
    onScreen->setCanvasWidth(640);
    EXPECT_EQ(gl.texts({"glTexImage2D", "glRenderbufferStorage", "glClear"}), Texts{});
    // At the next use the screen is cleared, nothing is allocated.
    onScreen->getParameter(GL_VIEWPORT);
    EXPECT_EQ(gl.texts({"glTexImage2D", "glRenderbufferStorage", "glClear"}), (Texts{"glClear(17664)"}));
    EXPECT_EQ(onScreen->width(), 640);

    // The script's framebuffer and texture stay bound; the backing texture and a depth and
    // stencil buffer go to the default framebuffer.
    auto framebuffer = adopt(offScreen->createFramebuffer());
    auto texture = adopt(offScreen->createTexture());
    offScreen->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    offScreen->activeTexture(GL_TEXTURE3);
    offScreen->bindTexture(GL_TEXTURE_2D, texture.get());
    gl.clear();
    offScreen->setCanvasWidth(64);
    offScreen->setCanvasHeight(32);
    // The width and the height make one drawing buffer, at the next use.
    EXPECT_EQ(offScreen->width(), 64);
    EXPECT_EQ(gl.texts({"glTexImage2D", "glRenderbufferStorage"}), Texts{});
    offScreen->getParameter(GL_VIEWPORT);
    EXPECT_EQ(gl.texts({"glTexImage2D", "glRenderbufferStorage"}),
              (Texts{"glTexImage2D(3553, 0, 6408, 64, 32, 0, 6408, 5121, 0)",
                     "glRenderbufferStorage(36161, 35056, 64, 32)"}));
    const GLStateCache* cache = offScreen->glContext()->stateCache();
    EXPECT_EQ(cache->framebuffer, framebuffer->name());
    EXPECT_EQ(cache->texture, texture->name());
    EXPECT_EQ(cache->boundTexture(3, GL_TEXTURE_2D), texture.get());
    EXPECT_EQ(offScreen->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A canvas larger than the GL's textures gets a drawing buffer of the largest size (4096 on
// the recording GL), so copies of it stay bounded; a size below 1 is 1.
TEST_F(WebGLTest, DrawingBufferIsClampedToTheGLsLimits) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto onScreen = adopt(WebGLRenderingContext::create(true));
    auto offScreen = adopt(WebGLRenderingContext::create(false));
    offScreen->clear(0);
    onScreen->setCanvasWidth(100000);
    onScreen->setCanvasHeight(-5);
    EXPECT_EQ(onScreen->width(), 4096);
    EXPECT_EQ(onScreen->height(), 1);
    gl.clear();
    offScreen->setCanvasWidth(1 << 30);
    offScreen->setCanvasHeight(4097);
    offScreen->getParameter(GL_VIEWPORT);
    ASSERT_FALSE(gl.texts({"glTexImage2D"}).empty());
    EXPECT_EQ(gl.texts({"glTexImage2D"}).back(), "glTexImage2D(3553, 0, 6408, 4096, 4096, 0, 6408, 5121, 0)");
}

// Framebuffer names belong to the GL context that made them (framebuffers are not shared
// between GL contexts): a context's framebuffer that goes away while another GL context is
// current (its script object collected in the middle of the other's work) is deleted when
// its own GL context is current again, and not at all once that one is gone.
TEST_F(WebGLTest, AFramebufferIsDeletedInTheGLContextThatMadeIt) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    auto screen = adopt(WebGLRenderingContext::create(true));
    screen->clear(GL_COLOR_BUFFER_BIT);
    auto a = adopt(WebGLRenderingContext::create(false));
    auto b = adopt(WebGLRenderingContext::create(false));
    auto made = adopt(a->createFramebuffer());
    b->clear(GL_COLOR_BUFFER_BIT);
    ASSERT_NE(a->glContext(), b->glContext());

    gl.clear();
    made = {};
    b->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl.count("glDeleteFramebuffers"), 0) << "not in b's GL context";
    a->clear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(gl.count("glDeleteFramebuffers"), 1);
    EXPECT_EQ(gl.texts({"glFinish", "glDeleteFramebuffers"}).front(), "glFinish()") << "after leaving b's";

    // One made by a context whose GL context is gone by then is not deleted anywhere.
    made = adopt(a->createFramebuffer());
    a = {};
    gl.clear();
    made = {};
    b->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl.count("glDeleteFramebuffers"), 0);
}

}  // namespace

namespace {

// Past 16 live contexts of the script, the least recently used one is lost: its GL context,
// drawing buffer and the GL objects it made are given back, and nothing reaches the GL from it
// any more; a context the page keeps using stays.
TEST_F(WebGLTest, PastSixteenLiveContextsTheLeastRecentlyUsedIsLost) {
    RecordingGL gl;
    GLContextIOS main;
    WebGLHost::setMainContext(&main);
    std::vector<ObjectRef<WebGLRenderingContext>> contexts;
    auto make = [&] {
        contexts.push_back(adopt(WebGLRenderingContext::create(false)));
        WebGLRenderingContext::madeForScript(contexts.back().get());
        contexts.back()->clear(GL_COLOR_BUFFER_BIT);
    };
    make();
    make();
    auto texture = adopt(contexts[1]->createTexture());
    ASSERT_NE(texture->name(), 0u);
    for (int i = 2; i < 16; ++i) make();
    contexts[0]->clear(GL_COLOR_BUFFER_BIT);  // the first is used again: the second is the oldest
    for (const auto& c : contexts) EXPECT_FALSE(c->isContextLost());

    gl.clear();
    make();
    EXPECT_FALSE(contexts[0]->isContextLost());
    ASSERT_TRUE(contexts[1]->isContextLost());
    EXPECT_EQ(contexts[1]->glContext(), nullptr);
    EXPECT_EQ(texture->name(), 0u);
    EXPECT_EQ(gl.count("glDeleteTextures"), 2);  // its texture and its backing texture
    EXPECT_EQ(contexts[1]->getError(), 0x9242u);
    EXPECT_EQ(contexts[1]->getError(), static_cast<GLenum>(GL_NO_ERROR));

    gl.clear();
    contexts[1]->clear(GL_COLOR_BUFFER_BIT);
    contexts[1]->bindTexture(GL_TEXTURE_2D, texture.get());
    EXPECT_EQ(contexts[1]->createBuffer(), nullptr);
    contexts[1]->setCanvasWidth(300);
    EXPECT_EQ(gl.calls().size(), 0u);
    // Its end is quiet too.
    contexts.erase(contexts.begin() + 1);
    EXPECT_EQ(gl.count("glDeleteTextures"), 0);
    // A live context that goes away (its canvas was collected) takes the GL objects it made
    // along, though the page may still hold them.
    auto kept = adopt(contexts[1]->createTexture());
    gl.clear();
    contexts.erase(contexts.begin() + 1);
    EXPECT_EQ(kept->name(), 0u);
    EXPECT_EQ(gl.count("glDeleteTextures"), 2);  // it and the backing texture
    contexts.clear();
}

}  // namespace
