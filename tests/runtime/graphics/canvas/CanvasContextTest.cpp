// The 2D context's frame model on Mesa: recording until the frame closes, the on-screen
// flush at the end of a display frame, off-screen reads into textures, sizes and images.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CanvasFixture.h"
#include "platform/foundation/Settings.h"
#include "runtime/core/foundation/Base64.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/gl/GLFrame.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/path/PathContext.h"
#include "runtime/graphics/path/PathRenderer.h"
#include "support/LogCapture.h"

namespace {

using namespace nimbo;
using canvastest::kSize;
using canvastest::near;

using canvastest::kBlack;
using canvastest::kBlue;
using canvastest::kRed;
constexpr std::uint32_t kClear = 0;

class CanvasContextTest : public canvastest::CanvasTest {
protected:
    void expectScreen(int x, int y, std::uint32_t expected, int tolerance = 3) {
        std::uint32_t actual = screenPixel(x, y);
        EXPECT_TRUE(near(actual, expected, tolerance)) << "at " << x << "," << y << std::hex << ": " << actual;
    }
    void expectTexel(GLuint texture, int x, int row, std::uint32_t expected) {
        std::uint32_t actual = texel(texture, x, row);
        EXPECT_TRUE(near(actual, expected)) << "at " << x << "," << row << std::hex << ": " << actual;
    }
};

TEST_F(CanvasContextTest, ASecondMoveToReplacesThePendingOneAndAMoveAloneDrawsNothing) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetStrokeStyle(kRed);
    canvas->nativeSetLineWidth(4);
    canvas->beginPath();
    canvas->moveTo(4, 10);
    canvas->moveTo(30, 10);
    canvas->lineTo(60, 10);
    canvas->stroke();
    canvas->beginPath();
    canvas->moveTo(10, 40);
    canvas->fill();
    main->endFrame();

    expectScreen(45, 10, kRed);
    expectScreen(15, 10, kClear);  // no segment from the first move
    expectScreen(10, 40, kClear);
    EXPECT_TRUE(main->drawn);
}

TEST_F(CanvasContextTest, StylesCarryIntoTheNextFrameAndTheScreenShowsOnlyTheNewFrame) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 20, 20);
    EXPECT_TRUE(canvas->frameOpen());
    expectScreen(10, 10, kClear);  // recorded, not drawn yet
    main->endFrame();
    expectScreen(10, 10, kRed);
    EXPECT_FALSE(canvas->frameBegun());

    canvas->fillRect(30, 30, 20, 20);
    main->endFrame();
    expectScreen(40, 40, kRed);    // the canvas's fill goes into the new frame
    expectScreen(10, 10, kClear);  // the flush cleared the screen first

    // A display frame without drawing leaves the screen as it is.
    main->endFrame();
    expectScreen(40, 40, kRed);
}

// Display frames as the frame loop runs them: one that draws is presented; the next ones
// draw nothing and are not presented. Reads of the on-screen canvas in those frames give
// the picture the screen shows (image data, the canvas drawn into another one, the data
// URL), and so does a read early in a frame that then draws, which starts from a cleared
// screen.
TEST_F(CanvasContextTest, OnScreenReadsInQuietFramesGiveThePictureTheScreenShows) {
    CanvasRenderingContext2D* canvas = make(true);
    CanvasRenderingContext2D* copy = make(false);
    bool presented = true;  // as at the start of a runtime
    auto frame = [&](const std::function<void()>& game) {
        GLFrame::begin(*main, presented, true);
        game();
        main->endFrame();
        presented = main->drawn;
        if (presented) main->swapBuffers();
    };
    auto readsRed = [&](const char* when) {
        SCOPED_TRACE(when);
        std::uint8_t pixel[4] = {};
        canvas->nativeGetImageData(10, 10, 1, 1, pixel);
        EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 0, 0, 255}));
        const float at[2] = {0, 0};
        copy->nativeDrawCanvas(canvas, at, 2);
        std::uint8_t copied[4] = {};
        copy->nativeGetImageData(10, 10, 1, 1, copied);
        EXPECT_EQ(std::vector<int>(copied, copied + 4), (std::vector<int>{255, 0, 0, 255}));
        std::string url = canvas->toDataURL();
        std::string png = base64Decode(url.substr(url.find(',') + 1));
        int width = 0, height = 0;
        std::uint8_t* decoded = decodeImageData(png.data(), png.size(), &width, &height, GL_UNSIGNED_BYTE, 4,
                                                false, false);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(width, kSize);
        EXPECT_EQ(std::vector<int>(decoded + (10 * width + 10) * 4, decoded + (10 * width + 10) * 4 + 4),
                  (std::vector<int>{255, 0, 0, 255}));
        freeImageData(decoded);
    };
    frame([&] {
        canvas->nativeSetFillStyle(kRed);
        canvas->fillRect(0, 0, kSize, kSize);
    });
    ASSERT_TRUE(presented);
    for (int quiet = 0; quiet < 30; ++quiet) frame([] {});
    EXPECT_FALSE(presented);
    frame([&] { readsRed("in a quiet frame"); });
    EXPECT_FALSE(presented);  // a read draws nothing
    frame([&] {
        readsRed("early in a frame that draws");
        canvas->nativeSetFillStyle(kBlue);
        canvas->fillRect(40, 40, 10, 10);
    });
    EXPECT_TRUE(presented);
    expectScreen(10, 10, kClear);
    expectScreen(45, 45, kBlue);
}

