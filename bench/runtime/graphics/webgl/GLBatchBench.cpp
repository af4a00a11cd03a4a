// The command batch against direct calls, on a GL table whose functions do nothing, so the
// figures are the runtime's own cost. Items are commands (GL calls of the scene).
//
// The scene is what a sprite game sends per sprite: bindTexture, uniform4f,
// vertexAttribPointer and drawArrays (20 words, 4 commands).
//   Execute1MB        the executor over a 1 MB buffer of that scene (one flush).
//   ScriptBatch       the script writes the scene into the shared 80,000-word buffer through
//                     its Uint32Array and Float32Array and flushes when it is full.
//   ScriptDirect      the same calls through the WebGL context's binding, one by one.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "NullGL.h"
#include "ScriptPage.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

namespace {

using namespace nimbo;

constexpr int kWordsPerSprite = 20;
constexpr int kCommandsPerSprite = 4;

void BM_GLBatchExecute1MB(benchmark::State& state) {
    static const GLApi api = benchgl::nullApi();
    const GLApi* previous = setGLApi(&api);
    {
        GLContextIOS main;
        WebGLHost::setMainContext(&main);
        {
            auto context = ObjectRef<WebGLRenderingContext>::adopt(WebGLRenderingContext::create(true));
            auto batch = ObjectRef<GLBatch>::adopt(new GLBatch());
            const std::uint32_t target = batch->addTarget(context.get());
            auto texture = ObjectRef<BatchObject>::adopt(new BatchObject(batch.get()));
            auto program = ObjectRef<BatchObject>::adopt(new BatchObject(batch.get()));
            auto location = ObjectRef<BatchObject>::adopt(new BatchObject(batch.get()));
            std::vector<std::uint32_t> setUp = {4001, target, 95, 1, 92, 2};
            batch->flush(setUp.data(), setUp.size() * 4, static_cast<std::int64_t>(setUp.size()));
            // The uniform's location (batch object 3) in a program taken as linked, in use.
            auto* linked = static_cast<WebGLProgram*>(program->object());
            linked->setLinkResult(true, {});
            context->useProgram(linked);
            location->setLocation(new WebGLUniformLocation(linked, 0));

            const std::size_t sprites = (1 << 20) / 4 / kWordsPerSprite;
            std::vector<std::uint32_t> words = {4001, target};
            for (std::size_t i = 0; i < sprites; ++i) {
                const float x = static_cast<float>(i % 100) * 0.01f;
                words.insert(words.end(), {6, 0x0DE1, 1,                                              // bindTexture
                                           71, 3, std::bit_cast<std::uint32_t>(x), 0, 0, 0x3f800000,  // uniform4f
                                           88, 0, 2, 0x1406, 0, 16, 0,                                // vertexAttribPointer
                                           33, 4, 0, 6});                                             // drawArrays
            }
            for (auto _ : state)
                batch->flush(words.data(), words.size() * 4, static_cast<std::int64_t>(words.size()));
            state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sprites) * kCommandsPerSprite);
            state.counters["MB"] = static_cast<double>(words.size() * 4) / (1 << 20);
        }
        WebGLHost::setMainContext(nullptr);
    }
    setGLApi(previous);
}
BENCHMARK(BM_GLBatchExecute1MB)->Unit(benchmark::kMillisecond);

constexpr int kSpritesPerRun = 10000;

