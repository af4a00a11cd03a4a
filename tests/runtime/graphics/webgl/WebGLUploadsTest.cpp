// Uploads and read-back guards on the recording GL: arrays too short for what the GL would
// read or write are refused, the image form's checks, the temporary-file export.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "WebGLFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace nimbo;
using webgltest::adopt;
using Texts = std::vector<std::string>;

WebGLArray array(const std::vector<std::uint8_t>& bytes, std::uint8_t kind = TypedArrayView::Uint8) {
    return WebGLArray{bytes.data(), bytes.size(), kind};
}

// Texture uploads act on the texture the script bound: one is bound on TEXTURE_2D.
class WebGLUploadsTest : public webgltest::RecordedContextTest {
protected:
    void SetUp() override {
        RecordedContextTest::SetUp();
        texture = adopt(context->createTexture());
        context->bindTexture(GL_TEXTURE_2D, texture.get());
        gl->clear();
    }
    void TearDown() override {
        texture = {};
        RecordedContextTest::TearDown();
    }
    ObjectRef<WebGLTexture> texture;
};

// Without a texture bound to the target, every texture call is INVALID_OPERATION and reaches
// no GL: the GL's default texture is not the script's.
TEST_F(WebGLUploadsTest, TextureCallsNeedABoundTexture) {
    std::vector<std::uint8_t> bytes(16);
    WebGLArray pixels = array(bytes);
    context->bindTexture(GL_TEXTURE_2D, nullptr);
    // A texture bound on another unit is not the active unit's.
    auto cube = adopt(context->createTexture());
    context->activeTexture(GL_TEXTURE1);
    context->bindTexture(GL_TEXTURE_CUBE_MAP, cube.get());
    context->activeTexture(GL_TEXTURE0);
    gl->clear();
    struct Row {
        const char* what;
        std::function<void()> call;
    };
    const std::vector<Row> rows = {
        {"texImage2D", [&] { context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixels); }},
        {"texSubImage2D of a cube face",
         [&] {
             context->texSubImage2D(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixels);
         }},
        {"texImage2D of an image", [&] { context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); }},
        {"texSubImage2D",
         [&] { context->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixels); }},
        {"copyTexImage2D", [&] { context->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 1, 1, 0); }},
        {"copyTexSubImage2D", [&] { context->copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1); }},
        {"texParameteri", [&] { context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST); }},
        {"texParameterf", [&] { context->texParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST); }},
        {"getTexParameter", [&] { EXPECT_EQ(context->getTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), -1); }},
        {"generateMipmap", [&] { context->generateMipmap(GL_TEXTURE_2D); }},
    };
    for (const Row& row : rows) {
        row.call();
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << row.what;
        EXPECT_EQ(gl->texts({"glTexImage2D", "glTexSubImage2D", "glCopyTexImage2D", "glCopyTexSubImage2D",
                             "glTexParameteri", "glTexParameterf", "glGetTexParameteriv", "glGenerateMipmap"}),
                  Texts{})
            << row.what;
    }
}

