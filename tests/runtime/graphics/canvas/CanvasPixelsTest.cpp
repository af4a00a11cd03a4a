// Pixels in and out of canvases on Mesa: image data of off-screen and on-screen canvases,
// putImageData with its dirty rectangle, the PNG data URL, temporary files, and the copies
// into the texture bound on the on-screen context.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/foundation/Base64.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/graphics/webgl/WebGLObject.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"
#include "tests/runtime/graphics/canvas/CanvasFixture.h"
#include "tests/support/TempDir.h"

namespace {

using canvastest::CanvasTest;
using canvastest::near;
using nimbo::CanvasRenderingContext2D;

using canvastest::kBlue;
using canvastest::kRed;

std::uint32_t pixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A decoded image file or data payload: size and straight RGBA pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

Picture decode(const void* bytes, size_t length) {
    Picture picture;
    std::uint8_t* pixels = nimbo::decodeImageData(bytes, length, &picture.width, &picture.height, GL_UNSIGNED_BYTE, 4,
                                                  false, false);
    if (pixels) {
        picture.pixels.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 4);
        nimbo::freeImageData(pixels);
    }
    return picture;
}

Picture decodeFile(const std::string& path) {
    int width = 0, height = 0;
    Picture picture;
    std::uint8_t* pixels = nimbo::decodeImageFile(path, &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    if (pixels) {
        picture.width = width, picture.height = height;
        picture.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        nimbo::freeImageData(pixels);
    }
    return picture;
}

std::vector<std::uint8_t> imageData(CanvasRenderingContext2D* canvas, int x, int y, int w, int h) {
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * h * 4, 0x55);
    canvas->nativeGetImageData(x, y, w, h, out.data());
    return out;
}

TEST_F(CanvasTest, ImageDataOfAnOffScreenCanvasHasItsTopRowFirst) {
    CanvasRenderingContext2D* canvas = make(false, 16, 8);
    // An untouched canvas is transparent.
    EXPECT_EQ(pixelAt(imageData(canvas, 0, 0, 1, 1), 1, 0, 0), 0u);

    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 1, 1);
    std::vector<std::uint8_t> data = imageData(canvas, 0, 0, 16, 8);
    EXPECT_EQ(pixelAt(data, 16, 0, 0), kRed);
    EXPECT_EQ(pixelAt(data, 16, 1, 0), 0u);
    EXPECT_EQ(pixelAt(data, 16, 0, 7), 0u);

    // A rectangle away from the origin reads from there; the earlier drawing stays.
    canvas->nativeSetFillStyle(kBlue);
    canvas->fillRect(10, 5, 2, 2);
    data = imageData(canvas, 9, 4, 4, 4);
    EXPECT_EQ(pixelAt(data, 4, 0, 0), 0u);
    EXPECT_EQ(pixelAt(data, 4, 1, 1), kBlue);
    EXPECT_EQ(pixelAt(data, 4, 2, 2), kBlue);
    EXPECT_EQ(pixelAt(imageData(canvas, 0, 0, 1, 1), 1, 0, 0), kRed);
    // Without drawing in between, the next read sees the same snapshot.
    EXPECT_EQ(pixelAt(imageData(canvas, 10, 5, 1, 1), 1, 0, 0), kBlue);
}

// A rectangle partly or wholly off the canvas reads what lies on it into its place, the rest
// staying transparent, whatever the sums of its numbers (x + width past 2^31 included);
// putImageData draws only what lands on the canvas.
TEST_F(CanvasTest, RectanglesOffTheCanvasReadAndWriteOnlyWhatLiesOnIt) {
    struct Far {
        int x, y, w, h;
    };
    const Far far[] = {{2147483647, 0, 1, 1},
                       {0, 2147483647, 1, 1},
                       {2147483646, 2147483646, 2, 2},
                       {-2147483647 - 1, -2147483647 - 1, 2, 2}};
    for (bool onScreen : {false, true}) {
        CanvasRenderingContext2D* canvas = make(onScreen);
        canvas->nativeSetFillStyle(kRed);
        canvas->fillRect(0, 0, kSize, kSize);
        std::vector<std::uint8_t> white(2 * 2 * 4, 255);
        canvas->nativePutImageData(white.data(), 2, 2, -1, -1, 0, 0, 2, 2);
        for (const Far& r : far) canvas->nativePutImageData(white.data(), 2, 2, r.x, r.y, 0, 0, 2, 2);
        if (onScreen) canvas->flushOnScreen();
        auto read = [&](int x, int y, int w, int h) {
            std::vector<std::uint8_t> out(static_cast<size_t>(w) * h * 4, 0);
            canvas->nativeGetImageData(x, y, w, h, out.data());
            return out;
        };
        std::vector<std::uint8_t> data = read(-2, -2, 4, 4);
        EXPECT_EQ(pixelAt(data, 4, 1, 1), 0u) << onScreen;
        EXPECT_TRUE(near(pixelAt(data, 4, 2, 2), 0xFFFFFFFFu)) << onScreen << std::hex << pixelAt(data, 4, 2, 2);
        EXPECT_TRUE(near(pixelAt(data, 4, 3, 3), kRed)) << onScreen;
        data = read(kSize - 1, kSize - 1, 2, 2);
        EXPECT_TRUE(near(pixelAt(data, 2, 0, 0), kRed)) << onScreen;
        EXPECT_EQ(pixelAt(data, 2, 1, 1), 0u) << onScreen;
        for (const Far& r : far) {
            data = read(r.x, r.y, r.w, r.h);
            EXPECT_EQ(std::count(data.begin(), data.end(), 0), static_cast<long>(data.size())) << r.x << "," << r.y;
        }
    }
}

