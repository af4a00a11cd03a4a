/*
 * Tests of the image codec's pixel helpers and decoders. premultiplyAlpha and convert_pixels are
 * checked against exact values. PNGs of unusual depths and palettes are decoded both through
 * decodeImageData and through the libpng path. Formats the web does not open are refused while
 * GIF, BMP and JPEG decode, from memory and from a file. PNGs cut short are decoded, encoded
 * pictures are round-tripped through data URLs, and the export size bounds and the JPEG quality
 * mapping are checked. Every decoded buffer is held in a Pixels, whose destructor passes it to
 * freeImageData.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <stb_image.h>

#include "FormatFixtures.h"
#include "PngFixtures.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace nimbo;

namespace {

// Owns one decoded buffer and frees it when the test scope ends, even when an assertion returns
// early; at(i, components) reads pixel i, counted in row order, as ints so that gtest prints
// numbers rather than characters.
struct Pixels {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0;
    ~Pixels() { freeImageData(data); }
    std::vector<int> at(int i, int components) const {
        std::vector<int> v;
        for (int c = 0; c < components; ++c) v.push_back(data[i * components + c]);
        return v;
    }
};

TEST(ImageCodec, PixelConversionTable) {
    std::uint8_t rgba[4] = {200, 100, 50, 128};
    std::uint8_t premultiplied[4];
    std::memcpy(premultiplied, rgba, 4);
    premultiplyAlpha(4, premultiplied, 1, 1);
    // Worked case: 200 × 128 / 255 = 100.4 gives 100, 100 gives 50 and 50 gives 25, while alpha
    // stays 128.
    EXPECT_EQ(std::vector<int>(premultiplied, premultiplied + 4), (std::vector<int>{100, 50, 25, 128}));
    // Every colour and alpha to the nearest step, as browsers premultiply: a step cut off
    // would read back 255 / alpha off (200 at alpha 7 would read 219, not 182).
    std::vector<std::uint8_t> all;
    // Builds a 256 × 256 picture whose row is the alpha and whose column is the grey level, so one
    // call covers every pair.
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            const auto colour = static_cast<std::uint8_t>(c);
            all.insert(all.end(), {colour, colour, colour, static_cast<std::uint8_t>(a)});
        }
    }
    premultiplyAlpha(4, all.data(), 256, 256);
    int wrong = 0;
    // Only the red byte of each pixel is compared; the green and blue bytes hold the same input,
    // so they need no separate check.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) wrong += all[(a * 256 + c) * 4] != static_cast<int>(std::lround(c * a / 255.0));
    EXPECT_EQ(wrong, 0);
    std::uint8_t rgb[3] = {200, 100, 50};
    premultiplyAlpha(3, rgb, 1, 1);
    // A 3-component buffer has no alpha to multiply by, so it must come back unchanged.
    EXPECT_EQ(rgb[0], 200) << "only 4-component pixels are premultiplied";

    struct Case {
        std::vector<std::uint8_t> pixel;
        unsigned type;
        std::uint16_t want;
    } cases[] = {{{200, 100, 50, 128}, GL_UNSIGNED_SHORT_4_4_4_4, 0xC638},
                 {{200, 100, 50, 128}, GL_UNSIGNED_SHORT_5_5_5_1, 0xCB0D},
                 // The alpha bit is alpha's high bit, as browsers convert it: 100 is clear.
                 {{200, 100, 50, 100}, GL_UNSIGNED_SHORT_5_5_5_1, 0xCB0C},
                 {{200, 100, 50}, GL_UNSIGNED_SHORT_5_6_5, 0xCB26},
                 {{0, 0, 255, 0}, GL_UNSIGNED_SHORT_5_5_5_1, 0x003E}};
    // Worked case for 4444: 200, 100, 50 and 128 shifted right by 4 give 12, 6, 3 and 8, that is
    // 0xC638; for 5551, 25 << 11 | 12 << 6 | 6 << 1 | 1 is 0xCB0D.
    for (const auto& c : cases) {
        std::uint16_t* out = convert_pixels(c.pixel.data(), 1, 1, static_cast<int>(c.pixel.size()), c.type);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(*out, c.want) << std::hex << c.type;
        freeImageData(out);
    }
    testsupport::LogCapture log;
    // 565 has no room for alpha, so a 4-component source is refused with a null result and an
    // error line rather than losing alpha silently.
    EXPECT_EQ(convert_pixels(rgba, 1, 1, 4, GL_UNSIGNED_SHORT_5_6_5), nullptr);
    EXPECT_TRUE(log.contains("ERROR", "convert_pixels failed: GL_UNSIGNED_SHORT_5_6_5 with 4 components"));
    EXPECT_EQ(convert_pixels(rgba, 1, 1, 4, GL_FLOAT), nullptr);
    EXPECT_EQ(channelsForFormat(GL_LUMINANCE_ALPHA), 2);
    // An unknown format yields zero channels, and the warning prints the value in hex, so 0x1234
    // appears as 1234.
    EXPECT_EQ(channelsForFormat(0x1234), 0);
    EXPECT_TRUE(log.contains("WARNING", "Image: unhandled format 1234"));
}

TEST(ImageCodec, DecodersGiveTheRequestedComponents) {
    using testsupport::PngSpec;
    // 2 × 2 at 16 bits: each row is 2 pixels × 4 channels × 2 bytes, and the first pixel is
    // 0x1234, 0x5678, 0x9ABC, 0xFF00, whose high bytes are expected back.
    PngSpec rgba16;
    rgba16.colorType = PNG_COLOR_TYPE_RGBA;
    rgba16.bitDepth = 16;
    for (int i = 0; i < 4; ++i)
        for (std::uint8_t v : {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0x00}) rgba16.rows.push_back(v);
    PngSpec palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    // Only index 0 has a transparency entry, so index 1 must decode with alpha 255.
    palette.paletteAlpha = {128};
    palette.rows = {0, 1, 1, 0};
    PngSpec grey2;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.bitDepth = 2;
    grey2.rows = {0xC0, 0x40};  // row 0: 3, 0; row 1: 1, 0 (2-bit samples)

    // Each spec is decoded at 1, 3 and 4 components by both decode paths, so the two must agree on
    // size for every pair.
    for (int components : {1, 3, 4}) {
        for (auto* spec : {&rgba16, &palette, &grey2}) {
            std::string bytes = testsupport::makePng(*spec);
            for (bool libpngOnly : {false, true}) {
                Pixels p;
                p.data = libpngOnly ? decodePngWithLibpng(bytes.data(), bytes.size(), &p.width, &p.height, components)
                                    : decodeImageData(bytes.data(), bytes.size(), &p.width, &p.height,
                                                      GL_UNSIGNED_BYTE, components, false, false);
                ASSERT_NE(p.data, nullptr);
                EXPECT_EQ(p.width, 2);
                EXPECT_EQ(p.height, 2);
                if (spec == &palette && components == 4) {
                    EXPECT_EQ(p.at(0, 4), (std::vector<int>{255, 0, 0, 128}));
                    EXPECT_EQ(p.at(1, 4), (std::vector<int>{0, 0, 255, 255}));
                }
                // The 2-bit sample 3 is the top of its range and must widen to 255, not to 3 or
                // 192.
                if (spec == &grey2 && components == 3) EXPECT_EQ(p.at(0, 3), (std::vector<int>{255, 255, 255}));
                if (spec == &rgba16 && components == 4) EXPECT_EQ(p.at(0, 4), (std::vector<int>{0x12, 0x56, 0x9A, 0xFF}));
            }
        }
    }
}

// The decoder library reads TGA, PSD, Radiance HDR and PPM too, formats no browser opens and
// whose readers trust their input (a TGA that claims 64 x 64 and holds 4 pixels decoded with
// stray pixels): here they decode to nothing, from memory and from a file, while the web's
// formats decode.
TEST(ImageCodec, OnlyFormatsTheWebOpensDecode) {
    testsupport::TempDir dir;
    for (const testsupport::FormatPicture& picture : testsupport::picturesTheWebDoesNotOpen()) {
        SCOPED_TRACE(picture.format);
        const auto* bytes = reinterpret_cast<const stbi_uc*>(picture.bytes.data());
        const int length = static_cast<int>(picture.bytes.size());
        int w = 0, h = 0, n = 0;
        // Asserting that stb reads the fixture first shows that the null results below come from
        // the codec's own format check, not from a broken picture.
        ASSERT_TRUE(stbi_info_from_memory(bytes, length, &w, &h, &n)) << "a picture the decoder library reads";
        EXPECT_FALSE(isWebImageFormat(bytes, picture.bytes.size()));
        Pixels fromMemory;
        fromMemory.data = decodeImageData(bytes, picture.bytes.size(), &fromMemory.width, &fromMemory.height,
                                          GL_UNSIGNED_BYTE, 4, false, false);
        EXPECT_EQ(fromMemory.data, nullptr);
        const std::string path = dir / (std::string("picture.") + picture.format);
        testsupport::writeFileBytes(path, picture.bytes);
        EXPECT_FALSE(isWebImageFile(path));
        Pixels fromFile;
        fromFile.data = decodeImageFile(path, &fromFile.width, &fromFile.height, GL_UNSIGNED_BYTE, 4, false, false);
        EXPECT_EQ(fromFile.data, nullptr);
    }
    for (const testsupport::FormatPicture& picture : testsupport::picturesTheWebOpens()) {
        SCOPED_TRACE(picture.format);
        EXPECT_TRUE(isWebImageFormat(picture.bytes.data(), picture.bytes.size()));
        const std::string path = dir / (std::string("picture.") + picture.format);
        testsupport::writeFileBytes(path, picture.bytes);
        for (bool fromFile : {false, true}) {
            Pixels p;
            p.data = fromFile ? decodeImageFile(path, &p.width, &p.height, GL_UNSIGNED_BYTE, 4, false, false)
                              : decodeImageData(picture.bytes.data(), picture.bytes.size(), &p.width, &p.height,
                                                GL_UNSIGNED_BYTE, 4, false, false);
            ASSERT_NE(p.data, nullptr) << (fromFile ? "from a file" : "from memory");
            EXPECT_EQ(p.width, 1);
            EXPECT_EQ(p.height, 1);
            const std::vector<int> red = p.at(0, 4);
            // JPEG is lossy, so red only needs to be close; the lossless GIF and BMP pass the same
            // bounds.
            EXPECT_GE(red[0], 250);
            EXPECT_LE(std::max(red[1], red[2]), 5);
            EXPECT_EQ(red[3], 255);
        }
    }
    // A null pointer with a nonzero size is refused rather than read.
    EXPECT_FALSE(isWebImageFormat(nullptr, 8));
    EXPECT_FALSE(isWebImageFile(dir / "none.png"));
}

// A PNG cut short before its image data has no picture (its load fails); one cut inside it
// decodes, as a browser shows it, to the rows the data holds with the rest transparent (the
// checksums are not read).
TEST(ImageCodec, CutPngsGiveTheRowsTheyHold) {
    testsupport::PngSpec small;
    small.rows.assign(16, 0x7F);
    const std::string bytes = testsupport::makePng(small);
    testsupport::LogCapture log;
    // All these cuts end before the image data: the 8-byte signature plus the 25-byte IHDR chunk
    // end at byte 33, and the IDAT chunk's own length and type fields follow.
    for (size_t cut : {size_t(0), size_t(7), size_t(20), size_t(33), size_t(40)}) {
        int w = 0, h = 0;
        // (Fewer than 8 bytes do not even read as a PNG.)
        if (cut >= 8) {
            EXPECT_FALSE(pngReachesImageData(bytes.data(), cut)) << cut;
        }
        EXPECT_EQ(decodePngWithLibpng(bytes.data(), cut, &w, &h, 4), nullptr) << cut;
        // Premultiply and flip are both on here, so failure must also come before either step
        // runs.
        EXPECT_EQ(decodeImageData(bytes.data(), cut, &w, &h, GL_UNSIGNED_BYTE, 4, true, true), nullptr) << cut;
    }
    // Only the end chunk and the last checksum byte cut off: the whole picture.
    int w = 0, h = 0;
    std::uint8_t* whole = decodeImageData(bytes.data(), bytes.size() - 13, &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::count(whole, whole + 16, 0x7F), 16);
    freeImageData(whole);
    EXPECT_TRUE(pngReachesImageData(bytes.data(), bytes.size() - 13));
    // Input that is not a PNG is not judged by this check and reports true, leaving the refusal to
    // the decoder, as the last line of this test shows.
    EXPECT_TRUE(pngReachesImageData("GIF89a....", 10));

    // 64 rows of noise (it does not compress) cut in the middle: the top rows as they were,
    // the bottom ones transparent.
    testsupport::PngSpec tall;
    tall.width = 16;
    tall.height = 64;
    tall.rows.resize(16 * 64 * 4);
    std::uint32_t seed = 12345;
    // A linear congruential generator whose top byte is kept, giving data that deflate cannot
    // shrink, so half the file holds about half the rows.
    for (std::uint8_t& b : tall.rows) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string noise = testsupport::makePng(tall);
    std::uint8_t* half = decodeImageData(noise.data(), noise.size() / 2, &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 64);
    // A row is 16 pixels × 4 bytes, so the first 16 × 64 bytes must match the source exactly.
    EXPECT_TRUE(std::equal(half, half + 16 * 4 * 16, tall.rows.begin()));  // rows 0 to 15
    EXPECT_EQ(std::count(half + 16 * 4 * 48, half + 16 * 4 * 64, 0), 16 * 4 * 16);  // rows 48 to 63
    freeImageData(half);
    EXPECT_EQ(decodeImageData("GIF89a....", 10, &w, &h, GL_UNSIGNED_BYTE, 4, false, false), nullptr);
}

TEST(ImageCodec, PngDataUrlRoundTrip) {
    // A 2 x 2 picture with a distinct top row, encoded flipped and at double size.
    std::uint8_t rgba[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // The final two arguments are a target size; 0, 0 encodes at the picture's own size.
    std::string url = encodePngDataUrl(rgba, 2, 2, false, 0, 0);
    ASSERT_EQ(url.rfind("data:image/png;base64,", 0), 0u);
    std::string png = dataUrlBytes(url);
    Pixels same;
    same.data = decodeImageData(png.data(), png.size(), &same.width, &same.height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_NE(same.data, nullptr);
    EXPECT_EQ(std::memcmp(same.data, rgba, 16), 0);

    std::string flipped = dataUrlBytes(encodePngDataUrl(rgba, 2, 2, true, 4, 4));
    Pixels big;
    big.data = decodeImageData(flipped.data(), flipped.size(), &big.width, &big.height, GL_UNSIGNED_BYTE, 4, false,
                               false);
    ASSERT_NE(big.data, nullptr);
    EXPECT_EQ(big.width, 4);
    // The source's top row is red, so blue at pixel 0 shows the rows were swapped before scaling
    // to 4 × 4.
    EXPECT_EQ(big.at(0, 4), (std::vector<int>{0, 0, 255, 255})) << "flipped: the blue row is on top";
}

TEST(ImageCodec, ExportsAreBoundedBySideAndArea) {
    const struct {
        int width, height;
        bool fits;
    } cases[] = {{1, 1, true},         {0, 5, false},      {5, -1, false},     {16384, 2048, true},
                 {16385, 1, false},    {8192, 4096, true}, {8192, 4097, false}, {16384, 16384, false}};
    // The cases show both bounds: no side above 16384, and an area of at most 16384 × 2048, which
    // equals 8192 × 4096, so 8192 × 4097 and 16384 × 16384 fail.
    for (const auto& c : cases) EXPECT_EQ(exportSizeFits(c.width, c.height), c.fits) << c.width << " x " << c.height;
    std::uint8_t rgba[4] = {1, 2, 3, 4};
    EXPECT_EQ(encodePngDataUrl(rgba, 1, 1, false, 0, 0).rfind("data:image/png", 0), 0u);
    // An oversized target is not resized to: the picture is encoded at its own size.
    EXPECT_EQ(encodePngDataUrl(rgba, 1, 1, false, 16384, 16384), encodePngDataUrl(rgba, 1, 1, false, 0, 0));
}

TEST(ImageCodec, PremultiplyAndFlipUseTheDecodedSize) {
    // 1 x 3: red opaque on top, then half-transparent green, then blue.
    std::uint8_t rgba[12] = {255, 0, 0, 255, 0, 200, 0, 128, 0, 0, 255, 255};
    std::string png = dataUrlBytes(encodePngDataUrl(rgba, 1, 3, false, 0, 0));
    Pixels p;
    // The picture is 1 × 3, not square, so a flip or premultiply that swapped width and height
    // would land on the wrong bytes.
    p.data = decodeImageData(png.data(), png.size(), &p.width, &p.height, GL_UNSIGNED_BYTE, 4, true, true);
    ASSERT_NE(p.data, nullptr);
    EXPECT_EQ(p.at(0, 4), (std::vector<int>{0, 0, 255, 255}));
    // Green 200 at alpha 128 premultiplies to 100, and the row order is reversed by the flip.
    EXPECT_EQ(p.at(1, 4), (std::vector<int>{0, 100, 0, 128}));
    EXPECT_EQ(p.at(2, 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST(ImageCodec, JpegQualityIsTheFractionTimesOneHundred) {
    EXPECT_EQ(jpegQualityFor(0.92f), 92);
    EXPECT_EQ(jpegQualityFor(1.0f), 100);
    // A tiny positive fraction still gives quality 1 rather than 0.
    EXPECT_EQ(jpegQualityFor(0.001f), 1);
    // Zero and values above 1 are out of range and fall back to 90.
    EXPECT_EQ(jpegQualityFor(0.0f), 90);
    EXPECT_EQ(jpegQualityFor(7.0f), 90);
}

}  // namespace
