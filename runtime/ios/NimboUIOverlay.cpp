#include "runtime/ios/NimboUIOverlay.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/path/PathRenderer.h"

namespace nimbo {

// Textures of the images the picture shows, kept while they are shown.
struct NimboUIOverlay::Textures {
    struct Entry {
        std::weak_ptr<const ui::Image> image;
        GLuint texture = 0;
        unsigned long used = 0;
    };
    std::unordered_map<const ui::Image*, Entry> entries;
    unsigned long generation = 0;

    GLuint textureFor(const std::shared_ptr<const ui::Image>& image) {
        Entry& e = entries[image.get()];
        if (e.texture && e.image.lock() != image) {
            // Another image now lives at the same address.
            GLCalls::glDeleteTextures(e.texture);
            e.texture = 0;
        }
        e.used = generation;
        if (e.texture) return e.texture;
        e.image = image;
        const int w = image->pixelWidth(), h = image->pixelHeight();
        if (w <= 0 || h <= 0 || image->pixels().size() < static_cast<std::size_t>(w) * h * 4) return 0;
        // The path renderer blends premultiplied colour.
        std::vector<std::uint8_t> pixels(image->pixels().begin(), image->pixels().begin() + std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            unsigned a = pixels[i + 3];
            for (int k = 0; k < 3; ++k) pixels[i + k] = static_cast<std::uint8_t>((pixels[i + k] * a + 127) / 255);
        }
        e.texture = GLCalls::glGenTextures();
        GLCalls::glBindTexture(GL_TEXTURE_2D, e.texture);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return e.texture;
    }

    // Lets go of the textures of images not shown in the last picture.
    void sweep() {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.used == generation) {
                ++it;
                continue;
            }
            if (it->second.texture) GLCalls::glDeleteTextures(it->second.texture);
            it = entries.erase(it);
        }
    }

    void clear() {
        for (auto& [image, e] : entries)
            if (e.texture) GLCalls::glDeleteTextures(e.texture);
        entries.clear();
    }
};

namespace {

std::uint32_t rgba(ui::Color c) {
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}

// The toolkit's drawing operations on the path renderer, in points scaled to pixels.
class PathCanvas : public ui::Canvas {
public:
    PathCanvas(PathRenderer& path, NimboUIOverlay::Textures& textures, double scale)
        : path_(path), textures_(textures) {
        matrix_ = ui::AffineTransform::scale(scale, scale);
        path_.setTransform(float(scale), 0, 0, float(scale), 0, 0);
    }

