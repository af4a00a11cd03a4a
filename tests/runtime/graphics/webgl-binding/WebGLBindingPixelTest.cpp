// A WebGL page on Mesa: the script compiles, uploads and draws a triangle through the
// binding, and readPixels hands the picture back to the script's array.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/graphics/gl/GLContextFixture.h"

namespace {

using namespace nimbo;

using bindingtest::kSize;

class WebGLBindingPixelTest : public bindingtest::BindingTest {
protected:
    bool recording() const override { return false; }
    void SetUp() override {
        BindingTest::SetUp();
        gltest::setLayout(1, kSize, kSize, kSize, kSize);
        layer->setBounds(kSize, kSize);
        layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
        main = std::make_unique<GLContextIOS>();
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        WebGLHost::setMainContext(main.get());
    }
    std::shared_ptr<gl::CAEAGLLayer> layer = gl::CAEAGLLayer::create();
};

const char* kPage = R"(
var gl = N.WebGLRenderingContext.create(true);
gl.setCanvasWidth(16); gl.setCanvasHeight(16); gl.viewport(0, 0, 16, 16);
function shader(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s);
    if (gl.getShaderParameter(s, 35713) !== true) throw gl.getShaderInfoLog(s);
    return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(35633,
    'attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }'));
gl.attachShader(program, shader(35632,
    'precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }'));
gl.bindAttribLocation(program, 0, 'a_position');
gl.linkProgram(program);
if (gl.getProgramParameter(program, 35714) !== true) throw gl.getProgramInfoLog(program);
gl.useProgram(program);
var buffer = gl.createBuffer();
gl.bindBuffer(34962, buffer);
// The right half of the canvas, as one triangle covering the lower right corner.
gl.bufferData(34962, new Float32Array([0, -1, 1, -1, 1, 1]), 35044);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, 5126, false, 0, 0);
gl.clearColor(0, 0, 1, 1);
gl.clear(16384);
gl.uniform4fv(gl.getUniformLocation(program, 'u_colour'), [1, 0.5, 0, 1]);
gl.drawArrays(4, 0, 3);
var pixels = new Uint8Array(16 * 16 * 4);
gl.readPixels(0, 0, 16, 16, 6408, 5121, pixels);
function at(x, y) { var i = (y * 16 + x) * 4; return [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]].join(' '); }
)";

TEST_F(WebGLBindingPixelTest, AScriptDrawsATriangleAndReadsItBack) {
    eval(kPage);
    EXPECT_EQ(evalString("gl.getError()"), "0");
    EXPECT_EQ(evalString("at(14, 2)"), "255 128 0 255") << "inside the triangle";
    EXPECT_EQ(evalString("at(1, 14)"), "0 0 255 255") << "the cleared background";
    EXPECT_EQ(evalString("gl.toDataURL().slice(0, 22)"), "data:image/png;base64,");
}

TEST_F(WebGLBindingPixelTest, ARefusedShaderNeverCompilesOrLinks) {
    eval(kPage);
    // A shader the checks refuse: its status and log are the checks', every link with it
    // fails, and the program in use keeps drawing.
    EXPECT_EQ(evalString("var bad = gl.createShader(35632);"
                         "gl.shaderSource(bad, '#version 300 es\\nprecision mediump float; out vec4 c;"
                         " void main() { c = vec4(1.0); }'); gl.compileShader(bad);"
                         "var p2 = gl.createProgram(); gl.attachShader(p2, bad);"
                         "gl.attachShader(p2, shader(35633, 'void main() { gl_Position = vec4(0.0); }'));"
                         "gl.linkProgram(p2);"
                         "[gl.getShaderParameter(bad, 35713), gl.getShaderInfoLog(bad).indexOf('#version') >= 0,"
                         " gl.getProgramParameter(p2, 35714)].join()"),
              "false,true,false");
    EXPECT_EQ(evalString("gl.drawArrays(4, 0, 3); gl.getError()"), "0");
}

// The drawing buffer is the canvas size within the GL's sides and 4096 x 4096 pixels in all,
// both sides made smaller alike; the page reads what it got.
TEST_F(WebGLBindingPixelTest, ADrawingBufferLargerThanAllowedComesSmaller) {
    eval(
        "var gl = N.WebGLRenderingContext.create(true);"
        "function sized(w, h) { gl.setCanvasWidth(w); gl.setCanvasHeight(h);"
        " return gl.getDrawingBufferWidth() + 'x' + gl.getDrawingBufferHeight(); }");
    const std::pair<const char*, const char*> cases[] = {
        {"sized(300, 150)", "300x150"},
        {"sized(8192, 2048)", "8192x2048"},
        {"sized(16384, 16384)", "4096x4096"},
        {"sized(100000, 100000)", "4096x4096"},
        {"sized(20000, 100)", "16384x100"},
        {"sized(16384, 4096)", "8192x2048"},
        {"sized(0, -5)", "1x1"},
    };
    for (const auto& [script, size] : cases) EXPECT_EQ(evalString(script), size) << script;
}

