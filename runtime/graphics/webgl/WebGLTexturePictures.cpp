// Texture images from pictures a page holds rather than arrays of texels: 2D canvases,
// image data and canvases without a context (transparent black of their size).
//
// A picture is RGBA rows of 8-bit components, top row first, its colour premultiplied (a 2D
// canvas keeps it so) or not (image data). It reaches the texture as the unpack settings of
// the context say: premultiplied only with UNPACK_PREMULTIPLY_ALPHA_WEBGL, upside down with
// UNPACK_FLIP_Y_WEBGL, then packed into the texels of the format and type asked for (alpha
// only, luminance from red, the 16-bit types with the bits they hold), into the level of the
// target on the texture the script bound on the active unit of this context.
#include <GLES2/gl2.h>

#include <cstdlib>
#include <vector>

#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"
#include "runtime/graphics/webgl/WebGLValidation.h"

namespace nimbo {

namespace {

bool isPowerOfTwoSide(GLsizei n) { return n > 0 && (n & (n - 1)) == 0; }

// Runs an upload of tight rows with UNPACK_ALIGNMENT 1 around it.
template <class Upload>
void withTightPictureRows(Upload upload) {
    const GLint alignment = GLStateCache::current->unpackAlignment;
    if (alignment != 1) glApi().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    upload();
    if (alignment != 1) glApi().glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// A block from malloc, freed with its owner.
struct TexelBlock {
    std::uint8_t* bytes = nullptr;
    ~TexelBlock() { freeImageData(bytes); }
};

}  // namespace

GLenum WebGLRenderingContextBase::checkPictureImage(GLenum target, GLint level, GLenum internalformat, GLenum format,
                                                    GLenum type, GLsizei width, GLsizei height) {
    if (GLenum error = webgl1::checkTexImage(target, level, width, height, 0, maxTextureSize_, maxCubeMapTextureSize_))
        return error;
    // Pictures are 8-bit: no float texels from them.
    if (GLenum error = webgl1::checkFormatAndType(internalformat, format, type, false)) return error;
    if (level > 0 && (!isPowerOfTwoSide(width) || !isPowerOfTwoSide(height))) return GL_INVALID_VALUE;
    return noTextureError(target);
}

GLenum WebGLRenderingContextBase::checkPictureSubImage(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                       GLenum format, GLenum type, GLsizei width, GLsizei height) {
    if (GLenum error = webgl1::checkTexSubImage(target, level, xoffset, yoffset, width, height)) return error;
    if (GLenum error = webgl1::checkFormatAndType(format, format, type, false)) return error;
    if (GLenum error = noTextureError(target)) return error;
    return checkSubImage(target, level, xoffset, yoffset, width, height, format, type);
}

std::uint8_t* WebGLRenderingContextBase::pictureTexels(const TexturePicture& picture, GLenum format,
                                                       GLenum type) const {
    const std::size_t bytes = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
    if (bytes == 0) return nullptr;
    std::vector<std::uint8_t> rgba(bytes, 0);
    if (picture.rgba) {
        rgba.assign(picture.rgba, picture.rgba + bytes);
        if (picture.premultiplied && !unpackPremultiplyAlpha_) unpremultiplyAlpha(rgba.data(), bytes);
        if (!picture.premultiplied && unpackPremultiplyAlpha_)
            premultiplyAlpha(4, rgba.data(), picture.width, picture.height);
    }
    if (GLStateCache::current->unpackFlipY) flipRows(rgba.data(), picture.width, picture.height, 4);
    return packTexels(rgba.data(), picture.width, picture.height, format, type);
}

void WebGLRenderingContextBase::texImage2D(GLenum target, GLint level, GLenum internalformat, GLenum format,
                                           GLenum type, const TexturePicture& picture) {
    if (!ensureCurrent() ||
        refused(checkPictureImage(target, level, internalformat, format, type, picture.width, picture.height))) {
        return;
    }
    TexelBlock texels{pictureTexels(picture, format, type)};
    withTightPictureRows([&] {
        GLCalls::glTexImage2D(target, level, static_cast<GLint>(format), picture.width, picture.height, 0, format,
                              type, texels.bytes);
    });
    recordImage(target, level, picture.width, picture.height, format, type);
}

void WebGLRenderingContextBase::texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                                              GLenum type, const TexturePicture& picture) {
    if (!ensureCurrent() || refused(checkPictureSubImage(target, level, xoffset, yoffset, format, type, picture.width,
                                                         picture.height))) {
        return;
    }
    TexelBlock texels{pictureTexels(picture, format, type)};
    if (!texels.bytes) return;
    withTightPictureRows([&] {
        GLCalls::glTexSubImage2D(target, level, xoffset, yoffset, picture.width, picture.height, format, type,
                                 texels.bytes);
    });
}

// A 2D canvas keeps premultiplied 8-bit RGBA: a texture that wants exactly that at level 0 of
// a 2D target gets the picture drawn into it on the GL; every other upload reads the picture
// back and converts it.
void WebGLRenderingContextBase::texImage2D(GLenum target, GLint level, GLenum internalformat, GLenum format,
                                           GLenum type, CanvasRenderingContext2D& canvas) {
    const GLsizei width = canvas.width(), height = canvas.height();
    if (!ensureCurrent() || refused(checkPictureImage(target, level, internalformat, format, type, width, height))) {
        return;
    }
    const bool flip = GLStateCache::current->unpackFlipY;
    if (target == GL_TEXTURE_2D && level == 0 && format == GL_RGBA && type == GL_UNSIGNED_BYTE &&
        unpackPremultiplyAlpha_) {
        const GLuint name = boundTexture(target)->name();
        canvas.drawPictureInto(name, flip);
        ensureCurrent();
        // The texture records the image and takes the script's sampling parameters back.
        WebGLTexture::canvasImageDrawn(*GLStateCache::current, name, width, height);
        return;
    }
    std::vector<std::uint8_t> rgba;
    canvas.readPicture(rgba);
    ensureCurrent();
    texImage2D(target, level, internalformat, format, type, TexturePicture{rgba.data(), width, height, true});
}

void WebGLRenderingContextBase::texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                                              GLenum type, CanvasRenderingContext2D& canvas) {
    const GLsizei width = canvas.width(), height = canvas.height();
    if (!ensureCurrent() ||
        refused(checkPictureSubImage(target, level, xoffset, yoffset, format, type, width, height))) {
        return;
    }
    if (format == GL_RGBA && type == GL_UNSIGNED_BYTE && unpackPremultiplyAlpha_) {
        const GLuint name = boundTexture(target)->name();
        const bool copied =
            canvas.copyPictureInto(name, target, level, xoffset, yoffset, GLStateCache::current->unpackFlipY);
        ensureCurrent();
        // The copy bound the texture in the canvas's context; this context's bindings stay.
        if (copied) return;
    }
    std::vector<std::uint8_t> rgba;
    canvas.readPicture(rgba);
    ensureCurrent();
    texSubImage2D(target, level, xoffset, yoffset, format, type, TexturePicture{rgba.data(), width, height, true});
}

}  // namespace nimbo
