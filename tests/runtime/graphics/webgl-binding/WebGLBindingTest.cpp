// The WebGL context's script functions against a recording GL: argument conversions, the
// texImage2D forms by argument count, typed-array kinds, class-checked `this` and object
// arguments, and the result conversions of the queries.
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "BindingFixture.h"

namespace {

// The call's first `keep` arguments (pointer arguments left out) and its recorded values.
std::string describe(const nimbo::GLCall& call, size_t keep) {
    nimbo::GLCall shown = call;
    if (shown.args.size() > keep) shown.args.resize(keep);
    std::string text = shown.text();
    if (!call.data.empty() && std::string(call.name).rfind("glUniform", 0) == 0) text += " " + call.data;
    return text;
}

class WebGLBindingTest : public bindingtest::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        makeContext();
    }
    // The calls of one name that the script makes.
    std::vector<std::string> callsOf(const std::string& script, const char* name, size_t keep) {
        gl->clear();
        eval(script);
        std::vector<std::string> out;
        for (const nimbo::GLCall& call : gl->calls())
            if (name == std::string(call.name)) out.push_back(describe(call, keep));
        return out;
    }
};

TEST_F(WebGLBindingTest, ArgumentsConvertByTheirRules) {
    using Texts = std::vector<std::string>;
    struct Row {
        std::string script;
        const char* name;
        size_t keep;
        Texts expected;
    };
    const char* withBuffers =
        "var vb = gl.createBuffer(), ib = gl.createBuffer(); gl.bindBuffer(34962, vb); gl.bindBuffer(34963, ib);"
        "gl.bufferData(34963, 16, 35044); var lp = gl.createProgram(); gl.linkProgram(lp); gl.useProgram(lp);";
    // The uniform rows set locations u2, u3, u4 and u7 (GL locations 2, 3, 4 and 7) of a
    // program in use.
    eval("var up = gl.createProgram(), us = gl.createShader(35633); gl.shaderSource(us, 'void main() {}');"
         "gl.compileShader(us); gl.attachShader(up, us); gl.linkProgram(up); gl.useProgram(up);");
    for (int at : {2, 3, 4, 7}) {
        gl->setReturn("glGetUniformLocation", at);
        eval("var u" + std::to_string(at) + " = gl.getUniformLocation(up, 'u');");
    }
    const Row rows[] = {
        // Integers: numbers truncated toward zero, strings by their number value, NaN as 0.
        {"gl.activeTexture('33985')", "glActiveTexture", 1, {"glActiveTexture(33985)"}},
        {"gl.blendFunc(1.9, 771.7)", "glBlendFunc", 2, {"glBlendFunc(1, 771)"}},
        {"gl.uniform2i(u3, 'x', true)", "glUniform2i", 3, {"glUniform2i(3, 0, 1)"}},
        // Floats: NaN (and what converts to it) as 0.
        {"gl.clearColor(0.5, 'x', true, null)", "glClearColor", 4, {"glClearColor(0.5, 0, 1, 0)"}},
        {"gl.uniform4f(u3, 1, NaN, '2.5')", "glUniform4f", 5, {"glUniform4f(3, 1, 0, 2.5, 0)"}},
        // Texture calls act on a bound texture (it stays bound for the rows below).
        {"gl.bindTexture(3553, gl.createTexture()); gl.texParameterf(3553, 10241, '9729.5')", "glTexParameterf", 3,
         {"glTexParameterf(3553, 10241, 9729.5)"}},
        // Booleans by truthiness.
        {"gl.colorMask(0, 'a', {}, undefined)", "glColorMask", 4, {"glColorMask(0, 1, 1, 0)"}},
        // Float data: a Float32Array in place, a plain array or a typed array of another kind
        // copied (as the web reads a sequence of numbers).
        {"gl.uniform4fv(u7, new Float32Array([1, 2, 3, 4, 5, 6, 7, 8]))", "glUniform4fv", 2,
         {"glUniform4fv(7, 2) 1 2 3 4 5 6 7 8"}},
        {"gl.uniform4fv(u7, [1, '2', NaN, 4])", "glUniform4fv", 2, {"glUniform4fv(7, 1) 1 2 0 4"}},
        {"gl.uniform4fv(u7, new Int32Array([1, -2, 3, 4]))", "glUniform4fv", 2, {"glUniform4fv(7, 1) 1 -2 3 4"}},
        {"gl.uniform4fv(u7, new Float64Array([1.5, 2, NaN, 4]))", "glUniform4fv", 2, {"glUniform4fv(7, 1) 1.5 2 0 4"}},
        {"gl.uniform4fv(u7, new Uint8Array(new ArrayBuffer(9), 1, 8))", "glUniform4fv", 2,
         {"glUniform4fv(7, 2) 0 0 0 0 0 0 0 0"}},
        {"gl.uniform3fv(u7, new Float32Array([1, 2, 3, 4, 5, 6]))", "glUniform3fv", 2,
         {"glUniform3fv(7, 2) 1 2 3 4 5 6"}},
        {"gl.uniformMatrix2fv(u4, 0, new Float32Array([1, 0, 0, 1]))", "glUniformMatrix2fv", 3,
         {"glUniformMatrix2fv(4, 1, 0) 1 0 0 1"}},
        // WebGL 1 has no transposed matrices.
        {"gl.uniformMatrix2fv(u4, 1, new Float32Array([1, 0, 0, 1]))", "glUniformMatrix2fv", 3, {}},
        // Integer data: an Int32Array in place or a plain array copied.
        {"gl.uniform2iv(u2, new Int32Array([1, 2, 3, 4]))", "glUniform2iv", 2, {"glUniform2iv(2, 2) 1 2 3 4"}},
        {"gl.uniform2iv(u2, new Int32Array([1, 2, 3]))", "glUniform2iv", 2, {}},  // not whole vectors
        {"gl.uniform1iv(u2, [1.7, -2.2])", "glUniform1iv", 2, {"glUniform1iv(2, 2) 1 -2"}},
        {"gl.uniform1iv(u2, new Float32Array([1.7, -2.2]))", "glUniform1iv", 2, {"glUniform1iv(2, 2) 1 -2"}},
        {"gl.vertexAttrib4fv(1, [1, 2, 3])", "glVertexAttrib4fv", 1, {}},
        // texImage2D: the pixel form with exactly 9 arguments, the image form with exactly 6.
        {"gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, new Uint8Array(4))", "glTexImage2D", 8,
         {"glTexImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121)"}},
        {"gl.texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121, null)", "glTexImage2D", 8,
         {"glTexImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121)"}},
        {"gl.texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121, new Uint8Array(15))", "glTexImage2D", 8, {}},
        {"gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121)", "glTexImage2D", 8, {}},
        {"gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408)", "glTexImage2D", 8, {}},
        {"gl.texImage2D(3553, 0, 6408, 6408, 5121, new N.Image())", "glTexImage2D", 8,
         {"glTexImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121)"}},
        {"gl.texImage2D(3553, 0, 6408, 6408, 5121, gl.createBuffer(), 0)", "glTexImage2D", 8, {}},
        {"gl.texSubImage2D(3553, 0, 0, 0, 1, 1, 6408, 5121, new Uint8Array(4))", "glTexSubImage2D", 8,
         {"glTexSubImage2D(3553, 0, 0, 0, 1, 1, 6408, 5121)"}},
        {"gl.texSubImage2D(3553, 0, 0, 0, 1, 1, 6408, 5121, new Uint8Array(3))", "glTexSubImage2D", 8, {}},
        {"gl.texSubImage2D(3553, 0, 0, 0, 6408, 5121)", "glTexSubImage2D", 8, {}},
        // Buffers: the bytes of a typed array, ArrayBuffer or DataView; null is refused; any
        // other value is a size by its number value (NaN as 0).
        {"gl.bindBuffer(34962, gl.createBuffer()); gl.bufferData(34962, 16, 35044)", "glBufferData", 4,
         {"glBufferData(34962, 16, 0, 35044)"}},
        {"gl.bufferData(34962, new Float32Array([1, 2]), 35044); gl.bufferData(34962, new ArrayBuffer(3), 35048)",
         "glBufferData", 2, {"glBufferData(34962, 8)", "glBufferData(34962, 3)"}},
        {"gl.bufferData(34962, '16', 35044); gl.bufferData(34962, {}, 35044); gl.bufferData(34962, [7.9], 35044)",
         "glBufferData", 2, {"glBufferData(34962, 16)", "glBufferData(34962, 0)", "glBufferData(34962, 7)"}},
        {"gl.bufferData(34962, new DataView(new ArrayBuffer(8), 2, 5), 35044); gl.bufferData(34962, null, 35044)",
         "glBufferData", 2, {"glBufferData(34962, 5)"}},
        {"gl.bufferData(34962, 8, 35044); gl.bufferSubData(34962, 4.9, new Uint8Array(2))", "glBufferSubData", 3,
         {"glBufferSubData(34962, 4, 2)"}},
        // Offsets truncated toward zero.
        {std::string(withBuffers) + "gl.drawElements(4, 6, 5123, 2.9)", "glDrawElements", 4,
         {"glDrawElements(4, 6, 5123, 2)"}},
        {std::string(withBuffers) + "gl.vertexAttribPointer(1, 2, 5126, 'yes', 16, 8)",
         "glVertexAttribPointer", 6, {"glVertexAttribPointer(1, 2, 5126, 1, 16, 8)"}},
        // A `this` that is not a WebGL context: nothing is called.
        {"gl.clear.call({}, 16384); gl.clear.call(new N.Image(), 16384);"
         "gl.clear.call(N.WebGLRenderingContext.prototype, 16384); gl.clear.call(gl.createBuffer(), 16384)",
         "glClear", 1, {}},
        {"gl.clear(16384.5)", "glClear", 1, {"glClear(16384)"}},
    };
    for (const Row& row : rows) EXPECT_EQ(callsOf(row.script, row.name, row.keep), row.expected) << row.script;

    // An object of another class, or null where WebGL takes none, throws a TypeError and
    // reaches no GL call; so does a plain number as a uniform location, and pixels that are no
    // ArrayBufferView.
    eval("var texture = gl.createTexture(), buffer = gl.createBuffer(), program = gl.createProgram();"
         "var plain = N.WebGLRenderingContext.create(false);");
    for (const char* script : {"gl.bindBuffer(34962, texture)", "gl.bindTexture(3553, buffer)",
                               "gl.compileShader(null)", "gl.getProgramParameter(undefined, 35714)",
                               "gl.uniform1f(program, 1)", "gl.bufferSubData(34962, 0, [4])",
                               "gl.bufferSubData(34962, 0, null)", "gl.vertexAttrib1fv(0, 5)",
                               "gl.uniform1f(3, 1)", "plain.uniform4fv(0, [1, 2, 3, 4])",
                               "gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, new ArrayBuffer(4))",
                               "gl.texSubImage2D(3553, 0, 0, 0, 1, 1, 6408, 5121, [1, 2, 3, 4])"}) {
        gl->clear();
        EXPECT_EQ(evalString(std::string("try { ") + script + "; 'no error' } catch (e) { e.constructor.name }"),
                  "TypeError")
            << script;
        EXPECT_TRUE(gl->calls().empty()) << script;
    }

    // An exception thrown while an argument converts reaches the page, and the call reaches
    // no GL call.
    eval("var bad = { valueOf: function () { throw new Error('boom'); } };");
    for (const char* script : {"gl.viewport(bad, 0, 1, 1)", "gl.scissor(0, 0, bad, 1)", "gl.clearColor(1, bad, 0, 1)",
                               "gl.enable(bad)", "gl.uniform1f(u3, bad)", "gl.drawArrays(4, bad, 3)",
                               "gl.texImage2D(3553, 0, 6408, 1, bad, 0, 6408, 5121, null)",
                               "gl.texImage2D(3553, 0, 6408, 6408, bad, new N.Image())"}) {
        gl->clear();
        EXPECT_EQ(evalString(std::string("try { ") + script + "; 'no error' } catch (e) { e.message }"), "boom")
            << script;
        EXPECT_TRUE(gl->calls().empty()) << script;
    }
}