// Setting the canvas element's size starts the context over, on the screen and off it: the
// picture is cleared, the transform, styles, alpha and font go back to their defaults, the
// saves and the clip are gone.
TEST_F(CanvasContextTest, AResetClearsThePictureAndTheWholeState) {
    for (bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "on screen" : "off screen");
        CanvasRenderingContext2D* canvas = make(onScreen);
        canvas->setTransform(1, 0, 0, 1, 20, 20);
        canvas->nativeSetFillStyle(kRed);
        canvas->nativeSetStrokeStyle(kBlue);
        canvas->nativeSetLineWidth(5);
        canvas->nativeSetGlobalAlpha(0.5f);
        canvas->nativeSetFontInfo(30, true, true);
        canvas->nativeSetTextAlign("center");
        canvas->save();
        canvas->beginPath();
        canvas->rect(0, 0, 10, 10);
        canvas->clip();
        canvas->fillRect(0, 0, 10, 10);
        if (onScreen) main->endFrame();  // the red square on the screen
        main->drawn = false;

        canvas->nativeReset();
        EXPECT_EQ(main->drawn, onScreen);  // the cleared screen is shown
        const float identity[6] = {1, 0, 0, 1, 0, 0};
        EXPECT_TRUE(std::equal(identity, identity + 6, canvas->currentTransform()));
        EXPECT_EQ(canvas->fillColour(), kBlack);
        EXPECT_EQ(canvas->strokeColour(), kBlack);
        EXPECT_EQ(canvas->fontSize(), 10);
        EXPECT_FALSE(canvas->bold() || canvas->italic());
        EXPECT_EQ(canvas->textAlign(), kAlignLeft);
        canvas->restore();  // nothing saved any more
        canvas->fillRect(0, 0, 10, 10);
        std::uint8_t pixels[8] = {};
        canvas->nativeGetImageData(5, 5, 1, 1, pixels);       // black, opaque, not clipped away
        canvas->nativeGetImageData(25, 25, 1, 1, pixels + 4);  // the red square is gone
        EXPECT_EQ(std::vector<int>(pixels, pixels + 8), (std::vector<int>{0, 0, 0, 255, 0, 0, 0, 0}));
        canvases.clear();
    }
}

TEST_F(CanvasContextTest, TheCanvasTransformCarriesIntoTheNextFrame) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->translate(20, 0);
    canvas->save();
    canvas->scale(2, 2);
    canvas->fillRect(0, 0, 5, 5);  // 20..30
    canvas->restore();
    main->endFrame();
    expectScreen(28, 8, kBlack);
    canvas->fillRect(0, 20, 5, 5);  // next frame: translate only
    main->endFrame();
    expectScreen(22, 22, kBlack);
    expectScreen(28, 22, kClear);
}

