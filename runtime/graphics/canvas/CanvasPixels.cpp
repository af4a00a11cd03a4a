// Pixels in and out of a canvas: reading rectangles, exports as a PNG data URL or an image
// file, and copies into the WebGL texture bound on the on-screen context. The canvas keeps
// premultiplied colour; what leaves it as image data or a file is straight RGBA. (Drawing
// pixels into the canvas, nativePutImageData, queues an image command beside
// nativeDrawImage.)
#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/PixelRect.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLObject.h"
#include "runtime/services/files/FileSystem.h"

namespace nimbo {

namespace {

// Bytes of an RGBA block, or 0 for an empty or absurd size.
std::size_t rgbaBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    unsigned long long bytes = 4ull * static_cast<unsigned>(width) * static_cast<unsigned>(height);
    if (bytes > (1ull << 31)) return 0;
    return static_cast<std::size_t>(bytes);
}

}  // namespace

bool CanvasRenderingContext2D::readsScreen() const { return onScreen_ && glContext_ && glContext_->isMain(); }

void CanvasRenderingContext2D::drawFrameSoFar() {
    if (!readsScreen()) return;
    const bool held = screenHoldsFrame_, drew = frameOpen_;
    flushOnScreen();
    screenHoldsFrame_ = held || drew;
}

GLContextOwner::Rect CanvasRenderingContext2D::mapToScreen(int x, int y, int w, int h) const {
    CanvasLayout::DrawableRect r = CanvasLayout::mapToDrawable(x, y, w, h);
    return {r.x, r.y, r.width, r.height};
}

void CanvasRenderingContext2D::readPixels(int x, int y, int w, int h, std::uint8_t* out) {
    if (!out || !ensureContext()) return;
    drawFrameSoFar();
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
    if (!readsScreen()) {
        // Rows top first, whatever the WebGL unpack flip says: this is image data, not a
        // texture for WebGL.
        renderSnapshot();
        if (!glApi().glIsTexture(snapshotTexture_)) return;
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
        // Canvases sharing this context attach their own snapshots: attach ours again.
        GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, snapshotTexture_, 0);
        if (glApi().glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return;
    }
    glApi().glFlush();
    // Only what lies on the screen or the picture is read; the rest of `out` stays.
    const int surfaceWidth = readsScreen() ? surfaceSide(CanvasLayout::drawableWidth()) : width_;
    const int surfaceHeight = readsScreen() ? surfaceSide(CanvasLayout::drawableHeight()) : height_;
    readPixelsClipped(x, y, w, h, surfaceWidth, surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, 4,
                      static_cast<std::size_t>(std::max(w, 0)) * 4, out);
}

bool CanvasRenderingContext2D::readRegion(int x, int y, int w, int h, std::uint8_t* out) {
    if (!out || rgbaBytes(w, h) == 0 || !ensureContext()) return false;
    if (!readsScreen()) {
        readPixels(x, y, w, h, out);
        return true;
    }
    // The part of the rectangle on the canvas; the rest of `out` stays as it is.
    const PixelRect part = PixelRect::clip(x, y, w, h, width_, height_);
    if (part.empty()) return true;
    // The screen's rows run bottom up: read the rows that hold those canvas rows, top row
    // first as image data has it.
    Rect r = mapToScreen(part.x, rowFromBottom(height_, part.y, part.height), part.width, part.height);
    std::size_t size = rgbaBytes(r.width, r.height);
    if (size == 0) return false;
    std::vector<std::uint8_t> pixels(size);
    readPixels(r.x, r.y, r.width, r.height, pixels.data());
    flipRows(pixels.data(), r.width, r.height, 4);
    std::vector<std::uint8_t> scaled;
    const std::uint8_t* block = pixels.data();
    if (r.width != part.width || r.height != part.height) {
        scaled.resize(rgbaBytes(part.width, part.height));
        resizeImage(pixels.data(), r.width, r.height, scaled.data(), part.width, part.height, 4);
        block = scaled.data();
    }
    part.place(block, static_cast<std::size_t>(part.width) * 4, out, static_cast<std::size_t>(w) * 4, 4);
    return true;
}

void CanvasRenderingContext2D::nativeGetImageData(int x, int y, int w, int h, std::uint8_t* out) {
    if (readRegion(x, y, w, h, out)) unpremultiplyAlpha(out, rgbaBytes(w, h));
}

std::string CanvasRenderingContext2D::toDataURL() {
    // A canvas of no pixels (0 wide or high; its picture here is 1 pixel on that side)
    // exports none, as on the web.
    if (hasNoPixels_[0] || hasNoPixels_[1]) return "data:,";
    if (!ensureContext()) return {};
    int x = 0, y = 0, w = width_, h = height_;
    const bool screen = readsScreen();
    if (screen) {
        // The canvas's picture where the screen shows it.
        const Rect shown = mapToScreen(0, 0, w, h);
        x = shown.x, y = shown.y, w = shown.width, h = shown.height;
    }
    if (!exportSizeFits(w, h)) return "data:,";
    std::size_t size = rgbaBytes(w, h);
    std::vector<std::uint8_t> pixels(size);
    readPixels(x, y, w, h, pixels.data());
    unpremultiplyAlpha(pixels.data(), size);
    // A picture of the canvas size already is not resampled.
    const bool resize = w != width_ || h != height_;
    return encodePngDataUrl(pixels.data(), w, h, screen, resize ? width_ : 0, resize ? height_ : 0);
}

