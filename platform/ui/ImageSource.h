#pragma once
// What an image file states of itself, read without decoding its pixels: the pixel size
// of its first image and its EXIF orientation (1 to 8; 1 when the file names none).
// The orientation comes from a JPEG's Exif segment or a PNG's eXIf chunk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ui {

struct ImageSourceProperties {
    int pixelWidth = 0;
    int pixelHeight = 0;
    int orientation = 1;
};

class ImageSource {
public:
    // None when the bytes are no image the decoder knows.
    static std::optional<ImageSourceProperties> propertiesOfData(const std::uint8_t* data, std::size_t size);
    // The image at a URL: http(s) is fetched (the calling thread waits), a file URL or a
    // path is read from disk. None when it cannot be read or is no image.
    static std::optional<ImageSourceProperties> propertiesAtURL(const std::string& url);
};

}  // namespace ui
