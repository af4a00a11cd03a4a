#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"

namespace {

using gl::EAGLContext;
using gltest::near;

std::shared_ptr<EAGLContext> makeContext(const std::shared_ptr<gl::EAGLSharegroup>& group = nullptr) {
    return EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2, group);
}

// A 1×1 texture of one colour, made in the current context.
GLuint makeTexture(std::uint32_t rgba) {
    std::uint8_t pixel[4] = {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8),
                             std::uint8_t(rgba)};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glFinish();
    return texture;
}

// Reads the texture's pixel through a framebuffer of the current context; 0 when the
// texture does not exist there.
std::uint32_t readTexture(GLuint texture) {
    if (!glIsTexture(texture)) return 0;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::uint8_t p[4] = {};
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// An overlay that paints GL's bottom-left 2 x 2 pixels red.
struct RedCorner : gl::LayerOverlay {
    bool shown = true;
    int draws = 0;
    gl::PresentTarget target;
    bool visible() const override { return shown; }
    void drawOver(const gl::PresentTarget& t) override {
        ++draws;
        target = t;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 2, 2);
        gltest::clearTo(1, 0, 0, 1);
        glDisable(GL_SCISSOR_TEST);
    }
};

class EAGLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!makeContext()) GTEST_SKIP() << "no EGL OpenGL ES 2 context here";
    }
    void TearDown() override { EAGLContext::setCurrentContext(nullptr); }
};

TEST_F(EAGLContextTest, ClearColourReadsBackAfterPresentTopRowFirst) {
    gltest::ViewTarget view;
    ASSERT_TRUE(view.make(10, 5, 2));
    ASSERT_EQ(view.drawable.width(), 20);
    ASSERT_EQ(view.drawable.height(), 10);
    gltest::clearTo(0.2f, 0.4f, 0.6f, 1.0f);
    // The top half in GL's bottom-up rows: rows 5..9.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 5, 20, 5);
    gltest::clearTo(1, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);

    ASSERT_TRUE(view.drawable.present(*view.context));
    gl::Frame frame = view.sink->lastFrame();
    ASSERT_EQ(frame.width, 20);
    ASSERT_EQ(frame.height, 10);
    EXPECT_EQ(frame.index, 1u);
    EXPECT_TRUE(near(frame.pixel(3, 0), 0xff0000ff)) << std::hex << frame.pixel(3, 0);
    EXPECT_TRUE(near(frame.pixel(19, 4), 0xff0000ff));
    EXPECT_TRUE(near(frame.pixel(0, 5), 0x336699ff)) << std::hex << frame.pixel(0, 5);
    EXPECT_TRUE(near(frame.pixel(19, 9), 0x336699ff));
}

TEST_F(EAGLContextTest, PresentLeavesTheCallersBindingsAndReachesOnlyItsLayer) {
    gltest::ViewTarget view;
    ASSERT_TRUE(view.make(4, 4, 1));
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glBindRenderbuffer(GL_RENDERBUFFER, view.drawable.colorRenderbuffer());
    ASSERT_TRUE(view.context->presentRenderbuffer(GL_RENDERBUFFER));

    GLint framebuffer = 0, alignment = 0, renderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    EXPECT_EQ(GLuint(framebuffer), other);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(GLuint(renderbuffer), view.drawable.colorRenderbuffer());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(view.layer->presentCount(), 1u);
    glDeleteFramebuffers(1, &other);
}