TEST_F(CanvasTest, OnScreenImageDataOfAScaledCanvasHasItsTopRowFirst) {
    // Two drawable pixels per canvas pixel: a 32 × 32 canvas fills the 64 × 64 screen.
    nimbo::CanvasLayout::setCanvasWidth(32);
    nimbo::CanvasLayout::setCanvasHeight(32);
    CanvasRenderingContext2D* canvas = make(true, 32, 32);
    ASSERT_FLOAT_EQ(nimbo::CanvasLayout::scaleX(), 2.0f);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 32, 16);  // the top half
    canvas->flushOnScreen();

    // As on any canvas, y counts from the top and the top row comes first.
    std::vector<std::uint8_t> data = imageData(canvas, 0, 0, 32, 32);
    EXPECT_TRUE(near(pixelAt(data, 32, 5, 2), kRed)) << std::hex << pixelAt(data, 32, 5, 2);
    EXPECT_EQ(pixelAt(data, 32, 5, 29), 0u);
    data = imageData(canvas, 4, 10, 8, 12);  // rows 10 to 21: six red, six clear
    EXPECT_TRUE(near(pixelAt(data, 8, 2, 1), kRed)) << std::hex << pixelAt(data, 8, 2, 1);
    EXPECT_EQ(pixelAt(data, 8, 2, 10), 0u);
}

// The game's canvas shown at a scale that is no whole number (40 canvas pixels on 64 screen
// pixels) reads back exactly as drawn: every 1-pixel dot of a checkerboard, in the frame
// that drew it, after the frame was shown, and in a frame that draws nothing; the screen
// shows the picture scaled over the whole of it.
TEST_F(CanvasTest, AScaledCanvasReadsBackAtItsOwnSizeExactlyAsDrawn) {
    nimbo::CanvasLayout::setCanvasWidth(40);
    nimbo::CanvasLayout::setCanvasHeight(40);
    CanvasRenderingContext2D* canvas = make(true, 40, 40);
    ASSERT_FLOAT_EQ(nimbo::CanvasLayout::scaleX(), 1.6f);
    canvas->nativeSetFillStyle(kRed);
    for (int y = 0; y < 40; ++y)
        for (int x = (y % 2); x < 40; x += 2) canvas->fillRect(static_cast<float>(x), static_cast<float>(y), 1, 1);
    auto wrong = [&] {
        std::vector<std::uint8_t> data = imageData(canvas, 0, 0, 40, 40);
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) count += pixelAt(data, 40, x, y) != ((x + y) % 2 == 0 ? kRed : 0u);
        return count;
    };
    EXPECT_EQ(wrong(), 0);
    main->endFrame();
    EXPECT_EQ(wrong(), 0);
    main->endFrame();  // a frame that draws nothing
    EXPECT_EQ(wrong(), 0);
    // Half red across the screen, corner to corner.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{32, 32}, std::pair{61, 61}}) {
        const std::uint32_t shown = screenPixel(x, y);
        EXPECT_GT(shown >> 24, 60u) << x << "," << y << " " << std::hex << shown;
        EXPECT_GT(shown & 0xFF, 60u) << x << "," << y << " " << std::hex << shown;
    }
}