TEST_F(WebGLBindingTest, ResultsConvertByTheirRules) {
    gl->setReturn("glGetUniformLocation", 5);
    gl->setReturn("glGetAttribLocation", -1);
    gl->setReturn("glIsProgram", 1);
    gl->setReturn("glIsShader", 1);
    eval("var p = gl.createProgram(), s = gl.createShader(35633);"
         "gl.shaderSource(s, 'void main() {}'); gl.compileShader(s); gl.attachShader(p, s); gl.linkProgram(p);");
    EXPECT_EQ(evalString("var u = gl.getUniformLocation(p, 'u_colour'); typeof u + ':' + u"),
              "object:[object WebGLUniformLocation]");
    EXPECT_EQ(evalString("gl.getAttribLocation(p, 'a')"), "-1");
    EXPECT_EQ(evalString("[gl.getProgramParameter(p, 35714), gl.getShaderParameter(s, 35713)].join()"), "true,true")
        << "statuses are booleans";
    EXPECT_EQ(evalString("JSON.stringify([gl.getShaderSource(s), gl.isContextLost(), gl.getError(),"
                         " gl.checkFramebufferStatus(36160), gl.isEnabled(3042), gl.isProgram(p), gl.isShader(s)])"),
              "[\"void main() {}\",false,0,36053,false,true,true]");
    EXPECT_EQ(evalString("[typeof gl.getContextAttributes(), gl.getAttachedShaders(p).length,"
                         " typeof gl.getVertexAttrib(0, 34338), gl.getFramebufferAttachmentParameter(36160,"
                         " 36064, 36048), typeof gl.texImage2D(3553, 0, 6408, 1, 1, 0, 6408, 5121, null)].join()"),
              "undefined,1,boolean,,undefined");
    EXPECT_EQ(evalString("String(gl.getActiveUniform(p, 0))"), "null") << "past the program's uniforms";
    EXPECT_EQ(evalString("Object.keys(gl.getShaderPrecisionFormat(35632, 36338)).join()"), "rangeMin,rangeMax,precision");
    EXPECT_EQ(evalString("Array.isArray(gl.getSupportedExtensions())"), "true");
    EXPECT_EQ(evalString("gl.useProgram(p); gl.uniform1f(u, 0.25); gl.getParameter(3379)"), "4096");
    EXPECT_EQ(describe(*gl->last("glUniform1f"), 2), "glUniform1f(5, 0.25)");
    // No queries run for a foreign `this`.
    gl->clear();
    EXPECT_EQ(evalString("[typeof gl.getError.call({}), typeof gl.getParameter.call(p, 3379),"
                         " typeof gl.createBuffer.call(s)].join()"),
              "undefined,undefined,undefined");
    EXPECT_TRUE(gl->calls().empty());
}

TEST_F(WebGLBindingTest, ReadPixelsReadsOnlyIntoATypedArrayOfTheRightSize) {
    eval("gl.readPixels(0, 0, 2, 2, 6408, 5121, new Uint8Array(16));");
    EXPECT_EQ(gl->count("glReadPixels"), 1);
    // A longer array is fine: the GL writes the first 4 bytes.
    gl->clear();
    eval("gl.readPixels(0, 0, 1, 1, 6408, 5121, new Uint8Array(64));");
    EXPECT_EQ(gl->count("glReadPixels"), 1);
    for (const char* array : {"new Uint8Array(3)", "new Float32Array(4)", "[0, 0, 0, 0]", "null"}) {
        gl->clear();
        eval(std::string("gl.readPixels(0, 0, 1, 1, 6408, 5121, ") + array + ");");
        EXPECT_EQ(gl->count("glReadPixels"), 0) << array;
    }
}

}  // namespace
