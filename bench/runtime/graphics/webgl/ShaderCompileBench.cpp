// The largest shaders that WebGL's checks accept, of the shapes that cost the GL's compiler the
// most, compiled, linked and drawn once over a whole phone screen through the WebGL context on
// Mesa's software GL (the checks' own time included: this GL makes a shader's machine code at
// its first draw). Each shape grows with one count; the benchmark first finds the largest
// count the checks accept (reported as the counter "count") and then times that shader with a
// plain vertex shader. Every figure should stay near a second: a page's shader holds the only
// thread while the GL compiles and first draws it. The programs engines ship (tests/fixtures/pages/shaders) are
// timed too: the checks alone, which every program of a game pays at its start on top of the
// GL's compile, and the checks with the compile and link: with every text new to the shader
// compile helper (which compiles, links and draws it first), with the helper off, and with every
// text judged before; and the start of a helper (its processor time and memory too). Each of
// these also counts the GL's compiles and links of a program, the helper's and the process's.
// The largest shapes go through the helper too.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/gl/ShaderCompileWatch.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"
#include "runtime/graphics/webgl/WebGLShaderChecks.h"

namespace {

using namespace nimbo;

using Shape = std::function<std::string(int)>;

const char* kVertexShader = "attribute vec4 p; void main() { gl_Position = p; }";
const std::string kHead = "precision mediump float; uniform float u; uniform vec4 v; uniform mat4 m, q;\n"
                          "uniform sampler2D t; uniform sampler2D ts[8]; uniform int k;\n";

std::string repeat(int n, const std::function<std::string(int)>& piece) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece(i);
    return out;
}
std::string num(int i) { return std::to_string(i); }

