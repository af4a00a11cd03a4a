// The WebGL classes on nimbo_native: which can be constructed, the extension classes and
// getExtensionName, one JS object per native, registration in a second engine, and objects
// the page dropped collected as their storage mounts up.
#include <GLES2/gl2.h>

#include <string>

#include "BindingFixture.h"

extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef ctx);
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);
extern "C" void JSSynchronousEdenCollectForDebugging(JSContextRef ctx);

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

// A context keeps the extensions it enabled for its life, and the page finds on an
// extension's object what it set there, however many collections ran since it last held it.
TEST_F(WebGLClassesTest, AnExtensionKeepsWhatThePageSetOnIt) {
    eval("var names = ['OES_texture_float', 'OES_standard_derivatives', 'WEBGL_compressed_texture_etc1',"
         " 'WEBGL_compressed_texture_pvrtc'], contexts = [];"
         "for (var i = 0; i < 8; ++i) {"
         "  var each = N.WebGLRenderingContext.create(false); contexts.push(each);"
         "  names.forEach(function(n) { each.getExtension(n).tag = n + i; });"
         "}"
         "each = null;");
    for (int sweep = 0; sweep < 6; ++sweep) nimbo::sweepLiveList();  // past the handed-out objects' frames
    JSSynchronousGarbageCollectForDebugging(ctx);
    EXPECT_EQ(evalString("var kept = 0; contexts.forEach(function(g, i) {"
                         "  names.forEach(function(n) { if (g.getExtension(n).tag === n + i) ++kept; }); });"
                         "String(kept)"),
              "32");
}

// An object the page dropped while its context keeps it bound is found dead by a collection
// and swept only later: a query in between gets a live object of the same class.
TEST_F(WebGLClassesTest, AnObjectTheContextKeepsOutlivesItsCollectedScriptObject) {
    makeContext();
    eval("(function() { for (var i = 0; i < 8; ++i) gl.bindTexture(3553, gl.createTexture());"
         " gl.bindBuffer(34962, gl.createBuffer()); })();");
    for (int sweep = 0; sweep < 6; ++sweep) nimbo::sweepLiveList();  // past the handed-out objects' frames
    JSSynchronousEdenCollectForDebugging(ctx);
    EXPECT_EQ(evalString("var kept = [gl.getParameter(34964), gl.getParameter(32873)];"
                         "for (var i = 0; i < 100000; ++i) kept.push({i: i});"
                         "[kept[0] instanceof N.WebGLBuffer, kept[1] instanceof N.WebGLTexture,"
                         " gl.getParameter(34964) === kept[0], gl.getParameter(32873) === kept[1]].join()"),
              "true,true,true,true");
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
// mounts up, as on the web: the collector hears of the bytes each texture level, buffer store
// (and the copy kept of an index buffer) and renderbuffer storage grows by, however little
// script memory the objects themselves take. A new store of the same size tells nothing, so
// a texture updated every frame brings on no collections. (When a collection runs is the
// engine's to choose, and a busy machine moves it: the test reads what the engine was told.)
TEST_F(WebGLClassesTest, TheCollectorHearsOfTheStorageObjectsBring) {
    makeContext();
    eval("var t = gl.createTexture(), b = gl.createBuffer(), e = gl.createBuffer(), r = gl.createRenderbuffer();"
         "gl.bindTexture(3553, t); gl.bindBuffer(34962, b); gl.bindBuffer(34963, e); gl.bindRenderbuffer(36161, r);"
         // An ArrayBuffer's bytes are counted by the engine itself: this one is made beforehand.
         "var indices = new Uint8Array(new ArrayBuffer(20000));");
    // The extra bytes the engine was told of while `step` ran; a collection that ends
    // between the two readings starts the engine's count over, and the step is run again.
    const auto toldOf = [&](const std::string& step) {
        const auto told = [&] {
            setGlobal("stats", JSGetMemoryUsageStatistics(ctx));
            return std::stod(evalString("String(stats.extraMemorySize)"));
        };
        for (int attempt = 0; attempt < 20; ++attempt) {
            const double before = told();
            eval(step);
            const double after = told();
            if (after >= before) return after - before;
        }
        return -1.0;
    };
    const struct {
        const char* step;
        double bytes;
    } cases[] = {
        {"gl.texImage2D(3553, 0, 6408, 64, 64, 0, 6408, 5121, null);", 64 * 64 * 4},
        {"gl.texImage2D(3553, 0, 6408, 64, 64, 0, 6408, 5121, null);", 0},  // the same again
        {"gl.texImage2D(3553, 1, 6407, 32, 32, 0, 6407, 5121, null);", 32 * 32 * 3},
        {"gl.bufferData(34962, 20000, 35044);", 20000},
        {"gl.bufferData(34962, 20000, 35044);", 0},
        {"gl.bufferData(34963, indices, 35044);", 2 * 20000},
        {"gl.renderbufferStorage(36161, 32854, 64, 64);", 64 * 64 * 4},
    };
    for (const auto& row : cases) EXPECT_EQ(toldOf(row.step), row.bytes) << row.step;
    EXPECT_EQ(evalString("String(gl.getError())"), "0");
}

}  // namespace
