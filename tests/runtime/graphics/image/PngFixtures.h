#pragma once
// Small PNG files made with libpng for the decoder tests: layouts stb_image and libpng
// treat differently (16-bit, palette with transparency, 2-bit grey).
#include <png.h>

#include <cstdio>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PngSpec {
    int width = 2, height = 2;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    std::vector<std::uint8_t> rows;                 // packed rows as libpng takes them
    std::vector<png_color> palette;                 // palette images
    std::vector<std::uint8_t> paletteAlpha;         // tRNS of a palette image
};

inline std::string makePng(const PngSpec& spec) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    size_t rowBytes = spec.rows.size() / spec.height;
    for (int y = 0; y < spec.height; ++y) png_write_row(png, const_cast<png_bytep>(spec.rows.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace testsupport

namespace testsupport {
inline void writeFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
}  // namespace testsupport
