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

// Texture uploads act on the texture the script bound: one is bound on TEXTURE_2D. The GL
// offers float textures and ETC1, which the script has not enabled.
class WebGLUploadsTest : public webgltest::RecordedContextTest {
protected:
    void prepare(RecordingGL& recording) override {
        recording.setString(GL_EXTENSIONS, "GL_OES_texture_float GL_OES_compressed_ETC1_RGB8_texture");
        recording.setInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 1024);
    }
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
    constexpr std::uint8_t kBytes = TypedArrayView::Uint8, kWords = TypedArrayView::Uint16;
    struct Case {
        const char* what;
        GLsizei width, height;
        GLenum format, type;
        std::size_t bytes;
        std::uint8_t kind;
        GLint unpackAlignment;
        GLenum error;
    };
    const std::vector<Case> cases = {
        {"RGBA exact", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, kBytes, 4, GL_NO_ERROR},
        {"RGBA one short", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 15, kBytes, 4, GL_INVALID_OPERATION},
        // Rows of every format are padded to the unpack alignment, all but the last.
        {"RGB padded", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 21, kBytes, 4, GL_NO_ERROR},
        {"RGB unpadded", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 18, kBytes, 4, GL_INVALID_OPERATION},
        {"RGB alignment 1", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 18, kBytes, 1, GL_NO_ERROR},
        {"RGB alignment 1 short", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 17, kBytes, 1, GL_INVALID_OPERATION},
        {"luminance padded", 3, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, 11, kBytes, 4, GL_NO_ERROR},
        // RGBA rows of 16-bit pixels are padded to the unpack alignment.
        {"RGBA 4444 padded", 3, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 14, kWords, 4, GL_NO_ERROR},
        {"RGBA 4444 unpadded", 3, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 12, kWords, 4, GL_INVALID_OPERATION},
        {"RGBA 4444 alignment 2", 3, 2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 12, kWords, 2, GL_NO_ERROR},
        {"unknown type", 1, 1, GL_RGBA, 0x1234, 64, kBytes, 4, GL_INVALID_ENUM},
        {"BGRA", 1, 1, 0x80E1, GL_UNSIGNED_BYTE, 64, kBytes, 4, GL_INVALID_ENUM},
        {"negative width", -1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 64, kBytes, 4, GL_INVALID_VALUE},
        // Levels above 0 have power-of-two sides.
        {"level 1 of 3 x 3", 3, 3, GL_RGBA, GL_UNSIGNED_BYTE, 36, kBytes, 4, GL_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        context->pixelStorei(GL_UNPACK_ALIGNMENT, c.unpackAlignment);
        std::vector<std::uint8_t> bytes(c.bytes);
        WebGLArray pixels = array(bytes, c.kind);
        const GLint level = std::string(c.what).rfind("level 1", 0) == 0 ? 1 : 0;
        gl->clear();
        context->texImage2D(GL_TEXTURE_2D, level, c.format, c.width, c.height, 0, c.format, c.type, &pixels);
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

// Every format and type pair of WebGL 1, each with the array kind of its type: UNSIGNED_BYTE
// with any format, the 16-bit packed types with the one format they pack, FLOAT with any
// format once OES_texture_float is enabled. A pair outside that is INVALID_OPERATION, a type
// outside it INVALID_ENUM, and an array of another kind than the type's INVALID_OPERATION.
TEST_F(WebGLUploadsTest, TexImageTakesWebGLsFormatAndTypePairs) {
    const GLenum formats[] = {GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    const GLenum types[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_4_4_4_4,
                            GL_UNSIGNED_SHORT_5_5_5_1, GL_FLOAT};
    auto kindOf = [](GLenum type) -> std::uint8_t {
        return type == GL_UNSIGNED_BYTE ? TypedArrayView::Uint8
               : type == GL_FLOAT       ? TypedArrayView::Float32
                                        : TypedArrayView::Uint16;
    };
    auto expected = [](GLenum format, GLenum type, bool floats) -> GLenum {
        if (type == GL_FLOAT) return floats ? GL_NO_ERROR : GL_INVALID_ENUM;
        if (type == GL_UNSIGNED_SHORT_5_6_5) return format == GL_RGB ? GL_NO_ERROR : GL_INVALID_OPERATION;
        if (type != GL_UNSIGNED_BYTE) return format == GL_RGBA ? GL_NO_ERROR : GL_INVALID_OPERATION;
        return GL_NO_ERROR;
    };
    std::vector<std::uint8_t> bytes(64);
    for (bool floats : {false, true}) {
        if (floats) adopt(context->getExtension("OES_texture_float"));
        for (GLenum format : formats) {
            for (GLenum type : types) {
                const std::string what = std::to_string(format) + "/" + std::to_string(type) + (floats ? " float" : "");
                gl->clear();
                WebGLArray pixels = array(bytes, kindOf(type));
                context->texImage2D(GL_TEXTURE_2D, 0, format, 2, 2, 0, format, type, &pixels);
                const GLenum error = expected(format, type, floats);
                EXPECT_EQ(context->getError(), error) << what;
                EXPECT_EQ(gl->count("glTexImage2D"), error == GL_NO_ERROR ? 1 : 0) << what;
                if (error != GL_NO_ERROR) continue;
                // The same pair from an array of another kind.
                WebGLArray other = array(bytes, type == GL_UNSIGNED_BYTE ? TypedArrayView::Int8 : TypedArrayView::Uint8);
                context->texImage2D(GL_TEXTURE_2D, 0, format, 2, 2, 0, format, type, &other);
                EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << what;
            }
        }
    }
    // A DataView's bytes are no Uint8Array either.
    WebGLArray view = array(bytes, TypedArrayView::ArrayBuffer);
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, &view);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

TEST_F(WebGLUploadsTest, OversizeTexturesAreReportedAndRefused) {
    testsupport::LogCapture log;
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 5000, 10, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_TRUE(log.contains("WARNING",
                             "The size of textrue(5000,10) exceeds the limitted size(4096) of this device."));
    EXPECT_EQ(gl->count("glTexImage2D"), 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

// A sub-image replaces texels of a level the script specified, inside it, in the level's own
// format and type, from an array of the type's kind that holds every byte the GL reads.
TEST_F(WebGLUploadsTest, TexSubImageStaysInsideAMatchingLevel) {
    std::vector<std::uint8_t> level0(4 * 4 * 4);
    WebGLArray texels = array(level0);
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texels);
    context->texImage2D(GL_TEXTURE_2D, 1, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ASSERT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    struct Case {
        const char* what;
        GLint level, x, y;
        GLsizei width, height;
        GLenum format, type;
        std::size_t bytes;
        std::uint8_t kind;
        GLenum error;
    };
    constexpr std::uint8_t kBytes = TypedArrayView::Uint8;
    const std::vector<Case> cases = {
        {"inside", 0, 2, 2, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, kBytes, GL_NO_ERROR},
        {"inside level 1", 1, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, kBytes, GL_NO_ERROR},
        {"past the right edge", 0, 3, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 8, kBytes, GL_INVALID_VALUE},
        {"past the top edge", 1, 0, 1, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 8, kBytes, GL_INVALID_VALUE},
        {"negative offset", 0, -1, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, kBytes, GL_INVALID_VALUE},
        {"level never specified", 2, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, kBytes, GL_INVALID_OPERATION},
        {"another format", 0, 0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, 4, kBytes, GL_INVALID_OPERATION},
        {"another type", 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, TypedArrayView::Uint16,
         GL_INVALID_OPERATION},
        {"one byte short", 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 15, kBytes, GL_INVALID_OPERATION},
        {"floats for bytes", 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 16, TypedArrayView::Float32,
         GL_INVALID_OPERATION},
        {"float before its extension", 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, 16, TypedArrayView::Float32, GL_INVALID_ENUM},
        {"depth", 0, 0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 4, kBytes, GL_INVALID_ENUM},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.bytes);
        WebGLArray pixels = array(bytes, c.kind);
        gl->clear();
        context->texSubImage2D(GL_TEXTURE_2D, c.level, c.x, c.y, c.width, c.height, c.format, c.type, &pixels);
        EXPECT_EQ(context->getError(), c.error) << c.what;
        EXPECT_EQ(gl->count("glTexSubImage2D"), c.error == GL_NO_ERROR ? 1 : 0) << c.what;
    }
    // No pixels at all is INVALID_VALUE.
    gl->clear();
    context->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_TRUE(gl->calls().empty());

    // A float level takes float sub-images once the extension is enabled.
    adopt(context->getExtension("OES_texture_float"));
    std::vector<float> floats(4 * 4 * 4);
    WebGLArray floatTexels{floats.data(), floats.size() * 4, TypedArrayView::Float32};
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_FLOAT, &floatTexels);
    gl->clear();
    context->texSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 3, 3, GL_RGBA, GL_FLOAT, &floatTexels);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(gl->count("glTexSubImage2D"), 1);
    // A cube face is a level of its own.
    auto cube = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_CUBE_MAP, cube.get());
    context->texImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    context->texSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, &texels);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    context->texSubImage2D(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, &texels);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

// generateMipmap needs a level 0 of power-of-two sides (square and alike on every face of a
// cube map) that is not compressed.
TEST_F(WebGLUploadsTest, MipmapsNeedPowerOfTwoLevelsOfEveryFace) {
    auto mipmapError = [&](GLenum target) {
        gl->clear();
        context->generateMipmap(target);
        const GLenum error = context->getError();
        EXPECT_EQ(gl->count("glGenerateMipmap"), error == GL_NO_ERROR ? 1 : 0);
        return error;
    };
    EXPECT_EQ(mipmapError(GL_TEXTURE_2D), static_cast<GLenum>(GL_INVALID_OPERATION));  // no level 0
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 6, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(mipmapError(GL_TEXTURE_2D), static_cast<GLenum>(GL_INVALID_OPERATION));
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(mipmapError(GL_TEXTURE_2D), static_cast<GLenum>(GL_NO_ERROR));
    // The levels it made take sub-images: level 3 is 1 x 1.
    std::vector<std::uint8_t> texel(4);
    WebGLArray pixels = array(texel);
    context->texSubImage2D(GL_TEXTURE_2D, 3, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixels);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));

    auto cube = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_CUBE_MAP, cube.get());
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face < GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face) {
        context->texImage2D(face, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    EXPECT_EQ(mipmapError(GL_TEXTURE_CUBE_MAP), static_cast<GLenum>(GL_INVALID_OPERATION));  // a face missing
    context->texImage2D(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(mipmapError(GL_TEXTURE_CUBE_MAP), static_cast<GLenum>(GL_INVALID_OPERATION));  // faces unlike
    context->texImage2D(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(mipmapError(GL_TEXTURE_CUBE_MAP), static_cast<GLenum>(GL_NO_ERROR));

    // A compressed level 0.
    adopt(context->getExtension("WEBGL_compressed_texture_etc1"));
    std::vector<std::uint8_t> block(8);
    WebGLArray etc1{block.data(), block.size(), TypedArrayView::Uint8};
    context->compressedTexImage2D(GL_TEXTURE_2D, 0, 0x8D64, 4, 4, 0, etc1);
    ASSERT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(mipmapError(GL_TEXTURE_2D), static_cast<GLenum>(GL_INVALID_OPERATION));
    // ETC1 images are replaced whole: no compressed sub-images, and no uncompressed ones.
    context->compressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, 0x8D64, etc1);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    context->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixels);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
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
        {"floats are no read type of WebGL 1", 2, 2, GL_RGBA, GL_FLOAT, 64, TypedArrayView::Float32, 4,
         GL_INVALID_ENUM},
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

    // An image still loading gives one texel of zeros; no image at all is INVALID_VALUE.
    auto loading = adopt(new Image());
    gl->clear();
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, loading.get());
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(gl->count("glTexImage2D"), 1);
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

    // texSubImage2D decodes the image itself, at its size, with alignment 1 around the call;
    // the picture must fit in the level from its offset on.
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    context->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->clear();
    context->texSubImage2D(GL_TEXTURE_2D, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    context->texSubImage2D(GL_TEXTURE_2D, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, loading.get());
    EXPECT_EQ(gl->texts({"glPixelStorei"}), (Texts{"glPixelStorei(3317, 1)", "glPixelStorei(3317, 4)"}));
    ASSERT_EQ(gl->count("glTexSubImage2D"), 1);
    EXPECT_EQ(gl->last("glTexSubImage2D")->arg(4), 3);
    EXPECT_EQ(gl->last("glTexSubImage2D")->arg(5), 2);
    context->texSubImage2D(GL_TEXTURE_2D, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    context->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, image.get());
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    EXPECT_EQ(gl->count("glTexSubImage2D"), 1);

    // The cache records the upload on the texture bound on the active unit, not on the one
    // bound last on another unit.
    auto onUnit1 = adopt(context->createTexture());
    context->activeTexture(GL_TEXTURE1);
    context->bindTexture(GL_TEXTURE_2D, onUnit1.get());
    context->activeTexture(GL_TEXTURE0);
    texture->cacheEntry = {};
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    EXPECT_EQ(texture->cacheEntry.width, 3);
    EXPECT_EQ(onUnit1->cacheEntry.width, 0);
    onUnit1 = {};

    // A picture is judged at its own size as the pixel form is: one past the GL's texture
    // size (4096 here), or a cube face that is not square, is INVALID_VALUE and nothing
    // reaches the GL; one of the texture size itself uploads.
    auto cube = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_CUBE_MAP, cube.get());
    auto widest = loadedImage(4096, 1), wider = loadedImage(4097, 1), taller = loadedImage(1, 4097);
    ASSERT_TRUE(widest->loaded() && wider->loaded() && taller->loaded());
    texture->cacheEntry = {};
    gl->clear();
    for (Image* picture : {wider.get(), taller.get()}) {
        context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, picture);
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    }
    context->texImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, widest.get());
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(gl->count("glTexImage2D"), 0);
    EXPECT_EQ(texture->cacheEntry.width, 0);
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, widest.get());
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(gl->count("glTexImage2D"), 1);
    EXPECT_EQ(gl->last("glTexImage2D")->arg(3), 4096);
    widest = wider = taller = {};
    cube = {};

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
