#include "runtime/graphics/image/ImageCodec.h"

#include <GLES2/gl2.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/foundation/DataUrl.h"
#include "platform/ui/ImageLimits.h"
#include "runtime/core/foundation/Base64.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {
namespace {

// Converts tightly packed 8-bit pixels between component counts the way stb_image does:
// grey is replicated into colour, missing alpha is opaque, colour to grey is luminance.
std::uint8_t* convertComponents(const std::uint8_t* src, int srcComp, int dstComp, int width, int height) {
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* out = static_cast<std::uint8_t*>(std::malloc(count * static_cast<size_t>(dstComp)));
    if (!out) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = src + i * srcComp;
        std::uint8_t r, g, b, a = 255;
        if (srcComp <= 2) {
            r = g = b = s[0];
            if (srcComp == 2) a = s[1];
        } else {
            r = s[0];
            g = s[1];
            b = s[2];
            if (srcComp == 4) a = s[3];
        }
        std::uint8_t* d = out + i * dstComp;
        std::uint8_t grey = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
        switch (dstComp) {
            case 1: d[0] = grey; break;
            case 2: d[0] = grey; d[1] = a; break;
            case 3: d[0] = r; d[1] = g; d[2] = b; break;
            default: d[0] = r; d[1] = g; d[2] = b; d[3] = a; break;
        }
    }
    return out;
}

struct PngSource {
    const std::uint8_t* bytes;
    size_t length;
    size_t offset;
};

void pngRead(png_structp png, png_bytep destination, png_size_t n) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->offset + n > source->length) {
        Log::print(Log::Error, "libpng_user_read_data past buffer");
        // Stop the decode here rather than let libpng read bytes that were never filled.
        png_error(png, "read past the end of the data");
    }
    std::memcpy(destination, source->bytes + source->offset, n);
    source->offset += n;
}

// A PNG chunk's data length: the big-endian word that starts the chunk (then come its type,
// its data and a checksum).
std::uint64_t pngChunkSize(const std::uint8_t* chunk) {
    return (std::uint64_t{chunk[0]} << 24) | (std::uint64_t{chunk[1]} << 16) | (std::uint64_t{chunk[2]} << 8) | chunk[3];
}

// A PNG cut short inside or after its image data, closed again: the chunk the cut went
// through keeps the bytes there are (an image-data chunk) or goes (any other), and an end
// chunk follows, so that the decoder gives the rows the data holds. Empty when the file is
// whole or is cut before its image data.
std::vector<std::uint8_t> closeCutPng(const std::uint8_t* data, size_t length) {
    static const std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::vector<std::uint8_t> closed;
    size_t at = 8;
    bool imageData = false;
    while (at < length) {
        const bool header = length - at >= 8;
        const bool isData = header && std::memcmp(data + at + 4, "IDAT", 4) == 0;
        const std::uint64_t size = header ? pngChunkSize(data + at) : 0;
        if (header && std::memcmp(data + at + 4, "IEND", 4) == 0) return closed;  // whole
        if (header && size + 12 <= length - at) {
            imageData = imageData || isData;
            at += 12 + static_cast<size_t>(size);
            continue;
        }
        // The cut: keep what lies before this chunk, and the data there is of an image-data
        // chunk (its checksum is not read).
        if (!imageData && !(isData && length - at > 8)) return closed;
        closed.assign(data, data + at);
        if (isData && length - at > 8) {
            const auto kept = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, length - at - 8));
            const std::uint8_t sizeBytes[4] = {static_cast<std::uint8_t>(kept >> 24),
                                               static_cast<std::uint8_t>(kept >> 16),
                                               static_cast<std::uint8_t>(kept >> 8), static_cast<std::uint8_t>(kept)};
            closed.insert(closed.end(), sizeBytes, sizeBytes + 4);
            closed.insert(closed.end(), data + at + 4, data + at + 8 + kept);
            closed.insert(closed.end(), 4, 0);
        }
        closed.insert(closed.end(), kEnd, kEnd + 12);
        return closed;
    }
    return closed;
}