// Saves nested 40 deep, each with a step of the transform, a fill colour, a global alpha or a
// clip of its own, and 20 of them restored: the canvas draws with exactly what the 20th save
// kept, whether the saves were taken in the renderer frame, partly before it began (the first
// style set begins it), or in the frame before the restores.
TEST_F(CanvasContextTest, DeepSaveStacksRestoreWhatEachSaveKept) {
    enum When { kInTheFrame, kAcrossTheFrameStart, kInTheFrameBefore };
    const std::pair<When, const char*> cases[] = {{kInTheFrame, "saved in the frame"},
                                                  {kAcrossTheFrameStart, "saved partly before the frame began"},
                                                  {kInTheFrameBefore, "saved in the frame before"}};
    for (const auto& [when, what] : cases) {
        SCOPED_TRACE(what);
        CanvasRenderingContext2D* canvas = make(true);
        canvas->nativeSetFillStyle(kRed);
        if (when == kAcrossTheFrameStart) main->endFrame();
        for (int depth = 1; depth <= 40; ++depth) {
            canvas->save();
            canvas->translate(1, 0);
            if (depth == 25) canvas->nativeSetFillStyle(kBlue);
            if (depth == 30) {
                canvas->beginPath();
                canvas->rect(0, 10, kSize, 10);  // rows 10 to 19 only
                canvas->clip();
            }
            if (depth == 35) canvas->nativeSetGlobalAlpha(0.5f);
        }
        if (when == kInTheFrameBefore) {
            main->endFrame();
            canvas->clearRect(0, 0, 1, 1);  // begins the next frame
        }
        for (int i = 0; i < 20; ++i) canvas->restore();
        EXPECT_FLOAT_EQ(canvas->currentTransform()[4], 20.0f);
        canvas->fillRect(0, 0, 1, kSize);
        main->endFrame();
        for (int y : {5, 15, 40}) {
            expectScreen(20, y, kRed);  // opaque red, not clipped away
            expectScreen(11, y, kClear);
            expectScreen(21, y, kClear);
        }
        canvases.clear();
    }
}

// A save keeps the clips in force in one reference, however many there are: the first clip
// is held as often under 4096 saves, each with a clip of its own, as under 10 (a save that
// copied the clips would hold it once more for each).
TEST_F(CanvasContextTest, ASaveHoldsTheClipsInForceInOneReference) {
    auto referencesToTheFirstClip = [&](int depth) {
        CanvasRenderingContext2D* canvas = make(false);
        for (int i = 0; i < depth; ++i) {
            canvas->save();
            canvas->beginPath();
            canvas->rect(static_cast<float>(i) / 100, 0, 60, 60);  // each a little narrower
            canvas->clip();
        }
        const auto& clips = canvas->pathRenderer()->context().clips();
        EXPECT_EQ(clips.size(), static_cast<std::size_t>(depth));
        const long references = clips.empty() ? 0 : clips.front().use_count();
        canvases.clear();
        return references;
    };
    const long shallow = referencesToTheFirstClip(10);
    EXPECT_GT(shallow, 0);
    EXPECT_EQ(referencesToTheFirstClip(4096), shallow);
}

// A page that saves without end keeps a bounded stack: a save past the limit is ignored, and
// the restores end the saves that were kept.
TEST_F(CanvasContextTest, ASavePastTheLimitIsIgnored) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->clearRect(0, 0, 1, 1);
    const int limit = PathContext::kMaxSaves;
    for (int i = 0; i < limit + 5; ++i) {
        canvas->save();
        canvas->translate(1, 0);
    }
    for (int i = 0; i < limit - 1; ++i) canvas->restore();
    EXPECT_FLOAT_EQ(canvas->currentTransform()[4], 1.0f);  // the first save's state, translated once
    canvas->restore();
    canvas->restore();  // nothing saved any more
    EXPECT_FLOAT_EQ(canvas->currentTransform()[4], 0.0f);
    canvas->fillRect(0, 0, 1, 1);
    main->endFrame();
    expectScreen(0, 0, kBlack);
    expectScreen(1, 0, kClear);
}

TEST_F(CanvasContextTest, OffScreenReadsKeepTheEarlierDrawing) {
    CanvasRenderingContext2D* canvas = make(false, 32, 16);
    canvas->nativeSetFillStyle(kBlue);
    canvas->fillRect(0, 0, 8, 8);
    GLuint texture = canvas->snapshotTexture();
    canvas->renderToTexture(texture);
    EXPECT_FALSE(canvas->frameOpen());
    expectTexel(texture, 2, 2, kBlue);  // row 0 is the top of the canvas
    expectTexel(texture, 2, 12, kClear);

    // An unchanged canvas: the second read keeps the first snapshot.
    canvas->renderToTexture(texture);
    expectTexel(texture, 2, 2, kBlue);

    // The state carries on across a read (the fill is still blue), and the new drawing
    // goes onto the picture.
    canvas->fillRect(20, 8, 8, 8);
    canvas->renderToTexture(texture);
    expectTexel(texture, 24, 12, kBlue);
    expectTexel(texture, 2, 2, kBlue);
}

