// The built-in page script with the runtime option "nativeGLBatch": WebGL and 2D context
// calls of a page reach the contexts through command buffers (a recording GL shows the
// calls), flushed at the end of the frame and before every call that answers.
#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "tests/runtime/context/page/PageFixture.h"

namespace runtimetest {
namespace {

class GLBatchPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page("blank.html", "<html><head></head><body></body></html>");
    }
    void TearDown() override {
        PageTest::TearDown();
        nimbo::WebGLHost::setMainContext(nullptr);
        main.reset();
        gl.reset();
    }
    void start(const char* batchOption) {
        nimbo::RuntimeOptions::set("nativeGLBatch", batchOption);
        nimbo::RuntimeOptions::set("Entry", url("blank.html"));
        runtime = makeRuntime();
        runtime->startScripts();
        ASSERT_TRUE(pumpUntil([&] { return runtime->state() != nimbo::NativeContext::Created; }));
        gl = std::make_unique<nimbo::RecordingGL>();
        main = std::make_unique<nimbo::GLContextIOS>();
        nimbo::WebGLHost::setMainContext(main.get());
        run(runtime, "var flushes = 0, flushCmd = nimbo_native.GLBatch.prototype.nativeFlushCmd;"
                     "nimbo_native.GLBatch.prototype.nativeFlushCmd = function (b, n) { flushes++; return flushCmd.call(this, b, n); };");
        gl->clear();
    }
    void frame() {
        advance(1.0 / 60.0);
        runtime->tick(1.0f / 60.0f);
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
    }
    std::string eval(const std::string& source) {
        run(runtime, "record(String(" + source + "));");
        std::string last = calls().empty() ? "" : calls().back();
        calls().clear();
        return last;
    }

    std::unique_ptr<nimbo::RecordingGL> gl;
    std::unique_ptr<nimbo::GLContextIOS> main;
};

TEST_F(GLBatchPageTest, WebGLCallsGoThroughTheBatchUntilTheFrameEnds) {
    start("YES");
    EXPECT_EQ(eval("nimbo_native.nativeGLBatch"), "true");
    run(runtime, "var c = document.createElement('canvas'); document.body.appendChild(c);"
                 "var gl = c.getContext('webgl');"
                 "requestAnimationFrame(function () {"
                 "  gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
                 "  var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t);"
                 "  var p = gl.createProgram(), s = gl.createShader(gl.VERTEX_SHADER);"
                 "  record('is ' + gl.isProgram(p) + ' ' + gl.isShader(s));"
                 "  gl.linkProgram(p); gl.useProgram(p);"
                 "  var u = gl.getUniformLocation(p, 'u');"
                 "  gl.uniform4fv(u, [1, 2, 3, 4]); gl.uniformMatrix2fv(u, false, [1, 0, 0, 1]);"
                 "  gl.drawArrays(gl.TRIANGLES, 0, 3);"
                 "});");
    EXPECT_GT(eval("gl.nid"), "0");
    // The context's first size (which clears its drawing buffer) goes out before the frame.
    run(runtime, "gl.finish(); flushes = 0;");
    gl->clear();
    frame();
    // Each query selects and flushes; the draw went out at the end of the frame.
    // The recording GL answers glIsProgram with 0.
    EXPECT_NE(std::find(calls().begin(), calls().end(), "is false false"), calls().end());
    EXPECT_EQ(eval("flushes"), "4");
    EXPECT_EQ(gl->texts({"glClearColor", "glClear", "glBindTexture", "glUniform4fv", "glUniformMatrix2fv",
                         "glDrawArrays"})
                  .size(),
              6u)
        << ::testing::PrintToString(gl->names());
    EXPECT_TRUE(gl->last("glDrawArrays") != nullptr);
}

// Another GLBatch asking for the page's context (a plug-in's batch) leaves the page's batch
// its target: the page's drawing of the next frame still reaches the GL, on WebGL and 2D
// alike. The page's target was deleted before, and all it drew after was dropped.
TEST_F(GLBatchPageTest, AnotherBatchLeavesThePagesDrawing) {
    start("YES");
    run(runtime, "var c = document.createElement('canvas'); document.body.appendChild(c);"
                 "var gl = c.getContext('webgl');"
                 "var cv = document.createElement('canvas').getContext('2d');"
                 "var other = new nimbo_native.GLBatch();"
                 "var ids = [other.getContextBatchId(gl, true), other.getContextBatchId(cv, false)];"
                 "requestAnimationFrame(function () {"
                 "  gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
                 "  cv.fillStyle = '#00ff00'; cv.fillRect(0, 0, 4, 4); cv.getImageData(0, 0, 1, 1);"
                 "});");
    EXPECT_EQ(eval("ids.every(function (id) { return id > 0; })"), "true");
    run(runtime, "gl.finish();");
    gl->clear();
    frame();
    const std::vector<std::string> clears = gl->texts({"glClearColor"});
    EXPECT_NE(std::find(clears.begin(), clears.end(), "glClearColor(1, 0, 0, 1)"), clears.end())
        << ::testing::PrintToString(gl->names());
    // The WebGL context draws nothing: the draws are the 2D canvas's fill, read back.
    EXPECT_GT(gl->count("glDrawArrays") + gl->count("glDrawElements"), 0) << ::testing::PrintToString(gl->names());
}

