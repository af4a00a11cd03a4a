// The cost of a WebGL call from script to native code: a script loop of uniform and draw
// calls through the WebGL context's binding, on a GL table whose functions do nothing, so
// the figure is the engine's call, the argument conversions and the context's own path.
// Items are WebGL calls; compare with bench_webgl's native-only frame for the binding's share.
#include <benchmark/benchmark.h>

#include <string>

#include "NullGL.h"
#include "ScriptPage.h"

namespace {

using namespace nimbo;

constexpr int kCallsPerRun = 10000;

const char* kSetUp = R"(
var N = nimbo_native, gl = N.WebGLRenderingContext.create(true);
gl.setCanvasWidth(256); gl.setCanvasHeight(256); gl.viewport(0, 0, 256, 256);
var program = gl.createProgram();
[[35633, 'attribute vec2 a; uniform vec4 u; void main() { gl_Position = vec4(a, 0.0, 1.0) + u; }'],
 [35632, 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }']].forEach(function(s) {
    var shader = gl.createShader(s[0]); gl.shaderSource(shader, s[1]); gl.compileShader(shader);
    gl.attachShader(program, shader);
});
gl.linkProgram(program); gl.useProgram(program);
var u = gl.getUniformLocation(program, 'u');
var buffer = gl.createBuffer(); gl.bindBuffer(34962, buffer);
gl.bufferData(34962, new Float32Array([0, 0, 1, 0, 0, 1]), 35044);
gl.vertexAttribPointer(0, 2, 5126, false, 0, 0); gl.enableVertexAttribArray(0);
var f32 = new Float32Array([0.5, 0.25, 0, 1]), plain = [0.5, 0.25, 0, 1];
function uniform4fAndDraw(n) {
    for (var i = 0; i < n; ++i) { gl.uniform4f(u, i * 0.001, 0.25, 0, 1); gl.drawArrays(4, 0, 3); }
}
function uniform4fvFloat32(n) { for (var i = 0; i < n; ++i) gl.uniform4fv(u, f32); }
function uniform4fvArray(n) { for (var i = 0; i < n; ++i) gl.uniform4fv(u, plain); }
function drawArrays(n) { for (var i = 0; i < n; ++i) gl.drawArrays(4, 0, 3); }
)";

void runScript(benchmark::State& state, const char* function, int callsPerLoop) {
    benchgl::ScriptPage page(kSetUp);
    std::string call = std::string(function) + "(" + std::to_string(kCallsPerRun) + ")";
    page.run(call);  // warm
    for (auto _ : state) page.run(call);
    state.SetItemsProcessed(state.iterations() * kCallsPerRun * callsPerLoop);
}

void BM_ScriptUniform4fAndDrawArrays(benchmark::State& state) { runScript(state, "uniform4fAndDraw", 2); }
BENCHMARK(BM_ScriptUniform4fAndDrawArrays)->Unit(benchmark::kMicrosecond);

void BM_ScriptDrawArrays(benchmark::State& state) { runScript(state, "drawArrays", 1); }
BENCHMARK(BM_ScriptDrawArrays)->Unit(benchmark::kMicrosecond);

void BM_ScriptUniform4fvFloat32Array(benchmark::State& state) { runScript(state, "uniform4fvFloat32", 1); }
BENCHMARK(BM_ScriptUniform4fvFloat32Array)->Unit(benchmark::kMicrosecond);

void BM_ScriptUniform4fvPlainArray(benchmark::State& state) { runScript(state, "uniform4fvArray", 1); }
BENCHMARK(BM_ScriptUniform4fvPlainArray)->Unit(benchmark::kMicrosecond);

}  // namespace