// An off-screen canvas that a page draws on frame after frame and never reads: what it
// recorded goes onto its picture once it holds a bounded amount, instead of all of it
// staying recorded (texts, fills and image data put, each held until a read).
TEST_F(CanvasContextTest, AnOffScreenCanvasNeverReadHoldsABoundedRecording) {
    CanvasRenderingContext2D* canvas = make(false, 64, 64);
    canvas->nativeSetFillStyle(kBlue);
    canvas->fillRect(0, 0, 8, 8);
    std::vector<std::uint8_t> block(32 * 32 * 4, 0xFF);  // opaque white
    std::size_t most = 0;
    for (int i = 0; i < 12000; ++i) {
        canvas->nativeSetFillStyle(0xFF000000u | (static_cast<std::uint32_t>(i & 0xFF) << 8) | 0xFF);
        canvas->fillRect(static_cast<float>(8 + i % 40), 40, 3, 3);
        canvas->fillText("line " + std::to_string(i), 20, 30);
        if (i % 4 == 0) canvas->nativePutImageData(block.data(), 32, 32, 32, 0, 0, 0, 32, 32);
        most = std::max(most, canvas->recordedBytes());
    }
    // A few operations past the bound at most (the check comes before each one).
    EXPECT_LE(most, CanvasRenderingContext2D::kMaxRecordedBytes + (1u << 20));
    EXPECT_TRUE(canvas->frameOpen());
    // Everything drawn is on the picture, the first fill too, in its order.
    std::uint8_t p[4];
    canvas->nativeGetImageData(2, 2, 1, 1, p);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 255, 255}));
    canvas->nativeGetImageData(40, 8, 1, 1, p);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(CanvasContextTest, OffScreenCanvasesShareOneSecondaryContext) {
    CanvasRenderingContext2D* a = make(false, 8, 8);
    CanvasRenderingContext2D* b = make(false, 16, 16);
    a->fillRect(0, 0, 8, 8);
    b->fillRect(0, 0, 4, 4);
    ASSERT_NE(a->glContext(), nullptr);
    EXPECT_EQ(a->glContext(), b->glContext());
    EXPECT_FALSE(a->glContext()->isMain());
    EXPECT_EQ(a->glContext()->owner, b);
    a->renderToTexture(a->snapshotTexture());
    b->renderToTexture(b->snapshotTexture());
    expectTexel(a->snapshotTexture(), 6, 6, kBlack);
    expectTexel(b->snapshotTexture(), 6, 6, kClear);
}

TEST_F(CanvasContextTest, SizesOfZeroBecomeOneAndOversizedOnesAreClampedWithAWarning) {
    CanvasRenderingContext2D* canvas = make(false, 10, 10);
    canvas->setCanvasWidth(0);
    EXPECT_EQ(canvas->width(), 1);
    const int limit = canvas->maxTextureSize();
    ASSERT_GT(limit, 0);
    testsupport::LogCapture log;
    canvas->setCanvasHeight(limit + 5);
    EXPECT_EQ(canvas->height(), limit);
    char line[160];
    std::snprintf(line, sizeof line, "The size of textrue(1,%d) exceeds the limitted size(%d) of this device.",
                  limit + 5, limit);
    EXPECT_TRUE(log.contains("WARNING", line)) << log.dump();
}

TEST_F(CanvasContextTest, AnOffScreenCanvasShownThroughTheDrawingBufferReachesTheScreen) {
    CanvasRenderingContext2D* screen = make(true);
    CanvasRenderingContext2D* other = make(false);
    screen->fillRect(0, 0, kSize, kSize);
    other->nativeSetFillStyle(kRed);
    other->fillRect(0, 0, 10, 10);
    other->drawToDrawingBuffer();
    EXPECT_EQ(main->owner, other);
    main->drawn = false;
    main->makeCurrent();
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, main->defaultFramebuffer());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    main->endFrame();
    EXPECT_TRUE(main->drawn);
    expectScreen(4, 4, kRed);
    expectScreen(40, 40, kClear);
}