TEST_F(WebGLUploadsTest, TexImageRefusesArraysShorterThanTheImage) {
    struct Case {
        const char* what;
        GLsizei width, height;
        GLenum format, type;
        std::size_t bytes;
        GLint unpackAlignment;
        GLenum error;
    };
    const std::vector<Case> cases = {
        {"RGBA exact", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, 4, GL_NO_ERROR},
        {"RGBA one short", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 15, 4, GL_INVALID_OPERATION},
        // Rows of every format are padded to the unpack alignment, all but the last.
        {"RGB padded", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 21, 4, GL_NO_ERROR},
        {"RGB unpadded", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 18, 4, GL_INVALID_OPERATION},
        {"RGB alignment 1", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 18, 1, GL_NO_ERROR},
        {"RGB alignment 1 short", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 17, 1, GL_INVALID_OPERATION},
        {"luminance padded", 3, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, 11, 4, GL_NO_ERROR},
        // RGBA rows of 16-bit pixels are padded to the unpack alignment.
        {"RGBA 4444 padded", 3, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 14, 4, GL_NO_ERROR},
        {"RGBA 4444 unpadded", 3, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 12, 4, GL_INVALID_OPERATION},
        {"RGBA 4444 alignment 2", 3, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 12, 2, GL_NO_ERROR},
        // Float textures need the GL's float extension, which this GL does not list.
        {"float", 1, 1, GL_RGBA, GL_FLOAT, 16, 4, GL_INVALID_ENUM},
        {"unknown type", 1, 1, GL_RGBA, 0x1234, 64, 4, GL_INVALID_ENUM},
        {"565 with RGBA", 1, 1, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, 64, 4, GL_INVALID_OPERATION},
        {"BGRA", 1, 1, 0x80E1, GL_UNSIGNED_BYTE, 64, 4, GL_INVALID_ENUM},
        {"negative width", -1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 64, 4, GL_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        context->pixelStorei(GL_UNPACK_ALIGNMENT, c.unpackAlignment);
        std::vector<std::uint8_t> bytes(c.bytes);
        WebGLArray pixels = array(bytes);
        gl->clear();
        context->texImage2D(GL_TEXTURE_2D, 0, c.format, c.width, c.height, 0, c.format, c.type, &pixels);
        EXPECT_EQ(gl->count("glTexImage2D"), c.error == GL_NO_ERROR ? 1 : 0) << c.what;
        EXPECT_EQ(context->getError(), c.error) << c.what;
    }
    // The internal format must equal the format.
    std::vector<std::uint8_t> bytes(16);
    WebGLArray pixels = array(bytes);
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, &pixels);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));

    // The GL reads the rows with the script's alignment: it is never changed around the call.
    context->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->clear();
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    std::vector<std::uint8_t> rgb(21);
    WebGLArray padded = array(rgb);
    context->texImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 7, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, &padded);
    EXPECT_EQ(gl->count("glPixelStorei"), 0);
    EXPECT_EQ(gl->count("glTexImage2D"), 2);
}

