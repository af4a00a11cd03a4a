// A WebGL frame of 10,000 uniform and draw calls through the native context: each call is
// a uniform4f and a drawArrays of one small triangle, the pattern of a sprite game that
// draws without batching.
// Mesa: on the on-screen context of Mesa's software GL, so the figure includes the GL's
// own work. Null: on a GL table whose functions do nothing, which leaves the cost of the
// context's own path (ensure-current, bookkeeping, counting).
// The page's main canvas on a phone's screen (375 x 812 points at scale 3): the whole frame
// (the screen's clear, a clear and full-canvas quads whose colour comes from gl_FragCoord,
// blended one over the other, the picture's way onto the screen, the present) with the
// canvas at the view's size in points (each canvas pixel covers 3 x 3 screen pixels) and at
// the screen's pixels; one quad (the least a frame draws) and eight (a game's overdraw).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/GLFrame.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"
#include "NullGL.h"

namespace {

using namespace nimbo;

constexpr int kCallsPerFrame = 10000;

const char* kVertexShader =
    "attribute vec2 a_position; uniform vec4 u_offset;"
    "void main() { gl_Position = vec4(a_position * 0.01 + u_offset.xy, 0.0, 1.0); }";
const char* kFragmentShader =
    "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.5, 0.25, 1.0); }";

struct Scene {
    ObjectRef<WebGLRenderingContext> context;
    ObjectRef<WebGLProgram> program;
    ObjectRef<WebGLBuffer> buffer;
    GLint offset = -1;

    explicit Scene(int size) {
        context = ObjectRef<WebGLRenderingContext>::adopt(WebGLRenderingContext::create(true));
        context->setCanvasWidth(size);
        context->setCanvasHeight(size);
        context->viewport(0, 0, size, size);
        program = ObjectRef<WebGLProgram>::adopt(context->createProgram());
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, {GL_FRAGMENT_SHADER, kFragmentShader}}) {
            auto shader = ObjectRef<WebGLShader>::adopt(context->createShader(type));
            context->shaderSource(shader.get(), source);
            context->compileShader(shader.get());
            context->attachShader(program.get(), shader.get());
        }
        context->linkProgram(program.get());
        context->useProgram(program.get());
        offset = context->getUniformLocation(program.get(), "u_offset");
        const GLfloat triangle[] = {0, 0, 1, 0, 0, 1};
        buffer = ObjectRef<WebGLBuffer>::adopt(context->createBuffer());
        context->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        context->bufferData(GL_ARRAY_BUFFER, WebGLArray{triangle, sizeof triangle, TypedArrayView::Float32}, GL_STATIC_DRAW);
        GLint position = context->getAttribLocation(program.get(), "a_position");
        context->vertexAttribPointer(position < 0 ? 0 : position, 2, GL_FLOAT, false, 0, 0);
        context->enableVertexAttribArray(position < 0 ? 0 : position);
    }

    void frame() {
        WebGLRenderingContext& gl = *context;
        gl.clear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kCallsPerFrame; ++i) {
            float x = static_cast<float>(i % 100) * 0.02f - 1.0f;
            float y = static_cast<float>(i / 100) * 0.02f - 1.0f;
            gl.uniform4f(offset, x, y, 0.5f, 0.25f);
            gl.drawArrays(GL_TRIANGLES, 0, 3);
        }
        gl.finish();
    }
};

void runFrames(benchmark::State& state, Scene& scene) {
    scene.frame();  // warm
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(state.iterations() * kCallsPerFrame * 2);
}

void BM_WebGLUniformAndDrawCallsMesa(benchmark::State& state) {
    constexpr int kSize = 256;
    CanvasLayout::reset(nullptr);
    auto layer = gl::CAEAGLLayer::create();
    layer->setBounds(kSize, kSize);
    layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
    GLContextIOS main;
    if (!main.platformContext() || !main.layoutRenderbuffers(layer)) {
        state.SkipWithError("no GL context");
        return;
    }
    WebGLHost::setMainContext(&main);
    {
        Scene scene(kSize);
        if (scene.context->getProgramParameter(scene.program.get(), GL_LINK_STATUS) != 1) {
            state.SkipWithError("program did not link");
        } else {
            runFrames(state, scene);
            if (scene.context->getError() != GL_NO_ERROR) state.SkipWithError("GL error");
        }
    }
    WebGLHost::setMainContext(nullptr);
}
BENCHMARK(BM_WebGLUniformAndDrawCallsMesa)->Unit(benchmark::kMillisecond);