// The shapes, each with its count.
std::string scalarChain(int n) {  // statements, each feeding the next
    return kHead + "void main() { float a0 = u;\n" +
           repeat(n, [](int i) { return "float a" + num(i + 1) + " = a" + num(i) + " * u + 1.0;\n"; }) +
           "gl_FragColor = vec4(a" + num(n) + "); }\n";
}
std::string vectorChain(int n) {
    return kHead + "void main() { vec4 a0 = v;\n" +
           repeat(n, [](int i) { return "vec4 a" + num(i + 1) + " = a" + num(i) + " * v + v.wzyx;\n"; }) +
           "gl_FragColor = a" + num(n) + "; }\n";
}
std::string vectorStatements(int n) {  // independent statements, summed
    return kHead + "void main() { vec4 s = vec4(0.0);\n" +
           repeat(n, [](int i) { return "vec4 b" + num(i) + " = v * v.wzyx + vec4(" + num(i) + ".0); s += b" + num(i) + ";\n"; }) +
           "gl_FragColor = s; }\n";
}
std::string matrixProducts(int n) {
    return kHead + "void main() { mat4 s = m;\n" +
           repeat(n, [](int i) { return "mat4 b" + num(i) + " = m * q; s += b" + num(i) + ";\n"; }) +
           "gl_FragColor = s[0]; }\n";
}
std::string matrixVectorChain(int n) {
    return kHead + "void main() { vec4 a0 = v;\n" +
           repeat(n, [](int i) { return "vec4 a" + num(i + 1) + " = m * a" + num(i) + ";\n"; }) +
           "gl_FragColor = a" + num(n) + "; }\n";
}
std::string negatedProducts(int n) {  // four chains of products by a negated vector
    return kHead + "void main() { vec4 y0 = v, y1 = v.yzwx, y2 = v.zwxy, y3 = v.wxyz;\n" +
           repeat(n, [](int) { return std::string("y0 = y0 * -v; y1 = y1 * -v; y2 = y2 * -v; y3 = y3 * -v;\n"); }) +
           "gl_FragColor = y0 + y1 + y2 + y3; }\n";
}
std::string textureChain(int n) {
    return kHead + "void main() { vec4 a0 = v;\n" +
           repeat(n, [](int i) { return "vec4 a" + num(i + 1) + " = texture2D(t, a" + num(i) + ".xy * u);\n"; }) +
           "gl_FragColor = a" + num(n) + "; }\n";
}
std::string textureReads(int n) {  // side by side
    return kHead + "void main() { vec4 s = v;\n" +
           repeat(n, [](int i) { return "s += texture2D(t, v.xy * " + num(i) + ".0);\n"; }) + "gl_FragColor = s; }\n";
}
std::string derivativeTerms(int n) {
    return "#extension GL_OES_standard_derivatives : enable\n" + kHead + "void main() { vec4 s = v;\n" +
           repeat(n, [](int i) { return "s += dFdx(v * " + num(i) + ".0) + dFdy(s);\n"; }) + "gl_FragColor = s; }\n";
}
std::string indirectReads(int n) {  // of a local array, at an index the GL cannot know
    return kHead + "void main() { vec4 a[16]; for (int i = 0; i < 16; i++) a[i] = v * float(i); vec4 s = v;\n" +
           repeat(n, [](int i) { return "s += a[k + " + num(i % 7) + "];\n"; }) + "gl_FragColor = s; }\n";
}
std::string uniformIndirectReads(int n) {  // of a uniform array, each at an index the one before gave
    return kHead + "uniform vec4 ua[100];\nvoid main() { vec4 s = v;\n" +
           repeat(n, [](int i) { return "s += ua[int(s.x) + " + num(i % 7) + "];\n"; }) +
           "gl_FragColor = s; }\n";
}
std::string uniformVectors(int n) {  // separate uniforms, each read once
    return kHead + repeat(n, [](int i) { return "uniform vec4 w" + num(i) + ";\n"; }) +
           "void main() { vec4 s = v;\n" +
           repeat(n, [](int i) { return "s += w" + num(i) + " * " + num(i) + ".0;\n"; }) +
           "gl_FragColor = s; }\n";
}
std::string ifElse(int n) {  // side by side
    return kHead + "void main() { vec4 s = v;\n" +
           repeat(n, [](int i) { return "if (v.x > " + num(i) + ".0) s.y += u; else s.z -= u;\n"; }) +
           "gl_FragColor = s; }\n";
}
std::string samplerLoop(int n) {  // a loop over samplers, which the GL unrolls, of n reads each
    return kHead + "void main() { vec4 s = v;\nfor (int i = 0; i < 8; i++) {\n" +
           repeat(n, [](int i) { return "s += texture2D(ts[i], s.xy * " + num(i) + ".0);\n"; }) +
           "}\ngl_FragColor = s; }\n";
}
std::string textureLoop(int n) {  // a loop the GL runs, of dependent texture reads
    return kHead + "void main() { vec4 s = v;\nfor (int i = 0; i < " + num(n) +
           "; i++) { s = texture2D(t, s.xy * u) + s; }\ngl_FragColor = s; }\n";
}
std::string callChain(int n) {  // each function calls the one before once
    return kHead + "float f0(float x) { return x * u; }\n" +
           repeat(n, [](int i) { return "float f" + num(i + 1) + "(float x) { return f" + num(i) + "(x) * 1.01 + u; }\n"; }) +
           "void main() { gl_FragColor = vec4(f" + num(n) + "(u)); }\n";
}
std::string unrolledLoop(int n) {  // a loop the GL unrolls, of n statements
    return kHead + "void main() { float s = u;\nfor (int i = 0; i < 32; i++) {\n" +
           repeat(n, [](int i) { return "s = s * u + " + num(i) + ".0;\n"; }) + "}\ngl_FragColor = vec4(s); }\n";
}
std::string longStatement(int n) {  // one expression of n operators
    return kHead + "void main() { float a = u" + repeat(n, [](int i) { return i % 2 ? " * u" : " + u"; }) +
           "; gl_FragColor = vec4(a); }\n";
}
std::string globalConstants(int n) {  // declared, never used
    return kHead + repeat(n, [](int i) { return "const float c" + num(i) + " = " + num(i) + ".0;\n"; }) +
           "void main() { gl_FragColor = v; }\n";
}
std::string oneDeclaration(int n) {  // n constants in one declaration
    return kHead + "const float c0 = 0.0" + repeat(n, [](int i) { return ", c" + num(i + 1) + " = 1.0"; }) +
           ";\nvoid main() { gl_FragColor = v; }\n";
}
std::string localVariables(int n) {
    return kHead + "void main() {\n" + repeat(n, [](int i) { return "float x" + num(i) + " = u;\n"; }) +
           "gl_FragColor = v; }\n";
}
std::string unusedFunctions(int n) {
    return kHead + repeat(n, [](int i) { return "float h" + num(i) + "(float x) { return x * " + num(i) + ".0 + u; }\n"; }) +
           "void main() { gl_FragColor = v; }\n";
}

