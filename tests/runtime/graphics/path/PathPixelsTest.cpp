// The path renderer drawing on Mesa through a headless context: pixels read back from a
// framebuffer with a colour texture and a stencil renderbuffer.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gl/EAGLContext.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/path/GLPathBackend.h"
#include "runtime/graphics/path/PathRenderer.h"

namespace {

using nimbo::PathRenderer;

constexpr int kSize = 64;
constexpr std::uint32_t kRed = 0xff0000ffu, kBlue = 0x0000ffffu, kGreen = 0x00ff00ffu;

class PathPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
        ASSERT_TRUE(context_ && gl::EAGLContext::setCurrentContext(context_));
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &stencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize, kSize);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        make(false);
    }

    void TearDown() override {
        renderer_.reset();
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &stencil_);
        glDeleteTextures(1, &colour_);
        gl::EAGLContext::setCurrentContext(nullptr);
    }

    void make(bool onScreen) {
        onScreen_ = onScreen;
        renderer_ = PathRenderer::create(onScreen, framebuffer_, stencil_);
        ASSERT_TRUE(renderer_);
        renderer_->beginFrame(kSize, kSize);
    }

    // The pixel at canvas coordinates as 0xRRGGBBAA.
    std::uint32_t pixel(int x, int y) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        unsigned char p[4] = {};
        int row = onScreen_ ? kSize - 1 - y : y;
        glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }

    // A concave outline, which takes the stencil fill: a square from (32, 32) to (60, 60)
    // with a notch up to (46, 40) from its bottom edge.
    void notchedOutline() {
        renderer_->beginPath();
        renderer_->moveTo(32, 32);
        renderer_->lineTo(60, 32);
        renderer_->lineTo(60, 60);
        renderer_->lineTo(46, 40);
        renderer_->lineTo(32, 60);
        renderer_->closePath();
    }

    // A 1 × 1 texture of opaque green, sampled without filtering.
    static GLuint greenTexture() {
        GLuint green;
        glGenTextures(1, &green);
        glBindTexture(GL_TEXTURE_2D, green);
        const unsigned char px[4] = {0, 255, 0, 255};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return green;
    }

    static bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
        for (int shift = 0; shift < 32; shift += 8) {
            int a = (actual >> shift) & 0xff, e = (expected >> shift) & 0xff;
            if (std::abs(a - e) > tolerance) return false;
        }
        return true;
    }

    void expectPixel(int x, int y, std::uint32_t expected, int tolerance = 3) {
        std::uint32_t actual = pixel(x, y);
        EXPECT_TRUE(near(actual, expected, tolerance))
            << "at " << x << "," << y << std::hex << ": 0x" << actual << ", expected 0x" << expected;
    }

    std::shared_ptr<gl::EAGLContext> context_;
    GLuint colour_ = 0, stencil_ = 0, framebuffer_ = 0;
    bool onScreen_ = false;
    std::unique_ptr<PathRenderer> renderer_;
};

TEST_F(PathPixelsTest, FillsAndStrokesOnBothOrientations) {
    for (bool onScreen : {false, true}) {
        make(onScreen);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->setFillColour(kRed);
        renderer_->fillRect(8, 4, 16, 8);
        renderer_->setFillColour(kBlue);
        notchedOutline();
        renderer_->fill();
        renderer_->setStrokeColour(kGreen);
        renderer_->setStrokeWidth(4);
        renderer_->beginPath();
        renderer_->moveTo(4, 50);
        renderer_->lineTo(28, 50);
        renderer_->stroke();
        renderer_->endFrame(false);
        expectPixel(16, 8, kRed);
        expectPixel(4, 8, 0);
        expectPixel(16, 2, 0);
        expectPixel(35, 35, kBlue);
        expectPixel(46, 50, 0);  // the notch
        expectPixel(16, 50, kGreen);
        expectPixel(16, 46, 0);
    }
}