// A canvas shown through the screen's drawing buffer reads back upright in the frames after
// the one that drew it, and is shown upright; the next frame that draws starts a new
// picture, also after a read earlier in that frame.
TEST_F(CanvasContextTest, ACanvasShownThroughTheDrawingBufferReadsBackUprightInLaterFrames) {
    CanvasRenderingContext2D* screen = make(true);
    CanvasRenderingContext2D* other = make(false);
    screen->fillRect(0, 0, kSize, kSize);
    other->drawToDrawingBuffer();
    other->nativeSetFillStyle(kRed);
    other->fillRect(0, 0, kSize, 10);  // the top rows
    main->endFrame();
    main->endFrame();  // a frame that draws nothing
    expectScreen(5, 5, kRed);
    expectScreen(5, kSize - 5, kClear);
    auto pixel = [&](int x, int y) {
        std::uint8_t p[4] = {};
        other->nativeGetImageData(x, y, 1, 1, p);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    EXPECT_EQ(pixel(5, 5), kRed);
    EXPECT_EQ(pixel(5, kSize - 5), kClear);

    other->nativeSetFillStyle(kBlue);
    other->fillRect(0, kSize - 10, kSize, 10);  // the bottom rows, in a new frame
    EXPECT_EQ(pixel(5, kSize - 5), kBlue);
    EXPECT_EQ(pixel(5, 5), kClear);
    other->fillRect(0, 20, 10, 10);
    main->endFrame();
    expectScreen(5, kSize - 5, kBlue);
    expectScreen(5, 25, kBlue);
    expectScreen(5, 5, kClear);
}

// A canvas shown through the drawing buffer that goes away takes its drawing buffer with it:
// the canvas that shows itself on the screen next is not covered by it.
TEST_F(CanvasContextTest, ACanvasThatWentAwayShowsNothingOverTheNextOne) {
    CanvasRenderingContext2D* screen = make(true);
    CanvasRenderingContext2D* other = make(false);
    other->drawToDrawingBuffer();
    other->nativeSetFillStyle(kBlue);
    other->fillRect(0, 0, kSize, kSize);
    main->endFrame();
    expectScreen(5, 5, kBlue);
    canvases.pop_back();
    EXPECT_EQ(main->owner, nullptr);
    screen->drawToDrawingBuffer();
    screen->nativeSetFillStyle(kRed);
    screen->fillRect(0, 0, kSize, kSize);
    main->endFrame();
    expectScreen(5, 5, kRed);
}

TEST_F(CanvasContextTest, TheOnScreenFlushMapsTheCanvasToTheDrawable) {
    // A 32 × 32 canvas stretched over the 64 × 64 drawable.
    CanvasLayout::setCanvasWidth(32);
    CanvasLayout::setCanvasHeight(32);
    CanvasRenderingContext2D* canvas = make(true, 32, 32);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 8, 8);
    main->endFrame();
    expectScreen(14, 14, kRed);
    expectScreen(18, 18, kClear);
}

// Linear from x 0 to x 64: red at 0, blue at 1, whichever stop was added first.
TEST_F(CanvasContextTest, GradientFillsComeFromTheirHeaderAndStops) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "blue added first" : "red added first");
        CanvasRenderingContext2D* canvas = make(true);
        std::uint32_t words[8];
        const float header[4] = {0, 0, 64, 0};
        std::memcpy(words, header, sizeof header);
        const float first = reversed ? 1 : 0, second = reversed ? 0 : 1;
        std::memcpy(&words[4], &first, 4);
        words[5] = reversed ? kBlue : kRed;
        std::memcpy(&words[6], &second, 4);
        words[7] = reversed ? kRed : kBlue;
        canvas->nativeSetFillStyle(0, words, sizeof words);
        canvas->fillRect(0, 0, 64, 16);
        main->endFrame();
        expectScreen(1, 8, kRed, 12);
        expectScreen(62, 8, kBlue, 12);
        std::uint32_t middle = screenPixel(32, 8);
        EXPECT_TRUE(near(middle, 0x800080ffu, 12)) << std::hex << middle;
        canvases.clear();
    }
}