bool accepted(const std::string& source) {
    std::string log;
    webgl1::ShaderLimits limits;
    limits.standardDerivatives = true;
    return webgl1::checkShaderSource(GL_FRAGMENT_SHADER, source, limits, log);
}

// The largest count of the shape the checks accept (0 when none is).
int largestAccepted(const Shape& shape) {
    if (!accepted(shape(1))) return 0;
    int good = 1, bad = 2;
    while (bad < (1 << 22) && accepted(shape(bad))) good = bad, bad *= 2;
    while (bad - good > 1) {
        const int middle = good + (bad - good) / 2;
        (accepted(shape(middle)) ? good : bad) = middle;
    }
    return good;
}

// The size of the canvas the benchmark draws over: a phone's screen.
constexpr int kScreenWidth = 750;
constexpr int kScreenHeight = 1334;

// Runs `body` with a WebGL context on the on-screen GL context of a headless screen; every
// compile is a first one (no shader cache of the GL's answers from an earlier one).
template <typename Body>
void withContext(benchmark::State& state, const Body& body) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    CanvasLayout::reset(nullptr);
    auto layer = gl::CAEAGLLayer::create();
    layer->setBounds(64, 64);
    layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
    GLContextIOS main;
    if (!main.platformContext() || !main.layoutRenderbuffers(layer)) {
        state.SkipWithError("no GL context");
        return;
    }
    WebGLHost::setMainContext(&main);
    {
        auto gl = ObjectRef<WebGLRenderingContext>::adopt(WebGLRenderingContext::create(true));
        gl->setCanvasWidth(kScreenWidth);
        gl->setCanvasHeight(kScreenHeight);
        gl->viewport(0, 0, kScreenWidth, kScreenHeight);
        // Two triangles over the whole canvas, at attribute 0.
        const float quad[] = {-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1};
        auto buffer = ObjectRef<WebGLBuffer>::adopt(gl->createBuffer());
        gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        gl->bufferData(GL_ARRAY_BUFFER, WebGLArray{quad, sizeof quad, TypedArrayView::Float32}, GL_STATIC_DRAW);
        gl->enableVertexAttribArray(0);
        gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
        if (WebGLExtension* derivatives = gl->getExtension("OES_standard_derivatives")) derivatives->releaseRef();
        body(*gl);
    }
    WebGLHost::setMainContext(nullptr);
}

// Compiles and links a program of the two sources, each with `tail` added (a source of its
// own for each run, whatever cache the GL keeps), and draws it once over the canvas (the GL
// makes its machine code then) unless asked not to; true when it links.
bool linkProgram(WebGLRenderingContext& gl, const std::string& vertex, const std::string& fragment,
                 const std::string& tail, bool draw = true) {
    auto program = ObjectRef<WebGLProgram>::adopt(gl.createProgram());
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, &vertex}, std::pair{GL_FRAGMENT_SHADER, &fragment}}) {
        auto shader = ObjectRef<WebGLShader>::adopt(gl.createShader(type));
        gl.shaderSource(shader.get(), *text + tail);
        gl.compileShader(shader.get());
        gl.attachShader(program.get(), shader.get());
        gl.deleteShader(shader.get());
    }
    gl.bindAttribLocation(program.get(), 0, "p");
    gl.linkProgram(program.get());
    const bool linked = gl.getProgramParameter(program.get(), GL_LINK_STATUS) == 1;
    if (linked && draw) {
        gl.useProgram(program.get());
        gl.drawArrays(GL_TRIANGLES, 0, 6);
        std::uint8_t pixel[4];
        gl.readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{pixel, sizeof pixel, TypedArrayView::Uint8});
        gl.useProgram(nullptr);
    }
    gl.deleteProgram(program.get());
    return linked;
}

