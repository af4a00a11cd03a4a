#include "runtime/graphics/image/ImageCache.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCodec.h"

namespace nimbo {
namespace {
// A restore pass stops after the shrink or reload that takes it past this budget.
constexpr double kPassBudgetSeconds = 0.015;
// The one-texel content: the first bytes of an all-zero block (a transparent black texel).
const std::uint8_t kZeroTexel[16] = {};
}  // namespace

ImageCache::ImageCache(GLContext* mainContext)
    : mainContext_(mainContext), lastPassTime_(foundation::Clock::current().now()) {}

void ImageCache::addTexture(CachedTexture* texture) { textures_.push_back(texture); }

void ImageCache::removeTexture(CachedTexture* texture) {
    auto it = std::find(textures_.begin(), textures_.end(), texture);
    if (it != textures_.end()) textures_.erase(it);
    dequeue(texture);
    if (boundTexture_ == texture) boundTexture_ = nullptr;
}

void ImageCache::queue(CachedTexture* texture) {
    if (texture->cacheEntry.queued) return;
    pending_.push_back(texture);
    texture->cacheEntry.queued = true;
}

void ImageCache::dequeue(CachedTexture* texture) {
    auto pending = std::find(pending_.begin(), pending_.end(), texture);
    if (pending != pending_.end()) pending_.erase(pending);
    texture->cacheEntry.queued = false;
}

void ImageCache::uploadTexImage(GLContext* context, unsigned target, int level, int internalFormat, int width,
                                int height, int border, unsigned format, unsigned type, const void* pixels) {
    if (context) context->makeCurrent();
    int limit = context ? context->maxTextureSize() : 0;
    if (limit > 0 && (width > limit || height > limit))
        Log::print(Log::Warning, "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width,
                   height, limit);
    GLStateCache* cache = context ? context->stateCache() : GLStateCache::current;
    GLint alignment = cache ? cache->unpackAlignment : 4;
    // Rows of 8-bit RGBA fit an alignment up to 4 (at 8 a row of an odd width would be read
    // 4 bytes long, past the pixels at the end); other texels are tight rows.
    if ((format == GL_RGBA && type == GL_UNSIGNED_BYTE && alignment <= 4) || alignment == 1) {
        glApi().glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
        return;
    }
    // Tightly packed rows: align to 1 for the upload, then give GL back the cached value.
    glApi().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glApi().glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    glApi().glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void ImageCache::uploadOneTexel(CachedTexture* texture) {
    const ImageCacheEntry& e = texture->cacheEntry;
    glApi().glTexImage2D(GL_TEXTURE_2D, 0, e.internalFormat, 1, 1, 0, e.internalFormat, e.type, kZeroTexel);
}

void ImageCache::uploadDecoded(unsigned target, int level, int internalFormat, unsigned type, const Image& image,
                               const std::uint8_t* pixels, int width, int height) {
    // The pixels have the size of the picture decoded now, which differs from the size read
    // at load time when the file was replaced since: the GL reads exactly what was decoded.
    // Without pixels the texture gets the loaded size and no content.
    if (!pixels) width = image.width(), height = image.height();
    boundTexture_->cacheEntry.width = width;
    boundTexture_->cacheEntry.height = height;
    // Into the texture bound in the context that asked (an off-screen WebGL context has
    // bindings of its own).
    uploadTexImage(GLContext::current ? GLContext::current : mainContext_, target, level, internalFormat,
                   width, height, 0, static_cast<unsigned>(internalFormat), type, pixels);
}

void ImageCache::texImage2D(unsigned target, int level, int internalFormat, unsigned type, const Image& image,
                            bool premultiply, bool flip) {
    CachedTexture* texture = boundTexture_;
    if (!texture) return;  // no texture bound: nothing to upload into
    ImageCacheEntry& e = texture->cacheEntry;
    // A file rebuilds level 0 of a 2D texture. An upload anywhere else leaves level 0 as it
    // is: a shrunk one is whole first, and the texture is then no longer rebuilt.
    const bool wholeTexture = target == GL_TEXTURE_2D && level == 0;
    if (!wholeTexture) makeWhole(texture);
    dequeue(texture);
    e.target = target;
    e.level = level;
    e.internalFormat = internalFormat;
    e.width = image.width();
    e.height = image.height();
    e.type = type;
    e.premultiplyAlpha = premultiply;
    e.flipY = flip;
    e.used = e.evicted = e.shrunk = false;
    e.sourcePath.clear();
    e.restorable = false;
    const auto format = static_cast<unsigned>(internalFormat);
    int w = 0, h = 0;
    std::uint8_t* pixels = nullptr;
    if (image.kind() == Image::FromPath) {
        pixels = decodeTexelsFromFile(image.path(), &w, &h, format, type, premultiply, flip);
        uploadDecoded(target, level, internalFormat, type, image, pixels, w, h);
        if (wholeTexture) {
            e.sourcePath = image.path();
            e.restorable = !e.sourcePath.empty();
            if (glApi().glGetError() == GL_OUT_OF_MEMORY) {
                uploadOneTexel(texture);
                e.used = true;
                e.shrunk = true;
            }
        }
    } else if (image.kind() == Image::FromBytes) {
        const ByteBuffer& bytes = image.encodedData();
        pixels = decodeTexels(bytes.data(), bytes.size(), &w, &h, format, type, premultiply, flip);
        uploadDecoded(target, level, internalFormat, type, image, pixels, w, h);
    }
    freeImageData(pixels);
}

void ImageCache::drawArrays(unsigned mode, int first, int count) {
    prepareDraw();
    GLCalls::glDrawArrays(mode, first, count);
}

void ImageCache::drawElements(unsigned mode, int count, unsigned type, long offset) {
    prepareDraw();
    GLCalls::glDrawElements(mode, count, type, reinterpret_cast<const void*>(offset));
}

void ImageCache::prepareDraw() {
    auto use = [this](CachedTexture* texture) {
        if (!texture) return;
        makeWhole(texture);
        texture->cacheEntry.used = true;
    };
    use(boundTexture_);
    if (const GLStateCache* state = GLStateCache::current) {
        for (const TextureUnitRecord& unit : state->textureUnits) {
            if (ScriptObject* bound = unit.textures[TextureUnitRecord::Texture2D])
                use(dynamic_cast<CachedTexture*>(bound));
        }
    }
}

void ImageCache::makeWhole(CachedTexture* texture) {
    if (!texture) return;
    ImageCacheEntry& e = texture->cacheEntry;
    e.evicted = false;  // needed now: not shrunk by the next pass
    if (!e.shrunk) return;
    GLContext* context = GLContext::current ? GLContext::current : mainContext_;
    // A file that cannot be reloaded now is tried again by the next pass.
    if (reload(texture, context)) dequeue(texture);
    else queue(texture);
    rebindTexture2D(context);
}

void ImageCache::contentWritten(CachedTexture* texture) {
    if (!texture) return;
    makeWhole(texture);
    dequeue(texture);
    ImageCacheEntry& e = texture->cacheEntry;
    e.sourcePath.clear();
    e.restorable = false;
    e.shrunk = false;
}

void ImageCache::setLowMemory(bool low) {
    if (low == lowMemory_) return;
    lowMemory_ = low;
    if (!low) return;
    evict();
    restore();
}

void ImageCache::evict() {
    for (CachedTexture* texture : textures_) {
        ImageCacheEntry& e = texture->cacheEntry;
        if (!e.restorable) continue;
        if (!e.evicted && !e.used) {
            e.evicted = true;
            queue(texture);
        } else if (e.shrunk && e.used) {
            queue(texture);
        }
    }
}

void ImageCache::restore() {
    auto& clock = foundation::Clock::current();
    if (pending_.empty()) {
        lastPassTime_ = clock.now();
        return;
    }
    // The pass binds, fills and rebinds in the main context: whichever context drew last
    // keeps the bindings its rendering context recorded.
    if (mainContext_) mainContext_->makeCurrent();
    while (!pending_.empty()) {
        CachedTexture* texture = pending_.front();
        ImageCacheEntry& e = texture->cacheEntry;
        pending_.pop_front();
        e.queued = false;
        if (e.evicted == e.shrunk) continue;
        if (e.evicted) {
            GLCalls::glBindTexture(GL_TEXTURE_2D, texture->textureName());
            uploadOneTexel(texture);
            e.shrunk = true;
        } else {
            reload(texture, mainContext_);
        }
        if (clock.now() - lastPassTime_ > kPassBudgetSeconds) break;
    }
    rebindTexture2D(mainContext_);
    lastPassTime_ = clock.now();
}

bool ImageCache::reload(CachedTexture* texture, GLContext* context) {
    ImageCacheEntry& e = texture->cacheEntry;
    int w = 0, h = 0;
    std::uint8_t* pixels = decodeTexelsFromFile(e.sourcePath, &w, &h, static_cast<unsigned>(e.internalFormat), e.type,
                                                e.premultiplyAlpha, e.flipY);
    if (!pixels) return false;  // the texel stays
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture->textureName());
    uploadTexImage(context, GL_TEXTURE_2D, e.level, e.internalFormat, w, h, 0, static_cast<unsigned>(e.internalFormat),
                   e.type, pixels);
    freeImageData(pixels);
    if (glApi().glGetError() == GL_OUT_OF_MEMORY) {
        Log::print(Log::Warning, "restore  still out of memory %s", e.sourcePath.c_str());
        uploadOneTexel(texture);
        e.evicted = false;
        e.shrunk = true;
        return false;
    }
    e.shrunk = false;
    return true;
}

// Gives WebGL its own GL_TEXTURE_2D binding back.
void ImageCache::rebindTexture2D(GLContext* context) {
    GLStateCache* cache = context ? context->stateCache() : nullptr;
    if (!cache) return;
    auto* bound = dynamic_cast<CachedTexture*>(cache->boundTexture(cache->activeTexture, GL_TEXTURE_2D));
    GLCalls::glBindTexture(GL_TEXTURE_2D, bound ? bound->textureName() : 0);
}

}  // namespace nimbo
