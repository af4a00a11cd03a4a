// The WebGL classes on nimbo_native: which can be constructed, the extension classes and
// getExtensionName, one JS object per native, registration in a second engine, and objects
// the page dropped collected as their storage mounts up.
#include <GLES2/gl2.h>

#include <chrono>
#include <thread>

#include "BindingFixture.h"

namespace {

class WebGLClassesTest : public bindingtest::BindingTest {
protected:
    void prepare(nimbo::RecordingGL& recording) override {
        recording.setString(GL_EXTENSIONS,
                            "GL_OES_standard_derivatives GL_OES_texture_float GL_OES_compressed_ETC1_RGB8_texture "
                            "GL_IMG_texture_compression_pvrtc");
    }
};

TEST_F(WebGLClassesTest, OnlyGLBatchCanBeConstructed) {
    for (const char* name : {"WebGLObject", "WebGLBuffer", "WebGLFramebuffer", "WebGLProgram", "WebGLRenderbuffer",
                             "WebGLShader", "WebGLTexture", "WebGLExtension", "WebGLCompressedTextureETC1",
                             "WebGLCompressedTexturePVRTC", "OES_texture_float", "OES_standard_derivatives",
                             "WebGLRenderingContext", "BatchObject"}) {
        EXPECT_EQ(evalString(std::string("(function(){ try { new N.") + name +
                             "(); return 'made'; } catch (e) { return typeof e + ':' + e; } })()"),
                  "object:TypeError: Illegal constructor")
            << name;
    }
    EXPECT_EQ(evalString("var b = new N.GLBatch(); (b instanceof N.GLBatch) + ',' + (b instanceof N.BatchObject)"),
              "true,false");
    EXPECT_EQ(evalString("typeof N.WebGLRenderingContext.create"), "function");
    EXPECT_EQ(evalString("typeof WebGLBuffer + ',' + typeof GLBatch"), "undefined,undefined")
        << "nothing goes on the global object";
}

TEST_F(WebGLClassesTest, ResourceAndExtensionObjectsHaveTheirClasses) {
    makeContext();
    EXPECT_EQ(evalString("[gl instanceof N.WebGLRenderingContext, gl.createBuffer() instanceof N.WebGLBuffer,"
                         " gl.createTexture() instanceof N.WebGLObject, gl.createShader(35633) instanceof N.WebGLShader,"
                         " gl.createProgram() instanceof N.WebGLTexture].join()"),
              "true,true,true,true,false");
    // Each extension object has its kind's class, under the extension class.
    EXPECT_EQ(evalString("['OES_texture_float', 'OES_standard_derivatives', 'WEBGL_compressed_texture_etc1',"
                         " 'WEBGL_compressed_texture_pvrtc'].map(function(n) {"
                         "   var e = gl.getExtension(n);"
                         "   return (e instanceof N.WebGLExtension) + ':' + e.getExtensionName(); }).join()"),
              "true:OES_texture_float,true:OES_standard_derivatives,true:WEBGL_compressed_texture_etc1,"
              "true:WEBGL_compressed_texture_pvrtc");
    EXPECT_EQ(evalString("[gl.getExtension('WEBKIT_WEBGL_compressed_texture_pvrtc') instanceof"
                         " N.WebGLCompressedTexturePVRTC, gl.getExtension('OES_texture_float') instanceof"
                         " N.OES_standard_derivatives, gl.getExtension('EXT_nothing')].join()"),
              "true,false,");
    // The extension objects carry their enums, read-only.
    EXPECT_EQ(evalString("var etc = gl.getExtension('WEBGL_compressed_texture_etc1');"
                         "var pvr = gl.getExtension('WEBGL_compressed_texture_pvrtc');"
                         "etc.COMPRESSED_RGB_ETC1_WEBGL = 1;"
                         "[etc.COMPRESSED_RGB_ETC1_WEBGL, pvr.COMPRESSED_RGB_PVRTC_4BPPV1_IMG,"
                         " pvr.COMPRESSED_RGB_PVRTC_2BPPV1_IMG, pvr.COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,"
                         " pvr.COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,"
                         " gl.getExtension('OES_standard_derivatives').FRAGMENT_SHADER_DERIVATIVE_HINT_OES].join()"),
              "36196,35840,35841,35842,35843,35723");
    EXPECT_EQ(evalString("gl.getExtension('OES_texture_float') === gl.getExtension('oes_texture_float')"), "true")
        << "one object per extension";
}

TEST_F(WebGLClassesTest, GetExtensionNameWithoutAnExtensionBehindThis) {
    makeContext();
    EXPECT_EQ(evalString("var f = gl.getExtension('OES_texture_float').getExtensionName;"
                         "[typeof f.call({}), typeof f.call(gl.createBuffer()), typeof f.call(gl),"
                         " typeof N.WebGLExtension.prototype.getExtensionName()].join()"),
              "undefined,undefined,undefined,undefined");
}

TEST_F(WebGLClassesTest, TheSameNativeGivesTheSameObject) {
    makeContext();
    EXPECT_EQ(evalString("var b = gl.createBuffer(); gl.bindBuffer(34962, b);"
                         "var t = gl.createTexture(); gl.bindTexture(3553, t);"
                         "var p = gl.createProgram(); gl.linkProgram(p); gl.useProgram(p);"
                         "[gl.getParameter(34964) === b, gl.getParameter(32873) === t, gl.getParameter(35725) === p,"
                         " gl.createBuffer() === b].join()"),
              "true,true,true,false");
    // Deleting leaves the object as an inert handle.
    EXPECT_EQ(evalString("gl.deleteBuffer(b); [b instanceof N.WebGLBuffer, gl.isBuffer(b)].join()"), "true,false");
}

TEST_F(WebGLClassesTest, ASecondEngineGetsFreshConstructorsOfTheSameClasses) {
    eval("var before = new N.GLBatch();");
    engine->destroy();
    engine.reset();
    start();
    EXPECT_EQ(evalString("var N = nimbo_native; var b = new N.GLBatch();"
                         "[b instanceof N.GLBatch, typeof N.WebGLRenderingContext.create, typeof N.Image].join()"),
              "true,function,function");  // interface objects are functions
    makeContext();
    EXPECT_EQ(evalString("gl.createBuffer() instanceof N.WebGLBuffer"), "true");
}

// Objects the page made and dropped without deleting them are collected as their storage
// mounts up, as on the web: the collector hears of each texture level, buffer store and
// renderbuffer storage, however little script memory the objects themselves take (a weak
// reference to each tells which were collected; its GL object goes with it). Each kind in an
// engine of its own, as a collection's timing depends on the heap's past.
class DroppedWebGLObjectsTest : public WebGLClassesTest {
protected:
    // Makes 400 objects, ten a frame, each with a megabyte of storage, and drops them: a good
    // share of them is collected by the end (none is when the collector does not hear of the
    // storage). How many depends on when the collections ran, which a busy machine moves: from
    // about a quarter to all of them.
    void expectMostCollected(const std::string& make) {
        makeContext();
        eval("var refs = [];");
        constexpr int kFrames = 40, kPerFrame = 10, kEnough = kFrames * kPerFrame / 8;
        for (int frame = 0; frame < kFrames; ++frame) {
            eval("for (var i = 0; i < " + std::to_string(kPerFrame) + "; i++) refs.push(new WeakRef(" + make + "));");
            nimbo::sweepLiveList();  // the frame's end
        }
        EXPECT_EQ(evalString("String(gl.getError())"), "0");
        // The collector runs beside the script: on a busy machine the last collection the
        // storage brought on may still be under way.
        int collected = 0;
        for (int wait = 0; wait < 300 && collected < kEnough; ++wait) {
            if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            collected = std::stoi(
                evalString("String(refs.filter(function (r) { return r.deref() === undefined; }).length)"));
        }
        EXPECT_GE(collected, kEnough);
    }
};

TEST_F(DroppedWebGLObjectsTest, Textures) {
    expectMostCollected("(function () { var t = gl.createTexture(); gl.bindTexture(3553, t);"
                        " gl.texImage2D(3553, 0, 6408, 512, 512, 0, 6408, 5121, null);"
                        " gl.bindTexture(3553, null); return t; })()");
}

TEST_F(DroppedWebGLObjectsTest, Buffers) {
    expectMostCollected("(function () { var b = gl.createBuffer(); gl.bindBuffer(34962, b);"
                        " gl.bufferData(34962, 1048576, 35044); gl.bindBuffer(34962, null); return b; })()");
}

TEST_F(DroppedWebGLObjectsTest, Renderbuffers) {
    expectMostCollected("(function () { var r = gl.createRenderbuffer(); gl.bindRenderbuffer(36161, r);"
                        " gl.renderbufferStorage(36161, 32854, 512, 512); gl.bindRenderbuffer(36161, null);"
                        " return r; })()");
}

}  // namespace
