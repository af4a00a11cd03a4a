#pragma once
// Shared pieces of the native renderer back-end tests: a fixture with the GL renderer made
// by NativeRenderer::init on a recording GL (an on-screen context of 750 × 1334), one on
// Mesa (EGL surfaceless, 16 × 16), and a helper that appends a quad's vertices the way the
// render walk does.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextFixture.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/OpenGLRenderer.h"
#include "runtime/graphics/native/RenderBuffer.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"
#include "runtime/services/files/HandleTable.h"

namespace nrbackend {

using Texts = std::vector<std::string>;

// Four vertices of the rectangle (x, y, w, h) in target pixels with texture coordinates
// (0, 0) to (1, 1) and the colour bytes red, green, blue, alpha (premultiplied).
inline void addQuad(nimbo::OpenGLRenderer& r, float x, float y, float w, float h,
                    std::uint32_t rgba = 0xFFFFFFFFu) {
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                             static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
    float colour;
    std::memcpy(&colour, bytes, 4);
    const float corners[4][4] = {{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}};
    float* v = r.vertices.get() + r.vertexCount;
    for (const auto& c : corners) {
        v[0] = c[0], v[1] = c[1], v[2] = c[2], v[3] = c[3], v[4] = colour;
        v += 5;
    }
    r.vertexCount += 20;
}

class RendererTestBase : public ::testing::Test {
protected:
    void startRenderer() {
        nimbo::WebGLHost::setMainContext(main.get());
        nimbo::NativeRenderer::shutdown();
        nimbo::NativeRenderer::setRendererFactory([] { return std::make_unique<nimbo::OpenGLRenderer>(); });
        nimbo::NativeRenderer::init();
        renderer = static_cast<nimbo::OpenGLRenderer*>(nimbo::NativeRenderer::renderer());
    }
    void TearDown() override {
        nimbo::NativeRenderer::shutdown();
        std::vector<nimbo::DisplayNode*> nodes;
        nimbo::NativeRenderer::nodeTable().forEach(
            [&](std::uint32_t, void* n) { nodes.push_back(static_cast<nimbo::DisplayNode*>(n)); });
        for (nimbo::DisplayNode* n : nodes) delete n;
        main.reset();
        nimbo::WebGLHost::setMainContext(nullptr);
        nimbo::SharedGLContext::resetForTesting();
        nimbo::CanvasLayout::reset(nullptr);
    }

    nimbo::RenderBuffer* makeRenderBuffer() {
        return static_cast<nimbo::RenderBuffer*>(nimbo::NativeRenderer::createRenderBuffer(nullptr));
    }

    std::unique_ptr<nimbo::GLContextIOS> main;
    nimbo::OpenGLRenderer* renderer = nullptr;
};

// The renderer on a recording GL, sized 750 × 1334; the recording starts empty.
class RecordedRendererTest : public RendererTestBase {
protected:
    void SetUp() override {
        gltest::setLayout(1, 750, 1334, 750, 1334);
        gl = std::make_unique<nimbo::RecordingGL>();
        gl->setString(GL_EXTENSIONS, "GL_OES_packed_depth_stencil");
        main = std::make_unique<nimbo::GLContextIOS>();
        startRenderer();
        renderer->resize(750, 1334);
        gl->clear();
    }
    void TearDown() override {
        RendererTestBase::TearDown();
        gl.reset();
    }
    std::unique_ptr<nimbo::RecordingGL> gl;
};

// The renderer on Mesa with a 16 × 16 screen.
class MesaRendererTest : public RendererTestBase {
protected:
    static constexpr int kSize = 16;
    void SetUp() override {
        gltest::setLayout(1, kSize, kSize, kSize, kSize);
        layer->setBounds(kSize, kSize);
        layer->setFrameSink(std::make_shared<::gl::HeadlessFrameSink>());
        main = std::make_unique<nimbo::GLContextIOS>();
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        startRenderer();
        nimbo::NativeRenderer::resize(kSize, kSize);
    }
    // RGBA rows of the screen, bottom row first.
    std::vector<std::uint8_t> readScreen() {
        std::vector<std::uint8_t> pixels(kSize * kSize * 4);
        nimbo::NativeRenderer::getPixels(0, 0, kSize, kSize, pixels.data(), pixels.size());
        return pixels;
    }
    // The pixel at (x, y) with y counted from the top, as 0xRRGGBBAA.
    static std::uint32_t pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    std::shared_ptr<::gl::CAEAGLLayer> layer = ::gl::CAEAGLLayer::create();
};

}  // namespace nrbackend
