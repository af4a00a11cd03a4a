#pragma once
// Small encoded pictures for tests of image-file properties: a JPEG or PNG of a given
// size, optionally carrying an EXIF orientation (a JPEG's Exif segment, a PNG's eXIf
// chunk).
#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace testsupport {

// A little-endian TIFF structure whose first directory holds the orientation.
inline std::string exifTiff(int orientation) {
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,                   // header, directory at 8
                                  1, 0,                                           // one entry
                                  0x12, 0x01, 3, 0, 1, 0, 0, 0,                   // orientation, short, 1
                                  static_cast<unsigned char>(orientation), 0, 0, 0,  // value
                                  0, 0, 0, 0};                                    // no next directory
    return std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
}

inline void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

// A grey JPEG; orientation 0 carries no Exif segment.
inline std::string jpegWithOrientation(int width, int height, int orientation) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3, 128);
    std::string jpeg;
    stbi_write_jpg_to_func(appendBytes, &jpeg, width, height, 3, pixels.data(), 80);
    if (orientation == 0) return jpeg;
    std::string payload = std::string("Exif\0\0", 6) + exifTiff(orientation);
    std::size_t length = payload.size() + 2;
    std::string segment = {char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF)};
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// A grey PNG; orientation 0 carries no eXIf chunk (the chunk goes right before IEND).
inline std::string pngWithOrientation(int width, int height, int orientation) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 200);
    std::string png;
    stbi_write_png_to_func(appendBytes, &png, width, height, 4, pixels.data(), width * 4);
    if (orientation == 0) return png;
    std::string tiff = exifTiff(orientation);
    std::string chunk = {0, 0, 0, char(tiff.size())};
    chunk += "eXIf" + tiff + std::string(4, '\0');  // the reader does not check the CRC
    return png.substr(0, png.size() - 12) + chunk + png.substr(png.size() - 12);
}

}  // namespace testsupport