// A gradient that a save kept fills again after its restore, also when a read drew the
// frame between them (the gradient set after the save replaced it in the meantime), and
// when the saves go deeper than the reads.
TEST_F(CanvasContextTest, ASavedGradientFillsAgainAfterItsRestore) {
    auto gradient = [](std::uint32_t colour) {
        std::vector<std::uint32_t> words(8);
        const float header[4] = {0, 0, 64, 0}, ends[2] = {0, 1};
        std::memcpy(words.data(), header, sizeof header);
        std::memcpy(&words[4], &ends[0], 4);
        words[5] = colour;
        std::memcpy(&words[6], &ends[1], 4);
        words[7] = colour;
        return words;
    };
    const std::vector<std::uint32_t> red = gradient(kRed), blue = gradient(kBlue);
    CanvasRenderingContext2D* canvas = make(false);
    canvas->nativeSetFillStyle(0, red.data(), static_cast<int>(red.size() * 4));
    for (int depth = 0; depth < 50; ++depth) {
        canvas->save();
        canvas->nativeSetFillStyle(0, blue.data(), static_cast<int>(blue.size() * 4));
        canvas->fillRect(0, 0, 8, 8);
        std::uint8_t pixel[4];
        canvas->nativeGetImageData(0, 0, 1, 1, pixel);
        EXPECT_EQ(pixel[2], 255) << depth;
    }
    for (int depth = 0; depth < 50; ++depth) canvas->restore();
    canvas->fillRect(16, 0, 8, 8);
    std::uint8_t pixel[4];
    canvas->nativeGetImageData(20, 4, 1, 1, pixel);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(CanvasContextTest, TheNativeRendererDrawsIntoItsOwnTexture) {
    CanvasRenderingContext2D* canvas = make(false, 8, 8);
    ObjectRef<CanvasTextureHolder> holder = ObjectRef<CanvasTextureHolder>::adopt(canvas->prepareTexture(nullptr, 20, 10));
    ASSERT_TRUE(holder);
    EXPECT_EQ(canvas->width(), 20);
    EXPECT_EQ(canvas->height(), 10);
    EXPECT_EQ(canvas->prepareTexture(holder.get(), 30, 12), holder.get());  // the same holder, a new size
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 10, 12);
    canvas->drawIntoTexture(holder.get());
    EXPECT_FALSE(canvas->frameBegun());
    expectTexel(holder->texture(), 2, 2, kRed);
    expectTexel(holder->texture(), 25, 2, kClear);
}