void pngError(png_structp png, png_const_charp message) {
    Log::print(Log::Error, "libpng_user_error_fn : %s.", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message) {
    Log::print(Log::Error, "libpng_user_warning_fn : %s.", message);
}

// Premultiplies, flips and converts to the GL type, freeing the 8-bit block when a
// 16-bit one replaces it.
std::uint8_t* finish(std::uint8_t* pixels, int width, int height, unsigned glType, int components, bool premultiply,
                     bool flip) {
    if (!pixels) return nullptr;
    if (premultiply) premultiplyAlpha(components, pixels, width, height);
    if (flip) flipRows(pixels, width, height, components);
    if (glType == GL_UNSIGNED_BYTE) return pixels;
    std::uint16_t* converted = convert_pixels(pixels, width, height, components, glType);
    std::free(pixels);
    return reinterpret_cast<std::uint8_t*>(converted);
}

std::uint8_t* decodeMemory(const void* bytes, size_t length, int* width, int* height, int components) {
    if (!isWebImageFormat(bytes, length)) return nullptr;
    const std::vector<std::uint8_t> mended = jpegWithoutShortSegments(bytes, length);
    if (!mended.empty()) {
        bytes = mended.data();
        length = mended.size();
    }
    // The size an image declares is checked before any pixel memory is taken for it.
    if (!ui::encodedImageAllowed(static_cast<const std::uint8_t*>(bytes), length)) return nullptr;
    int n = 0;
    std::uint8_t* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(bytes), static_cast<int>(length), width,
                                                 height, &n, components);
    if (pixels) return pixels;
    return decodePngWithLibpng(bytes, length, width, height, components);
}

}  // namespace

void freeImageData(void* pixels) { std::free(pixels); }

bool isWebImageFormat(const void* bytes, std::size_t length) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const std::uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    if (!data) return false;
    auto startsWith = [&](const void* signature, std::size_t size) {
        return length >= size && std::memcmp(data, signature, size) == 0;
    };
    return startsWith(kPng, sizeof kPng) || startsWith(kJpeg, sizeof kJpeg) || startsWith("GIF87a", 6) ||
           startsWith("GIF89a", 6) || startsWith("BM", 2);
}

bool isWebImageFile(const std::string& path) {
    std::uint8_t head[8];
    std::size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    return isWebImageFormat(head, got);
}

bool pngReachesImageData(const void* bytes, std::size_t length) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    if (!data || length < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
    std::size_t at = 8;
    while (length - at > 8) {
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) return true;
        const std::uint64_t size = pngChunkSize(data + at);
        if (size + 12 > length - at) return false;
        at += 12 + static_cast<std::size_t>(size);
    }
    return false;
}

namespace {

const char* pngHeaderFault(const std::uint8_t* data, std::size_t length) {
    // Signature, then the header chunk: length, type, 13 bytes of data, checksum. A phone
    // bundle's PNG may have the platform's own chunk before it (which the decoder reads).
    std::size_t at = 8;
    if (length - at >= 12 && std::memcmp(data + at + 4, "CgBI", 4) == 0 && pngChunkSize(data + at) <= length)
        at += 12 + static_cast<std::size_t>(pngChunkSize(data + at));
    if (at > length || length - at < 25 || pngChunkSize(data + at) != 13 || std::memcmp(data + at + 4, "IHDR", 4) != 0)
        return "PNG header chunk missing";
    const std::uint64_t stored = pngChunkSize(data + at + 21);
    if (crc32(crc32(0L, Z_NULL, 0), data + at + 4, 17) != stored) return "PNG header checksum wrong";
    return nullptr;
}

const char* gifHeaderFault(const std::uint8_t* data, std::size_t length) {
    constexpr const char* kCut = "GIF cut before its image";
    // Signature and screen descriptor, then the global colour table when its flag is set.
    std::size_t at = 13;
    if (length < at) return kCut;
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);
    while (at < length) {
        const std::uint8_t block = data[at];
        // An image descriptor whole (separator, place, size, flags), or the trailer of a file
        // of no image, which shows the empty screen. A byte that starts no block ends the file
        // as a trailer would, as browsers read it: the picture loads and shows the images
        // before it (none, when the stray byte stands before the first).
        if (block == ',') return length - at >= 10 ? nullptr : kCut;
        if (block != '!') return nullptr;
        if (length - at < 2) return kCut;
        // An extension: its label, then sub-blocks of a length byte each, up to an empty one.
        at += 2;
        while (at < length && data[at] != 0) at += 1u + data[at];
        ++at;
    }
    return kCut;
}