void compileShape(benchmark::State& state, const Shape& shape) {
    withContext(state, [&](WebGLRenderingContext& gl) {
        const int count = largestAccepted(shape);
        const std::string source = shape(count);
        bool linked = true;
        int run = 0;
        for (auto _ : state) linked = linkProgram(gl, kVertexShader, source, "// run " + num(++run) + "\n") && linked;
        state.counters["count"] = count;
        if (!linked) state.SkipWithError("the accepted shader did not link");
    });
}

#define NIMBO_SHAPE(name)                                                                   \
    void BM_CompileLargest_##name(benchmark::State& state) { compileShape(state, name); } \
    BENCHMARK(BM_CompileLargest_##name)->Unit(benchmark::kMillisecond)->Iterations(3);

// The programs of tests/fixtures/pages/engine-shaders.html: vertex and fragment sources.
std::vector<std::pair<std::string, std::string>> enginePrograms() {
    const char* const files[][2] = {
        {"standard-lit.vert", "standard-lit.frag"}, {"physical-lit.vert", "physical-lit.frag"},
        {"environment-blur.vert", "environment-blur.frag"}, {"sprite-batch.vert", "sprite-batch.frag"},
        {"multi-texture.vert", "multi-texture.frag"}, {"quad.vert", "raymarch.frag"}, {"quad.vert", "blur.frag"},
        {"skinning.vert", "skinning.frag"}};
    auto read = [](const char* name) {
        std::ifstream in(std::string(NIMBO_FIXTURES_DIR "/pages/shaders/") + name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::vector<std::pair<std::string, std::string>> programs;
    for (const auto& f : files) programs.emplace_back(read(f[0]), read(f[1]));
    return programs;
}

// The checks alone on every shader of the engines' programs.
void BM_CheckEngineShaders(benchmark::State& state) {
    const auto programs = enginePrograms();
    // The texture units this GL offers, as the sprite batches ask for them all.
    webgl1::ShaderLimits limits;
    limits.vertexTextureUnits = limits.fragmentTextureUnits = 32;
    limits.standardDerivatives = true;
    bool accepted = true;
    for (auto _ : state) {
        for (const auto& [vertex, fragment] : programs) {
            std::string log;
            accepted = webgl1::checkShaderSource(GL_VERTEX_SHADER, vertex, limits, log) && accepted;
            accepted = webgl1::checkShaderSource(GL_FRAGMENT_SHADER, fragment, limits, log) && accepted;
        }
    }
    state.counters["programs"] = static_cast<double>(programs.size());
    if (!accepted) state.SkipWithError("a program engines ship was refused");
}
BENCHMARK(BM_CheckEngineShaders)->Unit(benchmark::kMillisecond);

// How the engines' programs meet the shader compile helper (gl::ShaderCompileWatch).
enum class Watch {
    Off,     // not at all: the GL compiles every text unjudged
    New,     // every text new to the run: the helper compiles and links each first
    Judged,  // every text judged before: the verdicts come from memory
};

// The GL's compiles and links of a program, the helpers' and the process's own, counted over
// one more round of the engines' programs (untimed, with the texts of the timed rounds' kind:
// new to the helper or judged before) and given per program.
void countCompilesAndLinks(benchmark::State& state, WebGLRenderingContext& gl,
                           const std::vector<std::pair<std::string, std::string>>& programs, const std::string& tail,
                           bool draw) {
    const gl::ShaderCompileWatch::Counts before = gl::ShaderCompileWatch::shared().counts();
    RecordingGL recording(RecordingGL::Forward);
    for (const auto& [vertex, fragment] : programs) linkProgram(gl, vertex, fragment, tail, draw);
    const gl::ShaderCompileWatch::Counts after = gl::ShaderCompileWatch::shared().counts();
    const double count = static_cast<double>(programs.size());
    state.counters["compiles"] = (recording.count("glCompileShader") + after.compiles - before.compiles) / count;
    state.counters["links"] = (recording.count("glLinkProgram") + after.links - before.links) / count;
    state.counters["helperDraws"] = (after.draws - before.draws) / count;
}

// The engines' programs compiled and linked through the WebGL context, checks included, and
// drawn once each (the argument "draw" 1) or not. The helper is running before the clock
// starts, as the app starts it with the process.
void compileEngineShaders(benchmark::State& state, Watch watch) {
    const bool draw = state.range(0) != 0;
    gl::ShaderCompileWatch& helper = gl::ShaderCompileWatch::shared();
    helper.setWatching(watch != Watch::Off);
    withContext(state, [&](WebGLRenderingContext& gl) {
        const auto programs = enginePrograms();
        linkProgram(gl, kVertexShader, "void main() { gl_FragColor = vec4(1.0); }", "");
        bool linked = true;
        // Counted over every benchmark of the program, so that each meets texts of its own.
        static int run = 0;
        if (watch == Watch::Judged) {
            for (const auto& [vertex, fragment] : programs)
                linked = linkProgram(gl, vertex, fragment, "", draw) && linked;
        }
        // A declaration makes the texts new: the checked text the helper meets has no comments.
        auto tail = [&] { return watch == Watch::Judged ? "" : "\nconst float nimboRun = " + num(++run) + ".0;\n"; };
        for (auto _ : state) {
            const std::string text = tail();
            for (const auto& [vertex, fragment] : programs)
                linked = linkProgram(gl, vertex, fragment, text, draw) && linked;
        }
        countCompilesAndLinks(state, gl, programs, tail(), draw);
        if (!linked) state.SkipWithError("a program engines ship did not link");
    });
    helper.setWatching(true);
}
void BM_CompileEngineShaders(benchmark::State& state) { compileEngineShaders(state, Watch::New); }
void BM_CompileEngineShadersUnwatched(benchmark::State& state) { compileEngineShaders(state, Watch::Off); }
void BM_CompileEngineShadersJudged(benchmark::State& state) { compileEngineShaders(state, Watch::Judged); }
BENCHMARK(BM_CompileEngineShaders)->ArgName("draw")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompileEngineShadersUnwatched)->ArgName("draw")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompileEngineShadersJudged)->ArgName("draw")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The processor seconds of the children this process has waited for.
double childrenProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A live process's resident bytes of its own (the shared libraries' pages aside).
double ownResidentBytes(int pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long long size = 0, resident = 0, shared = 0;
    statm >> size >> resident >> shared;
    return static_cast<double>(resident - shared) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What a run pays once: a helper started (the helper program run and its GL context made)
// and its first text judged, on the clock and in the helper's processor time (the counter
// "helperProcessorMs"), and the memory of its own the helper then keeps resident
// ("helperResidentMB").
void BM_StartShaderCompileHelper(benchmark::State& state) {
    double processor = 0, resident = 0;
    for (auto _ : state) {
        const double before = childrenProcessorSeconds();
        {
            gl::ShaderCompileWatch watch;
            if (watch.compile(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }").refused)
                state.SkipWithError("no helper started");
            state.PauseTiming();
            resident += ownResidentBytes(watch.helperProcess());
            state.ResumeTiming();
        }  // the watch stops its helper and waits for it
        processor += childrenProcessorSeconds() - before;
    }
    const double starts = static_cast<double>(state.iterations());
    state.counters["helperProcessorMs"] = processor * 1e3 / starts;
    state.counters["helperResidentMB"] = resident / starts / (1 << 20);
}
BENCHMARK(BM_StartShaderCompileHelper)->Unit(benchmark::kMillisecond)->Iterations(3);

NIMBO_SHAPE(scalarChain)
NIMBO_SHAPE(vectorChain)
NIMBO_SHAPE(vectorStatements)
NIMBO_SHAPE(negatedProducts)
NIMBO_SHAPE(matrixProducts)
NIMBO_SHAPE(matrixVectorChain)
NIMBO_SHAPE(textureChain)
NIMBO_SHAPE(textureReads)
NIMBO_SHAPE(derivativeTerms)
NIMBO_SHAPE(indirectReads)
NIMBO_SHAPE(uniformIndirectReads)
NIMBO_SHAPE(uniformVectors)
NIMBO_SHAPE(ifElse)
NIMBO_SHAPE(samplerLoop)
NIMBO_SHAPE(textureLoop)
NIMBO_SHAPE(callChain)
NIMBO_SHAPE(unrolledLoop)
NIMBO_SHAPE(longStatement)
NIMBO_SHAPE(globalConstants)
NIMBO_SHAPE(oneDeclaration)
NIMBO_SHAPE(localVariables)
NIMBO_SHAPE(unusedFunctions)

}  // namespace
