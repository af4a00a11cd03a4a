#include "runtime/graphics/image/Image.h"

#include <GLES2/gl2.h>
#include <stb_image.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "platform/foundation/AppHome.h"
#include "platform/ui/ImageLimits.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PathUtils.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {
namespace {

std::atomic<unsigned> g_imageCounter{0};
std::atomic<std::size_t> g_liveImages{0};

struct PixelFormatInfo {
    int code;
    GLenum format, internalFormat, type;
};
// Indexed by pixel-format code; 0 is "none".
constexpr PixelFormatInfo kPixelFormats[] = {{0, GL_INVALID_VALUE, GL_INVALID_VALUE, GL_INVALID_VALUE},
                                             {1, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
                                             {2, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
                                             {3, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
                                             {4, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}};

int pixelFormatForChannels(int channels) {
    switch (channels) {
        case 1: return 3;
        case 2: return 4;
        case 3: return 2;
        case 4: return 1;
        default: return 0;
    }
}

bool isInside(const std::filesystem::path& path, const std::string& root) {
    if (root.empty()) return false;
    std::error_code ec;
    auto base = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto rel = path.lexically_relative(base);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

// What a worker found; applied to the image on the main thread.
struct Image::LoadResult {
    Image* image;
    unsigned generation;
    std::string source;  // the data URL or the path
    bool ok = false;
    Header header;
    ByteBuffer bytes;
};

Image::Image() : imageId_(++g_imageCounter) {
    ++g_liveImages;
    ImageSystem::addImage(imageId_, this);
    registered_ = true;
}

Image::~Image() {
    releaseTexture();
    dispose();
    --g_liveImages;
}

int Image::textureId() const {
    if (texture_) return static_cast<int>(texture_->texture());
    return textureFailed_ ? 0 : -1;
}

void Image::setTexture(ObjectRef<CanvasTextureHolder> texture) {
    texture_ = std::move(texture);
    textureFailed_ = !texture_;
    // The picture's texture is the image's to free: the collector hears of it, so that images
    // the page dropped go once their textures mount up.
    if (texture_) reportMemoryCost(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
}

void Image::releaseTexture() {
    texture_.reset();
    textureFailed_ = false;
}

unsigned Image::lastImageId() { return g_imageCounter.load(); }
std::size_t Image::liveCount() { return g_liveImages.load(); }

unsigned Image::glFormat() const { return kPixelFormats[pixelFormat_].format; }
unsigned Image::glInternalFormat() const { return kPixelFormats[pixelFormat_].internalFormat; }
unsigned Image::glType() const { return kPixelFormats[pixelFormat_].type; }

namespace {

// Why the decoder refused the last picture it was given on this thread.
const char* decoderFailure() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown image type";
}

}  // namespace

bool Image::readHeader(const void* bytes, std::size_t length, Header* header, bool probe) {
    // Only the formats the web opens are read: the decoder's other readers never see a
    // page's bytes. A picture loads once its size is sound and within the limits and its
    // header is whole up to its pixel data, as a browser judges it before any decode: a
    // header that reads but will never decode ends in an error, not in a load.
    const char* reason = "unknown image type";
    if (isWebImageFormat(bytes, length)) {
        const std::vector<std::uint8_t> mended = jpegWithoutShortSegments(bytes, length);
        const void* read = mended.empty() ? bytes : mended.data();
        const std::size_t readLength = mended.empty() ? length : mended.size();
        if (stbi_info_from_memory(static_cast<const stbi_uc*>(read), static_cast<int>(readLength), &header->width,
                                  &header->height, &header->channels)) {
            // A BMP stored top-down declares a negative height (a negative width is no picture).
            header->height = ui::declaredHeightMagnitude(header->height);
            if (header->width <= 0 || header->height <= 0) {
                reason = "no picture size";
            } else if (!ui::imageSizeAllowed(header->width, header->height)) {
                reason = "picture too large";
            } else {
                reason = pictureHeaderFault(bytes, length);
                if (!reason) return true;
            }
        } else {
            reason = decoderFailure();
        }
    }
    *header = Header{};
    Log::print(probe ? Log::Debug : Log::Error, "%s%s", "Could not load image ", reason);
    return false;
}

bool Image::isPathAllowed(const std::string& path) {
    if (!PlatformFiles::isAbsolutePath(path)) return path.find("..") == std::string::npos;
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    return isInside(canonical, foundation::AppHome::root()) ||
           isInside(canonical, FileUtils::shared().getWorkDirectory()) ||
           isInside(canonical, PlatformFiles::bundleResourcePath());
}

void Image::startLoad(LoadResult* result, void (*work)(LoadResult*)) {
    loaded_ = false;
    result->image = this;
    result->generation = ++loadGeneration_;
    // The load keeps the image (and its script object) alive until its event is dispatched.
    ScriptObject::retain(this);
    AsyncTaskManager::postTask(
        [](void* argument) {
            auto* r = static_cast<LoadResult*>(argument);
            Image* image = r->image;
            // Only the newest load reaches the image: an older one ends without an event.
            if (r->generation == image->loadGeneration_) {
                image->dispatchLoadEvent(image->apply(*r));
            }
            delete r;
            ScriptObject::release(image);
        },
        result,
        [result, work] {
            // A load that a newer one replaced before its turn reads nothing.
            if (result->generation == result->image->loadGeneration_.load()) work(result);
        },
        // A load the runtime's stop dropped (a reload) lets go of what it read and of the
        // image: no event goes to a page that is gone.
        [](void* argument) {
            auto* r = static_cast<LoadResult*>(argument);
            Image* image = r->image;
            delete r;
            ScriptObject::release(image);
        });
}

void Image::loadByBase64(const std::string& text) {
    auto* result = new LoadResult{};
    result->source = text;
    startLoad(result, [](LoadResult* r) {
        // Only a data: URL holds a picture: any other text (an address that names one among
        // them) fails its load, which ends in error as every load does.
        if (!isDataUrl(r->source)) {
            Log::print(Log::Error, "%s%s", "Could not load image ", "no data URL");
            return;
        }
        // Read as the web reads it: the picture's kind comes from its bytes, whatever media
        // type the address names. One of no bytes (none at all, or Base64 the web refuses)
        // fails as quietly as a probe's picture (below).
        const std::string bytes = dataUrlBytes(r->source);
        if (bytes.empty()) {
            Log::print(Log::Debug, "%s%s", "Could not load image ", "data URL of no bytes");
            return;
        }
        if (!readHeader(bytes.data(), bytes.size(), &r->header, true)) return;
        if (!pngReachesImageData(bytes.data(), bytes.size())) {
            Log::print(Log::Error, "Could not load image cut-short PNG data");
            return;
        }
        r->bytes.copyFrom(bytes.data(), bytes.size());
        r->ok = !r->bytes.isNull();
    });
}

void Image::loadByPath(const std::string& path) {
    auto* result = new LoadResult{};
    result->source = path;
    startLoad(result, [](LoadResult* r) {
        // An address is no path: its load fails (the page fetches it first).
        if (isHttpUrl(r->source)) return;
        if (!isPathAllowed(r->source)) {
            Log::print(Log::Error, "Image: path outside the app's folders refused: %s", r->source.c_str());
            return;
        }
        if (!FileUtils::shared().isFileExist(r->source)) {
            Log::print(Log::Debug, "------>>>>>>>>> %s", r->source.c_str());
            return;
        }
        // The file is read once, wherever it lies (on disk, in a package, in the bundle),
        // and judged as bytes.
        ByteBuffer file = FileUtils::shared().getFileData(r->source, true);
        if (file.isNull()) {
            Log::print(Log::Error, "%s%s", "Could not load image ", "can't fopen");
            return;
        }
        if (!readHeader(file.data(), file.size(), &r->header)) return;
        // A PNG file cut short before its image data (a download that stopped) has no picture:
        // its load fails.
        if (!pngReachesImageData(file.data(), file.size())) {
            Log::print(Log::Error, "Could not load image cut-short PNG data: %s", r->source.c_str());
            return;
        }
        r->ok = true;
    });
}

bool Image::apply(const LoadResult& result) {
    // A new load replaces whatever an earlier one left, so its event goes with its picture.
    encodedData_.clear();
    path_.clear();
    hasPath_ = false;
    // The texture a canvas made of the old picture goes with it (draws recorded with it
    // keep it until they are drawn).
    releaseTexture();
    // A load that fails leaves no picture, nor the size and format of the old one.
    width_ = height_ = channels_ = pixelFormat_ = 0;
    kind_ = Empty;
    if (!result.ok || static_cast<unsigned>(result.header.channels) > 4) return false;
    width_ = result.header.width;
    height_ = result.header.height;
    channels_ = result.header.channels;
    pixelFormat_ = pixelFormatForChannels(channels_);
    if (!result.bytes.isNull()) {
        encodedData_.copyFrom(result.bytes.data(), result.bytes.size());
        kind_ = FromBytes;
        // The bytes live outside the script's heap: the collector hears of them, so that
        // images the page dropped are freed as their bytes mount up, not only when the
        // script's heap grows.
        reportMemoryCost(encodedData_.size());
    } else {
        path_ = result.source;
        hasPath_ = true;
        kind_ = FromPath;
    }
    // An image disposed and given a new picture (a page reuses its Image elements) is found
    // by its id again, as the command batch finds the images it draws.
    if (!registered_) {
        ImageSystem::addImage(imageId_, this);
        registered_ = true;
    }
    return true;
}

void Image::dispatchLoadEvent(bool success) {
    if (success) loaded_ = true;
    NativeValue result = callMethod(0, success ? "onload" : "onerror", 0, nullptr);
    NativeValue::release(result);
}

void Image::dispose() {
    encodedData_.clear();
    width_ = height_ = channels_ = isCompressed_ = pixelFormat_ = 0;
    path_.clear();
    hasPath_ = false;
    // Destruction after an explicit dispose must not report the id as unknown.
    if (registered_) ImageSystem::removeImage(imageId_, this);
    registered_ = false;
}

}  // namespace nimbo
