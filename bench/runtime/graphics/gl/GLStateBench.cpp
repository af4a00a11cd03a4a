// Wrapped GL state calls with a warm state cache: 100,000 calls per iteration, the mix a
// canvas or WebGL frame makes (bindings, blend, capabilities, viewport and scissor).
// Real: on a headless GL context (Mesa's software GL here). Null: on a table whose
// functions do nothing, which leaves the wrappers' own cost.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/gl/EAGLContext.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace {

constexpr int kCalls = 100000;

void stateCalls() {
    namespace C = nimbo::GLCalls;
    for (int i = 0; i < kCalls / 10; ++i) {
        C::glBindBuffer(GL_ARRAY_BUFFER, 1 + (i & 1));
        C::glBindTexture(GL_TEXTURE_2D, 1 + (i & 3));
        C::glActiveTexture(GL_TEXTURE0 + (i & 1));
        C::glUseProgram(0);
        C::glBlendFunc(GL_ONE, (i & 1) ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        C::glEnable(GL_BLEND);
        C::glDisable(GL_SCISSOR_TEST);
        C::glViewport(0, 0, 640 + (i & 1), 480);
        C::glScissor(0, 0, 64, 48);
        C::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void run(benchmark::State& state) {
    nimbo::GLStateCache cache;
    cache.initVertexAttribs();
    nimbo::GLStateCache::bind(&cache, false);
    stateCalls();  // warm
    for (auto _ : state) stateCalls();
    state.SetItemsProcessed(state.iterations() * kCalls);
    nimbo::GLStateCache::bind(nullptr, false);
}

void BM_WrappedStateCallsReal(benchmark::State& state) {
    auto context = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
    if (!context || !gl::EAGLContext::setCurrentContext(context)) {
        state.SkipWithError("no GL context");
        return;
    }
    run(state);
    gl::EAGLContext::setCurrentContext(nullptr);
}
BENCHMARK(BM_WrappedStateCallsReal)->Unit(benchmark::kMillisecond);

template <class... A>
void nothing(A...) {}

void BM_WrappedStateCallsNull(benchmark::State& state) {
    nimbo::GLApi api = nimbo::realGLApi();
    api.glBindBuffer = &nothing<GLenum, GLuint>;
    api.glBindTexture = &nothing<GLenum, GLuint>;
    api.glActiveTexture = &nothing<GLenum>;
    api.glUseProgram = &nothing<GLuint>;
    api.glBlendFunc = &nothing<GLenum, GLenum>;
    api.glEnable = &nothing<GLenum>;
    api.glDisable = &nothing<GLenum>;
    api.glViewport = &nothing<GLint, GLint, GLsizei, GLsizei>;
    api.glScissor = &nothing<GLint, GLint, GLsizei, GLsizei>;
    api.glBindFramebuffer = &nothing<GLenum, GLuint>;
    api.glGetIntegerv = [](GLenum, GLint* out) { *out = 16; };
    const nimbo::GLApi* previous = nimbo::setGLApi(&api);
    run(state);
    nimbo::setGLApi(previous);
}
BENCHMARK(BM_WrappedStateCallsNull)->Unit(benchmark::kMillisecond);

}  // namespace
