#include "platform/ui/ImageSource.h"

#include <climits>
#include <cstring>

#include "platform/net/ContentsOfURL.h"

#include <stb_image.h>

namespace ui {
namespace {

// A bounded view of the file's bytes: every read checks its range first.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;

    bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    unsigned be16(std::size_t at) const { return unsigned(data[at]) << 8 | data[at + 1]; }
    std::uint32_t be32(std::size_t at) const { return std::uint32_t(be16(at)) << 16 | be16(at + 2); }
};

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kTypeShort = 3;

// The orientation in the first image directory of a TIFF structure (the body of an Exif
// block); 0 when there is none or the structure is broken.
int tiffOrientation(Bytes tiff) {
    if (!tiff.has(0, 8)) return 0;
    bool little;
    if (tiff.data[0] == 'I' && tiff.data[1] == 'I') little = true;
    else if (tiff.data[0] == 'M' && tiff.data[1] == 'M') little = false;
    else return 0;
    auto u16 = [&](std::size_t at) { return little ? unsigned(tiff.data[at]) | unsigned(tiff.data[at + 1]) << 8 : tiff.be16(at); };
    auto u32 = [&](std::size_t at) {
        return little ? std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16 : tiff.be32(at);
    };
    if (u16(2) != 42) return 0;
    std::size_t ifd = u32(4);
    if (!tiff.has(ifd, 2)) return 0;
    unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (!tiff.has(entry, 12)) return 0;
        if (u16(entry) != kOrientationTag) continue;
        if (u16(entry + 2) != kTypeShort || u32(entry + 4) < 1) return 0;
        return int(u16(entry + 8));
    }
    return 0;
}

// A JPEG's Exif segment (APP1 starting "Exif\0\0"), read up to the start of the scan.
int jpegOrientation(Bytes b) {
    std::size_t at = 2;  // after the start-of-image marker
    while (b.has(at, 4)) {
        if (b.data[at] != 0xFF) return 0;
        unsigned marker = b.data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 0;  // scan data or end: no Exif before it
        std::size_t length = b.be16(at + 2);
        if (length < 2 || !b.has(at + 2, length)) return 0;
        const std::size_t payload = at + 4, payloadSize = length - 2;
        if (marker == 0xE1 && payloadSize >= 6 && std::memcmp(b.data + payload, "Exif\0\0", 6) == 0)
            return tiffOrientation({b.data + payload + 6, payloadSize - 6});
        at += 2 + length;
    }
    return 0;
}

// A PNG's eXIf chunk (before or after the image data).
int pngOrientation(Bytes b) {
    std::size_t at = 8;  // after the signature
    while (b.has(at, 12)) {
        std::size_t length = b.be32(at);
        if (!b.has(at + 8, length) || !b.has(at + 8 + length, 4)) return 0;
        const std::uint8_t* type = b.data + at + 4;
        if (std::memcmp(type, "eXIf", 4) == 0) return tiffOrientation({b.data + at + 8, length});
        if (std::memcmp(type, "IEND", 4) == 0) return 0;
        at += 12 + length;
    }
    return 0;
}

}  // namespace

std::optional<ImageSourceProperties> ImageSource::propertiesOfData(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > std::size_t(INT_MAX)) return std::nullopt;
    int w = 0, h = 0, components = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &components) || w <= 0 || h <= 0) return std::nullopt;
    ImageSourceProperties properties{w, h, 1};
    Bytes bytes{data, size};
    int orientation = 0;
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) orientation = jpegOrientation(bytes);
    else if (size >= 8 && std::memcmp(data, kPng, 8) == 0) orientation = pngOrientation(bytes);
    if (orientation >= 1 && orientation <= 8) properties.orientation = orientation;
    return properties;
}

std::optional<ImageSourceProperties> ImageSource::propertiesAtURL(const std::string& url) {
    std::string bytes;
    if (url.empty() || !net::contentsOfURL(url, bytes)) return std::nullopt;
    return propertiesOfData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace ui