TEST_F(WebGLUploadsTest, OversizeTexturesAreReportedAndRefused) {
    testsupport::LogCapture log;
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 5000, 10, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_TRUE(log.contains("WARNING",
                             "The size of textrue(5000,10) exceeds the limitted size(4096) of this device."));
    EXPECT_EQ(gl->count("glTexImage2D"), 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

TEST_F(WebGLUploadsTest, TexSubImageNeedsEveryByteTheGLReads) {
    struct Case {
        const char* what;
        GLenum format, type;
        std::size_t bytes;
        bool uploads;
    };
    const std::vector<Case> cases = {
        {"RGBA 2x2", GL_RGBA, GL_UNSIGNED_BYTE, 16, true},
        {"RGBA short", GL_RGBA, GL_UNSIGNED_BYTE, 15, false},
        {"565 2x2", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 8, true},
        {"alpha rows padded to 4", GL_ALPHA, GL_UNSIGNED_BYTE, 4, false},
        {"alpha with padding", GL_ALPHA, GL_UNSIGNED_BYTE, 6, true},
        {"float", GL_RGBA, GL_FLOAT, 64, false},
        {"depth", GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 64, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.bytes);
        WebGLArray pixels = array(bytes);
        gl->clear();
        context->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, c.format, c.type, &pixels);
        EXPECT_EQ(gl->count("glTexSubImage2D"), c.uploads ? 1 : 0) << c.what;
    }
    gl->clear();
    context->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_TRUE(gl->calls().empty());
}

TEST_F(WebGLUploadsTest, ReadPixelsTakesWebGLPairsIntoArraysThatHoldThePaddedRows) {
    constexpr GLenum kBgra = 0x80E1;
    // The GL's own read pair for the bound framebuffer.
    gl->setInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT, static_cast<int>(kBgra));
    gl->setInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE, GL_UNSIGNED_BYTE);
    struct Case {
        const char* what;
        GLsizei width, height;
        GLenum format, type;
        std::size_t bytes;
        std::uint8_t kind;
        GLint packAlignment;
        GLenum error;
    };
    const std::vector<Case> cases = {
        {"RGBA 2x2", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, TypedArrayView::Uint8, 4, GL_NO_ERROR},
        {"a longer array", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 17, TypedArrayView::Uint8, 4, GL_NO_ERROR},
        {"one byte short", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 15, TypedArrayView::Uint8, 4, GL_INVALID_OPERATION},
        {"wrong kind", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, TypedArrayView::Int8, 4, GL_INVALID_OPERATION},
        // The implementation's pair is sized for four bytes a pixel.
        {"BGRA into a short array", 2, 2, kBgra, GL_UNSIGNED_BYTE, 4, TypedArrayView::Uint8, 4, GL_INVALID_OPERATION},
        {"BGRA", 2, 2, kBgra, GL_UNSIGNED_BYTE, 16, TypedArrayView::Uint8, 4, GL_NO_ERROR},
        {"float is not the pair", 2, 2, GL_RGBA, GL_FLOAT, 64, TypedArrayView::Float32, 4, GL_INVALID_OPERATION},
        {"4444 is not the pair", 2, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 8, TypedArrayView::Uint16, 4,
         GL_INVALID_OPERATION},
        {"RGB is not the pair", 4, 1, GL_RGB, GL_UNSIGNED_BYTE, 12, TypedArrayView::Uint8, 4, GL_INVALID_OPERATION},
        {"short type", 1, 1, GL_RGBA, GL_SHORT, 8, TypedArrayView::Int16, 4, GL_INVALID_ENUM},
        {"luminance", 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, TypedArrayView::Uint8, 4, GL_INVALID_ENUM},
        // Rows of 12 bytes padded to 16: 16 + 12.
        {"alignment 8, odd width, tight array", 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, 24, TypedArrayView::Uint8, 8,
         GL_INVALID_OPERATION},
        {"alignment 8, odd width, padded array", 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, 28, TypedArrayView::Uint8, 8,
         GL_NO_ERROR},
        {"negative width", -1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, TypedArrayView::Uint8, 4, GL_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        context->pixelStorei(GL_PACK_ALIGNMENT, c.packAlignment);
        std::vector<std::uint8_t> bytes(c.bytes);
        gl->clear();
        context->readPixels(0, 0, c.width, c.height, c.format, c.type, array(bytes, c.kind));
        const bool reads = c.error == GL_NO_ERROR;
        EXPECT_EQ(gl->count("glReadPixels"), reads ? 1 : 0) << c.what;
        EXPECT_EQ(context->getError(), c.error) << c.what;
    }
}

TEST_F(WebGLUploadsTest, ExportReadBacksComeTightWhateverThePackAlignment) {
    std::vector<std::uint8_t> buffer(3 * 2 * 4);
    // The element size must match the type.
    EXPECT_FALSE(context->readPixelsInto(0, 0, 2, 2, GL_RGBA, GL_FLOAT, buffer.data(), buffer.size(), 1));
    // A rectangle larger than the buffer reads nothing.
    EXPECT_FALSE(context->readPixelsInto(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data(), buffer.size(), 1));
    EXPECT_EQ(gl->count("glReadPixels"), 0);

    // Rows of 12 bytes under alignment 8 would need 28 bytes: read with alignment 1 around.
    context->pixelStorei(GL_PACK_ALIGNMENT, 8);
    gl->clear();
    EXPECT_TRUE(context->readPixelsInto(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data(), buffer.size(), 1));
    EXPECT_EQ(gl->texts({"glPixelStorei"}), (Texts{"glPixelStorei(3333, 1)", "glPixelStorei(3333, 8)"}));
    EXPECT_EQ(gl->count("glReadPixels"), 1);
}