// A copy of the drawing buffer into a texture comes upright (its first row the picture's top
// row) unless UNPACK_FLIP_Y_WEBGL is set, whole or into part of a larger image, and leaves
// the script's framebuffer, scissor and colour mask as they were.
TEST_F(WebGLBindingPixelTest, TheDrawingBufferCopiesIntoATextureUpright) {
    eval(kPage);
    eval(R"(
gl.clearColor(1, 0, 0, 1); gl.clear(16384);
gl.enable(3089); gl.scissor(0, 8, 16, 8); gl.clearColor(0, 0, 1, 1); gl.clear(16384);
gl.colorMask(true, false, true, true);
// Row `y` of the texture's level 0, as colour names.
function row(texture, y, width) {
    var fb = gl.createFramebuffer(); gl.bindFramebuffer(36160, fb);
    gl.framebufferTexture2D(36160, 36064, 3553, texture, 0);
    var px = new Uint8Array(width * 4); gl.readPixels(0, y, width, 1, 6408, 5121, px);
    gl.bindFramebuffer(36160, null); gl.deleteFramebuffer(fb);
    var names = [];
    for (var i = 0; i < width; i++) {
        var p = [px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]].join(',');
        names.push({'255,0,0,255': 'R', '0,0,255,255': 'B', '0,0,0,0': '-'}[p] || p);
    }
    return names.join('');
}
function copy(flip) {
    var t = gl.createTexture(); gl.bindTexture(3553, t);
    gl.pixelStorei(37440, flip); gl.copyTexImage2DToCurrentTexture(3553, 0, 6408); gl.pixelStorei(37440, false);
    return t;
}
)");
    {
        // The GL copies from framebuffer to framebuffer: no pixels are read back.
        RecordingGL calls(RecordingGL::Forward);
        eval("var t = copy(false);");
        EXPECT_EQ(calls.count("glBlitFramebuffer"), 1);
        EXPECT_EQ(calls.count("glReadPixels"), 0);
    }
    EXPECT_EQ(evalString("[row(t, 0, 16), row(t, 15, 16)].join(' ')"), "BBBBBBBBBBBBBBBB RRRRRRRRRRRRRRRR");
    EXPECT_EQ(evalString("var f = copy(true); [row(f, 0, 16), row(f, 15, 16)].join(' ')"),
              "RRRRRRRRRRRRRRRR BBBBBBBBBBBBBBBB");
    // Into a 24 x 24 image of zeros, at (4, 2).
    EXPECT_EQ(evalString("var big = gl.createTexture(); gl.bindTexture(3553, big);"
                         "gl.texImage2D(3553, 0, 6408, 24, 24, 0, 6408, 5121, new Uint8Array(24 * 24 * 4));"
                         "gl.copyTexSubImage2DToCurrentTexture(3553, 0, 4, 2);"
                         "[row(big, 1, 24), row(big, 2, 24), row(big, 17, 24)].join(' ')"),
              "------------------------ ----BBBBBBBBBBBBBBBB---- ----RRRRRRRRRRRRRRRR----");
    EXPECT_EQ(evalString("[String(gl.getParameter(36006)), gl.isEnabled(3089), gl.getParameter(3107).join(), "
                         "gl.getError()]"
                         ".join(' ')"),
              "null true true,false,true,true 0");
}