// Whether a JPEG segment of this marker code whose length is under 2 is passed over: the
// application segments and the comment.
bool skipsShortSegment(std::uint8_t code) { return (code >= 0xE0 && code <= 0xEF) || code == 0xFE; }

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

const char* bmpHeaderFault(const std::uint8_t* data, std::size_t length) {
    // File header (14 bytes: the offset of the pixels at 10), then the info header: an OS/2
    // core header of 12 bytes (bit count at 24, colours of 3 bytes), or a longer one (bit
    // count at 28, the colours used at 46 once the header reaches them, colours of 4 bytes).
    // A header cut short is the decoder's to judge.
    if (length < 30) return nullptr;
    const std::uint32_t headerSize = le32(data + 14);
    const bool core = headerSize == 12;
    const std::uint32_t bits = le16(data + (core ? 24 : 28));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "BMP of a bit count no browser reads";
    if (bits >= 16) return nullptr;
    // A palette picture's colour table holds the colours it says it uses (all its bit count
    // gives when it says none, or more than that), and must end before its pixels start, as
    // browsers read it.
    const std::uint32_t most = 1u << bits;
    std::uint32_t colours = !core && headerSize >= 36 && length >= 50 ? le32(data + 46) : 0;
    if (colours == 0 || colours > most) colours = most;
    const std::uint64_t tableEnd = 14 + std::uint64_t{headerSize} + std::uint64_t{colours} * (core ? 3 : 4);
    const std::uint32_t pixels = le32(data + 10);
    if (pixels != 0 && pixels < tableEnd) return "BMP colour table running into its pixels";
    return nullptr;
}

const char* jpegHeaderFault(const std::uint8_t* data, std::size_t length) {
    bool frame = false;
    std::size_t at = 2;  // past the start-of-image marker
    while (at < length) {
        // A marker is 0xFF (any number of them) and its code; stray bytes between segments
        // are passed over, as decoders do.
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < length && data[at] == 0xFF) ++at;
        if (at >= length) break;
        const std::uint8_t code = data[at++];
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;  // no segment
        if (code == 0xD9) break;                                                      // end of image
        if (length - at < 2) break;
        const std::size_t size = (std::size_t{data[at]} << 8) | data[at + 1];
        if (size < 2) {
            // An application or comment segment too short to hold its own length is passed
            // over at its length's end, as the web's decoder reads it; any other is broken.
            if (!skipsShortSegment(code)) return "JPEG segment of no length";
            at += 2;
            continue;
        }
        const bool whole = size <= length - at;
        if (code == 0xDA) {
            if (!frame) return "JPEG scan before its frame header";
            return whole ? nullptr : "JPEG cut in its scan header";
        }
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) frame = frame || whole;
        at += size;
    }
    return "JPEG without a scan";
}

}  // namespace

std::vector<std::uint8_t> jpegWithoutShortSegments(const void* bytes, std::size_t length) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::vector<std::uint8_t> mended;
    if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8) return mended;
    // The segments before the first scan header, each a marker (0xFF, any more of them, its
    // code) and a big-endian length that counts itself.
    std::size_t at = 2, kept = 0;
    while (at < length && data[at] == 0xFF) {
        std::size_t code = at;
        while (code < length && data[code] == 0xFF) ++code;
        if (length - code < 3 || data[code] == 0xDA || data[code] == 0xD9) break;
        const std::size_t size = (std::size_t{data[code + 1]} << 8) | data[code + 2];
        if (size >= 2) {
            at = code + 1 + size;
        } else if (skipsShortSegment(data[code])) {
            mended.insert(mended.end(), data + kept, data + at);
            at = kept = code + 3;
        } else {
            break;
        }
    }
    if (kept > 0) mended.insert(mended.end(), data + kept, data + length);
    return mended;
}

const char* pictureHeaderFault(const void* bytes, std::size_t length) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    if (!data || !isWebImageFormat(bytes, length)) return "unknown image type";
    switch (data[0]) {
        case 0x89: return pngHeaderFault(data, length);
        case 'G': return gifHeaderFault(data, length);
        case 0xFF: return jpegHeaderFault(data, length);
        default: return bmpHeaderFault(data, length);
    }
}