// The game's canvas shown scaled draws each frame's picture at its own size, and the screen
// shows that picture in one pass: a frame that draws makes its own draw and the screen's,
// and gives the GL no new storage (no texture, renderbuffer or framebuffer made or sized).
TEST_F(CanvasTest, AScaledCanvasFrameIsItsDrawingAndOneScreenPassWithNoNewStorage) {
    nimbo::CanvasLayout::setCanvasWidth(40);
    nimbo::CanvasLayout::setCanvasHeight(40);
    CanvasRenderingContext2D* canvas = make(true, 40, 40);
    auto frame = [&](std::uint32_t colour) {
        canvas->nativeSetFillStyle(colour);
        canvas->fillRect(4, 4, 8, 8);
        main->endFrame();
    };
    frame(kRed);  // the picture, the programs and the screen's pass are made
    frame(kBlue);
    nimbo::RecordingGL gl(nimbo::RecordingGL::Forward);
    for (std::uint32_t colour : {kRed, kBlue, kRed}) frame(colour);
    for (const char* name : {"glTexImage2D", "glRenderbufferStorage", "glGenTextures", "glGenFramebuffers",
                             "glGenRenderbuffers", "glCopyTexSubImage2D"})
        EXPECT_EQ(gl.count(name), 0) << name;
    EXPECT_EQ(gl.count("glDrawElements") + gl.count("glDrawArrays"), 6);
    EXPECT_TRUE(near(screenPixel(12, 12), kRed)) << std::hex << screenPixel(12, 12);
    EXPECT_EQ(screenPixel(30, 30), 0u);
}

// Read within a frame, the screen holds what the frame drew so far, and the frame's end
// draws the rest over it instead of clearing it.
TEST_F(CanvasTest, OnScreenReadsWithinAFrameSeeTheFrameSoFarAndKeepIt) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, kSize, kSize / 2);  // the top half
    std::vector<std::uint8_t> data = imageData(canvas, 0, 0, kSize, kSize);
    EXPECT_TRUE(near(pixelAt(data, kSize, 5, 5), kRed)) << std::hex << pixelAt(data, kSize, 5, 5);
    EXPECT_EQ(pixelAt(data, kSize, 5, kSize - 5), 0u);

    canvas->nativeSetFillStyle(kBlue);
    canvas->fillRect(0, kSize / 2, kSize, kSize / 2);  // the bottom half
    data = imageData(canvas, 0, 0, kSize, kSize);      // a second read in the same frame
    canvas->flushOnScreen();                           // the frame's end
    EXPECT_TRUE(near(pixelAt(data, kSize, 5, kSize - 5), kBlue));
    EXPECT_TRUE(near(screenPixel(5, 5), kRed)) << std::hex << screenPixel(5, 5);
    EXPECT_TRUE(near(screenPixel(5, kSize - 5), kBlue)) << std::hex << screenPixel(5, kSize - 5);
}

// The exported picture is straight RGBA: a translucent colour comes back as it was given.
TEST_F(CanvasTest, ExportsGiveStraightColour) {
    testsupport::TempDir dir;
    nimbo::FileUtils::shared().setWorkDirectory(dir.path() + "/");
    nimbo::FileSystem::initRoots(false);
    CanvasRenderingContext2D* canvas = make(false, 4, 4);
    canvas->nativeSetFillStyle(0x00FF0080);
    canvas->fillRect(0, 0, 4, 4);
    std::string url = canvas->toDataURL();
    std::string png = nimbo::base64Decode(url.substr(url.find(',') + 1));
    Picture fromUrl = decode(png.data(), png.size());
    std::string path = canvas->toTempFilePathSync(0, 0, 4, 4, 4, 4, false, 1);
    Picture fromFile = decodeFile(dir.path() + "/tmp/" + path.substr(std::strlen("user://tmp/")));
    for (const Picture* picture : {&fromUrl, &fromFile}) {
        ASSERT_EQ(picture->width, 4);
        EXPECT_TRUE(near(pixelAt(picture->pixels, 4, 1, 1), 0x00FF0080, 1)) << std::hex << pixelAt(picture->pixels, 4, 1, 1);
    }
    nimbo::FileUtils::shared().reset();
}

