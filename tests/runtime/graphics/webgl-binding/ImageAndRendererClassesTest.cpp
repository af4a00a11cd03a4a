// Image and the native renderer's handle classes on nimbo_native: construction, ids, loads
// with their events, dispose, and the release of the native parts when the JS objects go.
#include <JavaScriptCore/JavaScript.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "BindingFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/NativeRendererClasses.h"
#include "runtime/graphics/native/ParticleNode.h"
#include "runtime/services/files/HandleTable.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace {

using namespace nimbo;

int g_runtimeToken;

class ImageClassTest : public bindingtest::BindingTest {
protected:
    bool recording() const override { return false; }
    void SetUp() override {
        BindingTest::SetUp();
        AsyncTaskManager::create();
        ASSERT_TRUE(AsyncTaskManager::addWorker(reinterpret_cast<NativeContext*>(&g_runtimeToken)));
        eval("var events = [];");
    }
    void TearDown() override {
        AsyncTaskManager::destroy();
        BindingTest::TearDown();
    }
    // Runs main-thread completions until `count` events arrived (or two seconds pass).
    std::string waitEvents(size_t count) {
        for (int i = 0; i < 400; ++i) {
            AsyncTaskManager::runMainThreadCallbacks();
            if (std::stoul(evalString("events.length")) >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return evalString("events.join()");
    }
};

TEST_F(ImageClassTest, AnImageLoadsWithItsSize) {
    std::vector<std::uint8_t> rgba(3 * 2 * 4, 255);
    setGlobal("png", ScriptValue::makeString(ctx, encodePngDataUrl(rgba.data(), 3, 2, false, 0, 0)));
    eval("var image = new N.Image();"
         "image.onload = function() { events.push('load:' + this.width + 'x' + this.height); };"
         "image.onerror = function() { events.push('error'); };"
         "var before = image.width + 'x' + image.height;"
         "image.loadByBase64(png);");
    EXPECT_EQ(evalString("before"), "0x0");
    EXPECT_EQ(waitEvents(1), "load:3x2");
    EXPECT_EQ(evalString("[image instanceof N.Image, image.isCompressed, typeof image.imageId].join()"),
              "true,false,number");
    // The properties are read-only.
    EXPECT_EQ(evalString("image.width = 99; image.width"), "3");

    eval("var broken = new N.Image(); broken.onerror = function() { events.push('error'); };"
         "broken.loadByBase64('data:image/png;base64,AAAA');");
    EXPECT_EQ(waitEvents(2), "load:3x2,error");

    eval("image.dispose();");
    EXPECT_EQ(evalString("image.width + 'x' + image.height"), "0x0");
}

TEST_F(ImageClassTest, IdsCountUpAndHttpAddressesFailTheirLoad) {
    EXPECT_EQ(evalString("var a = new N.Image(), b = new N.Image(); b.imageId - a.imageId"), "1");
    eval("a.onload = function() { events.push('load'); }; a.onerror = function() { events.push('error'); };"
         "b.onload = a.onload; b.onerror = a.onerror;"
         "a.loadByPath('HTTP://example.com/a.png'); b.loadByBase64('https://example.com/a.png');");
    for (int i = 0; i < 200 && evalString("events.length") != "2"; ++i) {
        AsyncTaskManager::runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(evalString("events.join()"), "error,error");
    // Functions called on another object do nothing.
    EXPECT_EQ(evalString("typeof a.dispose.call({}) + ',' + typeof Object.getOwnPropertyDescriptor("
                         "Object.getPrototypeOf(a), 'loadByPath')"),
              "undefined,object");
}

TEST_F(ImageClassTest, ANativeImageHandedToScriptGetsAnImageObject) {
    auto* image = new Image();
    JSObjectRef object = ScriptObject::toScript(ctx, image);
    EXPECT_EQ(ScriptObject::toScript(ctx, image), object);
    setGlobal("handed", object);
    image->releaseRef();  // the JS object owns it now
    EXPECT_EQ(evalString("[handed instanceof N.Image, handed.width, handed.imageId > 0].join()"), "true,0,true");
}

class RendererClassesTest : public bindingtest::BindingTest {
protected:
    bool recording() const override { return false; }
    void TearDown() override {
        BindingTest::TearDown();
        NativeRenderer::shutdown();
    }
};

TEST_F(RendererClassesTest, HandlesExposeTheirNativeIds) {
    eval("var node = new N.NrNode(9), bitmap = new N.NativeBitmapData(), filter = new N.NativeFilter();");
    int nodeId = ScriptValue::toInt(ctx, eval("node.nativeId"));
    ASSERT_GT(nodeId, 0);
    ASSERT_NE(NativeRenderer::node(nodeId), nullptr);
    EXPECT_EQ(NativeRenderer::node(nodeId)->kind, 257);
    int bitmapId = ScriptValue::toInt(ctx, eval("bitmap.nativeId"));
    EXPECT_NE(NativeRenderer::bitmapData(bitmapId), nullptr);
    int filterId = ScriptValue::toInt(ctx, eval("filter.nativeId"));
    FilterData* filter = NativeRenderer::filter(filterId);
    ASSERT_NE(filter, nullptr);

    eval("filter.setFilterData('vertex source');");
    EXPECT_EQ(filter->vertexSource, "vertex source");
    EXPECT_EQ(filter->fragmentSource, "undefined") << "missing arguments read as \"undefined\"";

    // Without a renderer there is no render target; with one there is.
    EXPECT_EQ(evalString("new N.NativeRenderBuffer().nativeId"), "-1");
    NativeRenderer::init();
    EXPECT_GT(ScriptValue::toInt(ctx, eval("new N.NativeRenderBuffer().nativeId")), 0);

    // A node destroyed by the renderer reports no id; a foreign `this` reads undefined.
    NativeRenderer::destroyNode(NativeRenderer::node(nodeId));
    EXPECT_EQ(evalString("node.nativeId"), "-1");
    EXPECT_EQ(evalString("typeof Object.getOwnPropertyDescriptor(N.NrNode.prototype, 'nativeId')"), "undefined");
    EXPECT_EQ(evalString("typeof N.NativeFilter.prototype.setFilterData.call(bitmap, 'a', 'b', 'c')"), "undefined");
}

// A particle system whose finite emission ends calls "oncomplete" on its script node, once.
TEST_F(RendererClassesTest, ParticleCompletionReachesTheScriptNode) {
    eval("var done = 0, p = new N.NrNode(10); p.oncomplete = function () { done++; };");
    auto* particles = static_cast<ParticleNode*>(NativeRenderer::node(ScriptValue::toInt(ctx, eval("p.nativeId"))));
    ASSERT_NE(particles, nullptr);
    // 200 ms of emission, at most 10 particles living 100 ms each.
    const float pairs[] = {2, 200, 3, 10, 10, 100};
    particles->configure(pairs, 6);
    particles->start();
    for (int step = 0; step < 40; ++step) NativeRenderer::updateCallbackList(16);
    EXPECT_FALSE(particles->running);
    EXPECT_EQ(evalString("String(done)"), "1");
}

// Render targets the script made, sized and dropped hold little script memory and much
// GL memory: the collector hears of their pictures and collects them as they mount up, with
// no script garbage to set it off.
TEST_F(RendererClassesTest, DroppedRenderTargetsGoAsTheirPicturesMountUp) {
    NativeRenderer::init();
    // The nr function that sizes a render target, as the page's nimbo_native has it.
    JSStringRef name = JSStringCreateWithUTF8CString("activeBuffer");
    setGlobal("activeBuffer", JSObjectMakeFunctionWithCallback(
                                  ctx, name,
                                  [](JSContextRef c, JSObjectRef, JSObjectRef, size_t argc,
                                     const JSValueRef argv[], JSValueRef*) -> JSValueRef {
                                      NativeRenderer::activeBuffer(
                                          argc > 0 ? ScriptValue::toInt(c, argv[0]) : 0, 512, 512);
                                      return JSValueMakeUndefined(c);
                                  }));
    JSStringRelease(name);
    const std::int64_t before = NativeRenderer::renderBufferTable().liveCount();
    constexpr int kMade = 100;  // 512 × 512 each: 100 MB of pictures
    eval("for (var i = 0; i < " + std::to_string(kMade) +
         "; ++i) activeBuffer(new N.NativeRenderBuffer().nativeId);"
         "activeBuffer(0);");
    NativeRenderer::flushReleases();
    EXPECT_LT(NativeRenderer::renderBufferTable().liveCount() - before, kMade / 2);
}

TEST_F(RendererClassesTest, CollectedHandlesReleaseTheirNativeParts) {
    eval("var ids = []; (function() { for (var i = 0; i < 50; ++i)"
         "  ids.push([new N.NrNode(1).nativeId, new N.NativeBitmapData().nativeId, new N.NativeFilter().nativeId]);"
         "})();");
    std::vector<std::array<int, 3>> ids;
    for (int i = 0; i < 50; ++i) {
        std::string row = "ids[" + std::to_string(i) + "]";
        ids.push_back({ScriptValue::toInt(ctx, eval(row + "[0]")), ScriptValue::toInt(ctx, eval(row + "[1]")),
                       ScriptValue::toInt(ctx, eval(row + "[2]"))});
    }
    auto alive = [&] {
        int count = 0;
        for (const auto& row : ids)
            count += (NativeRenderer::node(row[0]) != nullptr) + (NativeRenderer::bitmapData(row[1]) != nullptr) +
                     (NativeRenderer::filter(row[2]) != nullptr);
        return count;
    };
    EXPECT_EQ(alive(), 150);
    for (int sweep = 0; sweep < 6; ++sweep) sweepLiveList();
    JSSynchronousGarbageCollectForDebugging(ctx);
    // Without a display list the parts are freed at once; the collector scans the native
    // stack conservatively, so a few objects may survive it.
    EXPECT_LT(alive(), 100);
    engine->destroy();
    engine.reset();
    EXPECT_EQ(alive(), 0);
}

}  // namespace