// Shaders a hostile page sends: each is refused before the GL compiles or links it (the GL
// would take minutes, all memory, or its own stack), with a log the page reads; the program
// in use keeps drawing. A shader that reached the GL would hold this test far past its time.
TEST_F(WebGLBindingPixelTest, ShadersBeyondTheLimitsAreRefusedWithALogThePageReads) {
    eval(kPage);
    eval(R"(
function rep(n, f) { var s = ''; for (var i = 0; i < n; i++) s += f(i); return s; }
var FS = 'precision mediump float; uniform float u;\n';
function compiled(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
}
// 'compile: <log>' when the shader is refused, else 'link: <log>' when the program is, else 'ok'.
function tryProgram(vs, fs) {
    var v = compiled(35633, vs), f = compiled(35632, fs);
    if (!gl.getShaderParameter(v, 35713)) return 'compile: ' + gl.getShaderInfoLog(v);
    if (!gl.getShaderParameter(f, 35713)) return 'compile: ' + gl.getShaderInfoLog(f);
    var p = gl.createProgram(); gl.attachShader(p, v); gl.attachShader(p, f); gl.linkProgram(p);
    return gl.getProgramParameter(p, 35714) ? 'ok' : 'link: ' + gl.getProgramInfoLog(p);
}
var VS = 'attribute vec4 p; void main() { gl_Position = p; }';
var FV = gl.getParameter(36349);
function varyings(count, read) {
    var decl = rep(count, function (i) { return 'varying vec4 v' + i + ';'; });
    return tryProgram('attribute vec4 p;' + decl + 'void main() { gl_Position = p;' +
                          rep(count, function (i) { return 'v' + i + ' = p;'; }) + '}',
                      'precision mediump float;' + decl + 'void main() { vec4 s = vec4(0.0);' +
                          rep(read, function (i) { return 's += v' + i + ';'; }) + 'gl_FragColor = s; }');
}
function fragment(body, head) { return tryProgram(VS, FS + (head || '') + 'void main() {' + body + '}'); }
)");
    struct Case {
        const char* what;
        const char* script;
        const char* step;     // where tryProgram stops: "ok", "compile: " or "link: "
        const char* logPart;  // in the log it answers
    };
    const Case cases[] = {
        {"32 varyings read", "varyings(32, 32)", "ok", ""},
        {"33 varyings read", "varyings(33, 33)",
         "link: ", "ERROR: the varyings the fragment shader reads do not fit in the 32 varying vectors"},
        {"500 varyings read", "varyings(500, 500)", "link: ", "the varyings the fragment shader reads"},
        {"200 varyings written, 8 read", "varyings(200, 8)",
         "link: ", "the varyings the vertex shader writes"},
        {"a varying of 100000 vectors written", R"(tryProgram('attribute vec4 p; varying vec4 v[100000];' +
             'void main() { gl_Position = p; v[5] = p; }', FS + 'void main() { gl_FragColor = vec4(u); }'))",
         "link: ", "ERROR: the varyings the vertex shader writes do not fit"},
        {"calls 20 deep, each calling twice",
         R"(tryProgram(VS, FS + 'float f0(float x) { return x * 1.1 + u; }' + rep(20, function (i) {
             return 'float f' + (i + 1) + '(float x) { return f' + i + '(x) + f' + i + '(x * 0.5); }'; }) +
             'void main() { gl_FragColor = vec4(f20(u)); }'))",
         "compile: ", "ERROR: 0:0: the shader is too costly to run"},
        {"60 nested loops of two",
         R"(fragment('float s = 0.0;' + rep(60, function (i) { return 'for (int i' + i + ' = 0; i' + i +
             ' < 2; i' + i + '++) {'; }) + 's += u * s + 1.0;' + rep(60, function () { return '}'; }) +
             'gl_FragColor = vec4(s);'))",
         "compile: ", "ERROR: 0:0: the shader is too costly to run"},
        {"uniform structures nested 26 deep",
         R"(fragment('gl_FragColor = vec4(u);', 'struct S0 { float f; };' + rep(26, function (i) {
             return 'struct S' + (i + 1) + ' { S' + i + ' a; S' + i + ' b; };'; }) + 'uniform S26 deep;'))",
         "compile: ", "'S26' : structures may be nested at most 4 levels deep"},
        {"one vec4 uniform more than the fragment uniform vectors the page is told",
         R"(fragment('vec4 s = vec4(0.0);' + rep(FV + 1, function (i) { return 's += w' + i + ';'; }) +
             'gl_FragColor = s;', rep(FV + 1, function (i) { return 'uniform vec4 w' + i + ';'; })))",
         "compile: ", "the uniforms the shader uses do not fit in the told uniform vectors"},
        {"a local array one vector larger",
         "fragment('vec4 a[' + (FV + 1) + ']; a[int(u)] = vec4(u); gl_FragColor = a[int(u) + 1];')",
         "compile: ", "'a' : the arrays of a fragment shader may take at most told vectors"},
    };
    // The page is told the vectors the GL has, and the checks hold it to them ("told" in a log
    // part stands for the fragment uniform vectors).
    GLint vectors[3] = {0, 0, 0};
    glApi().glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors[0]);
    glApi().glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_VECTORS, &vectors[1]);
    glApi().glGetIntegerv(GL_MAX_VARYING_VECTORS, &vectors[2]);
    EXPECT_EQ(evalString("[gl.getParameter(36347), gl.getParameter(36349), gl.getParameter(36348)].join()"),
              std::to_string(vectors[0]) + "," + std::to_string(vectors[1]) + "," + std::to_string(vectors[2]));
    for (const Case& c : cases) {
        const std::string result = evalString(c.script);
        std::string logPart = c.logPart;
        if (const std::size_t told = logPart.find("told"); told != std::string::npos)
            logPart.replace(told, 4, std::to_string(vectors[1]));
        EXPECT_EQ(result.rfind(c.step, 0), 0u) << c.what << ": " << result;
        EXPECT_NE(result.find(logPart), std::string::npos) << c.what << ": " << result;
    }
    // A program that linked, linked again with varyings that do not pack, is no longer
    // drawable; the one in use before keeps drawing.
    EXPECT_EQ(evalString(R"(
        var v = compiled(35633, 'attribute vec4 p; varying vec4 a; void main() { gl_Position = p; a = p; }');
        var p2 = gl.createProgram(); gl.attachShader(p2, v);
        var f = compiled(35632, 'precision mediump float; varying vec4 a; void main() { gl_FragColor = a; }');
        gl.attachShader(p2, f); gl.linkProgram(p2);
        var first = gl.getProgramParameter(p2, 35714);
        gl.detachShader(p2, f);
        gl.attachShader(p2, compiled(35632, 'precision mediump float;' + rep(40, function (i) {
            return 'varying vec4 v' + i + ';'; }) + 'void main() { vec4 s = vec4(0.0);' + rep(40, function (i) {
            return 's += v' + i + ';'; }) + 'gl_FragColor = s; }'));
        gl.linkProgram(p2);
        var second = gl.getProgramParameter(p2, 35714);
        gl.useProgram(p2);
        var useError = gl.getError();
        gl.drawArrays(4, 0, 3);
        [first, second, useError, gl.getError(), gl.getProgramInfoLog(p2).indexOf('varying vectors') > 0].join())"),
              "true,false,1282,0,true");
}

