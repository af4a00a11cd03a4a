#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <thread>

#include "FormatFixtures.h"
#include "PngFixtures.h"
#include "platform/foundation/AppHome.h"
#include "runtime/core/foundation/Base64.h"
#include "runtime/core/script/ScriptFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "support/LogCapture.h"
#include "support/ManualTime.h"
#include "support/TempDir.h"

using namespace nimbo;

namespace {

int g_runtimeToken;

std::string pngOfSize(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    return dataUrlBytes(encodePngDataUrl(rgba.data(), width, height, false, 0, 0));
}

class ImageTest : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        start();
        AsyncTaskManager::create();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(AsyncTaskManager::addWorker(reinterpret_cast<NativeContext*>(&g_runtimeToken)));
        eval("globalThis.events = [];");
    }
    void TearDown() override {
        AsyncTaskManager::destroy();
        ScriptTest::TearDown();
    }
    // A native image bound to a plain script object whose handlers record their calls.
    Image* makeImage(const char* name) {
        auto* image = new Image();
        std::string source = std::string("({onload(){events.push('") + name + ":load')}, onerror(){events.push('" +
                             name + ":error')}})";
        ScriptObject::bind(ctx, image, JSValueToObject(ctx, eval(source), nullptr));
        images.push_back(image);
        return image;
    }
    // Runs main-thread completions until `count` events arrived (or two seconds pass).
    std::string waitEvents(size_t count) {
        for (int i = 0; i < 400; ++i) {
            AsyncTaskManager::runMainThreadCallbacks();
            if (std::stoul(evalString("events.length")) >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return evalString("events.join(',')");
    }
    void drain() {
        for (int i = 0; i < 20; ++i) {
            AsyncTaskManager::runMainThreadCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<Image*> images;
};

TEST_F(ImageTest, Base64LoadsReadTheHeaderAndFireTheirEvent) {
    Image* a = makeImage("a");
    unsigned id = a->imageId();
    a->loadByBase64("data:image/png;base64," + base64Encode(pngOfSize(3, 2)));
    Image* empty = makeImage("empty");
    testsupport::LogCapture log;
    empty->loadByBase64("data:image/png;base64,");
    waitEvents(2);
    // The two loads run on different workers: their events may come in either order.
    EXPECT_EQ(evalString("events.sort().join(',')"), "a:load,empty:error");
    EXPECT_EQ(log.count("ERROR"), 0) << "an empty payload fails without a log line";
    // Only a data: URL holds a picture: an address given as one (with "base64," in it or
    // not), or given as a path, fails its load, which ends as every load does.
    eval("events = [];");
    const std::string picture = base64Encode(pngOfSize(3, 2));
    makeImage("address")->loadByBase64("HTTPS://example.com/a.png?sig=base64," + picture);
    makeImage("relative")->loadByBase64("img/base64," + picture);
    makeImage("path")->loadByPath("http://example.com/a.png");
    waitEvents(3);
    EXPECT_EQ(evalString("events.sort().join(',')"), "address:error,path:error,relative:error");
    EXPECT_EQ(log.count("ERROR", "Could not load image no data URL"), 2);
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(a->height(), 2);
    EXPECT_EQ(a->imageId(), id);
    EXPECT_TRUE(a->loaded());
    EXPECT_EQ(a->kind(), Image::FromBytes);
    EXPECT_EQ(a->glFormat(), static_cast<unsigned>(GL_RGBA));
    EXPECT_EQ(empty->glFormat(), static_cast<unsigned>(GL_INVALID_VALUE));
    a->dispose();
    EXPECT_EQ(a->width(), 0);
    EXPECT_EQ(a->encodedData().size(), 0u);
}

TEST_F(ImageTest, ASecondLoadReplacesThePicture) {
    Image* image = makeImage("i");
    image->loadByBase64("data:image/png;base64," + base64Encode(pngOfSize(2, 2)));
    EXPECT_EQ(waitEvents(1), "i:load");
    image->loadByBase64("data:image/png;base64," + base64Encode(pngOfSize(5, 4)));
    EXPECT_EQ(waitEvents(2), "i:load,i:load");
    EXPECT_EQ(image->width(), 5);
    EXPECT_EQ(image->height(), 4);
}

// A load still under way when the runtime stops (a page's reload) gives up the image and
// what it read: nothing of it stays alive (each reload of a page that loads pictures kept
// every load in flight, gigabytes over a few dozen reloads), and no event goes out.
TEST_F(ImageTest, ALoadTheRuntimesStopDropsLetsGoOfTheImage) {
    const std::string url = "data:image/png;base64," + base64Encode(pngOfSize(64, 64));
    std::vector<std::pair<Image*, int>> held;
    for (int i = 0; i < 8; ++i) {
        Image* image = makeImage("i");
        held.emplace_back(image, image->refCount());
        image->loadByBase64(url);
        image->loadByPath("none.png");
        EXPECT_EQ(image->protectCount(), 2);
    }
    AsyncTaskManager::destroy();
    EXPECT_EQ(evalString("events.join(',')"), "");
    for (const auto& [image, owners] : held) {
        EXPECT_EQ(image->protectCount(), 0);
        EXPECT_EQ(image->refCount(), owners);
    }
}

// A picture's bytes and the texture a canvas made of it live outside the script's heap,
// which sees only a small object per image: images the page dropped are freed as those mount
// up, with no more script memory spent than a page spends anyway (none went before the player
// stopped: 2,000 pictures of 3 MB loaded and dropped held 8.5 GB; 400 pictures of 1024 x 1024
// from files drawn into a canvas, 1.9 GB).
TEST_F(ImageTest, DroppedImagesGoAsTheirPicturesMountUp) {
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    testsupport::writeFileBytes(home / "large.png", pngOfSize(512, 512));
    eval("var url = 'data:image/png;base64," + base64Encode(pngOfSize(2, 2) + std::string(std::size_t{1} << 20, 'x')) +
         "', path = '" + (home / "large.png") + "';");
    struct Case {
        const char* name;
        const char* load;
        bool drawn;  // a canvas made a texture of it
    };
    for (const Case& c : {Case{"1 MB of bytes", "image.loadByBase64(url)", false},
                          Case{"a 512 x 512 file drawn", "image.loadByPath(path)", true}}) {
        SCOPED_TRACE(c.name);
        constexpr int kMade = 48;
        const std::size_t before = Image::liveCount();
        // One picture after another, each dropped once it loaded.
        for (int i = 0; i < kMade; ++i) {
            eval("events = []; var image = new nimbo_native.Image();"
                 "image.onload = function () { events.push('load'); }; image.onerror = image.onload; " +
                 std::string(c.load) + ";");
            ASSERT_EQ(waitEvents(1), "load");
            auto* image = static_cast<Image*>(ScriptObject::unwrap(ctx, eval("image"), Image::scriptClass()));
            ASSERT_NE(image, nullptr);
            if (c.drawn) image->setTexture(ObjectRef<CanvasTextureHolder>::adopt(new CanvasTextureHolder(0)));
            eval("image = null;");
        }
        EXPECT_LE(Image::liveCount(), before + kMade / 2);
    }
    foundation::AppHome::setRoot("");
}

// A load that fails after one that loaded leaves the image with no picture: no size, no
// format, nothing to draw (the mini-game's image reported the old size). Pictures of formats
// no browser opens fail like any bytes that are no picture, from a data URL and from a file.
TEST_F(ImageTest, ALoadThatFailsLeavesNoPictureOfTheOneBefore) {
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    testsupport::writeFileBytes(home / "two.png", pngOfSize(2, 1));
    struct Failure {
        std::string name;
        std::function<void(Image*)> load;
    };
    std::vector<Failure> failures = {
        {"bytes that are no picture", [](Image* i) { i->loadByBase64("data:image/png;base64,AAAA"); }},
        {"a missing file", [&](Image* i) { i->loadByPath(home / "none.png"); }},
    };
    for (const testsupport::FormatPicture& picture : testsupport::picturesTheWebDoesNotOpen()) {
        const std::string file = home / (std::string("picture.") + picture.format);
        testsupport::writeFileBytes(file, picture.bytes);
        const std::string url = "data:image/x;base64," + base64Encode(picture.bytes);
        failures.push_back({std::string(picture.format) + " data URL", [url](Image* i) { i->loadByBase64(url); }});
        failures.push_back({std::string(picture.format) + " file", [file](Image* i) { i->loadByPath(file); }});
    }
    testsupport::LogCapture log;
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        eval("events = [];");
        Image* image = makeImage("i");
        image->loadByPath(home / "two.png");
        ASSERT_EQ(waitEvents(1), "i:load");
        ASSERT_EQ(image->width(), 2);
        failure.load(image);
        EXPECT_EQ(waitEvents(2), "i:load,i:error");
        EXPECT_FALSE(image->loaded());
        EXPECT_EQ(image->width(), 0);
        EXPECT_EQ(image->height(), 0);
        EXPECT_EQ(image->kind(), Image::Empty);
        EXPECT_EQ(image->glFormat(), static_cast<unsigned>(GL_INVALID_VALUE));
        EXPECT_FALSE(image->hasPath());
    }
    // A file of another format is refused before its header is read, as bytes of no picture.
    EXPECT_TRUE(log.contains("ERROR", "Could not load image unknown image type")) << log.dump();
    foundation::AppHome::setRoot("");
}

// A BMP stored top-down declares a negative height, which the decoder library's header
// gives as it is (the image reported a height of -2 and never decoded): it loads at its size
// and decodes with its first row on top, from a data URL and from a file, as a browser
// shows it. A height no picture has (the least int, whose magnitude has no int) fails.
TEST_F(ImageTest, ABmpStoredTopDownLoadsAtItsSize) {
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    struct Case {
        const char* name;
        int declaredHeight;
        int height;  // 0: the load fails
    } cases[] = {{"top-down", -2, 2}, {"bottom-up", 2, 2}, {"the least int", INT_MIN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bmp = testsupport::bmpOfOneColumn(c.declaredHeight);
        testsupport::writeFileBytes(home / "column.bmp", bmp);
        eval("events = [];");
        Image* fromUrl = makeImage("url");
        fromUrl->loadByBase64("data:image/bmp;base64," + base64Encode(bmp));
        waitEvents(1);
        Image* fromFile = makeImage("file");
        fromFile->loadByPath(home / "column.bmp");
        EXPECT_EQ(waitEvents(2), c.height ? "url:load,file:load" : "url:error,file:error");
        for (Image* image : {fromUrl, fromFile}) {
            EXPECT_EQ(image->width(), c.height ? 1 : 0);
            EXPECT_EQ(image->height(), c.height);
        }
        int width = 0, height = 0;
        std::uint8_t* pixels =
            decodeImageData(bmp.data(), bmp.size(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        if (!c.height) {
            EXPECT_EQ(pixels, nullptr);
            continue;
        }
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(height, 2);
        // The first row stored is the top row of a top-down picture, the bottom row otherwise.
        const int topRed = c.declaredHeight < 0 ? 0 : 4;
        EXPECT_EQ(pixels[topRed], 255);
        EXPECT_EQ(pixels[topRed + 1], 0);
        freeImageData(pixels);
    }
    foundation::AppHome::setRoot("");
}

// Pictures whose header reads but that a browser refuses end in an error, from a data URL and
// from a file, with no size: a BMP of no width or a negative one, a GIF of no width, headers
// past the size limits with no data behind them, a PNG whose header checksum is wrong, a GIF
// cut before its image, a JPEG without a whole scan header, a BMP of no bit count or whose
// colour table holds fewer colours than it uses. Each of them fired load. Pictures whose
// header is whole but whose pixel data is damaged, cut short or missing load at their size,
// as in a browser, which shows what decodes; so do a GIF with a stray byte before its image
// and a JPEG with an application segment of no length, which failed.
TEST_F(ImageTest, APictureLoadsOnlyWhenItsHeaderIsSound) {
    using testsupport::bmpDeclaring, testsupport::gifDeclaring, testsupport::gifImageDescriptor,
        testsupport::jpegFrameDeclaring;
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    const std::string png = pngOfSize(2, 2);
    std::string pngHeaderChecksum = png, pngDataChecksum = png;
    pngHeaderChecksum[29] = static_cast<char>(pngHeaderChecksum[29] ^ 0x5a);
    const std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const std::size_t idatLength = (std::size_t{static_cast<std::uint8_t>(png[idat - 2])} << 8) |
                                   static_cast<std::uint8_t>(png[idat - 1]);
    pngDataChecksum[idat + 4 + idatLength] = static_cast<char>(pngDataChecksum[idat + 4 + idatLength] ^ 0x5a);
    const std::string jpeg = testsupport::picturesTheWebOpens()[2].bytes;
    const std::size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const std::size_t scanHeader = 2 + ((std::size_t{static_cast<std::uint8_t>(jpeg[scan + 2])} << 8) |
                                        static_cast<std::uint8_t>(jpeg[scan + 3]));
    const std::string red = testsupport::bytesOf({0, 0, 255, 0});
    // A palette BMP of 8 bits, 1 x 1, with a table of 2 colours, saying it uses `colours`.
    auto paletteBmp = [&](std::uint32_t colours) {
        std::string bmp = bmpDeclaring(1, 1, red);
        bmp[10] = 62;  // the pixels after the table
        bmp[28] = 8;
        for (int i = 0; i < 4; ++i) bmp[46 + i] = static_cast<char>(colours >> (8 * i));
        return bmp.substr(0, 54) + red + red + std::string(4, '\0');
    };
    std::string bmpOfNoBits = bmpDeclaring(1, 1, red);
    bmpOfNoBits[28] = 0;
    const std::string jpegOfEmptyApp0 = jpeg.substr(0, 2) + testsupport::bytesOf({0xFF, 0xE0, 0, 0}) + jpeg.substr(2);
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;  // 0 x 0: the load fails
    } cases[] = {
        {"a BMP 0 wide", bmpDeclaring(0, 1, red), 0, 0},
        {"a BMP -5 wide", bmpDeclaring(-5, 1, red + red + red + red + red), 0, 0},
        {"a GIF of 0 x 2", gifDeclaring(0, 2, gifImageDescriptor(0, 2) + testsupport::bytesOf({2, 2, 'D', 1, 0, ';'})),
         0, 0},
        {"a GIF header of 65535 x 65535", gifDeclaring(65535, 65535, ""), 0, 0},
        {"a JPEG header of 65535 x 65535", jpegFrameDeclaring(65535, 65535), 0, 0},
        {"a BMP of 100000 x 100000 in 10 bytes", bmpDeclaring(100000, 100000, std::string(10, '\0')), 0, 0},
        {"a PNG whose header checksum is wrong", pngHeaderChecksum, 0, 0},
        {"a GIF cut before its image", gifDeclaring(16, 16, ""), 0, 0},
        {"a JPEG frame without a scan", jpegFrameDeclaring(16, 16), 0, 0},
        {"a JPEG cut at its scan", jpeg.substr(0, scan), 0, 0},
        {"a JPEG cut in its scan header", jpeg.substr(0, scan + scanHeader - 1), 0, 0},
        {"a GIF image without data", gifDeclaring(16, 16, gifImageDescriptor(16, 16)), 16, 16},
        {"a GIF of no image", gifDeclaring(16, 16, ";"), 16, 16},
        {"a JPEG cut after its scan header", jpeg.substr(0, scan + scanHeader), 1, 1},
        {"a PNG whose data checksum is wrong", pngDataChecksum, 2, 2},
        {"a BMP whose pixels are cut short", bmpDeclaring(4, 4, std::string(10, '\0')), 4, 4},
        // Read as browsers read them: a stray byte where a block starts ends the file (the
        // picture shows nothing); a BMP must have a bit count, and its colour table the
        // colours it says it uses (all its bits give when it says none or more); an
        // application segment of no length is passed over, any other breaks the file.
        {"a GIF with a stray byte before its image", gifDeclaring(16, 16, std::string(1, '\0') +
                                                                              gifImageDescriptor(16, 16)),
         16, 16},
        {"a BMP of bit count 0", bmpOfNoBits, 0, 0},
        {"a BMP using 2 colours", paletteBmp(2), 1, 1},
        {"a BMP using all colours in a table of 2", paletteBmp(0), 0, 0},
        {"a BMP using 2^31 colours in a table of 2", paletteBmp(0x80000000u), 0, 0},
        {"a JPEG with an APP0 of no length", jpegOfEmptyApp0, 1, 1},
        {"a JPEG with a quantisation table of no length",
         jpeg.substr(0, 2) + testsupport::bytesOf({0xFF, 0xDB, 0, 0}) + jpeg.substr(2), 0, 0},
        // The phone platform's own chunk before the header, which the decoder reads.
        {"a phone bundle's PNG", png.substr(0, 8) + testsupport::bytesOf({0, 0, 0, 4, 'C', 'g', 'B', 'I', 0x50, 0, 0x20,
                                                                          2, 0x2b, 0xd5, 0xb3, 0x7f}) + png.substr(8),
         2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFileBytes(home / "picture", c.bytes);
        eval("events = [];");
        Image* fromUrl = makeImage("url");
        fromUrl->loadByBase64("data:image/x;base64," + base64Encode(c.bytes));
        waitEvents(1);
        Image* fromFile = makeImage("file");
        fromFile->loadByPath(home / "picture");
        EXPECT_EQ(waitEvents(2), c.width ? "url:load,file:load" : "url:error,file:error");
        for (Image* image : {fromUrl, fromFile}) {
            EXPECT_EQ(image->width(), c.width);
            EXPECT_EQ(image->height(), c.height);
        }
    }
    // The JPEG with an empty segment decodes too, from bytes and from its file.
    testsupport::writeFileBytes(home / "empty-app0.jpg", jpegOfEmptyApp0);
    int width = 0, height = 0;
    for (std::uint8_t* pixels :
         {decodeImageData(jpegOfEmptyApp0.data(), jpegOfEmptyApp0.size(), &width, &height, GL_UNSIGNED_BYTE, 4, false,
                          false),
          decodeImageFile(home / "empty-app0.jpg", &width, &height, GL_UNSIGNED_BYTE, 4, false, false)}) {
        ASSERT_NE(pixels, nullptr);
        EXPECT_GT(pixels[0], 245);
        EXPECT_LT(pixels[1], 10);
        freeImageData(pixels);
    }
    foundation::AppHome::setRoot("");
}

// A PNG cut short before its image data fails to load (onerror, with a log line), from a
// data URL and from a file; one cut inside its image data loads, as in a browser.
TEST_F(ImageTest, APngCutBeforeItsImageDataFailsToLoad) {
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    const std::string png = pngOfSize(2, 2);
    const std::string cut = png.substr(0, 40), late = png.substr(0, png.size() - 13);
    testsupport::writeFileBytes(home.path() + "/cut.png", cut);
    testsupport::LogCapture log;
    makeImage("url")->loadByBase64("data:image/png;base64," + base64Encode(cut));
    waitEvents(1);
    makeImage("file")->loadByPath(home.path() + "/cut.png");
    waitEvents(2);
    makeImage("late")->loadByBase64("data:image/png;base64," + base64Encode(late));
    EXPECT_EQ(waitEvents(3), "url:error,file:error,late:load");
    EXPECT_TRUE(log.contains("ERROR", "Could not load image cut-short PNG data")) << log.dump();
    EXPECT_TRUE(log.contains("ERROR", "Could not load image cut-short PNG data: " + home.path() + "/cut.png"))
        << log.dump();
    EXPECT_FALSE(images[0]->loaded());
    EXPECT_EQ(images[0]->width(), 0);
    EXPECT_EQ(images[2]->width(), 2);
}

TEST_F(ImageTest, PathLoadsStayInsideTheAppFolders) {
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    std::string png = pngOfSize(4, 4);
    std::filesystem::create_directories(home / "Documents");
    testsupport::writeFileBytes(home / "Documents/a.png", png);
    testsupport::TempDir outside;
    testsupport::writeFileBytes(outside / "b.png", png);
    Image* inside = makeImage("in");
    inside->loadByPath(home / "Documents/a.png");
    EXPECT_EQ(waitEvents(1), "in:load");
    Image* escaping = makeImage("out");
    escaping->loadByPath(home / "Documents/../../" + std::filesystem::path(outside.path()).filename().string() + "/b.png");
    Image* missing = makeImage("missing");
    missing->loadByPath(home / "Documents/none.png");
    std::string events = waitEvents(3);
    EXPECT_NE(events.find("out:error"), std::string::npos);
    EXPECT_NE(events.find("missing:error"), std::string::npos);
    EXPECT_EQ(inside->kind(), Image::FromPath);
    EXPECT_EQ(inside->path(), home / "Documents/a.png");
    EXPECT_EQ(escaping->width(), 0);
    foundation::AppHome::setRoot("");
}

// A texture object as the cache sees it.
struct FakeTexture : CachedTexture {
    explicit FakeTexture(unsigned name) : name(name) {}
    unsigned textureName() const override { return name; }
    unsigned name;
};

class ImageCacheTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        clock = foundation::RunLoop::installManualClock();
        context = std::make_unique<GLContextIOS>();
        ASSERT_TRUE(foundation::AppHome::setRoot(dir.path()));
    }
    void TearDown() override {
        foundation::AppHome::setRoot("");
        context.reset();
        foundation::Clock::install(nullptr);
        ImageTest::TearDown();
    }
    Image* pathImage(const std::string& path) {
        testsupport::writeFileBytes(path, pngOfSize(8, 8));
        Image* image = makeImage("p");
        image->loadByPath(path);
        EXPECT_EQ(waitEvents(1), "p:load");
        return image;
    }
    std::shared_ptr<foundation::ManualClock> clock;
    std::unique_ptr<GLContextIOS> context;
    testsupport::TempDir dir;
};

TEST_F(ImageCacheTest, UnusedPathTexturesShrinkAndDrawnOnesReload) {
    Image* image = pathImage(dir / "a.png");
    RecordingGL gl;
    ImageCache cache(context.get());
    FakeTexture texture(7), bytesTexture(8);
    cache.addTexture(&texture);
    cache.addTexture(&bytesTexture);
    cache.setBoundTexture(&texture);
    cache.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false);
    ASSERT_NE(gl.last("glTexImage2D"), nullptr);
    EXPECT_EQ(gl.last("glTexImage2D")->arg(3), 8);
    EXPECT_TRUE(texture.cacheEntry.restorable);

    // The pass works in the main context: a secondary context current at the warning (an
    // off-screen WebGL canvas drew last) keeps its own texture binding (it drew black after).
    GLContext secondary(context.get());
    GLCalls::glBindTexture(GL_TEXTURE_2D, 42);
    gl.clear();
    cache.setLowMemory(true);
    EXPECT_EQ(GLContext::current, context.get());
    EXPECT_EQ(secondary.stateCache()->texture, 42u);
    ASSERT_EQ(gl.count("glTexImage2D"), 1);
    EXPECT_EQ(gl.last("glTexImage2D")->arg(3), 1) << "shrunk to one texel";
    EXPECT_TRUE(texture.cacheEntry.shrunk);
    EXPECT_FALSE(bytesTexture.cacheEntry.queued);
    cache.setLowMemory(true);
    EXPECT_EQ(gl.count("glTexImage2D"), 1) << "the same state twice runs one pass";

    // Drawn again: whole before the GL draws, reloaded from its file; in use, it stays so
    // through later passes.
    gl.clear();
    cache.setBoundTexture(&texture);
    cache.drawArrays(GL_TRIANGLES, 0, 6);
    std::vector<std::string> calls = gl.texts({"glTexImage2D", "glDrawArrays"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("glTexImage2D(3553, 0, 6408, 8, 8, 0", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "glDrawArrays(4, 0, 6)");
    EXPECT_FALSE(texture.cacheEntry.shrunk);
    EXPECT_FALSE(texture.cacheEntry.queued);
    EXPECT_TRUE(texture.cacheEntry.used);
    gl.clear();
    clock->advance(1.0);
    cache.setLowMemory(false);
    cache.setLowMemory(true);
    EXPECT_EQ(gl.count("glTexImage2D"), 0);
}

// What the script writes into a texture otherwise than from an image file is not rebuilt
// from the file: the texture forgets it, after being made whole when it was shrunk (a write
// of part of it keeps the rest). A file upload to another level than 0 keeps level 0 as it
// is and is not rebuilt either.
TEST_F(ImageCacheTest, TexturesFilledByTheScriptForgetTheirFile) {
    Image* image = pathImage(dir / "c.png");
    RecordingGL gl;
    ImageCache cache(context.get());
    FakeTexture refilled(11), partly(12), level1(13);
    for (FakeTexture* texture : {&refilled, &partly, &level1}) {
        cache.addTexture(texture);
        cache.setBoundTexture(texture);
        cache.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false);
    }
    cache.contentWritten(&refilled);
    EXPECT_FALSE(refilled.cacheEntry.restorable);
    EXPECT_EQ(refilled.cacheEntry.sourcePath, "");
    clock->advance(1.0);
    cache.setLowMemory(true);  // shrinks the first restorable texture: partly
    EXPECT_FALSE(refilled.cacheEntry.queued);
    ASSERT_TRUE(partly.cacheEntry.shrunk);
    gl.clear();
    cache.contentWritten(&partly);
    ASSERT_EQ(gl.count("glTexImage2D"), 1);
    EXPECT_EQ(gl.last("glTexImage2D")->arg(3), 8) << "whole again before the write";
    EXPECT_FALSE(partly.cacheEntry.shrunk);
    EXPECT_FALSE(partly.cacheEntry.queued);
    EXPECT_FALSE(partly.cacheEntry.restorable);
    // level1 is still queued to shrink; an upload to level 1 keeps it whole and unqueued.
    ASSERT_TRUE(level1.cacheEntry.queued);
    cache.setBoundTexture(&level1);
    cache.texImage2D(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false);
    EXPECT_FALSE(level1.cacheEntry.restorable);
    EXPECT_FALSE(level1.cacheEntry.queued);
    EXPECT_EQ(cache.pendingCount(), 0u);
}

TEST_F(ImageCacheTest, AFileReplacedByASmallerPictureUploadsWhatIsDecoded) {
    Image* image = pathImage(dir / "b.png");
    ASSERT_EQ(image->width(), 8);
    // Replaced between the load (which read 8 x 8) and the upload: the GL gets 2 x 2, the
    // size of the pixels it reads.
    testsupport::writeFileBytes(dir / "b.png", pngOfSize(2, 2));
    RecordingGL gl;
    ImageCache cache(context.get());
    FakeTexture texture(9);
    cache.addTexture(&texture);
    cache.setBoundTexture(&texture);
    cache.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false);
    const GLCall* upload = gl.last("glTexImage2D");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->arg(3), 2);
    EXPECT_EQ(upload->arg(4), 2);
    EXPECT_EQ(texture.cacheEntry.width, 2);
    // A file that no longer decodes allocates the loaded size without reading pixels.
    testsupport::writeFileBytes(dir / "b.png", std::string("\x01\x02\x03"));
    cache.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false);
    EXPECT_EQ(gl.last("glTexImage2D")->arg(3), 8);
    EXPECT_EQ(gl.last("glTexImage2D")->arg(8), 0);
}