TEST_F(GLBatchPageTest, CanvasCallsGoThroughTheBatch) {
    start("YES");
    run(runtime, "var c = document.createElement('canvas'); c.width = 32; c.height = 32;"
                 "var ctx = c.getContext('2d');"
                 "ctx.fillStyle = '#ff0000'; ctx.translate(2, 3); ctx.fillRect(0, 0, 4, 4);"
                 "ctx.font = '12px sans-serif'; ctx.textBaseline = 'top'; ctx.fillText('abc', 1, 1);"
                 "record('before ' + flushes);"
                 "var w = ctx.measureText('abc').width;"
                 "record('after ' + flushes + ' ' + (w > 0));");
    std::vector<std::string> list = calls();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[list.size() - 2], "before 0");
    EXPECT_EQ(list.back(), "after 1 true");
}

// A texture upload from a 2D canvas takes the texture's target, level, format and type and
// the unpack settings queued before it: the queue runs first (the canvas's drawing with it),
// then the upload itself.
TEST_F(GLBatchPageTest, TextureUploadsFromA2DCanvasRunAfterTheQueue) {
    start("YES");
    run(runtime, "var c = document.createElement('canvas'); document.body.appendChild(c);"
                 "var s = document.createElement('canvas'); s.width = 2; s.height = 2;"
                 "var gl = c.getContext('webgl'), source = s.getContext('2d');"
                 "gl.bindTexture(3553, gl.createTexture()); gl.texImage2D(3553, 0, 6408, 4, 4, 0, 6408, 5121, null);"
                 "var seen = [], counted = nimbo_native.GLBatch.prototype.nativeFlushCmd;"
                 "nimbo_native.GLBatch.prototype.nativeFlushCmd = function (b, n) {"
                 "  seen.push(' ' + Array.prototype.slice.call(new Uint32Array(b, 0, n)).join(' ') + ' ');"
                 "  return counted.call(this, b, n);"
                 "};"
                 "source.fillRect(0, 0, 1, 1);"
                 "gl.pixelStorei(37441, 1);"
                 "gl.texSubImage2D(3553, 0, 1, 2, 6408, 5121, source.canvas);"
                 "var afterSub = seen.length;"
                 "gl.texImage2D(3553, 0, 6408, 6408, 5121, source.canvas);"
                 "gl.finish();");
    // The drawing and the unpack setting went with the flush before the first upload; no
    // buffer queues an upload of the canvas.
    EXPECT_EQ(eval("afterSub"), "1");
    EXPECT_NE(eval("seen[0].indexOf(' 4001 ' + source.nid + ' 3036 ')"), "-1");
    EXPECT_NE(eval("seen[0].indexOf(' 46 37441 1 ')"), "-1");
    EXPECT_EQ(eval("seen.filter(function (b) { return / 30(09|10) /.test(b); }).length"), "0");
    EXPECT_EQ(eval("gl.getError()"), "0");
}

TEST_F(GLBatchPageTest, StringsLongerThanTheSharedBufferGoDirectly) {
    start("YES");
    // 400,000 bytes: more than the whole shared buffer of 80,000 words.
    run(runtime, "var c = document.createElement('canvas'); document.body.appendChild(c);"
                 "var gl = c.getContext('webgl'), ctx = document.createElement('canvas').getContext('2d');"
                 "var long = new Array(400001).join('a');"
                 "try {"
                 "  var p = gl.createProgram(); gl.bindAttribLocation(p, 0, long);"
                 "  ctx.font = '12px sans-serif'; ctx.fillText(long, 1, 1); ctx.fillText('short', 1, 1);"
                 "  gl.clearColor(0, 0, 1, 1); gl.finish();"
                 "  record('done');"
                 "} catch (e) { record('threw ' + e); }");
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back(), "done");
    // The batch went on after them (the long text was drawn by a direct call; the name,
    // longer than WebGL allows, was dropped).
    auto* clear = gl->last("glClearColor");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->arg(2), 1);
}

TEST_F(GLBatchPageTest, WithoutTheOptionNothingIsBatched) {
    start("NO");
    run(runtime, "var c = document.createElement('canvas'); document.body.appendChild(c);"
                 "var gl = c.getContext('webgl'); gl.clearColor(0, 1, 0, 1);");
    EXPECT_EQ(eval("typeof gl.nid + ' ' + flushes"), "undefined 0");
    ASSERT_NE(gl->last("glClearColor"), nullptr);
    EXPECT_EQ(gl->last("glClearColor")->arg(1), 1);
}

}  // namespace
}  // namespace runtimetest