TEST_F(CanvasTest, DataUrlDecodesToTheCanvasSizeWithTheTopRowFirst) {
    CanvasRenderingContext2D* offScreen = make(false, 20, 10);
    offScreen->nativeSetFillStyle(kRed);
    offScreen->fillRect(0, 0, 20, 3);

    nimbo::CanvasLayout::setCanvasWidth(32);
    nimbo::CanvasLayout::setCanvasHeight(32);
    CanvasRenderingContext2D* onScreen = make(true, 32, 32);
    onScreen->nativeSetFillStyle(kRed);
    onScreen->fillRect(0, 0, 32, 8);
    onScreen->flushOnScreen();

    struct Case {
        CanvasRenderingContext2D* canvas;
        int width, height;
    } cases[] = {{offScreen, 20, 10}, {onScreen, 32, 32}};
    for (const Case& c : cases) {
        std::string url = c.canvas->toDataURL();
        const std::string prefix = "data:image/png;base64,";
        ASSERT_EQ(url.rfind(prefix, 0), 0u);
        std::string png = nimbo::base64Decode(url.substr(prefix.size()));
        Picture picture = decode(png.data(), png.size());
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        if (picture.pixels.empty()) continue;
        EXPECT_TRUE(near(pixelAt(picture.pixels, picture.width, 1, 1), kRed)) << c.width;
        EXPECT_EQ(pixelAt(picture.pixels, picture.width, 1, c.height - 2) & 0xFF, 0u) << c.width;
    }
}

TEST_F(CanvasTest, TempFilesArePngOrJpegUnderTmpWithAGamePath) {
    testsupport::TempDir dir;
    nimbo::FileUtils::shared().setWorkDirectory(dir.path() + "/");
    nimbo::FileSystem::initRoots(false);  // the tmp folder is made by the first export
    CanvasRenderingContext2D* canvas = make(false, 16, 16);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 8, 16);
    canvas->nativeSetFillStyle(kBlue);
    canvas->fillRect(8, 0, 8, 16);

    struct Case {
        bool jpeg;
        int destWidth, destHeight;
        const char* extension;
    } cases[] = {{false, 8, 8, ".png"}, {true, 16, 16, ".jpg"}, {true, 6, 4, ".jpg"}};
    for (const Case& c : cases) {
        std::string path = canvas->toTempFilePathSync(0, 0, 16, 16, c.destWidth, c.destHeight, c.jpeg, 0.8f);
        ASSERT_EQ(path.rfind("user://tmp/tmp_", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), c.extension);
        std::string disk = dir.path() + "/tmp/" + path.substr(std::strlen("user://tmp/"));
        Picture picture = decodeFile(disk);
        ASSERT_EQ(picture.width, c.destWidth) << disk;
        EXPECT_EQ(picture.height, c.destHeight);
        EXPECT_TRUE(near(pixelAt(picture.pixels, picture.width, 0, 0), kRed, c.jpeg ? 40 : 3));
        EXPECT_TRUE(near(pixelAt(picture.pixels, picture.width, c.destWidth - 1, 0), kBlue, c.jpeg ? 40 : 3));
    }
    // Nothing to read gives no path.
    EXPECT_EQ(canvas->toTempFilePathSync(0, 0, 0, 16, 4, 4, false, 1), "");
    nimbo::FileUtils::shared().reset();
}

TEST_F(CanvasTest, TempFilesOfTheScreenAreUprightAndFailedWritesGiveNoPath) {
    testsupport::TempDir dir;
    nimbo::FileUtils::shared().setWorkDirectory(dir.path() + "/");
    nimbo::FileSystem::initRoots(false);
    nimbo::CanvasLayout::setCanvasWidth(32);
    nimbo::CanvasLayout::setCanvasHeight(32);
    CanvasRenderingContext2D* canvas = make(true, 32, 32);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 32, 8);
    canvas->flushOnScreen();
    // The top 16 rows of the canvas, written top row first at 16 × 8.
    std::string path = canvas->toTempFilePathSync(0, 0, 32, 16, 16, 8, false, 1);
    ASSERT_EQ(path.rfind("user://tmp/", 0), 0u);
    Picture picture = decodeFile(dir.path() + "/tmp/" + path.substr(std::strlen("user://tmp/")));
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 8);
    EXPECT_TRUE(near(pixelAt(picture.pixels, 16, 3, 1), kRed));
    EXPECT_EQ(pixelAt(picture.pixels, 16, 3, 6) & 0xFF, 0u);

    // A temporary folder that cannot be made: no file, and no path handed out.
    testsupport::TempDir other;
    std::string blocker = other.path() + "/plain-file";
    FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    nimbo::FileUtils::shared().setWorkDirectory(blocker + "/");
    nimbo::FileSystem::initRoots(false);
    EXPECT_EQ(canvas->toTempFilePathSync(0, 0, 8, 8, 8, 8, true, 1), "");
    nimbo::FileUtils::shared().reset();
}

