// What a 2D canvas holds and when it lets go: a canvas the page dropped goes with the next
// collection, with its path renderer, its picture and its share of the off-screen GL context,
// while the canvases that stay draw on; the collector hears of the textures images bring.
#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <thread>
#include <vector>

#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "tests/runtime/graphics/canvas/CanvasScriptFixture.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);
extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef ctx);

namespace {

using canvastest::CanvasScriptTest;
using nimbo::CanvasRenderingContext2D;

std::uint32_t firstPixel(CanvasRenderingContext2D* canvas) {
    std::uint8_t p[4] = {};
    canvas->nativeGetImageData(0, 0, 1, 1, p);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

TEST_F(CanvasScriptTest, DroppedCanvasesGoWithWhatTheyHeld) {
    // One canvas stays throughout and draws before, between and after the others.
    eval("var keep = C.create(false); keep.setCanvasWidth(8); keep.setCanvasHeight(8);"
         "keep.fillStyle = 'blue'; keep.fillRect(0, 0, 8, 8);");
    EXPECT_EQ(firstPixel(native("keep")), canvastest::kBlue);
    const std::size_t before = CanvasRenderingContext2D::liveCount();
    nimbo::SharedGLContext* shared = nimbo::getSharedGLContext(main.get());
    const int sharesBefore = shared->refCount();

    // Canvases that drew and were read (a picture each), then dropped.
    constexpr int kMade = 120;
    eval("var made = []; for (var i = 0; i < " + std::to_string(kMade) + "; i++) {"
         "  var c = C.create(false); c.setCanvasWidth(64); c.setCanvasHeight(64);"
         "  c.fillStyle = 'red'; c.fillRect(0, 0, 64, 64); c.getImageData(0, 0, 1, 1); made.push(c); }");
    ASSERT_EQ(CanvasRenderingContext2D::liveCount(), before + kMade);
    EXPECT_EQ(shared->refCount(), sharesBefore + kMade);
    std::vector<GLuint> pictures;
    for (int i = 0; i < kMade; ++i) pictures.push_back(native(("made[" + std::to_string(i) + "]").c_str())->snapshotTexture());
    EXPECT_EQ(firstPixel(native("made[7]")), canvastest::kRed);
    eval("keep.fillStyle = 'green'; keep.fillRect(0, 0, 8, 8); made = null;");

    for (int sweep = 0; sweep < 6; ++sweep) nimbo::sweepLiveList();  // past the handed-out objects' frames
    JSSynchronousGarbageCollectForDebugging(ctx);
    // The collector scans the native stack conservatively: a word there may keep one alive.
    EXPECT_LE(CanvasRenderingContext2D::liveCount(), before + 1);
    EXPECT_LE(shared->refCount(), sharesBefore + 1);
    main->makeCurrent();
    int texturesLeft = 0;
    for (GLuint texture : pictures) texturesLeft += glIsTexture(texture) == GL_TRUE;
    EXPECT_LE(texturesLeft, 1);

    // The canvas that stayed still draws (the programs the canvases built went on with it),
    // and so does a new one.
    EXPECT_EQ(firstPixel(native("keep")), 0x008000FFu);
    eval("var fresh = C.create(false); fresh.setCanvasWidth(8); fresh.setCanvasHeight(8);"
         "fresh.fillStyle = 'red'; fresh.fillRect(0, 0, 8, 8);");
    EXPECT_EQ(firstPixel(native("fresh")), canvastest::kRed);
}

// Images the page drew and dropped are collected as their textures mount up: the collector
// hears of the texture a draw makes of a picture, however small the image's own object. (When
// a collection runs is the engine's to choose, and a busy machine moves it: the test reads
// what the engine was told.) A second draw of the image uses its texture and tells nothing.
TEST_F(CanvasScriptTest, DrawnImagesTellTheCollectorOfTheirTextures) {
    nimbo::AsyncTaskManager::create();
    int token = 0;
    ASSERT_TRUE(nimbo::AsyncTaskManager::addWorker(reinterpret_cast<nimbo::NativeContext*>(&token)));
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0xFF);
    eval("var url = '" + nimbo::encodePngDataUrl(rgba.data(), 64, 64, false, 0, 0) + "';"
         "var g = C.create(false); g.setCanvasWidth(8); g.setCanvasHeight(8);"
         "var loaded = 0, image = new N.Image(); image.onload = function () { loaded++; };"
         "image.loadByBase64(url);");
    // The load ends on the main thread (not a timer).
    for (int i = 0; i < 2000 && evalNumber("loaded") < 1; ++i) {
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(evalNumber("loaded"), 1);
    eval("g.fillRect(0, 0, 8, 8);");
    firstPixel(native("g"));  // the canvas has its renderer and picture beforehand
    // The extra bytes the engine was told of while the image was drawn and the canvas read
    // natively; a collection that ends between the two readings starts the engine's count
    // over, and the draw is tried again then.
    const auto toldOfADraw = [&] {
        const auto told = [&] {
            JSObjectRef stats = JSGetMemoryUsageStatistics(ctx);
            JSStringRef name = JSStringCreateWithUTF8CString("extraMemorySize");
            const double bytes = JSValueToNumber(ctx, JSObjectGetProperty(ctx, stats, name, nullptr), nullptr);
            JSStringRelease(name);
            return bytes;
        };
        for (int attempt = 0; attempt < 20; ++attempt) {
            const double before = told();
            eval("g.drawImage(image, 0, 0, 8, 8);");
            firstPixel(native("g"));  // the draw is carried out
            const double after = told();
            if (after >= before) return after - before;
        }
        return -1.0;
    };
    EXPECT_EQ(toldOfADraw(), 64 * 64 * 4);
    EXPECT_EQ(toldOfADraw(), 0);
    nimbo::AsyncTaskManager::destroy();
}

}  // namespace
