// Fuzzes shader sources and the lives of shaders and programs on Mesa. A source is either the
// input's bytes or a piece of it repeated thousands of times (deep nesting, long expressions,
// macros that expand them), so the checks that keep a source from the GL's compiler and the
// compiler behind them both see what a hostile page could send. Shaders and programs are
// attached, detached, deleted, used and dropped (their script references released) in any
// order, and what a program answers about its shaders is read back, so a shader freed while
// a program still names it shows up under the sanitizers.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WebGLFuzzScreen.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"
#include "support/FuzzInput.h"

using namespace nimbo;
using testsupport::FuzzInput;

namespace {

// Pieces that make sources deep or wide when repeated.
const char* const kPieces[] = {"a+", "(", "-", "f(", "if (a > 0.0) x = 1.0; else ", "{", "A A ", "vec4(", "[0]"};

std::string source(FuzzInput& in) {
    std::vector<std::uint8_t> bytes = in.bytes(4096);
    std::string text(bytes.begin(), bytes.end());
    if (!in.flag()) return text;
    // A piece repeated, inside a shader that would compile around it.
    std::string piece = in.flag() ? kPieces[in.byte() % std::size(kPieces)] : text.substr(0, 8);
    // range() now and then gives a raw 32-bit value: held to the range, so a source stays
    // near a megabyte at most.
    const int times = std::clamp(in.range(0, 40000), 0, 40000);
    std::string body;
    body.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k) body += piece;
    return "precision mediump float; uniform float a;\n#define A a+a+a+a+a+a+a+a\n"
           "float f(float v) { return v; }\nvoid main() { float x = 0.0; gl_FragColor = vec4(" +
           body + "a); }\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static webglfuzz::Screen* screen = new webglfuzz::Screen("shaders");
    WebGLRenderingContext& gl = *screen->gl;
    std::vector<WebGLProgram*> programs;  // each with the input's reference, until dropped
    std::vector<WebGLShader*> shaders;
    auto pick = [](FuzzInput& in, auto& list) { return list.empty() ? nullptr : list[in.byte() % list.size()]; };
    FuzzInput in(data, size);
    for (int steps = 0; steps < 32 && !in.done(); ++steps) {
        switch (in.byte() % 12) {
            case 0: programs.push_back(gl.createProgram()); break;
            case 1:
                if (WebGLShader* s = gl.createShader(in.flag() ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER)) {
                    shaders.push_back(s);
                }
                break;
            case 2:
                if (WebGLShader* s = pick(in, shaders)) {
                    gl.shaderSource(s, source(in));
                    gl.compileShader(s);
                    gl.getShaderInfoLog(s);
                }
                break;
            case 3: gl.attachShader(pick(in, programs), pick(in, shaders)); break;
            case 4: gl.detachShader(pick(in, programs), pick(in, shaders)); break;
            case 5: gl.linkProgram(pick(in, programs)); break;
            case 6: gl.useProgram(pick(in, programs)); break;
            case 7: gl.deleteProgram(pick(in, programs)); break;
            case 8: gl.deleteShader(pick(in, shaders)); break;
            case 9:
                // The script lets an object go: its script object is collected.
                if (in.flag() && !shaders.empty()) {
                    std::size_t k = in.byte() % shaders.size();
                    shaders[k]->releaseRef();
                    shaders.erase(shaders.begin() + static_cast<std::ptrdiff_t>(k));
                } else if (!programs.empty()) {
                    std::size_t k = in.byte() % programs.size();
                    programs[k]->releaseRef();
                    programs.erase(programs.begin() + static_cast<std::ptrdiff_t>(k));
                }
                break;
            case 10:
                if (WebGLProgram* p = pick(in, programs)) {
                    std::vector<WebGLShader*> attached;
                    gl.getAttachedShaders(p, attached);
                    for (WebGLShader* s : attached) gl.getShaderParameter(s, GL_DELETE_STATUS);
                    gl.getProgramParameter(p, GL_DELETE_STATUS);
                }
                break;
            default: gl.drawArrays(GL_POINTS, 0, in.range(0, 4)); break;
        }
    }
    gl.useProgram(nullptr);
    for (WebGLProgram* p : programs) p->releaseRef();
    for (WebGLShader* s : shaders) s->releaseRef();
    while (gl.getError() != GL_NO_ERROR) {
    }
    return 0;
}