TEST_F(CanvasTest, JpegQualityFollowsTheScriptFraction) {
    testsupport::TempDir dir;
    nimbo::FileUtils::shared().setWorkDirectory(dir.path() + "/");
    nimbo::FileSystem::initRoots(false);
    CanvasRenderingContext2D* canvas = make(false, 64, 64);
    // Detail that a coarse quality throws away: a grid of small coloured cells.
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; x += 4) {
            canvas->nativeSetFillStyle(0x000000FFu | (std::uint32_t(x * 4) << 24) | (std::uint32_t(y * 4) << 16) |
                                       (std::uint32_t((x + y) * 2) << 8));
            canvas->fillRect(static_cast<float>(x), static_cast<float>(y), 4, 4);
        }
    canvas->nativeGetImageData(0, 0, 1, 1, std::vector<std::uint8_t>(4).data());  // render once
    auto sizeAt = [&](float quality) {
        std::string path = canvas->toTempFilePathSync(0, 0, 64, 64, 64, 64, true, quality);
        return std::filesystem::file_size(dir.path() + "/tmp/" + path.substr(std::strlen("user://tmp/")));
    };
    // 1 is the best quality and 0.1 a poor one (not the encoder's 1 and its default 90).
    EXPECT_GT(sizeAt(1.0f), sizeAt(0.8f));
    EXPECT_GT(sizeAt(0.8f), sizeAt(0.1f));
    nimbo::FileUtils::shared().reset();
}

// The copies go into the texture the script bound on the active unit of the on-screen
// WebGL context, whatever another unit bound later.
TEST_F(CanvasTest, CopiesGoIntoTheTextureBoundOnTheScreenContext) {
    CanvasRenderingContext2D* canvas = make(false, 8, 8);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 8, 4);

    auto webgl = nimbo::ObjectRef<nimbo::WebGLRenderingContext>::adopt(nimbo::WebGLRenderingContext::create(true));
    auto made = [&] { return nimbo::ObjectRef<nimbo::WebGLTexture>::adopt(webgl->createTexture()); };
    auto texture = made(), other = made(), big = made();
    webgl->bindTexture(GL_TEXTURE_2D, texture.get());
    webgl->activeTexture(GL_TEXTURE1);
    webgl->bindTexture(GL_TEXTURE_2D, other.get());
    webgl->activeTexture(GL_TEXTURE0);
    canvas->copyTexImage2DToCurrentTexture(GL_TEXTURE_2D, 0, GL_RGBA);
    main->makeCurrent();
    EXPECT_EQ(texel(texture->name(), 0, 0), kRed);
    EXPECT_EQ(texel(texture->name(), 0, 7), 0u);
    EXPECT_EQ(webgl->getError(), static_cast<GLenum>(GL_NO_ERROR));

    // A second copy without drawing in between leaves the texture as it is.
    canvas->copyTexImage2DToCurrentTexture(GL_TEXTURE_2D, 0, GL_RGBA);
    main->makeCurrent();
    EXPECT_EQ(texel(texture->name(), 0, 0), kRed);

    // The sub-image copy writes the canvas at an offset into a larger texture; an offset
    // that would put it past the image (x + width beyond 2^31 included) copies nothing.
    webgl->bindTexture(GL_TEXTURE_2D, big.get());
    std::vector<std::uint8_t> green(16 * 16 * 4);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255, green[i + 3] = 255;
    const nimbo::WebGLArray greenPixels{green.data(), green.size(), nimbo::TypedArrayView::Uint8};
    webgl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, &greenPixels);
    canvas->nativeSetFillStyle(kRed);
    canvas->fillRect(0, 0, 8, 4);
    canvas->nativeSetFillStyle(kBlue);
    canvas->fillRect(0, 4, 8, 4);
    canvas->copyTexSubImage2DToCurrentTexture(GL_TEXTURE_2D, 0, 4, 2);
    for (const auto& [x, y] : {std::pair{9, 0}, std::pair{2147483647, 0}, std::pair{0, 2147483647}, std::pair{-1, 0}})
        canvas->copyTexSubImage2DToCurrentTexture(GL_TEXTURE_2D, 0, x, y);
    main->makeCurrent();
    EXPECT_EQ(texel(big->name(), 0, 0), 0x00FF00FFu);
    EXPECT_EQ(texel(big->name(), 5, 3), kRed);
    EXPECT_EQ(texel(big->name(), 5, 8), kBlue);
    EXPECT_EQ(texel(big->name(), 13, 3), 0x00FF00FFu);
    EXPECT_EQ(texel(big->name(), 15, 0), 0x00FF00FFu);
}

}  // namespace
