// Calls a script may make that WebGL 1 refuses, on Mesa (whose GL is newer and would accept
// many of them): each gives WebGL's error, reaches no GL call that could write past the
// script's arrays or read past its buffers, and a refused draw draws nothing. Under the
// sanitizer build these runs also show that nothing is read or written out of bounds.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/graphics/gl/GLContextFixture.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "support/TempDir.h"

namespace {

using namespace nimbo;

using bindingtest::kSize;

class WebGLInvalidCallsTest : public bindingtest::BindingTest {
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

// A program reading one attribute from a buffer of three vertices, an index buffer of three
// indices, the screen cleared blue.
const char* kSetUp = R"(
var gl = N.WebGLRenderingContext.create(true);
gl.setCanvasWidth(16); gl.setCanvasHeight(16); gl.viewport(0, 0, 16, 16);
function shader(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(35633,
    'attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }'));
gl.attachShader(program, shader(35632,
    'precision mediump float; uniform mat2 m; void main() { gl_FragColor = vec4(1.0 + m[0][0]); }'));
gl.bindAttribLocation(program, 0, 'a_position');
gl.linkProgram(program);
gl.useProgram(program);
var vertices = gl.createBuffer();
gl.bindBuffer(34962, vertices);
gl.bufferData(34962, new Float32Array([-1, -1, 3, -1, -1, 3]), 35044);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, 5126, false, 0, 0);
var indices = gl.createBuffer();
gl.bindBuffer(34963, indices);
gl.bufferData(34963, new Uint16Array([0, 1, 2]), 35044);
gl.clearColor(0, 0, 1, 1);
gl.clear(16384);
while (gl.getError() !== 0) {}
function centre() {
    var p = new Uint8Array(4); gl.readPixels(8, 8, 1, 1, 6408, 5121, p); return [p[0], p[1], p[2]].join(' ');
}
)";