// A stroke that crosses itself covers the crossing once: a translucent one composites
// there as on the rest of its body, an opaque one (drawn in one pass) shows its colour.
TEST_F(PathPixelsTest, StrokesCoverTheirCrossingsOnce) {
    for (std::uint32_t colour : {0xff000080u, kRed}) {
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->beginFrame(kSize, kSize);
        renderer_->setStrokeColour(colour);
        renderer_->setStrokeWidth(6);
        renderer_->beginPath();
        renderer_->moveTo(8, 32);
        renderer_->lineTo(56, 32);
        renderer_->lineTo(56, 56);
        renderer_->lineTo(32, 56);
        renderer_->lineTo(32, 8);
        renderer_->stroke();
        renderer_->endFrame(false);
        const std::uint32_t body = colour == kRed ? kRed : 0x80000080u;
        expectPixel(16, 32, body);
        expectPixel(32, 32, body);  // the crossing
        expectPixel(32, 44, body);
        expectPixel(20, 20, 0);
    }
}

// A whole circle's stroke lies on the true circle: each pixel's coverage is that of the
// band within half the line width of the circle, measured by sampling the pixel, under
// transforms that keep circles circles, translucent (each pixel drawn once), and for
// circles larger than the target.
TEST_F(PathPixelsTest, CircleStrokesFollowTheTrueCircle) {
    struct Case {
        const char* name;
        float transform[6];
        float cx, cy, r, width;  // in path units
        std::uint32_t colour;
        int form;  // 0 the arc alone, 1 after a move to its start and closed, 2 anticlockwise from 1 radian
    };
    const Case cases[] = {
        {"small", {1, 0, 0, 1, 0, 0}, 32, 32, 9, 2, kRed, 0},
        {"wide and translucent", {1, 0, 0, 1, 0, 0}, 30, 33, 20, 7, 0xff000080u, 0},
        {"scaled by two", {2, 0, 0, 2, 0, 0}, 16, 16, 10, 1.5f, kRed, 0},
        {"mirrored and turned", {0, -1, -1, 0, 64, 64}, 30, 34, 15, 2, 0xff0000c0u, 2},
        {"larger than the target", {1, 0, 0, 1, 0, 0}, 32, 32, 40, 4, kRed, 0},
        {"moved to its start and closed", {1, 0, 0, 1, 0, 0}, 33.5f, 31, 12.5f, 3, kRed, 1},
    };
    constexpr float kTwoPi = 6.28318530717958647692f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->beginFrame(kSize, kSize);
        const float* t = c.transform;
        renderer_->setTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
        renderer_->setStrokeColour(c.colour);
        renderer_->setStrokeWidth(c.width);
        renderer_->beginPath();
        if (c.form == 1) renderer_->moveTo(c.cx + c.r, c.cy);
        if (c.form == 2)
            renderer_->arc(true, c.cx, c.cy, c.r, 1.0f, 1.0f - kTwoPi);
        else
            renderer_->arc(false, c.cx, c.cy, c.r, 0, kTwoPi);
        if (c.form == 1) renderer_->closePath();
        renderer_->stroke();
        renderer_->endFrame(false);

        std::vector<unsigned char> pixels(kSize * kSize * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const float scale = std::sqrt(t[0] * t[0] + t[1] * t[1]);
        const float cx = t[0] * c.cx + t[2] * c.cy + t[4], cy = t[1] * c.cx + t[3] * c.cy + t[5];
        const float r = c.r * scale, half = c.width * scale / 2;
        const float alpha = static_cast<float>(c.colour & 0xff) / 255.0f;
        double ink = 0, expectedInk = 0;
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                int inside = 0;
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i) {
                        const float d = std::hypot(x + (i + 0.5f) / 8 - cx, y + (j + 0.5f) / 8 - cy);
                        inside += std::fabs(d - r) <= half;
                    }
                const float expected = alpha * 255.0f * static_cast<float>(inside) / 64.0f;
                const unsigned char* p = &pixels[(y * kSize + x) * 4];
                ink += p[3];
                expectedInk += expected;
                if ((std::fabs(p[3] - expected) > 26 * alpha + 2 || std::abs(p[0] - p[3]) > 2 || p[1] || p[2]) &&
                    ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": red " << int(p[0]) << " alpha " << int(p[3])
                                  << ", expected alpha " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_NEAR(ink, expectedInk, expectedInk * 0.03);
    }
}