std::string CanvasRenderingContext2D::toTempFilePathSync(int x, int y, int width, int height, int destWidth,
                                                         int destHeight, bool jpeg, float quality) {
    if (!ensureContext()) return {};
    if (destWidth <= 0) destWidth = width;
    if (destHeight <= 0) destHeight = height;
    if (!exportSizeFits(destWidth, destHeight)) return {};
    std::string diskPath, gamePath;
    FileSystem::makeTempFilePath(&diskPath, &gamePath, jpeg ? ".jpg" : ".png");
    const bool screen = readsScreen();
    if (screen) {
        Rect r = mapToScreen(x, rowFromBottom(height_, y, height), width, height);
        x = r.x, y = r.y, width = r.width, height = r.height;
    }
    if (!exportSizeFits(width, height)) return {};
    std::size_t size = rgbaBytes(width, height);
    std::vector<std::uint8_t> pixels(size);
    readPixels(x, y, width, height, pixels.data());
    unpremultiplyAlpha(pixels.data(), size);
    PlatformFiles::createParentDirectories(diskPath);
    if (!writeImageFile(diskPath, pixels.data(), width, height, screen, destWidth, destHeight, 4, quality, jpeg))
        return {};
    return gamePath;
}

void CanvasRenderingContext2D::copyTexImage2DToCurrentTexture(int, int, int) {
    GLContext* main = WebGLHost::mainContext();
    if (!main) return;
    main->makeCurrent();
    // The texture the script bound on the active unit (not the one any unit bound last).
    const WebGLTexture* texture = WebGLTexture::boundOn(*main->stateCache(), GL_TEXTURE_2D);
    const GLuint destination = texture ? texture->name() : 0;
    if (!destination || !ensureContext()) return;
    renderToTexture(destination);
    WebGLTexture::canvasImageDrawn(*main->stateCache(), destination, width_, height_);
}

void CanvasRenderingContext2D::copyTexSubImage2DToCurrentTexture(int target, int level, int xOffset, int yOffset) {
    GLContext* main = WebGLHost::mainContext();
    if (!main) return;
    main->makeCurrent();
    const WebGLTexture* texture = WebGLTexture::boundOn(*main->stateCache(), GL_TEXTURE_2D);
    const GLuint destination = texture ? texture->name() : 0;
    // The canvas lands inside the texture image, or nothing is copied.
    const WebGLTexture::Level* image = texture ? texture->level(GL_TEXTURE_2D, level) : nullptr;
    const PixelRect inside =
        image ? PixelRect::clip(xOffset, yOffset, width_, height_, image->width, image->height) : PixelRect{};
    if (!destination || static_cast<GLenum>(target) != GL_TEXTURE_2D || inside.width != width_ ||
        inside.height != height_) {
        return;
    }
    copyPictureInto(destination, static_cast<GLenum>(target), level, xOffset, yOffset, unpackFlipY());
}

void CanvasRenderingContext2D::readPicture(std::vector<std::uint8_t>& rgba) {
    rgba.assign(rgbaBytes(width_, height_), 0);
    if (!rgba.empty()) readRegion(0, 0, width_, height_, rgba.data());
}

std::vector<std::uint8_t> CanvasRenderingContext2D::screenPicture(bool flipY) {
    std::vector<std::uint8_t> rgba;
    readPicture(rgba);
    if (flipY && !rgba.empty()) flipRows(rgba.data(), width_, height_, 4);
    return rgba;
}

void CanvasRenderingContext2D::drawPictureInto(GLuint texture, bool flipY) {
    if (!texture || !ensureContext()) return;
    if (readsScreen()) {
        // The picture the screen shows (with the frame's drawing so far), read back.
        std::vector<std::uint8_t> rgba = screenPicture(flipY);
        if (rgba.empty()) return;
        allocateTexture(texture);
        GLCalls::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return;
    }
    renderSnapshot();
    if (texture != snapshotTexture_) blitSnapshot(texture, flipY);
}

bool CanvasRenderingContext2D::copyPictureInto(GLuint destination, GLenum target, int level, int xOffset, int yOffset,
                                               bool flipY) {
    if (!destination || !ensureContext()) return false;
    const GLenum bindTarget = target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    if (readsScreen()) {
        // The picture the screen shows, read back at the canvas size.
        std::vector<std::uint8_t> rgba = screenPicture(flipY);
        if (rgba.empty()) return false;
        GLCalls::glBindTexture(bindTarget, destination);
        GLCalls::glTexSubImage2D(target, level, xOffset, yOffset, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                                 rgba.data());
        return true;
    }
    // The pixels to copy from: a texture of the canvas's picture (turned upside down when
    // asked).
    GLuint source = snapshotTexture_, turned = 0;
    renderSnapshot();
    if (flipY) {
        turned = source = GLCalls::glGenTextures();
        blitSnapshot(turned, true);
    }
    bool copied = false;
    if (glApi().glIsTexture(source)) {
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
        GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
        if (glApi().glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            GLCalls::glBindTexture(bindTarget, destination);
            GLCalls::glCopyTexSubImage2D(target, level, xOffset, yOffset, 0, 0, width_, height_);
            copied = true;
        }
    }
    if (turned) GLCalls::glDeleteTextures(turned);
    return copied;
}

}  // namespace nimbo
