#pragma once
// Small pictures for the tests of which formats load: those the web opens (GIF, BMP and JPEG,
// beside the PNGs of PngFixtures.h) and those no browser opens, which the decoder library
// reads all the same (TGA, PSD, Radiance HDR, PPM). Each is a picture that library reads.
#include <stb_image_write.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

struct FormatPicture {
    const char* format;
    std::string bytes;
};

inline std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A true-colour TGA whose header claims 64 x 64 pixels while it holds 4 of them.
inline std::string tgaClaiming64x64() {
    return bytesOf({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 24, 0}) + std::string(12, '\x7f');
}

inline std::vector<FormatPicture> picturesTheWebDoesNotOpen() {
    // 1 x 1, three channels of 8 bits, raw data.
    const std::string psd = "8BPS" + bytesOf({0, 1}) + std::string(6, '\0') +  // version, reserved
                            bytesOf({0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 3}) +  // channels, 1 x 1, 8 bits, RGB
                            std::string(14, '\0') +                             // no sections, raw data
                            bytesOf({200, 100, 50});
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n" + bytesOf({128, 64, 32, 129});
    const std::string ppm = "P6\n1 1\n255\n" + bytesOf({200, 100, 50});
    return {{"TGA", tgaClaiming64x64()}, {"PSD", psd}, {"HDR", hdr}, {"PPM", ppm}};
}

// A 24-bit BMP of one column: `height` rows, stored bottom row first, or top row first for
// a negative height (as the format marks a picture stored top-down); each row blue, green,
// red, padded to 4 bytes. Only the first two rows are given, red then green.
inline std::string bmpOfOneColumn(int height) {
    auto le32 = [](int v) { return bytesOf({v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >> 24) & 0xff}); };
    return "BM" + le32(62) + le32(0) + le32(54) +                                // file header
           le32(40) + le32(1) + le32(height) + bytesOf({1, 0, 24, 0}) +          // 1 x height, 24 bits
           le32(0) + le32(8) + le32(0) + le32(0) + le32(0) + le32(0) +           //
           bytesOf({0, 0, 255, 0}) + bytesOf({0, 255, 0, 0});                    // red, green
}

inline std::vector<FormatPicture> picturesTheWebOpens() {
    // 1 x 1 each, red.
    const std::string gif = "GIF89a" + bytesOf({1, 0, 1, 0, 0x80, 0, 0}) +  // 1 x 1, a palette of 2
                            bytesOf({255, 0, 0, 0, 0, 0}) +                   // red, black
                            bytesOf({',', 0, 0, 0, 0, 1, 0, 1, 0, 0}) +       // the image
                            bytesOf({2, 2, 'D', 1, 0, ';'});                  // its data: index 0
    auto le32 = [](int v) { return bytesOf({v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >> 24) & 0xff}); };
    const std::string bmp = "BM" + le32(58) + le32(0) + le32(54) +                   // file header
                            le32(40) + le32(1) + le32(1) + bytesOf({1, 0, 24, 0}) +  // 1 x 1, 24 bits
                            le32(0) + le32(4) + le32(0) + le32(0) + le32(0) + le32(0) +
                            bytesOf({0, 0, 255, 0});  // the row (blue, green, red), padded to 4 bytes
    std::string jpeg;
    const std::uint8_t pixel[3] = {255, 0, 0};
    stbi_write_jpg_to_func(
        [](void* out, void* data, int size) {
            static_cast<std::string*>(out)->append(static_cast<char*>(data), size);
        },
        &jpeg, 1, 1, 3, pixel, 90);
    return {{"GIF", gif}, {"BMP", bmp}, {"JPEG", jpeg}};
}

// A 24-bit BMP declaring `width` x `height` whose pixel data is `pixels`, whatever its size.
inline std::string bmpDeclaring(int width, int height, const std::string& pixels) {
    auto le32 = [](int v) { return bytesOf({v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >> 24) & 0xff}); };
    return "BM" + le32(54 + static_cast<int>(pixels.size())) + le32(0) + le32(54) +  // file header
           le32(40) + le32(width) + le32(height) + bytesOf({1, 0, 24, 0}) +          // 24 bits
           le32(0) + le32(static_cast<int>(pixels.size())) + le32(0) + le32(0) + le32(0) + le32(0) + pixels;
}

// A GIF whose screen is `width` x `height` (a palette of 2), then `blocks`.
inline std::string gifDeclaring(int width, int height, const std::string& blocks) {
    return "GIF89a" + bytesOf({width & 0xff, width >> 8, height & 0xff, height >> 8, 0x80, 0, 0}) +
           bytesOf({255, 0, 0, 0, 0, 0}) + blocks;
}
// A GIF image descriptor at (0, 0) of `width` x `height`, without a colour table of its own.
inline std::string gifImageDescriptor(int width, int height) {
    return bytesOf({',', 0, 0, 0, 0, width & 0xff, width >> 8, height & 0xff, height >> 8, 0});
}

// A JPEG's start and frame header (baseline, one component) declaring `width` x `height`.
inline std::string jpegFrameDeclaring(int width, int height) {
    return bytesOf({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, height >> 8, height & 0xff, width >> 8, width & 0xff, 1, 1,
                    0x11, 0});
}

}  // namespace testsupport