// A circle's stroke touches only the pixels of its band, as the renderer's other draws do,
// also under a blending that would change a pixel with a transparent colour.
TEST_F(PathPixelsTest, CircleStrokesLeaveThePixelsBesideTheirBand) {
    renderer_->setFillColour(kBlue);
    renderer_->fillRect(0, 0, kSize, kSize);
    renderer_->setComposite(nimbo::CompositeState::copy());
    renderer_->setStrokeColour(kRed);
    renderer_->setStrokeWidth(4);
    renderer_->beginPath();
    renderer_->arc(false, 32, 32, 20, 0, 6.2831853f);
    renderer_->stroke();
    renderer_->endFrame(false);
    expectPixel(12, 32, kRed);
    expectPixel(32, 32, kBlue);  // the centre
    expectPixel(14, 14, kBlue);  // a corner of the circle's square
}

// A target whose stencil another drawer left full is cleared before the stencil fill that
// needs it, when the renderer is told; the picture is the one of a clean stencil.
TEST_F(PathPixelsTest, ADirtyStencilIsClearedForTheFillsThatNeedIt) {
    auto draw = [&](bool dirty) {
        glClearStencil(dirty ? 0x5a : 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearStencil(0);
        renderer_->beginFrame(kSize, kSize);
        if (dirty) renderer_->markStencilDirty();
        renderer_->setFillColour(kGreen);
        renderer_->fillRect(0, 0, 16, 16);
        renderer_->endFrame(false);  // a flush without a stencil fill leaves it dirty
        renderer_->beginFrame(kSize, kSize);
        renderer_->setFillColour(kBlue);
        notchedOutline();
        renderer_->fill();
        renderer_->endFrame(false);
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const std::vector<unsigned char> clean = draw(false), dirty = draw(true);
    EXPECT_TRUE(clean == dirty);
    expectPixel(35, 35, kBlue);
    expectPixel(46, 50, 0);
}

// Rectangles of many colours draw as one, each over the ones before it: a translucent one
// composites over the overlap, an opaque one hides the earlier ones' edges.
TEST_F(PathPixelsTest, ColourFillsDrawInTheirOrder) {
    renderer_->setFillColour(kRed);
    renderer_->fillRect(4.5f, 4.5f, 20, 20);
    renderer_->setFillColour(0x0000ff80u);
    renderer_->fillRect(14, 14, 20, 20);
    renderer_->setFillColour(kGreen);
    renderer_->fillRect(40, 4, 20, 20);
    renderer_->setFillColour(kBlue);
    renderer_->fillRect(30, 10.5f, 20, 6);
    renderer_->endFrame(false);
    expectPixel(8, 8, kRed);
    expectPixel(18, 18, 0x7f0080ffu);  // half blue over red
    expectPixel(30, 30, 0x00008080u);  // premultiplied
    expectPixel(40, 13, kBlue);        // over the green rectangle's edge
    expectPixel(45, 13, kBlue);
    expectPixel(45, 20, kGreen);
}

// Rectangles on whole pixels drop their antialiased fringe when a unit is a pixel: the
// picture stays the same to the last bit of every pixel's colour.
TEST_F(PathPixelsTest, WholePixelRectanglesNeedNoFringe) {
    auto draw = [&](bool unitIsPixel) {
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->beginFrame(kSize, kSize);
        renderer_->setUnitIsPixel(unitIsPixel);
        renderer_->setFillColour(kRed);
        renderer_->fillRect(3, 5, 20, 9);
        renderer_->setFillColour(0x0000ff80u);
        renderer_->fillRect(10, 8, 30, 30);
        renderer_->clearRect(12, 12, 4, 4);
        renderer_->save();
        renderer_->translate(40, 40);
        renderer_->rotate(static_cast<float>(M_PI / 2));
        renderer_->setFillColour(kGreen);
        renderer_->fillRect(2, 2, 10, 6);  // turned a quarter: still on whole pixels
        renderer_->restore();
        renderer_->fillRect(50.5f, 2, 8, 8);  // half a pixel off: keeps its fringe
        renderer_->setFillColour(kBlue);
        renderer_->fillRect(60, 50, -8, 6);  // drawn the other way round
        renderer_->save();
        renderer_->translate(64, 0);
        renderer_->scale(-1, 1);
        renderer_->fillRect(2, 58, 6, 4);  // mirrored
        renderer_->restore();
        renderer_->endFrame(false);
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const std::vector<unsigned char> fringed = draw(false), exact = draw(true);
    int differing = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        if (std::abs(int(exact[i]) - int(fringed[i])) > 1) ++differing;
    EXPECT_EQ(differing, 0);
    expectPixel(3, 5, kRed);
    expectPixel(2, 5, 0);
    expectPixel(13, 13, 0);
    expectPixel(33, 43, kGreen);
    expectPixel(50, 5, 0x00004040u);  // the half-covered column, premultiplied
    expectPixel(52, 50, kBlue);
    expectPixel(51, 50, 0);
    expectPixel(61, 61, kBlue);
    expectPixel(55, 61, 0);
}

// An opaque fill of the whole view replaces everything drawn before it, inside the viewport
// alone, and leaves the context's clear colour; under a clip it paints only the clip's inside.
TEST_F(PathPixelsTest, AFillOfTheWholeViewReplacesTheViewportAlone) {
    constexpr std::uint32_t kYellow = 0xffff00ffu;
    // The context's state cache is new: it has seen no scissor box yet.
    nimbo::GLStateCache cache;
    nimbo::GLStateCache::bind(&cache, false);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    nimbo::GLCalls::glClearColor(0.25f, 0.5f, 0.75f, 1);
    glViewport(8, 8, 48, 48);
    GLint scissorBefore[4] = {}, scissorAfter[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBefore);
    renderer_->beginFrame(48, 48);
    renderer_->setUnitIsPixel(true);
    renderer_->setFillColour(kRed);
    renderer_->fillRect(4, 4, 10, 10);
    renderer_->setFillColour(kBlue);
    renderer_->fillRect(0, 0, 48, 48);
    renderer_->setFillColour(kRed);
    renderer_->fillRect(20, 20, 4, 4);
    renderer_->endFrame(false);
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_EQ(std::vector<GLfloat>(clearColour, clearColour + 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The scissor box is given back too, though no scissor call was seen before the frame.
    glGetIntegerv(GL_SCISSOR_BOX, scissorAfter);
    EXPECT_EQ(std::vector<GLint>(scissorAfter, scissorAfter + 4), std::vector<GLint>(scissorBefore, scissorBefore + 4));

    renderer_->beginFrame(48, 48);
    renderer_->setUnitIsPixel(true);
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(30, 30, 8, 8);
    renderer_->clip();
    renderer_->setFillColour(kYellow);
    renderer_->fillRect(0, 0, 48, 48);
    renderer_->restore();
    renderer_->endFrame(false);
    // The pixels in framebuffer places: the viewport starts at (8, 8).
    expectPixel(8 + 5, 8 + 5, kBlue);
    expectPixel(8 + 21, 8 + 21, kRed);
    expectPixel(8 + 33, 8 + 33, kYellow);
    expectPixel(8 + 45, 8 + 45, kBlue);
    expectPixel(8, 8, kBlue);
    expectPixel(7, 7, kGreen);
    expectPixel(60, 30, kGreen);
    expectPixel(30, 60, kGreen);
}

TEST_F(PathPixelsTest, FlipYTurnsThePicture) {
    renderer_->setFillColour(kRed);
    renderer_->fillRect(0, 0, kSize, 10);
    renderer_->endFrame(true);
    expectPixel(5, kSize - 5, kRed);
    expectPixel(5, 5, 0);
}

TEST_F(PathPixelsTest, ClipsCompositeThroughTheirPath) {
    renderer_->setFillColour(kBlue);
    renderer_->fillRect(0, 0, kSize, kSize);
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(16, 16, 16, 16);
    renderer_->clip();
    renderer_->setFillColour(kRed);
    renderer_->fillRect(0, 0, kSize, kSize);
    renderer_->restore();
    // After the restore drawing reaches the target directly.
    renderer_->setFillColour(kGreen);
    renderer_->fillRect(40, 40, 8, 8);
    renderer_->endFrame(false);
    expectPixel(24, 24, kRed);
    expectPixel(8, 8, kBlue);   // drawn before the clip, outside it: untouched
    expectPixel(36, 24, kBlue);
    expectPixel(44, 44, kGreen);
}

TEST_F(PathPixelsTest, InnerSaveAndRestoreKeepTheClip) {
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(0, 0, 32, 32);
    renderer_->clip();
    renderer_->setFillColour(kRed);
    for (int i = 0; i < 2; ++i) {
        renderer_->save();
        renderer_->translate(static_cast<float>(i * 24), 0);
        renderer_->fillRect(0, 0, 16, 16);
        renderer_->restore();
    }
    renderer_->restore();
    renderer_->endFrame(false);
    expectPixel(8, 8, kRed);
    expectPixel(28, 8, kRed);
    expectPixel(36, 8, 0);  // the second rect is still clipped
}

TEST_F(PathPixelsTest, ClipAndRestoreWithNothingBetween) {
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(0, 0, 8, 8);
    renderer_->clip();
    renderer_->restore();
    renderer_->setFillColour(kRed);
    renderer_->fillRect(20, 20, 10, 10);
    renderer_->endFrame(false);
    expectPixel(25, 25, kRed);
}

TEST_F(PathPixelsTest, NestedClipsIntersect) {
    for (bool onScreen : {false, true}) {
        make(onScreen);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->save();
        renderer_->beginPath();
        renderer_->rect(0, 0, 40, 40);
        renderer_->clip();
        renderer_->save();
        renderer_->beginPath();
        renderer_->rect(20, 20, 40, 40);
        renderer_->clip();
        renderer_->save();
        // The third clip, a ring of two opposite sub-paths, counts its windings.
        renderer_->beginPath();
        renderer_->rect(10, 10, 44, 44);
        renderer_->moveTo(28, 28);
        renderer_->lineTo(36, 28);
        renderer_->lineTo(36, 36);
        renderer_->lineTo(28, 36);
        renderer_->closePath();
        renderer_->clip();
        renderer_->setFillColour(kRed);
        renderer_->fillRect(0, 0, kSize, kSize);
        renderer_->restore();
        // Under the two outer clips again.
        renderer_->setFillColour(kBlue);
        renderer_->fillRect(30, 30, 4, 4);
        renderer_->restore();
        renderer_->restore();
        renderer_->endFrame(false);
        expectPixel(24, 24, kRed);
        expectPixel(50, 50, 0);  // inside the inner clips, outside the first
        expectPixel(10, 10, 0);  // inside the first, outside the second
        expectPixel(32, 32, kBlue);  // the ring's hole, filled after its clip ended
        expectPixel(29, 29, 0);  // the hole outside the blue square
    }
}

// Under a clip, clearRect clears the target where the clip and its rectangle meet: what
// was drawn before the clip too, under nested clips their intersection alone; drawing
// after it goes through the clip again. Pixels put in place (a replacing image) ignore the
// clip.
TEST_F(PathPixelsTest, ClearsUnderAClipEraseTheTargetInsideItAndPutsIgnoreIt) {
    for (bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen);
        make(onScreen);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->setFillColour(kBlue);
        renderer_->fillRect(0, 0, kSize, kSize);
        renderer_->save();
        renderer_->beginPath();
        renderer_->rect(0, 0, 32, kSize);
        renderer_->clip();
        renderer_->setFillColour(kRed);
        renderer_->fillRect(0, 0, kSize, 32);
        renderer_->clearRect(0, 0, 16, 48);
        renderer_->setFillColour(kGreen);
        renderer_->fillRect(8, 40, kSize, 4);
        renderer_->save();
        renderer_->beginPath();
        renderer_->rect(0, 52, kSize, 12);
        renderer_->clip();
        renderer_->clearRect(0, 48, kSize, kSize);
        renderer_->restore();
        auto* put = new nimbo::ImageCommand;
        const float corners[8] = {40, 8, 40, 4, 44, 8, 44, 4};
        std::copy(corners, corners + 8, put->corners);
        put->replace = true;
        const GLuint green = greenTexture();
        put->textureName = green;
        renderer_->image(put);
        renderer_->restore();
        renderer_->endFrame(false);
        expectPixel(8, 8, 0);        // red, then cleared
        expectPixel(8, 36, 0);       // blue under the clip, cleared
        expectPixel(24, 8, kRed);
        expectPixel(48, 8, kBlue);   // outside the clip
        expectPixel(48, 20, kBlue);
        expectPixel(12, 41, kGreen);  // drawn after the clear, inside the clip
        expectPixel(40, 41, kBlue);   // and not outside it
        expectPixel(8, 50, kBlue);    // inside the outer clip, outside the inner one
        expectPixel(8, 56, 0);        // inside both
        expectPixel(48, 56, kBlue);   // inside the inner one alone
        expectPixel(42, 6, kGreen);   // put outside the clip
        glDeleteTextures(1, &green);
    }
}

// A clip stays in force across the flushes of its frame (a read of the picture between two
// drawings) until its restore.
TEST_F(PathPixelsTest, AClipLastsAcrossFlushesUntilItsRestore) {
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(16, 16, 16, 16);
    renderer_->clip();
    renderer_->endFrame(false);
    renderer_->setFillColour(kRed);
    renderer_->fillRect(0, 0, kSize, kSize);
    renderer_->endFrame(false);
    renderer_->setFillColour(kBlue);
    renderer_->fillRect(0, 0, kSize, 24);
    renderer_->restore();
    renderer_->setFillColour(kGreen);
    renderer_->fillRect(48, 48, 8, 8);
    renderer_->endFrame(false);
    expectPixel(20, 28, kRed);
    expectPixel(20, 20, kBlue);
    expectPixel(8, 8, 0);
    expectPixel(40, 40, 0);
    expectPixel(52, 52, kGreen);
}

TEST_F(PathPixelsTest, FrameEndingInsideAClipLeavesClipMode) {
    // A clip left pushed with nothing drawn under it.
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(0, 0, 8, 8);
    renderer_->clip();
    renderer_->endFrame(false);
    renderer_->beginFrame(kSize, kSize);
    renderer_->setFillColour(kBlue);
    renderer_->fillRect(40, 40, 8, 8);
    renderer_->endFrame(false);
    expectPixel(44, 44, kBlue);

    // And one with drawing under it.
    renderer_->beginFrame(kSize, kSize);
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(0, 0, 8, 8);
    renderer_->clip();
    renderer_->setFillColour(kRed);
    renderer_->fillRect(0, 0, kSize, kSize);
    renderer_->endFrame(false);
    expectPixel(4, 4, kRed);
    expectPixel(20, 20, 0);

    renderer_->beginFrame(kSize, kSize);
    renderer_->setFillColour(kGreen);
    renderer_->fillRect(16, 16, 16, 16);
    renderer_->endFrame(false);
    expectPixel(20, 20, kGreen);
}

TEST_F(PathPixelsTest, LinearGradientsAlongEitherAxis) {
    const float header[2][4] = {{0, 0, 0, kSize}, {0, 0, kSize, 0}};
    for (int axis = 0; axis < 2; ++axis) {
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->beginFrame(kSize, kSize);
        std::vector<std::uint32_t> words(8);
        std::memcpy(words.data(), header[axis], sizeof header[axis]);
        float zero = 0, one = 1;
        std::memcpy(&words[4], &zero, 4);
        words[5] = 0x000000ffu;
        std::memcpy(&words[6], &one, 4);
        words[7] = 0xffffffffu;
        renderer_->setGradient(0, static_cast<int>(words.size() * 4), words.data());
        renderer_->fillRect(0, 0, kSize, kSize);
        renderer_->endFrame(false);
        for (int i : {8, 32, 56}) {
            int x = axis == 1 ? i : 20, y = axis == 0 ? i : 20;
            std::uint32_t p = pixel(x, y);
            int expected = static_cast<int>((i + 0.5f) / kSize * 255.0f);
            EXPECT_NEAR(static_cast<int>(p >> 24), expected, 6) << "axis " << axis << " at " << i;
            EXPECT_EQ(p & 0xff, 0xffu);
        }
    }
}

TEST_F(PathPixelsTest, RadialGradient) {
    std::vector<std::uint32_t> words(10);
    const float header[6] = {32, 32, 0, 32, 32, 32};
    std::memcpy(words.data(), header, sizeof header);
    float zero = 0, one = 1;
    std::memcpy(&words[6], &zero, 4);
    words[7] = kRed;
    std::memcpy(&words[8], &one, 4);
    words[9] = kBlue;
    renderer_->setGradient(1, 40, words.data());
    renderer_->fillRect(0, 0, kSize, kSize);
    renderer_->endFrame(false);
    expectPixel(32, 32, kRed, 12);
    expectPixel(2, 2, kBlue);
}

TEST_F(PathPixelsTest, LargePathsAndFlushesBeyondSixteenBitIndices) {
    // A square whose top edge zigzags through 100,000 points: its fan alone needs more
    // vertices than 16-bit indices reach.
    renderer_->setFillColour(kRed);
    renderer_->beginPath();
    const int points = 100000;
    for (int i = 0; i < points; ++i) {
        float x = 2 + 60.0f * i / points, y = 2.0f + (i % 2);
        if (i == 0)
            renderer_->moveTo(x, y);
        else
            renderer_->lineTo(x, y);
    }
    renderer_->lineTo(62, 62);
    renderer_->lineTo(2, 62);
    renderer_->closePath();
    renderer_->fill();
    renderer_->endFrame(false);
    for (int x : {8, 32, 56}) expectPixel(x, 20, kRed);
    expectPixel(8, 60, kRed);
    expectPixel(32, 63, 0);

    // Thousands of small rects merged into one call, past 65,536 vertices in all.
    glClear(GL_COLOR_BUFFER_BIT);
    renderer_->beginFrame(kSize, kSize);
    renderer_->setFillColour(kBlue);
    for (int i = 0; i < 4000; ++i) renderer_->fillRect(static_cast<float>(i % 8), 60.0f, 1, 2);
    renderer_->fillRect(40, 40, 8, 8);
    renderer_->endFrame(false);
    expectPixel(4, 61, kBlue);
    expectPixel(44, 44, kBlue);
}

// A text command whose picture is a white square from a texture of its own.
struct SquareText : nimbo::TextCommand {
    float x, y, size;
    GLuint tex = 0;
    SquareText(float x, float y, float size) : x(x), y(y), size(size) {}
    ~SquareText() override { glDeleteTextures(1, &tex); }
    bool prepare(nimbo::TexturedQuad& quad) override {
        const unsigned char white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        const float corners[8] = {x, y + size, x, y, x + size, y + size, x + size, y};
        std::copy(corners, corners + 8, quad.corners);
        quad.texture = tex;
        return true;
    }
};

TEST_F(PathPixelsTest, TextAndImagesDrawInOrderAndClip) {
    const GLuint green = greenTexture();

    auto* image = new nimbo::ImageCommand;
    const float corners[8] = {0, 16, 0, 0, 16, 16, 16, 0};
    std::copy(corners, corners + 8, image->corners);
    image->textureName = green;
    renderer_->image(image);
    renderer_->setFillColour(kRed);
    renderer_->fillRect(8, 8, 4, 4);  // over the image
    renderer_->save();
    renderer_->beginPath();
    renderer_->rect(32, 32, 8, 32);
    renderer_->clip();
    renderer_->text(new SquareText(28, 32, 20));
    renderer_->restore();
    renderer_->endFrame(false);
    expectPixel(4, 4, kGreen);
    expectPixel(10, 10, kRed);
    expectPixel(36, 40, 0xffffffffu);
    expectPixel(30, 40, 0);  // text outside the clip
    expectPixel(44, 40, 0);
    glDeleteTextures(1, &green);
}

// Texels that fall one to one on whole pixels are drawn as they are; an image between
// pixels is still filtered, and the texture keeps its own filters.
TEST_F(PathPixelsTest, ImagesOnWholePixelsShowTheirTexelsAndOthersAreFiltered) {
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char redBlue[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, redBlue);
    auto place = [&](float x, float y) {
        auto* image = new nimbo::ImageCommand;
        const float corners[8] = {x, y + 1, x, y, x + 2, y + 1, x + 2, y};
        std::copy(corners, corners + 8, image->corners);
        image->textureName = texture;
        image->textureWidth = 2;
        image->textureHeight = 1;
        renderer_->image(image);
    };
    place(4, 4);
    place(20.5f, 8);  // half a pixel off: the middle pixel is half of each texel
    renderer_->endFrame(false);
    expectPixel(4, 4, kRed, 0);
    expectPixel(5, 4, kBlue, 0);
    expectPixel(21, 8, 0x800080ffu, 2);
    GLint minFilter = 0, magFilter = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    glDeleteTextures(1, &texture);
}

}  // namespace