    void save() override {
        stack_.push_back(matrix_);
        path_.save();
    }
    void restore() override {
        if (stack_.empty()) return;
        matrix_ = stack_.back();
        stack_.pop_back();
        path_.restore();
    }
    void concat(const ui::AffineTransform& t) override {
        matrix_ = t.concat(matrix_);
        path_.transform(float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty));
    }
    void clip(const ui::Rect& rect, double radius, unsigned corners) override {
        shape(rect, radius, corners);
        path_.clip();
    }
    void fill(const ui::Rect& rect, double radius, ui::Color color) override {
        path_.setFillColour(rgba(color));
        shape(rect, radius);
        path_.fill();
    }
    void stroke(const ui::Rect& rect, double radius, double width, ui::Color color) override {
        path_.setStrokeColour(rgba(color));
        path_.setStrokeWidth(float(width));
        shape(rect, radius);
        path_.stroke();
    }
    void drawImage(const std::shared_ptr<const ui::Image>& image, const ui::Rect& dest, double alpha) override {
        if (!image || dest.size.width <= 0 || dest.size.height <= 0) return;
        GLuint texture = textures_.textureFor(image);
        if (!texture) return;
        auto* command = new ImageCommand;
        command->textureName = texture;
        const double x = dest.origin.x, y = dest.origin.y, w = dest.size.width, h = dest.size.height;
        const ui::Point corners[4] = {{x, y + h}, {x, y}, {x + w, y + h}, {x + w, y}};
        for (int i = 0; i < 4; ++i) {
            ui::Point p = matrix_.apply(corners[i]);
            command->corners[i * 2] = float(p.x);
            command->corners[i * 2 + 1] = float(p.y);
        }
        path_.setGlobalAlpha(float(alpha));
        path_.image(command);
        path_.setGlobalAlpha(1);
    }

private:
    // A rectangle with the chosen corners rounded.
    void shape(const ui::Rect& rect, double radius, unsigned corners = ui::AllCorners) {
        const float x = float(rect.origin.x), y = float(rect.origin.y);
        const float w = float(rect.size.width), h = float(rect.size.height);
        const float r = float(std::min({radius, rect.size.width / 2, rect.size.height / 2}));
        path_.beginPath();
        if (r <= 0) {
            path_.rect(x, y, w, h);
            return;
        }
        constexpr float kPi = 3.14159265358979f;
        const float tl = corners & ui::CornerTopLeft ? r : 0, tr = corners & ui::CornerTopRight ? r : 0;
        const float br = corners & ui::CornerBottomRight ? r : 0, bl = corners & ui::CornerBottomLeft ? r : 0;
        path_.moveTo(x + tl, y);
        path_.lineTo(x + w - tr, y);
        if (tr > 0) path_.arc(false, x + w - tr, y + tr, tr, -kPi / 2, 0);
        path_.lineTo(x + w, y + h - br);
        if (br > 0) path_.arc(false, x + w - br, y + h - br, br, 0, kPi / 2);
        path_.lineTo(x + bl, y + h);
        if (bl > 0) path_.arc(false, x + bl, y + h - bl, bl, kPi / 2, kPi);
        path_.lineTo(x, y + tl);
        if (tl > 0) path_.arc(false, x + tl, y + tl, tl, kPi, kPi * 1.5f);
        path_.closePath();
    }

    PathRenderer& path_;
    NimboUIOverlay::Textures& textures_;
    ui::AffineTransform matrix_;
    std::vector<ui::AffineTransform> stack_;
};

}  // namespace

NimboUIOverlay::NimboUIOverlay(double scale) : renderer_(scale), textures_(std::make_unique<Textures>()) {}

NimboUIOverlay::~NimboUIOverlay() = default;

bool NimboUIOverlay::renderCache(int width, int height) {
    if (!cacheFramebuffer_ || cacheWidth_ != width || cacheHeight_ != height) {
        cachePath_.reset();
        if (!cacheFramebuffer_) {
            cacheTexture_ = GLCalls::glGenTextures();
            cacheStencil_ = GLCalls::glGenRenderbuffers();
            cacheFramebuffer_ = GLCalls::glGenFramebuffers();
        }
        GLCalls::glBindTexture(GL_TEXTURE_2D, cacheTexture_);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, cacheStencil_);
        GLCalls::glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer_);
        GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTexture_, 0);
        GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, cacheStencil_);
        cacheWidth_ = width;
        cacheHeight_ = height;
        cacheValid_ = false;
    }
    if (!cachePath_) {
        cachePath_ = PathRenderer::create(false, cacheFramebuffer_, cacheStencil_);
        cacheValid_ = false;
        if (!cachePath_) return false;
    }
    if (cacheValid_ && cachedVersion_ == renderer_.version()) return true;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer_);
    GLCalls::glViewport(0, 0, width, height);
    GLCalls::glDisable(GL_SCISSOR_TEST);
    GLCalls::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLCalls::glClearColor(0, 0, 0, 0);
    glApi().glClearStencil(0);
    GLCalls::glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ++textures_->generation;
    cachePath_->beginFrame(width, height);
    PathCanvas canvas(*cachePath_, *textures_, renderer_.scale());
    renderer_.replay(canvas);
    cachePath_->endFrame(false);
    textures_->sweep();
    cachedVersion_ = renderer_.version();
    cacheValid_ = true;
    return true;
}

