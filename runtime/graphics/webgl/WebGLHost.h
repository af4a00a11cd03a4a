#pragma once
// What the WebGL objects need of the runtime around them: the runtime's on-screen GL
// context, the runtime mode, and the image cache's side of textures (registration, the
// bound texture, drawElements and uploads from images).
//
// The runtime object sets these when it makes its GL context and its image cache and
// clears them when it ends; tests set them directly. Main thread only.
#include <cstdint>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class GLContext;
class Image;
class WebGLTexture;

// The image cache's hooks into the WebGL texture operations. Without an installed cache
// textures are not tracked, drawElements draws directly, and image uploads see no image.
class WebGLTextureCache {
public:
    virtual ~WebGLTextureCache() = default;
    // createTexture registers every new texture; deleteTexture and the destruction of a
    // texture that still has a GL name forget it.
    virtual void addTexture(WebGLTexture* texture) = 0;
    virtual void removeTexture(WebGLTexture* texture) = 0;
    // bindTexture, for every target, also with none.
    virtual void setBoundTexture(WebGLTexture* texture) = 0;
    // Marks the bound texture used (queuing it for a reload when it was shrunk), draws
    // through the counting glDrawElements wrapper.
    virtual void drawElements(GLenum mode, GLsizei count, GLenum type, GLintptr offset) = 0;
    // Whether the image finished loading.
    virtual bool imageLoaded(Image* image) = 0;
    // Decodes the image, uploads it into the bound texture and records the upload there.
    virtual void texImage2D(GLenum target, GLint level, GLenum internalformat, GLenum type, Image* image,
                            bool premultiply, bool flip) = 0;
    // The image's pixels in the GL type with `components` per pixel, premultiplied and
    // flipped as asked (free with freeImageData), with their size; null when the image
    // holds nothing or does not decode.
    virtual std::uint8_t* decodeImage(Image* image, GLenum type, int components, bool premultiply, bool flip,
                                      int* width, int* height) = 0;
};

struct WebGLHost {
    // The runtime's on-screen (main) GL context, or none.
    static GLContext* mainContext();
    static void setMainContext(GLContext* context);
    // The runtime mode: 0 a web game, 1 a mini-game without a page, 2 a mini-game page.
    static int runtimeMode();
    static void setRuntimeMode(int mode);
    // The runtime's image cache, or none.
    static WebGLTextureCache* textureCache();
    static void setTextureCache(WebGLTextureCache* cache);
};

}  // namespace nimbo