// Two attributes the vertex shader uses, bound to one location (or a matrix whose columns run
// into another's location), fail the link as WebGL 1 asks, even where the GL finds one of them
// unused after its optimisations and would link; an attribute the shader never names may share
// a location, and a name bound again takes its last location. A program refused so has no
// attribute locations. The texts are the run's own, so that the GL's linker meets them as on a
// new machine, whatever its shader cache holds: the log of a program that linked reads empty,
// though the GL warns of the shared location when it links the text itself. So does the log of
// a shader that compiled, though the GL warns of a variable read before it is set where it
// keeps no cache.
TEST_F(WebGLBindingPixelTest, AttributesBoundToOneLocationFailTheLink) {
    eval(kPage);
    eval(R"(
var RUN = 'const float run = ' + Date.now() % 100000 + '.' + Math.floor(Math.random() * 1000) + ';';
var FS = 'precision mediump float; ' + RUN + ' void main() { gl_FragColor = vec4(1.0); }';
function compiled(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
}
// Links the vertex shader's body with the bindings ([location, name] pairs, in order); answers
// the link status, the log and the locations of p and q.
function linked(declarations, body, bindings) {
    var p = gl.createProgram();
    gl.attachShader(p, compiled(35633, declarations + ' void main() { gl_Position = ' + body + '; }'));
    gl.attachShader(p, compiled(35632, FS));
    bindings.forEach(function (b) { gl.bindAttribLocation(p, b[0], b[1]); });
    gl.linkProgram(p);
    return [gl.getProgramParameter(p, 35714), gl.getProgramInfoLog(p).trim(),
            gl.getAttribLocation(p, 'p'), gl.getAttribLocation(p, 'q')].join(' / ');
}
var V = RUN + ' attribute vec4 p; attribute vec4 q;';
)");
    struct Case {
        const char* what;
        const char* script;
        const char* result;
    };
    const Case cases[] = {
        {"both used, both bound to 0", "linked(V, 'p + q', [[0, 'p'], [0, 'q']])",
         "false / ERROR: the attributes 'p' and 'q' are bound to one location, 0 / -1 / -1"},
        {"one used only where the GL drops it", "linked(V, 'p + q * 0.0', [[0, 'p'], [0, 'q']])",
         "false / ERROR: the attributes 'p' and 'q' are bound to one location, 0 / -1 / -1"},
        {"a matrix's second column on the other's location",
         "linked('attribute mat2 p; attribute vec4 q;', 'vec4(p[0], p[1]) + q', [[0, 'p'], [1, 'q']])",
         "false / ERROR: the attributes 'p' and 'q' are bound to one location, 1 / -1 / -1"},
        {"the matrix clear of it",
         "linked('attribute mat2 p; attribute vec4 q;', 'vec4(p[0], p[1]) + q', [[0, 'p'], [2, 'q']])",
         "true /  / 0 / 2"},
        {"one never named by the shader", "linked(V, 'p', [[0, 'p'], [0, 'q']])", "true /  / 0 / -1"},
        {"a name bound again elsewhere", "linked(V, 'p + q', [[0, 'p'], [0, 'q'], [3, 'q']])", "true /  / 0 / 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.result) << c.what;
    EXPECT_EQ(evalString("var s = compiled(35632, 'precision mediump float; ' + RUN + "
                         "' void main() { float x; gl_FragColor = vec4(x); }');"
                         "[gl.getShaderParameter(s, 35713), gl.getShaderInfoLog(s)].join(' / ')"),
              "true / ");
}

}  // namespace