// Both roads set a uniform of a linked program in use: the direct calls through its
// WebGLUniformLocation, the batch through the batch object its getUniformLocation filled.
const char* kSetUp = R"(
var N = nimbo_native, gl = N.WebGLRenderingContext.create(true);
var VS = 'attribute vec2 a; void main() { gl_Position = vec4(a, 0.0, 1.0); }';
var FS = 'precision mediump float; uniform vec4 u; void main() { gl_FragColor = u; }';
var texture = gl.createTexture(), program = gl.createProgram();
[[35633, VS], [35632, FS]].forEach(function (s) {
    var shader = gl.createShader(s[0]);
    gl.shaderSource(shader, s[1]); gl.compileShader(shader); gl.attachShader(program, shader);
});
gl.linkProgram(program);
var u = gl.getUniformLocation(program, 'u');
var batch = new N.GLBatch(), nid = batch.getContextBatchId(gl, true);
var pool = batch.nativeCreateBatchObj(5), batchTexture = pool[1];
var bp = pool[2], p = pool[3], bv = pool[4], v = pool[5], bf = pool[6], f = pool[7], bu = pool[8], batchU = pool[9];
var ab = new ArrayBuffer(320000), u32 = new Uint32Array(ab), f32 = new Float32Array(ab), used = 0, selected = -1;
function flush() { batch.nativeFlushCmd(ab, used); used = 0; selected = -1; }
function room(n) {
    if (selected !== nid) { if (80000 - used < 2) flush(); u32[used++] = 4001; u32[used++] = nid; selected = nid; }
    if (80000 - used < n) { flush(); room(n); }
}
function words(list) { room(list.length); u32.set(list, used); used += list.length; }
words([95, batchTexture, 92, p, 94, v, 35633, 94, f, 35632]); flush();
batch.shaderSource(bv, VS); batch.shaderSource(bf, FS);
words([17, v, 17, f, 2, p, v, 2, p, f, 45, p]); flush();
batch.getUniformLocation(bp, 'u', bu);
function batched(n) {
    words([78, p]);
    for (var i = 0; i < n; ++i) {
        room(3); u32[used] = 6; u32[used + 1] = 3553; u32[used + 2] = batchTexture; used += 3;
        room(6); u32[used] = 71; u32[used + 1] = batchU; f32[used + 2] = (i % 100) * 0.01; f32[used + 3] = 0;
        f32[used + 4] = 0; f32[used + 5] = 1; used += 6;
        room(7); u32[used] = 88; u32[used + 1] = 0; u32[used + 2] = 2; u32[used + 3] = 5126; u32[used + 4] = 0;
        u32[used + 5] = 16; u32[used + 6] = 0; used += 7;
        room(4); u32[used] = 33; u32[used + 1] = 4; u32[used + 2] = 0; u32[used + 3] = 6; used += 4;
    }
    flush();
}
function direct(n) {
    gl.useProgram(program);
    for (var i = 0; i < n; ++i) {
        gl.bindTexture(3553, texture);
        gl.uniform4f(u, (i % 100) * 0.01, 0, 0, 1);
        gl.vertexAttribPointer(0, 2, 5126, false, 16, 0);
        gl.drawArrays(4, 0, 6);
    }
}
)";

void runScript(benchmark::State& state, const char* function) {
    benchgl::ScriptPage page(kSetUp);
    std::string call = std::string(function) + "(" + std::to_string(kSpritesPerRun) + ")";
    page.run(call);  // warm
    const auto drawsBefore = drawCallCount;
    const long uniformsBefore = benchgl::uniform4fCalls;
    for (auto _ : state) page.run(call);
    state.SetItemsProcessed(state.iterations() * kSpritesPerRun * kCommandsPerSprite);
    // 1 when every sprite's drawArrays (and uniform4f) reached the context (and the GL).
    const double sprites = static_cast<double>(state.iterations()) * kSpritesPerRun;
    state.counters["drawsPerSprite"] = static_cast<double>(drawCallCount - drawsBefore) / sprites;
    state.counters["uniformsPerSprite"] = static_cast<double>(benchgl::uniform4fCalls - uniformsBefore) / sprites;
}

void BM_GLBatchScriptBatch(benchmark::State& state) { runScript(state, "batched"); }
BENCHMARK(BM_GLBatchScriptBatch)->Unit(benchmark::kMicrosecond);

void BM_GLBatchScriptDirect(benchmark::State& state) { runScript(state, "direct"); }
BENCHMARK(BM_GLBatchScriptDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
