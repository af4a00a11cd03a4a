// A WebGL page on Mesa: the script compiles, uploads and draws a triangle through the
// binding, and readPixels hands the picture back to the script's array.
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

}  // namespace