// Rows of 8-bit RGBA are tight: under the game's alignment of 8 a picture of an odd width is
// uploaded aligned to 1 (the GL read each row 4 bytes longer, shearing the picture and reading
// past its pixels at the end), and the game's alignment is given back; up to 4 they fit as
// they are.
TEST_F(ImageCacheTest, RgbaRowsUploadTightUnderAnyAlignment) {
    RecordingGL gl;
    ImageCache cache(context.get());
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 200);
    for (int alignment : {8, 4}) {
        SCOPED_TRACE(alignment);
        gl.clear();
        context->stateCache()->unpackAlignment = alignment;
        cache.uploadTexImage(context.get(), GL_TEXTURE_2D, 0, GL_RGBA, 3, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels.data());
        std::vector<std::string> calls = gl.texts({"glPixelStorei", "glTexImage2D"});
        ASSERT_FALSE(calls.empty());
        if (alignment == 8) {
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[0], "glPixelStorei(3317, 1)");
            EXPECT_EQ(calls[2], "glPixelStorei(3317, 8)");
        } else {
            EXPECT_EQ(calls.size(), 1u);
        }
    }
    context->stateCache()->unpackAlignment = 4;
}

TEST_F(ImageCacheTest, OversizeUploadsWarnAndGoAhead) {
    RecordingGL gl;
    ImageCache cache(context.get());
    testsupport::LogCapture log;
    int limit = context->maxTextureSize();
    ASSERT_GT(limit, 0);
    cache.uploadTexImage(context.get(), GL_TEXTURE_2D, 0, GL_RGB, limit + 1, 10, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_TRUE(log.contains("WARNING", "The size of textrue(" + std::to_string(limit + 1) +
                                            ",10) exceeds the limitted size(" + std::to_string(limit) +
                                            ") of this device."));
    EXPECT_EQ(gl.texts({"glPixelStorei", "glTexImage2D"}),
              (std::vector<std::string>{"glPixelStorei(3317, 1)",
                                        "glTexImage2D(3553, 0, 6407, " + std::to_string(limit + 1) +
                                            ", 10, 0, 6407, 5121, 0)",
                                        "glPixelStorei(3317, 4)"}));
    FakeTexture texture(3);
    cache.addTexture(&texture);
    cache.setBoundTexture(&texture);
    cache.removeTexture(&texture);
    EXPECT_EQ(cache.boundTexture(), nullptr);
    cache.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0);
    EXPECT_FALSE(texture.cacheEntry.used);
}

}  // namespace