bool NimboUIOverlay::draw(unsigned framebuffer, int pixelWidth, int pixelHeight, bool onScreen) {
    lastDrawCalls_ = 0;
    if (renderer_.empty() || pixelWidth <= 0 || pixelHeight <= 0) return false;
    GLStateCache* cache = GLStateCache::current;
    const GLuint savedFramebuffer = cache ? cache->framebuffer : 0;
    const GLuint savedTexture = cache ? cache->texture : 0;
    const GLuint savedProgram = cache ? cache->program : 0;
    GLfloat savedClearColor[4] = {0, 0, 0, 0};
    GLint savedViewport[4] = {0, 0, -1, -1};
    if (cache) {
        for (int i = 0; i < 4; ++i) {
            savedViewport[i] = cache->viewport[i];
            savedClearColor[i] = cache->clearColor[i];
        }
    }
    const bool scissorWasOn = cache && cache->isEnabled(GL_SCISSOR_TEST);
    const int before = drawCallCount;

    if (path_ && (pathFramebuffer_ != framebuffer || pathOnScreen_ != onScreen)) path_.reset();
    if (!path_) {
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // The composite draws no clip, so no stencil storage is shared.
        path_ = PathRenderer::create(onScreen, framebuffer, 0);
        pathFramebuffer_ = framebuffer;
        pathOnScreen_ = onScreen;
    }
    bool drew = false;
    if (path_ && renderCache(pixelWidth, pixelHeight)) {
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLCalls::glViewport(0, 0, pixelWidth, pixelHeight);
        path_->beginFrame(pixelWidth, pixelHeight);
        auto* command = new ImageCommand;
        command->textureName = cacheTexture_;
        const float w = float(pixelWidth), h = float(pixelHeight);
        const float corners[8] = {0, h, 0, 0, w, h, w, 0};
        std::copy(corners, corners + 8, command->corners);
        path_->image(command);
        path_->endFrame(false);
        drew = true;
    }
    lastDrawCalls_ = drawCallCount - before;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, savedFramebuffer);
    if (savedViewport[2] > 0 && savedViewport[3] > 0)
        GLCalls::glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    GLCalls::glClearColor(savedClearColor[0], savedClearColor[1], savedClearColor[2], savedClearColor[3]);
    if (scissorWasOn) GLCalls::glEnable(GL_SCISSOR_TEST);
    GLCalls::glUseProgram(savedProgram);
    GLCalls::glBindTexture(GL_TEXTURE_2D, savedTexture);
    return drew;
}

void NimboUIOverlay::releaseGL() {
    textures_->clear();
    path_.reset();
    cachePath_.reset();
    if (cacheFramebuffer_) {
        glApi().glDeleteFramebuffers(1, &cacheFramebuffer_);
        glApi().glDeleteRenderbuffers(1, &cacheStencil_);
        GLCalls::glDeleteTextures(cacheTexture_);
    }
    cacheFramebuffer_ = cacheStencil_ = cacheTexture_ = 0;
    cacheWidth_ = cacheHeight_ = 0;
    cacheValid_ = false;
}

gl::Frame NimboUIOverlay::readPixels(unsigned framebuffer, int pixelWidth, int pixelHeight, bool onScreen) {
    gl::Frame frame;
    if (pixelWidth <= 0 || pixelHeight <= 0) return frame;
    frame.width = pixelWidth;
    frame.height = pixelHeight;
    frame.rgba.resize(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    GLStateCache* cache = GLStateCache::current;
    const GLuint saved = cache ? cache->framebuffer : 0;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLCalls::glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glApi().glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, saved);
    if (onScreen) {
        const std::size_t row = static_cast<std::size_t>(pixelWidth) * 4;
        for (int y = 0; y < pixelHeight / 2; ++y)
            std::swap_ranges(frame.rgba.begin() + y * row, frame.rgba.begin() + (y + 1) * row,
                             frame.rgba.begin() + (pixelHeight - 1 - y) * row);
    }
    return frame;
}

}  // namespace nimbo
