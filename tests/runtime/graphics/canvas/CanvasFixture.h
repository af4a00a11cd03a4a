/*
 * Every test starts from the same layout: a kSize by kSize view and canvas at device pixel ratio
 * 1, so canvas pixels map one to one onto the main context's default framebuffer. Canvases made by
 * make() are owned by the fixture's vector until TearDown, so the raw pointers tests hold stay
 * valid for the whole test. TearDown drops those canvases first, then the shared font caches and
 * GL state, then the main context.
 */
#pragma once
// Canvas tests on Mesa: an on-screen GL context of a headless layer registered as the
// runtime's, the fixed font setup, and pixel helpers for the screen and for textures.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/text/FontRegistry.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace canvastest {

constexpr int kSize = 64;
// Opaque colours as the pixel helpers read them (0xRRGGBBAA).
constexpr std::uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kBlack = 0x000000FF;

inline text::FontSetup fixedFontSetup() {
    text::FontSetup setup;
    // A failed load aborts the whole process instead of failing one test; the flag below is
    // cleared after loading, so it overrides whatever the file set.
    if (!text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", setup)) std::abort();
    setup.useFontconfig = false;
    return setup;
}

// Each of the four bytes is compared on its own, e.g. 0xFC0302FF is near kRed (differences 3, 3,
// 2, 0) but 0xFB0000FF is not.
inline bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xff, e = (expected >> shift) & 0xff;
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        text::FontRegistry::configureShared(fixedFontSetup());
        using nimbo::CanvasLayout;
        CanvasLayout::reset(nullptr);
        CanvasLayout::setDevicePixelRatio(1);
        CanvasLayout::setViewSize(kSize, kSize);
        CanvasLayout::setCanvasWidth(kSize);
        CanvasLayout::setCanvasHeight(kSize);
        CanvasLayout::setStyleWidth(kSize);
        CanvasLayout::setStyleHeight(kSize);
        layer->setBounds(kSize, kSize);
        layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
        main = std::make_unique<nimbo::GLContextIOS>();
        // A failure here ends SetUp early, so the context is never registered as the main one and
        // the test body does not run.
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        nimbo::WebGLHost::setMainContext(main.get());
    }
    void TearDown() override {
        // Canvases go before the font caches and contexts they may draw with are released.
        canvases.clear();
        nimbo::CanvasFonts::shared().releaseAll();
        nimbo::SharedGLContext::resetForTesting();
        nimbo::WebGLHost::setMainContext(nullptr);
        main.reset();
        nimbo::CanvasLayout::reset(nullptr);
    }

    // The fixture keeps ownership of the canvas; both sizes default to the view's kSize.
    nimbo::CanvasRenderingContext2D* make(bool onScreen, int width = kSize, int height = kSize) {
        canvases.push_back(nimbo::ObjectRef<nimbo::CanvasRenderingContext2D>::adopt(
            nimbo::CanvasRenderingContext2D::create(onScreen)));
        auto* canvas = canvases.back().get();
        canvas->setCanvasWidth(width);
        canvas->setCanvasHeight(height);
        return canvas;
    }

    // The on-screen picture at canvas coordinates, 0xRRGGBBAA.
    std::uint32_t screenPixel(int x, int y) {
        main->makeCurrent();
        nimbo::GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, main->defaultFramebuffer());
        unsigned char p[4] = {};
        // GL rows count up from the bottom, so canvas row y is read from row kSize - 1 - y, e.g. y
        // 10 reads row 53.
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }

    // A texture's texel (row 0 first), read through a framebuffer of the current context.
    static std::uint32_t texel(GLuint texture, int x, int row) {
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        unsigned char p[4] = {};
        // Unlike screenPixel, there is no row flip. Framebuffer 0 is bound afterwards whatever was
        // bound before.
        glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }

    std::shared_ptr<gl::CAEAGLLayer> layer = gl::CAEAGLLayer::create();
    std::unique_ptr<nimbo::GLContextIOS> main;
    std::vector<nimbo::ObjectRef<nimbo::CanvasRenderingContext2D>> canvases;
};

}  // namespace canvastest
