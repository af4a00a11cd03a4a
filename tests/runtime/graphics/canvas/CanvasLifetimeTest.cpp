// What a 2D canvas holds and when it lets go: a canvas the page dropped goes with the next
// collection, with its path renderer, its picture and its share of the off-screen GL context,
// while the canvases that stay draw on.
#include <JavaScriptCore/JavaScript.h>

#include <vector>

#include "tests/runtime/graphics/canvas/CanvasScriptFixture.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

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

}  // namespace