TEST_F(WebGLInvalidCallsTest, RefusedCallsGiveWebGLErrorsAndTouchNothing) {
    constexpr int kInvalidEnum = 0x0500, kInvalidValue = 0x0501, kInvalidOperation = 0x0502;
    struct Row {
        const char* what;
        const char* script;
        int error;
    };
    const Row rows[] = {
        // What a newer GL takes: a compute shader, the work-group size (three values written
        // into one), blend equations and names of later versions.
        {"compute shader type", "String(gl.createShader(0x91B9))", kInvalidEnum},
        {"work-group parameter", "String(gl.getProgramParameter(program, 0x8267))", kInvalidEnum},
        {"shader parameter of a later GL", "gl.getShaderParameter(gl.createShader(35633), 0x8B88)", kInvalidEnum},
        {"a later GL's getParameter name", "String(gl.getParameter(0x8073))", kInvalidEnum},
        {"blend equation MIN", "gl.blendEquation(0x8007)", kInvalidEnum},
        {"constant colour with constant alpha", "gl.blendFunc(0x8001, 0x8003)", kInvalidOperation},
        {"integer attribute type", "gl.vertexAttribPointer(0, 2, 0x1404, false, 0, 0)", kInvalidEnum},
        {"attribute stride over 255", "gl.vertexAttribPointer(0, 2, 5126, false, 256, 0)", kInvalidValue},
        {"attribute size 5", "gl.vertexAttribPointer(0, 5, 5126, false, 0, 0)", kInvalidValue},
        {"misaligned attribute offset", "gl.vertexAttribPointer(0, 2, 5126, false, 0, 2)", kInvalidOperation},
        {"attribute index past the limit", "gl.enableVertexAttribArray(4096)", kInvalidValue},
        {"unknown buffer target", "gl.bindBuffer(0x8F36, gl.createBuffer())", kInvalidEnum},
        {"index buffer as vertex buffer", "gl.bindBuffer(34962, indices)", kInvalidOperation},
        {"negative buffer size", "gl.bufferData(34962, -4, 35044)", kInvalidValue},
        {"sub-data past the end", "gl.bufferSubData(34962, 20, new Uint8Array(8))", kInvalidValue},
        {"transposed matrix", "gl.uniformMatrix2fv(gl.getUniformLocation(program, 'm'), true, [1, 0, 0, 1])",
         kInvalidValue},
        {"unknown capability", "gl.enable(0x8C89)", kInvalidEnum},
        {"texture format of a later GL", "gl.bindTexture(3553, gl.createTexture());"
                                         "gl.texImage2D(3553, 0, 0x8058, 1, 1, 0, 6408, 5121, new Uint8Array(4))",
         kInvalidEnum},
        {"texture data one byte short", "gl.bindTexture(3553, gl.createTexture());"
                                        "gl.texImage2D(3553, 0, 6407, 2, 2, 0, 6407, 5121, new Uint8Array(11))",
         kInvalidOperation},
        {"texture border", "gl.texImage2D(3553, 0, 6408, 1, 1, 1, 6408, 5121, null)", kInvalidValue},
        // A picture (here a canvas without a context) too large to convert in memory.
        {"picture of 8192 x 8192", "gl.bindTexture(3553, gl.createTexture());"
                                   "gl.texImageRGBA(3553, 0, 6408, 6408, 5121, 8192, 8192, null)",
         0x0505},
        {"read-back of floats", "gl.readPixels(0, 0, 2, 2, 6407, 5126, new Float32Array(64))", kInvalidEnum},
        {"read-back of another pair", "gl.readPixels(0, 0, 2, 2, 6406, 5121, new Uint8Array(64))",
         kInvalidOperation},
        {"read-back into a short array", "gl.readPixels(0, 0, 2, 2, 6408, 5121, new Uint8Array(15))",
         kInvalidOperation},
        {"pack alignment 8, odd width", "gl.pixelStorei(3333, 8); gl.readPixels(0, 0, 3, 2, 6408, 5121, new Uint8Array(24))",
         kInvalidOperation},
        // Draws that would read past buffers or process memory draw nothing.
        {"delete, then draw", "gl.deleteBuffer(vertices); gl.drawArrays(4, 0, 3)", kInvalidOperation},
        {"vertices past the buffer", "gl.drawArrays(4, 0, 4)", kInvalidOperation},
        {"enabled attribute without a buffer", "gl.enableVertexAttribArray(1); gl.bindAttribLocation(program, 1, 'a');"
                                               "gl.drawArrays(4, 0, 3)",
         kInvalidOperation},
        {"indices past the buffer", "gl.drawElements(4, 6, 5123, 0)", kInvalidOperation},
        {"index past the vertices", "gl.bufferSubData(34963, 2, new Uint16Array([9])); gl.drawElements(4, 3, 5123, 0)",
         kInvalidOperation},
        {"32-bit indices", "gl.drawElements(4, 3, 5125, 0)", kInvalidEnum},
        {"misaligned index offset", "gl.drawElements(4, 1, 5123, 1)", kInvalidOperation},
        {"no program", "gl.useProgram(null); gl.drawArrays(4, 0, 3)", kInvalidOperation},
        {"deleted program, used again", "gl.deleteProgram(program); gl.useProgram(null); gl.useProgram(program)",
         kInvalidValue},
        {"negative count", "gl.drawArrays(4, 0, -3)", kInvalidValue},
        {"unknown draw mode", "gl.drawArrays(0x000A, 0, 3)", kInvalidEnum},
    };
    for (const Row& row : rows) {
        eval(kSetUp);
        eval(row.script);
        EXPECT_EQ(evalString("gl.getError()"), std::to_string(row.error)) << row.what;
        EXPECT_EQ(evalString("gl.getError()"), "0") << row.what;
        EXPECT_EQ(evalString("gl.pixelStorei(3333, 4); centre()"), "0 0 255") << row.what << ": drew";
    }
    // The program in use stays in use when it is deleted: it still draws.
    eval(kSetUp);
    EXPECT_EQ(evalString("gl.deleteProgram(program); gl.drawArrays(4, 0, 3); [gl.getError(), centre()].join()"),
              "0,255 255 255");
    // The refused queries answer null.
    eval(kSetUp);
    EXPECT_EQ(evalString("String(gl.createShader(0x91B9))"), "null");
    EXPECT_EQ(evalString("String(gl.getProgramParameter(program, 0x8267))"), "null");
    EXPECT_EQ(evalString("String(gl.getParameter(0x8073))"), "null");
    // And the valid draw after all that draws.
    EXPECT_EQ(evalString("while (gl.getError() !== 0) {} gl.drawElements(4, 3, 5123, 0); [gl.getError(), centre()].join()"), "0,255 255 255");
}

