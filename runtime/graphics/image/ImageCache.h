#pragma once
// ImageCache: the memory of WebGL textures whose content came from `Image` objects. It
// uploads an image into the bound texture, remembers how to rebuild each texture from
// its image file, and under low memory shrinks textures not in use to one texel, a bounded
// amount per pass. A shrunk texture is whole again before anything draws with it or writes
// into part of it; one the script fills by other means forgets its file. Main thread only.
//
// WebGL texture objects take part by deriving from `CachedTexture`: the cache keeps its
// per-texture record there and asks for the GL name.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace nimbo {

class GLContext;
class Image;

struct ImageCacheEntry {
    unsigned target = 0;
    int internalFormat = 0;
    int level = 0;
    unsigned type = 0;
    bool flipY = false;
    bool premultiplyAlpha = false;
    int width = 0;
    int height = 0;
    bool used = false;
    bool queued = false;
    bool evicted = false;
    bool shrunk = false;
    bool restorable = false;
    std::string sourcePath;
};

class CachedTexture {
public:
    virtual ~CachedTexture() = default;
    virtual unsigned textureName() const = 0;
    ImageCacheEntry cacheEntry;
};

class ImageCache {
public:
    // `mainContext` is the runtime's on-screen GL context (uploads and restores run on it).
    explicit ImageCache(GLContext* mainContext = nullptr);

    void setMainContext(GLContext* context) { mainContext_ = context; }
    void addTexture(CachedTexture* texture);
    void setBoundTexture(CachedTexture* texture) { boundTexture_ = texture; }
    void removeTexture(CachedTexture* texture);

    // texImage2D of an image into the bound texture.
    void texImage2D(unsigned target, int level, int internalFormat, unsigned type, const Image& image,
                    bool premultiply, bool flip);
    void uploadTexImage(GLContext* context, unsigned target, int level, int internalFormat, int width, int height,
                        int border, unsigned format, unsigned type, const void* pixels);
    // The draws: every texture they may sample (bound on any unit of the current context,
    // and the last one bound) is in use, and whole before the GL draws.
    void drawArrays(unsigned mode, int first, int count);
    void drawElements(unsigned mode, int count, unsigned type, long offset);
    // The script writes into the texture otherwise than from an image file (pixels, a
    // canvas, a copy, part of it, rendering): it is whole first, and no longer rebuilt from
    // its file.
    void contentWritten(CachedTexture* texture);
    // Reloads a shrunk texture from its file now (before a mipmap is made of it, say).
    void makeWhole(CachedTexture* texture);

    // Called every frame with the platform's low-memory state.
    void setLowMemory(bool low);
    bool lowMemory() const { return lowMemory_; }

    CachedTexture* boundTexture() const { return boundTexture_; }
    const std::vector<CachedTexture*>& textures() const { return textures_; }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    // Uploads decoded pixels (or none) into the bound texture with their own size.
    void uploadDecoded(unsigned target, int level, int internalFormat, unsigned type, const Image& image,
                       const std::uint8_t* pixels, int width, int height);
    void queue(CachedTexture* texture);
    void dequeue(CachedTexture* texture);
    void prepareDraw();
    void evict();
    void restore();
    // Uploads the picture of a shrunk texture's file on `context`; false (still shrunk) when
    // the file does not decode or the GL is out of memory.
    bool reload(CachedTexture* texture, GLContext* context);
    void uploadOneTexel(CachedTexture* texture);
    // Binds GL_TEXTURE_2D of the active unit back to what the state cache of `context` holds.
    static void rebindTexture2D(GLContext* context);

    GLContext* mainContext_;
    CachedTexture* boundTexture_ = nullptr;
    std::vector<CachedTexture*> textures_;
    std::deque<CachedTexture*> pending_;
    bool lowMemory_ = false;
    double lastPassTime_;
};

}  // namespace nimbo