// What a layer's overlay draws goes over the picture sent to the sink, never into the
// renderbuffer: a later present without it shows the renderbuffer as drawn. A sink that
// wants no pixels gets the frame's size alone, with nothing read back or drawn.
TEST_F(EAGLContextTest, OverlayGoesOverThePresentedPictureOnly) {
    gltest::ViewTarget view;
    ASSERT_TRUE(view.make(8, 4, 1));
    auto overlay = std::make_shared<RedCorner>();
    view.layer->setOverlay(overlay);
    gltest::clearTo(0, 0, 1, 1);
    ASSERT_TRUE(view.drawable.present(*view.context));
    gl::Frame frame = view.sink->lastFrame();
    EXPECT_EQ(overlay->target.width, 8);
    EXPECT_EQ(overlay->target.layerHeight, 4);
    EXPECT_TRUE(near(frame.pixel(0, 3), 0xff0000ff));  // GL's bottom-left corner: the frame's last rows
    EXPECT_TRUE(near(frame.pixel(7, 0), 0x0000ffff));

    overlay->shown = false;
    ASSERT_TRUE(view.drawable.present(*view.context));
    EXPECT_TRUE(near(view.sink->lastFrame().pixel(0, 3), 0x0000ffff));
    EXPECT_EQ(overlay->draws, 1);

    struct Blind : gl::FrameSink {
        gl::Frame last;
        void presentFrame(const gl::Frame& f) override { last = f; }
        bool wantsPixels() const override { return false; }
    };
    auto blind = std::make_shared<Blind>();
    view.layer->setFrameSink(blind);
    overlay->shown = true;
    ASSERT_TRUE(view.drawable.present(*view.context));
    EXPECT_EQ(blind->last.width, 8);
    EXPECT_TRUE(blind->last.rgba.empty());
    EXPECT_EQ(overlay->draws, 1);
    EXPECT_EQ(view.layer->presentCount(), 3u);
}

// A sink that asks for the layer's own picture gets it beside the picture with the overlay
// over it; a frame with nothing over it is the layer's own picture and comes alone.
TEST_F(EAGLContextTest, ASinkGetsTheLayersOwnPictureUnderItsOverlay) {
    struct LayerSink : gl::FrameSink {
        gl::Frame last;
        void presentFrame(const gl::Frame& f) override { last = f; }
        bool wantsLayerPixels() const override { return true; }
    };
    gltest::ViewTarget view;
    ASSERT_TRUE(view.make(8, 4, 1));
    auto overlay = std::make_shared<RedCorner>();
    auto sink = std::make_shared<LayerSink>();
    view.layer->setOverlay(overlay);
    view.layer->setFrameSink(sink);
    gltest::clearTo(0, 0, 1, 1);
    ASSERT_TRUE(view.drawable.present(*view.context));
    gl::Frame own{8, 4, sink->last.layerRgba};
    EXPECT_TRUE(near(sink->last.pixel(0, 3), 0xff0000ff));
    EXPECT_TRUE(near(own.pixel(0, 3), 0x0000ffff)) << std::hex << own.pixel(0, 3);
    EXPECT_TRUE(near(own.pixel(7, 0), 0x0000ffff));

    overlay->shown = false;
    ASSERT_TRUE(view.drawable.present(*view.context));
    EXPECT_TRUE(sink->last.layerRgba.empty());
    EXPECT_TRUE(near(sink->last.pixel(0, 3), 0x0000ffff));
}

TEST_F(EAGLContextTest, OpaqueLayerShowsFullAlpha) {
    struct Case {
        bool opaque;
        std::uint32_t expected;
    } cases[] = {{true, 0x000000ff}, {false, 0x00000000}};
    for (const Case& c : cases) {
        gltest::ViewTarget view;
        ASSERT_TRUE(view.make(2, 2, 1));
        view.layer->setOpaque(c.opaque);
        gltest::clearTo(0, 0, 0, 0);
        ASSERT_TRUE(view.drawable.present(*view.context));
        EXPECT_EQ(view.sink->lastFrame().pixel(1, 1), c.expected) << "opaque " << c.opaque;
    }
}

TEST_F(EAGLContextTest, RelayoutRenewsStorageAtTheNewPixelSize) {
    gltest::ViewTarget view;
    ASSERT_TRUE(view.make(8, 4, 1));
    view.layer->setBounds(3.9, 6.2);
    view.layer->setContentsScale(2);
    ASSERT_TRUE(view.drawable.update(*view.context, view.layer));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gltest::clearTo(0, 1, 0, 1);
    ASSERT_TRUE(view.drawable.present(*view.context));
    gl::Frame frame = view.sink->lastFrame();
    EXPECT_EQ(frame.width, 7);
    EXPECT_EQ(frame.height, 12);
    EXPECT_TRUE(near(frame.pixel(6, 11), 0x00ff00ff));
}

