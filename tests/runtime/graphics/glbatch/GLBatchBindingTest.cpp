// The script face of the batch against a recording GL: batch objects and target ids, a
// buffer flushed from script, the synchronous queries with batch objects, bindBuffer on a
// named target, and the answers that never reach the context.
#include <GLES2/gl2.h>

#include "tests/runtime/graphics/webgl-binding/BindingFixture.h"

namespace {

class GLBatchBindingTest : public bindingtest::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        makeContext();
        // A program (id p) and a vertex shader (id s) created through a flushed buffer.
        eval("var b = new N.GLBatch();"
             "var pool = b.nativeCreateBatchObj(4);"
             "var prog = pool[0], p = pool[1], sh = pool[2], s = pool[3], buf = pool[4], bufId = pool[5];"
             "var nid = b.getContextBatchId(gl, true);"
             "var ab = new ArrayBuffer(320000), u = new Uint32Array(ab);"
             "function flush(words) { u.set(words); b.nativeFlushCmd(ab, words.length); }"
             "flush([4001, nid, 92, p, 94, s, 35633, 90, bufId]);");
        gl->clear();
    }
};

TEST_F(GLBatchBindingTest, BatchObjectsAndTargetIds) {
    EXPECT_EQ(evalString("var a = b.nativeCreateBatchObj(3);"
                         "[a.length, a[0] instanceof N.BatchObject, a[2] instanceof N.BatchObject,"
                         " a[4] instanceof N.BatchObject, a[1] > 0 && a[3] > 0 && a[5] > 0,"
                         " a[1] != a[3] && a[3] != a[5] && a[1] != a[5],"
                         " b.nativeCreateBatchObj(0).length, b.nativeCreateBatchObj(-2).length].join()"),
              "6,true,true,true,true,true,0,0");
    // A batch asking again gets the same id.
    EXPECT_EQ(evalString("b.getContextBatchId(gl, true) === nid"), "true");
    EXPECT_EQ(evalString("var cv = N.CanvasRenderingContext2D.create(false);"
                         "[b.getContextBatchId(cv, false) > 0, b.getContextBatchId(gl, false),"
                         " b.getContextBatchId({}, true), b.getContextBatchId(cv, true)].join()"),
              "true,0,0,0");
}

// A page's count is checked before anything is made for it: the largest count one call takes
// makes its objects, one past it (or a count no memory holds) throws a RangeError and makes
// none, and a count whose conversion throws makes none either.
TEST_F(GLBatchBindingTest, BatchObjectCountIsCheckedBeforeAnyIsMade) {
    EXPECT_EQ(evalString("b.nativeCreateBatchObj(4096).length"), "8192");
    eval("function made(count) {"
         "  var before = b.nativeCreateBatchObj(1)[1];"
         "  try { b.nativeCreateBatchObj(count); } catch (e) { var error = e.name; }"
         "  return error + ' ' + (b.nativeCreateBatchObj(1)[1] - before - 1);"
         "}");
    EXPECT_EQ(evalString("[made(4097), made(2147483647), made(Infinity), made(-1e12),"
                         " made({ valueOf: function () { throw new SyntaxError('no count'); } })].join()"),
              "RangeError 0,RangeError 0,RangeError 0,undefined 0,SyntaxError 0");
}

// A second batch (a plug-in's, say) asking for the context's id gets a target of its own and
// draws through it; the page's batch, whose buffers name the first id, still draws on the
// context. Its target was deleted before, and the page's drawing after was dropped.
TEST_F(GLBatchBindingTest, ASecondBatchLeavesTheFirstItsTarget) {
    logLines.clear();
    eval("var b2 = new N.GLBatch(), nid2 = b2.getContextBatchId(gl, true);"
         "var ab2 = new ArrayBuffer(64), u2 = new Uint32Array(ab2);");
    EXPECT_EQ(evalString("[nid2 > 0, b2.getContextBatchId(gl, true) === nid2].join()"), "true,true");
    eval("flush([4001, nid, 12, 16384]);");
    eval("u2.set([4001, nid2, 12, 256]); b2.nativeFlushCmd(ab2, 4);");
    eval("flush([4001, nid, 12, 1024]);");
    EXPECT_EQ(gl->texts({"glClear"}),
              (std::vector<std::string>{"glClear(16384)", "glClear(256)", "glClear(1024)"}));
    for (const std::string& line : logLines) EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
}