void BM_WebGLUniformAndDrawCallsNull(benchmark::State& state) {
    CanvasLayout::reset(nullptr);
    static const GLApi api = benchgl::nullApi();
    const GLApi* previous = setGLApi(&api);
    {
        GLContextIOS main;
        WebGLHost::setMainContext(&main);
        {
            Scene scene(256);
            runFrames(state, scene);
        }
        WebGLHost::setMainContext(nullptr);
    }
    setGLApi(previous);
}
BENCHMARK(BM_WebGLUniformAndDrawCallsNull)->Unit(benchmark::kMicrosecond);

constexpr int kViewWidth = 375;
constexpr int kViewHeight = 812;
constexpr int kScreenScale = 3;

const char* kQuadVertexShader =
    "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
const char* kFragCoordShader =
    "precision mediump float; uniform vec2 u_size;"
    "void main() { gl_FragColor = vec4(gl_FragCoord.xy / u_size, 0.5, 1.0) * 0.5; }";

// A canvas of `scale` screen pixels a side per canvas pixel, covering the whole view.
void BM_MainCanvasFrameMesa(benchmark::State& state) {
    const int canvasScale = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    const int width = kViewWidth * kScreenScale / canvasScale, height = kViewHeight * kScreenScale / canvasScale;
    CanvasLayout::reset(nullptr);
    CanvasLayout::setDevicePixelRatio(kScreenScale);
    CanvasLayout::setViewSize(kViewWidth, kViewHeight);
    CanvasLayout::setCanvasWidth(width);
    CanvasLayout::setCanvasHeight(height);
    CanvasLayout::setStyleWidth(kViewWidth);
    CanvasLayout::setStyleHeight(kViewHeight);
    auto layer = gl::CAEAGLLayer::create();
    layer->setBounds(kViewWidth * kScreenScale, kViewHeight * kScreenScale);
    GLContextIOS main;
    if (!main.platformContext() || !main.layoutRenderbuffers(layer)) {
        state.SkipWithError("no GL context");
        return;
    }
    WebGLHost::setMainContext(&main);
    {
        auto context = ObjectRef<WebGLRenderingContext>::adopt(WebGLRenderingContext::create(true));
        WebGLRenderingContext& gl = *context;
        gl.setCanvasWidth(width);
        gl.setCanvasHeight(height);
        auto program = ObjectRef<WebGLProgram>::adopt(gl.createProgram());
        for (auto [type, source] :
             {std::pair{GL_VERTEX_SHADER, kQuadVertexShader}, {GL_FRAGMENT_SHADER, kFragCoordShader}}) {
            auto shader = ObjectRef<WebGLShader>::adopt(gl.createShader(type));
            gl.shaderSource(shader.get(), source);
            gl.compileShader(shader.get());
            gl.attachShader(program.get(), shader.get());
        }
        gl.bindAttribLocation(program.get(), 0, "a_position");
        gl.linkProgram(program.get());
        gl.useProgram(program.get());
        gl.uniform2f(gl.getUniformLocation(program.get(), "u_size"), static_cast<GLfloat>(width),
                     static_cast<GLfloat>(height));
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        auto buffer = ObjectRef<WebGLBuffer>::adopt(gl.createBuffer());
        gl.bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        gl.bufferData(GL_ARRAY_BUFFER, WebGLArray{quad, sizeof quad, TypedArrayView::Float32}, GL_STATIC_DRAW);
        gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
        gl.enableVertexAttribArray(0);
        gl.enable(GL_BLEND);
        gl.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        auto frame = [&] {
            GLFrame::begin(main, true, true);
            gl.clearColor(0, 0, 0, 1);
            gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int i = 0; i < layers; ++i) gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
            GLFrame::end(main, true);
            gl.finish();
        };
        if (gl.getProgramParameter(program.get(), GL_LINK_STATUS) != 1) {
            state.SkipWithError("program did not link");
        } else {
            frame();  // warm
            for (auto _ : state) frame();
            if (gl.getError() != GL_NO_ERROR) state.SkipWithError("GL error");
        }
    }
    WebGLHost::setMainContext(nullptr);
}
BENCHMARK(BM_MainCanvasFrameMesa)
    ->ArgNames({"screenPixelsPerCanvasPixel", "quads"})
    ->ArgsProduct({{kScreenScale, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