std::uint8_t* decodePngWithLibpng(const void* bytes, std::size_t length, int* width, int* height, int components) {
    if (!bytes || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) return nullptr;
    if (components < 1 || components > 4) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // A file cut short inside its image data gives the rows it holds, the rest transparent,
    // as a browser shows it.
    const std::vector<std::uint8_t> closed = closeCutPng(static_cast<const std::uint8_t*>(bytes), length);
    const bool cut = !closed.empty();
    PngSource source{cut ? closed.data() : static_cast<const std::uint8_t*>(bytes), cut ? closed.size() : length, 0};
    // Everything that must be freed after a jump lives outside the jump's reach.
    std::uint8_t* volatile block = nullptr;
    std::uint8_t* volatile converted = nullptr;
    volatile png_uint_32 blockWidth = 0, blockHeight = 0;
    volatile int blockChannels = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (cut && block) {
            *width = static_cast<int>(blockWidth);
            *height = static_cast<int>(blockHeight);
            if (blockChannels == components) return block;
            converted = convertComponents(block, blockChannels, components, *width, *height);
            std::free(block);
            return converted;
        }
        std::free(block);
        std::free(converted);
        return nullptr;
    }
    png_set_read_fn(png, &source, pngRead);
    // Checksums are not checked, as browsers do not: a file whose last checksum was cut off
    // still shows.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);
    if (!ui::imageSizeAllowed(png_get_image_width(png, info), png_get_image_height(png, info)))
        png_error(png, "image too large");
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_read_update_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int channels = png_get_channels(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    if (w == 0 || h == 0 || channels < 1 || channels > 4 || rowBytes != static_cast<size_t>(w) * channels)
        png_error(png, "unsupported layout");
    // Rows not decoded stay transparent.
    block = static_cast<std::uint8_t*>(std::calloc(h, rowBytes));
    if (!block) png_error(png, "out of memory");
    blockWidth = w;
    blockHeight = h;
    blockChannels = channels;
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = block + y * rowBytes;
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        // Row by row: the rows done before the data runs out are kept.
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rows[y], nullptr);
    } else {
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    if (channels == components) return block;
    converted = convertComponents(block, channels, components, *width, *height);
    std::free(block);
    return converted;
}

std::uint8_t* decodeImageData(const void* bytes, std::size_t length, int* width, int* height, unsigned glType,
                              int components, bool premultiply, bool flip) {
    if (!bytes || length == 0) return nullptr;
    // Decode first: the sizes it writes are read afterwards.
    std::uint8_t* pixels = decodeMemory(bytes, length, width, height, components);
    return finish(pixels, *width, *height, glType, components, premultiply, flip);
}

std::uint8_t* decodeImageFile(const std::string& path, int* width, int* height, unsigned glType, int components,
                              bool premultiply, bool flip) {
    if (path.empty()) return nullptr;
    int n = 0;
    std::uint8_t* pixels = isWebImageFile(path) && ui::encodedImageFileAllowed(path.c_str())
                               ? stbi_load(path.c_str(), width, height, &n, components)
                               : nullptr;
    if (!pixels) {
        ByteBuffer file = FileUtils::shared().getFileData(path, true);
        if (!file.isNull()) pixels = decodeMemory(file.data(), file.size(), width, height, components);
    }
    return finish(pixels, *width, *height, glType, components, premultiply, flip);
}

void premultiplyAlpha(int components, std::uint8_t* pixels, int width, int height) {
    if (components != 4 || !pixels) return;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        // Rounded to the nearest step, as browsers premultiply: a cut-off step is magnified
        // by 255 / alpha when the colour is read back straight.
        const unsigned a = p[3];
        p[0] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
    }
}