TEST_F(WebGLInvalidCallsTest, ReadBackOfTheGLsOwnPairIsSizedForIt) {
    eval(kSetUp);
    // BGRA where the GL reads it, else refused as an unknown format; never 1 byte a pixel.
    int format = std::stoi(evalString("gl.getParameter(0x8B9B)"));
    int type = std::stoi(evalString("gl.getParameter(0x8B9A)"));
    if (format == 0x80E1 && type == 0x1401) {
        EXPECT_EQ(evalString("gl.readPixels(0, 0, 4, 4, 0x80E1, 5121, new Uint8Array(16)); gl.getError()"), "1282");
        EXPECT_EQ(evalString("var b = new Uint8Array(64); gl.readPixels(0, 0, 4, 4, 0x80E1, 5121, b);"
                             "[gl.getError(), b[0], b[2]].join()"),
                  "0,255,0");
    } else {
        EXPECT_EQ(evalString("gl.readPixels(0, 0, 4, 4, 0x80E1, 5121, new Uint8Array(16)); gl.getError()"), "1280");
    }
}

TEST_F(WebGLInvalidCallsTest, ExportsUnderPackAlignment8WithAnOddWidthStayInTheirBuffers) {
    testsupport::TempDir dir;
    FileUtils::shared().setWorkDirectory(dir.path() + "/");
    FileSystem::initRoots(true);
    eval(kSetUp);
    eval("gl.pixelStorei(3333, 8); gl.setCanvasWidth(3); gl.setCanvasHeight(5);");
    EXPECT_EQ(evalString("gl.toDataURL().indexOf('data:image/png;base64,')"), "0");
    std::string path = evalString("gl.toTempFilePathSync(0, 0, 3, 5, 3, 5, false, 1)");
    EXPECT_NE(path.find(".png"), std::string::npos);
    // Into the texture bound on the screen's context (here the same context).
    EXPECT_EQ(evalString("gl.bindTexture(3553, gl.createTexture()); gl.copyTexImage2DToCurrentTexture(3553, 0, 6408);"
                         "gl.getError()"),
              "0");
    // Sizes that make no picture give no file and throw nothing.
    EXPECT_EQ(evalString("gl.toTempFilePathSync(0, 0, -3, 5, -7, -9, true, 1)"), "");
    EXPECT_EQ(evalString("gl.toTempFilePathSync(0, 0, 3, 5, -7, -9, true, 1)"), "");
    // Nor do pictures too large to export (a gigabyte of pixels), rather than filling memory.
    EXPECT_EQ(evalString("gl.toTempFilePathSync(0, 0, 3, 5, 16384, 16384, true, 1)"), "");
    EXPECT_EQ(evalString("gl.toTempFilePathSync(0, 0, 16384, 16384, 3, 5, true, 1)"), "");
    // The centre lies in the drawing buffer again at its first size (which a resize cleared).
    EXPECT_EQ(evalString("gl.setCanvasWidth(16); gl.setCanvasHeight(16); gl.pixelStorei(3333, 4); centre()"),
              "0 0 0");
    EXPECT_EQ(evalString("gl.clear(16384); centre()"), "0 0 255");
}

}  // namespace