// Images loaded through the image system's workers.
class CanvasImageTest : public CanvasContextTest {
protected:
    void SetUp() override {
        CanvasContextTest::SetUp();
        AsyncTaskManager::create();
        ASSERT_TRUE(AsyncTaskManager::addWorker(reinterpret_cast<NativeContext*>(&token_)));
    }
    void TearDown() override {
        images_.clear();
        AsyncTaskManager::destroy();
        CanvasContextTest::TearDown();
    }
    // An image loaded from a data URL.
    Image* loadUrl(const std::string& url) {
        images_.push_back(ObjectRef<Image>::adopt(new Image()));
        Image* image = images_.back().get();
        image->loadByBase64(url);
        // Waits for the worker's header read (not a timer).
        for (int i = 0; i < 400 && !image->loaded(); ++i) {
            AsyncTaskManager::runMainThreadCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(image->loaded()) << url;
        return image;
    }
    // A 4 × 4 picture: red left half, blue right half.
    Image* loadImage() {
        std::vector<std::uint8_t> rgba(4 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                std::uint8_t* p = &rgba[(y * 4 + x) * 4];
                p[0] = x < 2 ? 255 : 0;
                p[2] = x < 2 ? 0 : 255;
                p[3] = 255;
            }
        return loadUrl(encodePngDataUrl(rgba.data(), 4, 4, false, 0, 0));
    }
    int token_ = 0;
    std::vector<ObjectRef<Image>> images_;
};

TEST_F(CanvasImageTest, DrawImageFormsPlaceThePicture) {
    Image* image = loadImage();
    CanvasRenderingContext2D* canvas = make(true);
    EXPECT_EQ(image->textureId(), -1);  // made on the first draw
    canvas->nativeDrawImage(image, 2, 2);                           // 2..6
    EXPECT_GT(image->textureId(), 0);
    canvas->nativeDrawImage(image, 10, 2, 16, 8);                   // 10..26 × 2..10
    canvas->nativeDrawImage(image, 2, 0, 2, 4, 40, 2, 8, 8);        // the blue half, 40..48
    canvas->nativeDrawImage(image, 0, 0, 0, 4, 50, 50, 8, 8);       // sw 0: nothing
    main->endFrame();

    expectScreen(3, 4, kRed);
    expectScreen(5, 4, kBlue);
    expectScreen(7, 4, kClear);
    expectScreen(13, 6, kRed);
    expectScreen(23, 6, kBlue);
    expectScreen(25, 11, kClear);
    expectScreen(44, 4, kBlue);  // away from the filtered seam at the source edge
    expectScreen(47, 9, kBlue);
    expectScreen(54, 54, kClear);

    CanvasRenderingContext2D::releaseImageTexture(image);
    EXPECT_EQ(image->textureId(), -1);
}

// Every PNG colour type drawn over green as a browser draws it (premultiplied): two pixels
// each, read back beside the values a browser reads for the same files.
TEST_F(CanvasImageTest, EveryPngColourTypeDrawsAsABrowserDrawsIt) {
    const struct {
        const char* name;
        const char* base64;
        const char* browser;  // the two pixels read back
    } cases[] = {
        // grey 40, 200
        {"grey", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAAAAADRSSBWAAAAC0lEQVR4nGPQOAEAARsA8aIJ/wAAAAAASUVORK5CYII=",
         "40,40,40,255 200,200,200,255"},
        // grey 40 at alpha 128, grey 200 at alpha 0
        {"grey+alpha", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAQAAABeK7cBAAAADUlEQVR4nGPQaDjBAAADtQFxaTJNSwAAAABJRU5ErkJggg==",
         "20,147,20,255 0,255,0,255"},
        // palette: red at alpha 128, opaque blue
        {"palette",
         "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAMAAADD/I+4AAAABlBMVEX/AAAAAP9sof2OAAAAAXRSTlOArV5bRgAAAAtJREFUeJxjYGAEAAAE"
         "AAK/ej9KAAAAAElFTkSuQmCC",
         "128,127,0,255 0,0,255,255"},
        // RGB with the colour key (10, 20, 30): the key pixel, then (200, 100, 50)
        {"rgb+key",
         "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAABnRSTlMACgAUAB7FNin/AAAAD0lEQVR4nGPgEpE7kWIEAARxAZt3MVGCAAAAA"
         "ElFTkSuQmCC",
         "0,255,0,255 200,100,50,255"},
        // grey with the key 200: grey 40, then the key
        {"grey+key", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAAAAADRSSBWAAAAAnRSTlMAyOMsh7oAAAALSURBVHicY9A4AQABGwDxogn/AAAAAABJRU5ErkJggg==",
         "40,40,40,255 0,255,0,255"},
        // (200, 100, 50, 128), (0, 0, 255, 64)
        {"rgba", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGM4kWLUwMDw3wEADu8DHq23LsYAAAAASUVORK5CYII=",
         "100,177,25,255 0,191,64,255"},
        // 16-bit RGBA: (0xC812, 0x6434, 0x3256, 0x8000), (0xFFFF, 0, 0, 0x4000)
        {"rgba16", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABEAYAAACksqPJAAAAGElEQVR4nGM4IZRiYhTWwPD/PwMQODAAADA2BLmERIbyAAAAAElFTkSuQmCC",
         "100,177,25,255 64,191,0,255"},
        // 16-bit grey: 0x2800, 0xC8FF
        {"grey16", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABEAAAAACB2fwVAAAADUlEQVR4nGPQYDjxHwADNAHw8kE4TgAAAABJRU5ErkJggg==",
         "40,40,40,255 200,200,200,255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = loadUrl(std::string("data:image/png;base64,") + c.base64);
        CanvasRenderingContext2D* canvas = make(false, 2, 1);
        canvas->nativeSetFillStyle(0x00FF00FF);
        canvas->fillRect(0, 0, 2, 1);
        canvas->nativeDrawImage(image, 0, 0);
        std::uint8_t out[8] = {};
        canvas->nativeGetImageData(0, 0, 2, 1, out);
        int browser[8] = {};
        ASSERT_EQ(std::sscanf(c.browser, "%d,%d,%d,%d %d,%d,%d,%d", &browser[0], &browser[1], &browser[2], &browser[3],
                              &browser[4], &browser[5], &browser[6], &browser[7]),
                  8);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], browser[i], 1) << "byte " << i;
    }
}