void unpremultiplyAlpha(std::uint8_t* rgba, std::size_t bytes) {
    if (!rgba) return;
    for (std::size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

void flipRows(std::uint8_t* pixels, int width, int height, int components) {
    if (!pixels || height < 2) return;
    size_t row = static_cast<size_t>(width) * static_cast<size_t>(components);
    std::vector<std::uint8_t> copy(pixels, pixels + row * height);
    for (int y = 0; y < height; ++y) std::memcpy(pixels + y * row, copy.data() + (height - 1 - y) * row, row);
}

std::uint16_t* convert_pixels(const std::uint8_t* pixels, int width, int height, int components, unsigned glType) {
    const char* name = nullptr;
    int needed = 0;
    switch (glType) {
        case GL_UNSIGNED_SHORT_4_4_4_4: name = "GL_UNSIGNED_SHORT_4_4_4_4"; needed = 4; break;
        case GL_UNSIGNED_SHORT_5_5_5_1: name = "GL_UNSIGNED_SHORT_5_5_5_1"; needed = 4; break;
        case GL_UNSIGNED_SHORT_5_6_5: name = "GL_UNSIGNED_SHORT_5_6_5"; needed = 3; break;
        default: return nullptr;
    }
    if (components != needed) {
        Log::print(Log::Error, "convert_pixels failed: %s with %d components", name, components);
        return nullptr;
    }
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* out = static_cast<std::uint16_t*>(std::malloc(count * sizeof(std::uint16_t)));
    if (!out) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels + i * components;
        unsigned r = p[0], g = p[1], b = p[2];
        switch (glType) {
            case GL_UNSIGNED_SHORT_4_4_4_4:
                out[i] = static_cast<std::uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (p[3] >> 4));
                break;
            case GL_UNSIGNED_SHORT_5_5_5_1:
                // The alpha bit keeps alpha's high bit, as the web converts it: 127 is clear.
                out[i] = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (p[3] >> 7));
                break;
            default: out[i] = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); break;
        }
    }
    return out;
}

int channelsForFormat(unsigned glFormat) {
    switch (glFormat) {
        case GL_ALPHA:
        case GL_LUMINANCE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB: return 3;
        case GL_RGBA: return 4;
        default: Log::print(Log::Warning, "Image: unhandled format %x", glFormat); return 0;
    }
}

std::uint8_t* packTexels(const std::uint8_t* rgba, int width, int height, unsigned glFormat, unsigned glType) {
    // Which RGBA components a texel keeps, in its order.
    static const int kAlpha[] = {3}, kLuminance[] = {0}, kLuminanceAlpha[] = {0, 3}, kRGB[] = {0, 1, 2},
                     kRGBA[] = {0, 1, 2, 3};
    const int* picks = nullptr;
    int components = 0;
    switch (glFormat) {
        case GL_ALPHA: picks = kAlpha, components = 1; break;
        case GL_LUMINANCE: picks = kLuminance, components = 1; break;
        case GL_LUMINANCE_ALPHA: picks = kLuminanceAlpha, components = 2; break;
        case GL_RGB: picks = kRGB, components = 3; break;
        case GL_RGBA: picks = kRGBA, components = 4; break;
        default: return nullptr;
    }
    const bool packed = glType == GL_UNSIGNED_SHORT_5_6_5 || glType == GL_UNSIGNED_SHORT_4_4_4_4 ||
                        glType == GL_UNSIGNED_SHORT_5_5_5_1;
    if (!rgba || width <= 0 || height <= 0 || (glType != GL_UNSIGNED_BYTE && !packed)) return nullptr;
    if (packed && components != (glType == GL_UNSIGNED_SHORT_5_6_5 ? 3 : 4)) return nullptr;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(count * static_cast<size_t>(components)));
    if (!bytes) return nullptr;
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < components; ++c) bytes[i * components + c] = rgba[i * 4 + picks[c]];
    if (!packed) return bytes;
    std::uint16_t* words = convert_pixels(bytes, width, height, components, glType);
    std::free(bytes);
    return reinterpret_cast<std::uint8_t*>(words);
}

namespace {

std::uint8_t* packDecoded(std::uint8_t* rgba, int width, int height, unsigned glFormat, unsigned glType) {
    if (!rgba) return nullptr;
    // Decoded RGBA already is what an RGBA / UNSIGNED_BYTE upload takes: no second copy.
    if (glFormat == GL_RGBA && glType == GL_UNSIGNED_BYTE) return rgba;
    std::uint8_t* texels = packTexels(rgba, width, height, glFormat, glType);
    std::free(rgba);
    return texels;
}

}  // namespace

std::uint8_t* decodeTexels(const void* bytes, std::size_t length, int* width, int* height, unsigned glFormat,
                           unsigned glType, bool premultiply, bool flip) {
    std::uint8_t* rgba = decodeImageData(bytes, length, width, height, GL_UNSIGNED_BYTE, 4, premultiply, flip);
    return packDecoded(rgba, *width, *height, glFormat, glType);
}