TEST_F(EAGLContextTest, DepthAndStencilWorkOnTheViewFramebuffer) {
    gltest::ViewTarget view;
    ASSERT_TRUE(view.make(4, 4, 1));
    EXPECT_EQ(view.drawable.packedDepthStencil(), view.context->hasExtension("GL_OES_packed_depth_stencil"));
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(stencilBits, 8);
}

TEST_F(EAGLContextTest, ExtensionChecksTheDrawableReliesOn) {
    auto context = makeContext();
    ASSERT_TRUE(context);
    // Answered without being current, and leaving no context current behind.
    EXPECT_TRUE(context->hasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_TRUE(context->hasExtension("GL_OES_packed_depth_stencil"));
    EXPECT_FALSE(context->hasExtension("GL_EXT_discard"));
    EXPECT_FALSE(context->hasExtension(""));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
}

TEST_F(EAGLContextTest, TextureOfOneContextIsVisibleInItsSharegroupOnly) {
    auto first = makeContext();
    auto second = makeContext(first->sharegroup());
    auto stranger = makeContext();
    ASSERT_TRUE(first && second && stranger);
    EXPECT_EQ(first->sharegroup(), second->sharegroup());
    EXPECT_NE(first->sharegroup(), stranger->sharegroup());

    ASSERT_TRUE(EAGLContext::setCurrentContext(first));
    GLuint texture = makeTexture(0x11cc22ff);
    ASSERT_TRUE(EAGLContext::setCurrentContext(second));
    EXPECT_TRUE(near(readTexture(texture), 0x11cc22ff));
    ASSERT_TRUE(EAGLContext::setCurrentContext(stranger));
    EXPECT_FALSE(glIsTexture(texture));

    // The group outlives the context that made it: a later member still sees the texture.
    EAGLContext::setCurrentContext(nullptr);
    auto group = first->sharegroup();
    first.reset();
    second.reset();
    auto third = makeContext(group);
    ASSERT_TRUE(third);
    ASSERT_TRUE(EAGLContext::setCurrentContext(third));
    EXPECT_TRUE(near(readTexture(texture), 0x11cc22ff));
}

TEST_F(EAGLContextTest, MakeCurrentNoneThenCurrentRestoresTheContextAndItsState) {
    auto a = makeContext();
    auto b = makeContext();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(EAGLContext::setCurrentContext(a));
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    ASSERT_TRUE(EAGLContext::setCurrentContext(b));
    glClearColor(1, 0, 0, 0);

    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);

    ASSERT_TRUE(EAGLContext::setCurrentContext(a));
    EXPECT_EQ(EAGLContext::currentContext(), a);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.25f);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
}

TEST_F(EAGLContextTest, CurrentContextIsKeptAliveUntilReplaced) {
    auto context = makeContext();
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    std::weak_ptr<EAGLContext> weak = context;
    context.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EAGLContext::setCurrentContext(nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(EAGLContextTest, RefusedRequests) {
    EXPECT_EQ(EAGLContext::create(1), nullptr);
    EXPECT_EQ(EAGLContext::create(3), nullptr);

    auto context = makeContext();
    auto layer = gl::CAEAGLLayer::create();
    layer->setBounds(4, 4);
    // Not current.
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));

    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    // No renderbuffer bound.
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Wrong target, no layer, a layer without size.
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_FRAMEBUFFER, layer));
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    auto empty = gl::CAEAGLLayer::create();
    empty->setBounds(0, 10);
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, empty));
    // A renderbuffer with storage of its own has no layer to show in.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));

    // A layer that went away takes its presents with it.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    layer.reset();
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
    glDeleteRenderbuffers(1, &renderbuffer);
}

}  // namespace