// An image whose data does not decode (its picture went after the header was read) makes no
// texture and draws nothing: no black box.
TEST_F(CanvasImageTest, AnImageThatDoesNotDecodeDrawsNothing) {
    const std::string png =
        dataUrlBytes(encodePngDataUrl(std::vector<std::uint8_t>(16, 255).data(), 2, 2, false, 0, 0));
    std::string broken = png;
    broken.replace(41, 6, "######");  // the compressed rows spoilt from their start
    Image* image = loadUrl("data:image/png;base64," + base64Encode(broken));
    CanvasRenderingContext2D* canvas = make(false, 4, 4);
    canvas->nativeSetFillStyle(0x00FF00FF);
    canvas->fillRect(0, 0, 4, 4);
    canvas->nativeDrawImage(image, 0, 0, 4, 4);
    std::uint8_t out[4] = {};
    canvas->nativeGetImageData(1, 1, 1, 1, out);
    EXPECT_EQ((std::vector<int>(out, out + 4)), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(CanvasRenderingContext2D::imageTexture(image), 0u);
}

// A draw keeps the picture the image had when it was drawn: a new picture loaded into the
// image, or a dispose, before the off-screen canvas is read changes nothing of it; the image
// then draws its new picture.
TEST_F(CanvasImageTest, ADrawKeepsThePictureItWasGiven) {
    Image* image = loadImage();  // red left half, blue right half
    CanvasRenderingContext2D* before = make(false, 4, 4);
    before->nativeDrawImage(image, 0, 0);
    const std::vector<std::uint8_t> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    image->loadByBase64(encodePngDataUrl(green.data(), 2, 2, false, 0, 0));
    for (int i = 0; i < 400 && image->width() != 2; ++i) {
        AsyncTaskManager::runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(image->width(), 2);
    CanvasRenderingContext2D* after = make(false, 4, 4);
    after->nativeDrawImage(image, 0, 0, 4, 4);
    image->dispose();
    const auto pixel = [](CanvasRenderingContext2D* canvas, int x) {
        std::uint8_t out[4] = {};
        canvas->nativeGetImageData(x, 1, 1, 1, out);
        return std::vector<int>(out, out + 4);
    };
    EXPECT_EQ(pixel(before, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(before, 3), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(after, 0), (std::vector<int>{0, 255, 0, 255}));
}

// A picture one past the GL's texture size (the image limits raised above it, as a device
// whose GL takes smaller textures than the limits has them) draws whole, its texture made at
// the largest size the GL takes: not a black box, nor nothing.
TEST_F(CanvasImageTest, AnImagePastTheTextureSizeDrawsWhole) {
    CanvasRenderingContext2D* canvas = make(false, 4, 4);
    const int limit = canvas->maxTextureSize();
    ASSERT_GT(limit, 0);
    foundation::Settings::shared().set("images.maxDimension", static_cast<double>(limit) * 2);
    struct DefaultLimit {
        ~DefaultLimit() { foundation::Settings::shared().set("images.maxDimension", 16384.0); }
    } restored;
    // A 24-bit BMP of (limit + 1) x 2 pixels: its left half red, its right half blue (rows of
    // BGR, each padded to 4 bytes).
    const int width = limit + 1, height = 2, row = (width * 3 + 3) / 4 * 4;
    std::string bmp(54 + static_cast<std::size_t>(row) * height, '\0');
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B', bmp[1] = 'M';
    le32(2, static_cast<std::uint32_t>(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<std::uint32_t>(width));
    le32(22, static_cast<std::uint32_t>(height));
    bmp[26] = 1, bmp[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bmp[54 + static_cast<std::size_t>(y) * row + x * 3 + (x < width / 2 ? 2 : 0)] = '\xff';
    Image* image = loadUrl("data:image/bmp;base64," + base64Encode(bmp));
    ASSERT_EQ(image->width(), width);

    canvas->nativeDrawImage(image, 0, 0, 4, 4);
    std::uint8_t left[4] = {}, right[4] = {};
    canvas->nativeGetImageData(0, 1, 1, 1, left);
    canvas->nativeGetImageData(3, 1, 1, 1, right);
    EXPECT_EQ((std::vector<int>(left, left + 4)), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>(right, right + 4)), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(CanvasImageTest, AMissingImageIsLoggedAndAnEmptyOneSkippedSilently) {
    CanvasRenderingContext2D* canvas = make(true);
    testsupport::LogCapture log;
    canvas->nativeDrawImage(nullptr, 0, 0);
    canvas->nativeDrawImage(nullptr, 0, 0, 4, 4);
    canvas->nativeDrawImage(nullptr, 0, 0, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(log.count("ERROR", "nativeDrawImage: image is null"), 3) << log.dump();
    ObjectRef<Image> empty = ObjectRef<Image>::adopt(new Image());
    testsupport::LogCapture quiet;
    canvas->nativeDrawImage(empty.get(), 0, 0);
    EXPECT_EQ(quiet.dump(), "");
    EXPECT_EQ(CanvasRenderingContext2D::imageTexture(empty.get()), 0u);
}

}  // namespace