std::uint8_t* decodeTexelsFromFile(const std::string& path, int* width, int* height, unsigned glFormat,
                                   unsigned glType, bool premultiply, bool flip) {
    std::uint8_t* rgba = decodeImageFile(path, width, height, GL_UNSIGNED_BYTE, 4, premultiply, flip);
    return packDecoded(rgba, *width, *height, glFormat, glType);
}

bool resizeImage(const std::uint8_t* pixels, int width, int height, std::uint8_t* output, int outputWidth,
                 int outputHeight, int components) {
    return stbir_resize_uint8_generic(pixels, width, height, 0, output, outputWidth, outputHeight, 0, components,
                                      STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
                                      STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

std::uint8_t* scaledToSide(const std::uint8_t* rgba, int width, int height, int side, int* fitWidth, int* fitHeight) {
    *fitWidth = std::min(width, side);
    *fitHeight = std::min(height, side);
    if (!rgba || *fitWidth <= 0 || *fitHeight <= 0) return nullptr;
    auto* fitted = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(*fitWidth) * *fitHeight * 4));
    if (fitted && resizeImage(rgba, width, height, fitted, *fitWidth, *fitHeight, 4)) return fitted;
    std::free(fitted);
    return nullptr;
}

bool exportSizeFits(int width, int height) {
    constexpr int kMaxExportSide = 16384;
    constexpr long long kMaxExportPixels = 1LL << 25;
    return width >= 1 && height >= 1 && width <= kMaxExportSide && height <= kMaxExportSide &&
           static_cast<long long>(width) * height <= kMaxExportPixels;
}

std::string encodePngDataUrl(const std::uint8_t* rgba, int width, int height, bool flip, int targetWidth,
                             int targetHeight) {
    std::vector<std::uint8_t> resized;
    const std::uint8_t* source = rgba;
    int w = width, h = height;
    if (!rgba || !exportSizeFits(width, height)) return "data:,";
    if (exportSizeFits(targetWidth, targetHeight)) {
        resized.resize(static_cast<size_t>(targetWidth) * targetHeight * 4);
        resizeImage(rgba, width, height, resized.data(), targetWidth, targetHeight, 4);
        source = resized.data();
        w = targetWidth;
        h = targetHeight;
    }
    std::string png;
    stbi_flip_vertically_on_write(flip ? 1 : 0);
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), size); },
        &png, w, h, 4, source, w * 4);
    stbi_flip_vertically_on_write(0);
    std::string url = "data:image/png;base64,";
    url += base64Encode(png);
    return url;
}

std::string dataUrlBytes(std::string_view url) {
    std::optional<foundation::DataUrl> data = foundation::readDataUrl(url);
    return data ? std::move(data->body) : std::string();
}

void saveImageToPhotosAlbum(const std::string& name, const std::string& dataUrl) {
    const std::string bytes = dataUrlBytes(dataUrl);
    if (bytes.empty()) return;
    PlatformFiles::saveImageToPhotosAlbum(name, bytes.data(), bytes.size());
}

int jpegQualityFor(float quality) {
    if (!(quality > 0.0f) || quality > 1.0f) return 90;
    int q = static_cast<int>(std::lround(quality * 100.0f));
    return q < 1 ? 1 : q;
}

bool writeImageFile(const std::string& path, const std::uint8_t* pixels, int width, int height, bool flip,
                    int targetWidth, int targetHeight, int components, float quality, bool jpeg) {
    // Sizes come from scripts: a picture of no pixels, or a larger one than exports take,
    // is not written.
    if (!pixels || !exportSizeFits(width, height) || !exportSizeFits(targetWidth, targetHeight)) return false;
    std::vector<std::uint8_t> resized;
    const std::uint8_t* source = pixels;
    if (targetWidth != width || targetHeight != height) {
        resized.resize(static_cast<size_t>(targetWidth) * targetHeight * components);
        resizeImage(pixels, width, height, resized.data(), targetWidth, targetHeight, components);
        source = resized.data();
    }
    stbi_flip_vertically_on_write(flip ? 1 : 0);
    int ok = jpeg ? stbi_write_jpg(path.c_str(), targetWidth, targetHeight, components, source, jpegQualityFor(quality))
                  : stbi_write_png(path.c_str(), targetWidth, targetHeight, components, source, targetWidth * components);
    stbi_flip_vertically_on_write(0);
    return ok != 0;
}

}  // namespace nimbo
