// The vector path renderer: flattening and expanding paths on the CPU (a thousand small
// paths, and one of 200,000 points), and a frame of many small filled rects drawn with
// GL ES 2 on a headless context.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/gl/EAGLContext.h"
#include "runtime/graphics/path/PathContext.h"
#include "runtime/graphics/path/PathRenderer.h"

namespace {

// A backend that takes the geometry and draws nothing.
nimbo::RenderParams nullBackend() {
    nimbo::RenderParams p;
    p.create = [](void*) { return 1; };
    return p;
}

// 1,000 paths of 50 segments (lines and curves), each filled and stroked.
void BM_FlattenAndExpand(benchmark::State& state) {
    std::unique_ptr<nimbo::PathContext> ctx = nimbo::PathContext::create(nullBackend());
    for (auto _ : state) {
        ctx->beginFrame(1024, 1024, 1.0f);
        for (int p = 0; p < 1000; ++p) {
            float ox = static_cast<float>(p % 32) * 32, oy = static_cast<float>(p / 32) * 32;
            ctx->beginPath();
            ctx->moveTo(ox, oy);
            for (int s = 1; s <= 50; ++s) {
                float a = s * 0.125f;
                float x = ox + 16 + 14 * std::cos(a), y = oy + 16 + 14 * std::sin(a * 1.3f);
                if (s % 5 == 0)
                    ctx->bezierTo(x - 4, y + 6, x + 4, y - 6, x, y);
                else
                    ctx->lineTo(x, y);
            }
            ctx->closePath();
            ctx->fill();
            ctx->stroke();
        }
        ctx->endFrame(false);
        benchmark::DoNotOptimize(ctx->cache().points.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FlattenAndExpand)->Unit(benchmark::kMillisecond);

// One fill of a path of 200,000 points zigzagging across a 256 x 256 view: its fan would
// cover the view thousands of times over, so the fill is refused after its expansion; the
// figure is the linear work on the CPU that remains.
void BM_FillOf200000PointsAcrossTheView(benchmark::State& state) {
    std::unique_ptr<nimbo::PathContext> ctx = nimbo::PathContext::create(nullBackend());
    for (auto _ : state) {
        ctx->beginFrame(256, 256, 1.0f);
        ctx->beginPath();
        for (int k = 0; k < 200000; ++k)
            ctx->lineTo(static_cast<float>((k * 37) % 256), static_cast<float>((k * 91) % 256));
        ctx->fill();
        ctx->endFrame(false);
        benchmark::DoNotOptimize(ctx->cache().points.data());
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_FillOf200000PointsAcrossTheView)->Unit(benchmark::kMillisecond);

// 10,000 small rects per frame in alternating colours, drawn into a texture framebuffer.
void BM_FillRectsFrame(benchmark::State& state) {
    auto context = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
    if (!context || !gl::EAGLContext::setCurrentContext(context)) {
        state.SkipWithError("no GL context");
        return;
    }
    const int size = 512;
    GLuint colour, stencil, framebuffer;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, size, size);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    glViewport(0, 0, size, size);
    {
        std::unique_ptr<nimbo::PathRenderer> renderer = nimbo::PathRenderer::create(false, framebuffer, stencil);
        for (auto _ : state) {
            renderer->beginFrame(size, size);
            for (int i = 0; i < 10000; ++i) {
                if (i % 100 == 0) renderer->setFillColour(i % 200 ? 0xff0000ffu : 0x0000ffffu);
                renderer->fillRect(static_cast<float>((i * 7) % (size - 4)), static_cast<float>((i * 13) % (size - 4)),
                                   4, 4);
            }
            renderer->endFrame(false);
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * 10000);
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &stencil);
    glDeleteTextures(1, &colour);
    gl::EAGLContext::setCurrentContext(nullptr);
}
BENCHMARK(BM_FillRectsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
