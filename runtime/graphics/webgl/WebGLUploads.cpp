// The WebGL calls that move data: shader sources, buffer data, renderbuffer storage, and the
// read-back of pixels into arrays, data URLs and temporary files (texture images are in
// WebGLTextures.cpp).
//
// Arrays come from the script: every upload checks that the array holds at least what the
// GL will read, and every read-back that it holds what the GL will write.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/PixelRect.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"
#include "runtime/graphics/webgl/WebGLValidation.h"
#include "runtime/services/files/FileSystem.h"

namespace nimbo {

namespace {

constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepthComponent24 = 0x81A6;
constexpr GLenum kHalfFloat = 0x8D61;  // HALF_FLOAT_OES
// The largest buffer a script may ask for (256 MiB): larger ones give OUT_OF_MEMORY, as a
// GL would; index buffers keep a copy of their data for the draw checks.
constexpr GLsizeiptr kMaxBufferSize = GLsizeiptr{1} << 28;

bool isPacked16(GLenum type) {
    return type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_5_6_5;
}

// Bytes per component of a read-back type: the elements of the array it reads into.
int readBytesPerComponent(GLenum type) {
    if (isPacked16(type) || type == kHalfFloat) return 2;
    if (type == GL_FLOAT) return 4;
    return 1;
}

// Bytes of an RGBA read-back of the drawing buffer or a part of it, or 0 when it is empty or
// larger than exports take.
std::size_t readBufferSize(GLsizei width, GLsizei height) {
    if (!exportSizeFits(width, height)) return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

void WebGLRenderingContextBase::shaderSource(WebGLShader* shader, const std::string& source) {
    if (!shader || !ensureCurrent()) return;
    shader->setSource(source);
    // The GL keeps the text; its compiler sees it only when compileShader's checks pass.
    const GLchar* text = source.c_str();
    GLint length = static_cast<GLint>(source.size());
    glApi().glShaderSource(shader->name(), 1, &text, &length);
    shader->setGLHasSource(true);
}

WebGLBuffer* WebGLRenderingContextBase::bufferFor(GLenum target, GLenum usage) {
    if (refused(webgl1::accepts(webgl1::Enums::BufferTarget, target) ? GL_NO_ERROR : GL_INVALID_ENUM)) return nullptr;
    if (usage != 0 &&
        refused(webgl1::accepts(webgl1::Enums::BufferUsage, usage) ? GL_NO_ERROR : GL_INVALID_ENUM)) {
        return nullptr;
    }
    WebGLBuffer* buffer = target == GL_ARRAY_BUFFER ? arrayBuffer_.get() : elementArrayBuffer_.get();
    if (refused(buffer && buffer->name() != 0 ? GL_NO_ERROR : GL_INVALID_OPERATION)) return nullptr;
    return buffer;
}

void WebGLRenderingContextBase::bufferData(GLenum target, GLsizeiptr size, GLenum usage) {
    if (!ensureCurrent()) return;
    WebGLBuffer* buffer = bufferFor(target, usage);
    if (!buffer || refused(size < 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return;
    if (refused(size > kMaxBufferSize ? GL_OUT_OF_MEMORY : GL_NO_ERROR)) return;
    // The bound buffer of the GL is the one the script bound through this context.
    GLCalls::glBindBuffer(target, buffer->name());
    GLCalls::glBufferData(target, size, nullptr, usage);
    // A buffer the page drops goes with the next collection once such storage mounts up.
    reportMemoryCost(buffer->storeData(size, nullptr));
}

void WebGLRenderingContextBase::bufferData(GLenum target, const WebGLArray& data, GLenum usage) {
    if (!ensureCurrent()) return;
    WebGLBuffer* buffer = bufferFor(target, usage);
    if (!buffer) return;
    if (refused(data.byteLength > static_cast<std::size_t>(kMaxBufferSize) ? GL_OUT_OF_MEMORY : GL_NO_ERROR)) return;
    GLCalls::glBindBuffer(target, buffer->name());
    GLCalls::glBufferData(target, static_cast<GLsizeiptr>(data.byteLength), data.data, usage);
    reportMemoryCost(buffer->storeData(static_cast<std::int64_t>(data.byteLength), data.data));
}

void WebGLRenderingContextBase::bufferSubData(GLenum target, GLintptr offset, const WebGLArray& data) {
    if (!ensureCurrent()) return;
    WebGLBuffer* buffer = bufferFor(target, 0);
    if (!buffer) return;
    if (refused(offset < 0 || static_cast<std::uint64_t>(offset) + data.byteLength >
                                  static_cast<std::uint64_t>(buffer->byteSize())
                    ? GL_INVALID_VALUE
                    : GL_NO_ERROR)) {
        return;
    }
    if (data.byteLength == 0) return;
    GLCalls::glBindBuffer(target, buffer->name());
    glApi().glBufferSubData(target, offset, static_cast<GLsizeiptr>(data.byteLength), data.data);
    buffer->storeSubData(offset, data.data, data.byteLength);
}

void WebGLRenderingContextBase::renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width,
                                                    GLsizei height) {
    if (refused(target != GL_RENDERBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR) ||
        refused(webgl1::accepts(webgl1::Enums::RenderbufferFormat, internalformat) ? GL_NO_ERROR : GL_INVALID_ENUM)) {
        return;
    }
    if (!ensureCurrent()) return;
    if (refused(width < 0 || height < 0 || width > maxRenderbufferSize_ || height > maxRenderbufferSize_
                    ? GL_INVALID_VALUE
                    : GL_NO_ERROR) ||
        refused(renderbuffer_ && renderbuffer_->name() != 0 ? GL_NO_ERROR : GL_INVALID_OPERATION)) {
        return;
    }
    // The storage goes to the renderbuffer the script bound, whatever the GL has bound now.
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_->name());
    reportMemoryCost(renderbuffer_->setStorage(internalformat, width, height));
    switch (internalformat) {
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_RGB565:
        case GL_DEPTH_COMPONENT16:
        case kDepthComponent24:
        case GL_STENCIL_INDEX8:
            GLCalls::glRenderbufferStorage(target, internalformat, width, height);
            return;
        case kDepthStencil:
            if (extensionSupport().hasGLExtension("GL_OES_packed_depth_stencil")) {
                GLCalls::glRenderbufferStorage(target, kDepth24Stencil8, width, height);
            }
            return;
        default:
            return;
    }
}

void WebGLRenderingContextBase::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                           GLenum type, const WebGLArray& pixels) {
    if (!ensureCurrent()) return;
    // The framebuffer read, and its read pair, which the GL is asked only of a complete
    // framebuffer (it answers an incomplete one with an error of its own).
    GLsizei surfaceWidth = 0, surfaceHeight = 0;
    const GLenum surfaceError = readSurface(surfaceWidth, surfaceHeight);
    GLint implementationFormat = 0;
    GLint implementationType = 0;
    if (surfaceError == GL_NO_ERROR) {
        glApi().glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &implementationFormat);
        glApi().glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &implementationType);
    }
    const GLenum pairError = webgl1::checkReadFormat(format, type, static_cast<GLenum>(implementationFormat),
                                                     static_cast<GLenum>(implementationType));
    // In the web's order: the enums (the GL's own pair aside), the array's kind, the
    // framebuffer, then the pair.
    if (pairError != GL_NO_ERROR && refused(webgl1::checkReadEnums(format, type))) return;
    // The array's kind follows the type: bytes or 16-bit words.
    const std::uint8_t kind = type == GL_UNSIGNED_BYTE ? TypedArrayView::Uint8 : TypedArrayView::Uint16;
    if (refused(pixels.kind != kind || !pixels.data ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    if (refused(surfaceError) || refused(pairError)) return;
    if (refused(width < 0 || height < 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return;
    // What the GL writes, rows padded to the pack alignment, must fit in the array.
    std::uint64_t needed = 0;
    if (refused(!webgl1::imageByteSize(width, height, webgl1::bytesPerPixel(format, type),
                                       GLStateCache::current->packAlignment, &needed) ||
                        needed > pixels.byteLength
                    ? GL_INVALID_OPERATION
                    : GL_NO_ERROR)) {
        return;
    }
    if (needed == 0) return;
    glApi().glFlush();
    const int pixelBytes = webgl1::bytesPerPixel(format, type);
    const std::size_t alignment = static_cast<std::size_t>(std::max(GLStateCache::current->packAlignment, 1));
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelBytes) + alignment - 1) / alignment * alignment;
    auto* out = static_cast<std::uint8_t*>(const_cast<void*>(pixels.data));
    if (mapsToScreen() && format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        readScreenPixels(x, y, width, height, rowBytes, out);
    } else {
        // Pixels outside the framebuffer are left as they are.
        readPixelsClipped(x, y, width, height, surfaceWidth, surfaceHeight, format, type, pixelBytes, rowBytes, out);
    }
    if (!framebuffer_ && format == GL_RGBA && type == GL_UNSIGNED_BYTE) opaqueRows(out, width, height, rowBytes);
}

void WebGLRenderingContextBase::opaqueRows(std::uint8_t* rows, GLsizei width, GLsizei height,
                                           std::size_t rowBytes) const {
    if (alpha_) return;
    for (GLsizei y = 0; y < height; ++y) {
        std::uint8_t* row = rows + rowBytes * static_cast<std::size_t>(y);
        for (GLsizei x = 0; x < width; ++x) row[4 * static_cast<std::size_t>(x) + 3] = 255;
    }
}

void WebGLRenderingContextBase::readPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, std::nullptr_t) {
    if (ensureCurrent()) recordError(GL_INVALID_VALUE);
}

GLenum WebGLRenderingContextBase::readSurface(GLsizei& width, GLsizei& height) {
    if (framebuffer_) {
        ReadSource source;
        if (GLenum error = readFramebuffer(source); error != GL_NO_ERROR) return error;
        width = source.width;
        height = source.height;
    } else if (mapsToScreen()) {
        // The on-screen drawing buffer is the screen, read in its own pixels.
        width = surfaceSide(CanvasLayout::drawableWidth());
        height = surfaceSide(CanvasLayout::drawableHeight());
    } else {
        width = width_;
        height = height_;
    }
    return GL_NO_ERROR;
}

void WebGLRenderingContextBase::readScreenPixels(GLint x, GLint y, GLsizei width, GLsizei height,
                                                 std::size_t rowBytes, std::uint8_t* out) {
    // The on-screen context draws its canvas scaled onto the screen: each canvas pixel is
    // read at the middle of the screen pixels it covers. Pixels outside the drawing buffer
    // are left as they are.
    const GLint x0 = std::max(x, 0), y0 = std::max(y, 0);
    const GLint x1 = static_cast<GLint>(std::min<std::int64_t>(static_cast<std::int64_t>(x) + width, width_));
    const GLint y1 = static_cast<GLint>(std::min<std::int64_t>(static_cast<std::int64_t>(y) + height, height_));
    if (x0 >= x1 || y0 >= y1) return;
    const Rect screen = mapToScreen(x0, y0, x1 - x0, y1 - y0);
    const GLint sw = std::max(screen.width, 1), sh = std::max(screen.height, 1);
    // Only what lies on the screen is read: the rest of a canvas larger than the screen has
    // no pixels there.
    const PixelRect on = PixelRect::clip(screen.x, screen.y, sw, sh, surfaceSide(CanvasLayout::drawableWidth()),
                                         surfaceSide(CanvasLayout::drawableHeight()));
    if (on.width <= 0 || on.height <= 0) return;
    std::vector<std::uint8_t> read(static_cast<std::size_t>(on.width) * static_cast<std::size_t>(on.height) * 4);
    const GLint alignment = GLStateCache::current->packAlignment;
    if (alignment != 1) glApi().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLCalls::glReadPixels(on.x, on.y, on.width, on.height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    if (alignment != 1) glApi().glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    const float scaleX = static_cast<float>(sw) / static_cast<float>(x1 - x0);
    const float scaleY = static_cast<float>(sh) / static_cast<float>(y1 - y0);
    for (GLint cy = y0; cy < y1; ++cy) {
        const GLint sy = std::min(static_cast<GLint>((static_cast<float>(cy - y0) + 0.5f) * scaleY), sh - 1) +
                         screen.y - on.y;
        if (sy < 0 || sy >= on.height) continue;
        for (GLint cx = x0; cx < x1; ++cx) {
            const GLint sx = std::min(static_cast<GLint>((static_cast<float>(cx - x0) + 0.5f) * scaleX), sw - 1) +
                             screen.x - on.x;
            if (sx < 0 || sx >= on.width) continue;
            const std::uint8_t* from = &read[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(on.width) +
                                              static_cast<std::size_t>(sx)) * 4];
            std::uint8_t* to = out + static_cast<std::size_t>(cy - y) * rowBytes + static_cast<std::size_t>(cx - x) * 4;
            std::memcpy(to, from, 4);
        }
    }
}

bool WebGLRenderingContextBase::readPixelsInto(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                               GLenum type, void* buffer, std::size_t bufferBytes, int elementSize) {
    if (!buffer || !ensureCurrent()) return false;
    if (elementSize != readBytesPerComponent(type)) return false;
    const int pixelBytes = webgl1::bytesPerPixel(format, type);
    std::uint64_t tight = 0;
    if (!webgl1::imageByteSize(width, height, pixelBytes, 1, &tight) || tight == 0 || tight > bufferBytes) return false;
    GLsizei surfaceWidth = 0, surfaceHeight = 0;
    if (readSurface(surfaceWidth, surfaceHeight) != GL_NO_ERROR) return false;
    glApi().glFlush();
    // Tight rows, as the callers want them; pixels outside the framebuffer are left as they
    // are.
    readPixelsClipped(x, y, width, height, surfaceWidth, surfaceHeight, format, type, pixelBytes,
                      static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelBytes), buffer);
    if (!framebuffer_ && format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        opaqueRows(static_cast<std::uint8_t*>(buffer), width, height, static_cast<std::size_t>(width) * 4);
    }
    return true;
}

