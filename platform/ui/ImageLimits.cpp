#include "platform/ui/ImageLimits.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

namespace ui {

namespace {

constexpr long kDefaultMaxDimension = 16384;
constexpr long kDefaultMaxPixels = 64L * 1024 * 1024;
constexpr long kDefaultMaxAnimationFrames = 1000;
constexpr long kDefaultMaxAnimationBytes = 64L * 1024 * 1024;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

bool declaredImageSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    if (!data || size == 0) return false;
    // A PNG's header is read here: the decoder's own reader refuses sizes it cannot hold,
    // which is no answer to how large the image claims to be.
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 24 && std::memcmp(data, kPng, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        std::uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
        width = w > INT_MAX ? INT_MAX : static_cast<int>(w);
        height = h > INT_MAX ? INT_MAX : static_cast<int>(h);
        return true;
    }
    if (size > static_cast<std::size_t>(INT_MAX)) return false;
    int components = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components)) return false;
    height = declaredHeightMagnitude(height);
    return true;
}

int declaredHeightMagnitude(int height) {
    if (height >= 0) return height;
    return height == INT_MIN ? 0 : -height;
}

bool imageSizeAllowed(long width, long height) {
    auto& settings = foundation::Settings::shared();
    const long maxDimension = settings.integer("images.maxDimension", kDefaultMaxDimension);
    const long maxPixels = settings.integer("images.maxPixels", kDefaultMaxPixels);
    if (width <= 0 || height <= 0) return false;
    if (width > maxDimension || height > maxDimension) return false;
    return width <= maxPixels / height;
}

bool animationAllowed(long width, long height, long frames) {
    if (!imageSizeAllowed(width, height) || frames <= 0) return false;
    auto& settings = foundation::Settings::shared();
    const long maxFrames = settings.integer("images.maxAnimationFrames", kDefaultMaxAnimationFrames);
    const long maxBytes = settings.integer("images.maxAnimationBytes", kDefaultMaxAnimationBytes);
    if (frames > maxFrames) return false;
    // width * height fits a long once imageSizeAllowed has passed.
    const long frameBytes = width * height * 4;
    return frames <= maxBytes / frameBytes;
}

namespace {

bool allowedOrLogged(int width, int height) {
    if (imageSizeAllowed(width, height)) return true;
    foundation::logf(foundation::LogLevel::Warning, "ui", "image refused: it declares %dx%d pixels", width, height);
    return false;
}

}  // namespace

bool encodedImageAllowed(const std::uint8_t* data, std::size_t size) {
    int width = 0, height = 0;
    if (!declaredImageSize(data, size, width, height)) return true;
    return allowedOrLogged(width, height);
}

bool encodedImageFileAllowed(const char* path) {
    if (!path) return true;
    std::uint8_t head[24];
    std::size_t got = 0;
    if (FILE* file = std::fopen(path, "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    int width = 0, height = 0, components = 0;
    if (got == sizeof head && declaredImageSize(head, got, width, height)) return allowedOrLogged(width, height);
    if (stbi_info(path, &width, &height, &components))
        return allowedOrLogged(width, declaredHeightMagnitude(height));
    return true;
}

}  // namespace ui