TEST_F(GLBatchBindingTest, QueriesTakeBatchObjectsOfTheirType) {
    for (const char* name : {"glIsProgram", "glIsShader", "glIsBuffer", "glIsTexture", "glIsFramebuffer"})
        gl->setReturn(name, 1);
    EXPECT_EQ(evalString("[b.isProgram(prog), b.isProgram(sh), b.isShader(sh), b.isShader(prog), b.isBuffer(buf),"
                         " b.isTexture(buf), b.isBuffer(null), b.isFramebuffer(pool[0])].join()"),
              "true,false,true,false,true,false,false,false");
    EXPECT_EQ(evalString("JSON.stringify([b.getShaderSource(sh), b.getUniform(prog, 0), b.getAttachedShaders(prog)])"),
              "[\"\",null,[]]");
    eval("b.shaderSource(sh, 'void main() {}');");
    EXPECT_EQ(gl->count("glShaderSource"), 1);
    // The source as given, as the direct call answers it.
    EXPECT_EQ(evalString("b.getShaderSource(sh)"), "void main() {}");
    eval("b.shaderSource(prog, 'wrong kind');");
    EXPECT_EQ(gl->count("glShaderSource"), 1);

    gl->setReturn("glGetAttribLocation", 3);
    gl->setReturn("glGetUniformLocation", 5);
    EXPECT_EQ(evalString("[b.getAttribLocation(prog, 'pos'), b.getUniformLocation(prog, 'tint', b.nativeCreateBatchObj(1)[0]),"
                         " b.getAttribLocation(sh, 'pos'), b.getShaderParameter(sh, 35713),"
                         " b.getProgramParameter(prog, 35714), b.getProgramInfoLog(prog) === '',"
                         " b.getActiveAttrib(prog, 0)].join()"),
              "3,false,-1,true,false,true,");
    const nimbo::GLCall* location = gl->last("glGetAttribLocation");
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->arg(0), 1);  // the program's GL name
    // As the direct calls answer: the status names as booleans (a program never linked is
    // not linked, whatever the GL says), no such uniform as null, and no such attribute
    // (the recording GL has none) as null above.
    gl->setReturn("glGetUniformLocation", -1);
    EXPECT_EQ(evalString("[b.getProgramParameter(prog, 35714) === false,"
                         " b.getUniformLocation(prog, 'none', b.nativeCreateBatchObj(1)[0]) === false,"
                         " b.getShaderParameter(sh, 35713) === true].join()"),
              "true,true,true");
}

TEST_F(GLBatchBindingTest, BindBufferMakesTheNamedTargetCurrentAndBinds) {
    eval("b.bindBuffer(nid, 34962, buf); b.bindBuffer(nid, 34963, prog);");
    EXPECT_EQ(gl->texts({"glBindBuffer"}), (std::vector<std::string>{"glBindBuffer(34962, 1)"}));
    logLines.clear();
    eval("b.bindBuffer(99, 34962, buf);");
    EXPECT_TRUE(logged("ERROR:get context failed: context lost"));
    EXPECT_EQ(gl->count("glBindBuffer"), 1);
    // The script unbound the target (null): the upload that follows is refused, and the
    // buffer bound before keeps its data.
    eval("b.bindBuffer(nid, 34962, null);");
    EXPECT_EQ(gl->texts({"glBindBuffer"}).back(), "glBindBuffer(34962, 0)");
    EXPECT_EQ(evalString("gl.bufferData(34962, new Uint8Array(8), 35044); gl.getError()"), "1282");
    EXPECT_EQ(gl->count("glBufferData"), 0);
}

TEST_F(GLBatchBindingTest, FlushFromScriptChecksItsBuffer) {
    logLines.clear();
    eval("var fresh = new N.GLBatch(); fresh.nativeFlushCmd(ab, 0); fresh.nativeFlushCmd(new ArrayBuffer(0), 0);");
    EXPECT_TRUE(logged("ERROR:glbatch: gl context is lost"));
    // Floats through a Float32Array over the same bytes; a count beyond the buffer runs nothing.
    eval("var f = new Float32Array(ab); u[0] = 4001; u[1] = nid; u[2] = 13; f[3] = 0.5; f[4] = 0.25; f[5] = 1; f[6] = 1;"
         "b.nativeFlushCmd(ab, 7); b.nativeFlushCmd(new Uint32Array([13, 0, 0, 0, 0]), 6);"
         "b.nativeFlushCmd(ab, 80001); b.nativeFlushCmd(ab);");
    EXPECT_EQ(gl->texts({"glClearColor"}), (std::vector<std::string>{"glClearColor(0.5, 0.25, 1, 1)"}));
    EXPECT_TRUE(logged("ERROR:glbatch: 80001 words exceed the buffer of 80000 words"));
    EXPECT_TRUE(logged("ERROR:glbatch: 6 words exceed the buffer of 5 words"));
    // A call on something that is not a batch does nothing.
    EXPECT_EQ(evalString("typeof b.nativeFlushCmd.call({}, ab, 7)"), "undefined");
    EXPECT_EQ(gl->count("glClearColor"), 1);
}

}  // namespace