std::string WebGLRenderingContextBase::toDataURL() {
    if (!ensureCurrent()) return {};
    // A canvas of no pixels exports none, as a 2D canvas's does (its drawing buffer is 1 x 1).
    if (requestedWidth_ <= 0 || requestedHeight_ <= 0) return "data:,";
    GLint x = 0, y = 0;
    GLsizei width = width_;
    GLsizei height = height_;
    if (drawsOnScreen()) {
        // The canvas's picture where the screen shows it.
        const Rect shown = mapToScreen(0, 0, width, height);
        x = shown.x, y = shown.y, width = shown.width, height = shown.height;
    }
    std::size_t size = readBufferSize(width, height);
    if (size == 0) return "data:,";
    std::vector<std::uint8_t> pixels(size);
    readPixelsInto(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), pixels.size(), 1);
    // Scaled to the canvas size; a picture of that size already is not resampled. The rows
    // come bottom first, from the screen and from a buffer of the context's own alike: the
    // picture's top row is the last.
    bool resize = width != width_ || height != height_;
    return encodePngDataUrl(pixels.data(), width, height, true, resize ? width_ : 0, resize ? height_ : 0);
}

std::string WebGLRenderingContextBase::toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height,
                                                          GLsizei destWidth, GLsizei destHeight, bool isJpg,
                                                          float quality) {
    if (!ensureCurrent()) return {};
    std::string diskPath;
    std::string gamePath;
    FileSystem::makeTempFilePath(&diskPath, &gamePath, isJpg ? ".jpg" : ".png");
    // The caller counts y from the canvas's top; the drawing buffer's rows, on the screen or
    // in a buffer of the context's own, count from its bottom.
    y = rowFromBottom(height_, y, height);
    if (drawsOnScreen()) {
        Rect m = mapToScreen(x, y, width, height);
        x = m.x, y = m.y, width = m.width, height = m.height;
    }
    if (!exportSizeFits(destWidth, destHeight)) return {};
    std::size_t size = readBufferSize(width, height);
    if (size == 0) return {};
    std::vector<std::uint8_t> pixels(size);
    readPixelsInto(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), pixels.size(), 1);
    // Rows bottom first, wherever the drawing buffer is: the file's top row is the last.
    if (!writeImageFile(diskPath, pixels.data(), width, height, true, destWidth, destHeight, 4, quality, isJpg)) {
        return {};
    }
    return gamePath;
}

bool WebGLRenderingContextBase::readDrawingBuffer(std::vector<std::uint8_t>& pixels) {
    if (!ensureCurrent()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    pixels.assign(rowBytes * static_cast<std::size_t>(height_), 0);
    // The drawing buffer, whatever framebuffer the script has bound.
    const GLuint bound = GLStateCache::current->framebuffer;
    if (bound != defaultFramebuffer_) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    glApi().glFlush();
    if (drawsOnScreen())
        readScreenPixels(0, 0, width_, height_, rowBytes, pixels.data());
    else
        readPixelsClipped(0, 0, width_, height_, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, 4, rowBytes, pixels.data());
    if (bound != defaultFramebuffer_) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, bound);
    opaqueRows(pixels.data(), width_, height_, rowBytes);
    return true;
}

}  // namespace nimbo