// An image loaded from a PNG of the size: the header is read on a worker, the load event
// comes through the main-thread queue.
ObjectRef<Image> loadedImage(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 200);
    auto image = adopt(new Image());
    image->loadByBase64(encodePngDataUrl(rgba.data(), width, height, false, 0, 0));
    for (int i = 0; i < 400 && !image->loaded(); ++i) {
        AsyncTaskManager::runMainThreadCallbacks();
        if (!image->loaded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return image;
}

TEST_F(WebGLUploadsTest, ImageUploadsGoThroughTheImageCache) {
    testsupport::LogCapture log;
    AsyncTaskManager::create();
    // The workers only need a runtime to belong to; none is dereferenced here.
    static int runtimeToken;
    ASSERT_TRUE(AsyncTaskManager::addWorker(reinterpret_cast<NativeContext*>(&runtimeToken)));
    ImageCache cache(main.get());
    WebGLHost::setImageCache(&cache);
    auto texture = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, texture.get());

    // No image, or one still loading: one texel of zeros.
    auto loading = adopt(new Image());
    gl->clear();
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, loading.get());
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(gl->count("glTexImage2D"), 2);
    const GLCall* last = gl->last("glTexImage2D");
    EXPECT_EQ(last->arg(3), 1);
    EXPECT_EQ(last->arg(4), 1);
    EXPECT_NE(last->arg(8), 0);

    auto image = loadedImage(3, 2);
    ASSERT_TRUE(image->loaded());
    gl->clear();
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE, image.get());
    EXPECT_TRUE(log.contains("ERROR", "texImage2D: format must be the same as internalformat"));
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4, image.get());
    EXPECT_TRUE(log.contains("ERROR", "texImage2D: type must be matched with format"));
    EXPECT_EQ(gl->count("glTexImage2D"), 0);

    // The cache uploads at the image's size and records the unpack options on the texture.
    context->pixelStorei(0x9240, 1);
    context->pixelStorei(0x9241, 1);
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, image.get());
    ASSERT_EQ(gl->count("glTexImage2D"), 1);
    EXPECT_EQ(gl->last("glTexImage2D")->arg(3), 3);
    EXPECT_EQ(gl->last("glTexImage2D")->arg(4), 2);
    EXPECT_EQ(gl->last("glTexImage2D")->arg(7), GL_UNSIGNED_SHORT_5_6_5);
    EXPECT_TRUE(texture->cacheEntry.flipY);
    EXPECT_TRUE(texture->cacheEntry.premultiplyAlpha);

    // texSubImage2D decodes the image itself, at its size, with alignment 1 around the call.
    context->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->clear();
    context->texSubImage2D(GL_TEXTURE_2D, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    context->texSubImage2D(GL_TEXTURE_2D, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, loading.get());
    EXPECT_EQ(gl->texts({"glPixelStorei"}), (Texts{"glPixelStorei(3317, 1)", "glPixelStorei(3317, 4)"}));
    ASSERT_EQ(gl->count("glTexSubImage2D"), 1);
    EXPECT_EQ(gl->last("glTexSubImage2D")->arg(4), 3);
    EXPECT_EQ(gl->last("glTexSubImage2D")->arg(5), 2);

    image = {};
    loading = {};
    WebGLHost::setImageCache(nullptr);
    AsyncTaskManager::destroy();
}

TEST_F(WebGLUploadsTest, TempFilesGetAGamePathByType) {
    testsupport::TempDir dir;
    std::string work = dir.path() + "/";
    FileUtils::shared().setWorkDirectory(work);
    FileSystem::initRoots(true);
    context->setCanvasWidth(4);
    context->setCanvasHeight(4);

    std::string png = context->toTempFilePathSync(0, 0, 4, 4, 4, 4, false, 1.0f);
    ASSERT_EQ(png.rfind("user://tmp/tmp_", 0), 0u) << png;
    EXPECT_EQ(png.substr(png.size() - 4), ".png");
    EXPECT_TRUE(std::filesystem::exists(work + "tmp/" + png.substr(std::strlen("user://tmp/"))));
    std::string jpg = context->toTempFilePathSync(0, 0, 4, 4, 2, 2, true, 0.5f);
    EXPECT_EQ(jpg.substr(jpg.size() - 4), ".jpg");
    EXPECT_NE(png, jpg);
    // Nothing to read gives no file and no path.
    EXPECT_EQ(context->toTempFilePathSync(0, 0, 0, 4, 4, 4, false, 1.0f), "");
}

}  // namespace
