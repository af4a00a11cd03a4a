/*
 * Carries out the toolkit's recorded view picture with GL in two stages. renderCache replays the
 * ViewRenderer through a PathCanvas onto a PathRenderer that draws into an offscreen texture with
 * a stencil renderbuffer, and it redraws only when the renderer's version changes. composite then
 * lays the covered pixel rectangles of that texture over the target in one draw call. drawOver
 * wraps both stages in the overlay's own GLStateCache and puts the game's state back afterwards,
 * and draw builds a target for a bare framebuffer. Textures maps images to GL textures; a
 * generation counter bumped once per replay lets sweep drop the images the new picture no longer
 * shows.
 */
#include "runtime/ios/NimboUIOverlay.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/path/PathRenderer.h"

namespace nimbo {

// Textures of the images the picture shows, kept while they are shown.
struct NimboUIOverlay::Textures {
    // One image's texture; the weak pointer tells whether the address key still belongs to the
    // same image.
    struct Entry {
        std::weak_ptr<const ui::Image> image;
        GLuint texture = 0;
        // The generation in which the picture last asked for this image; sweep compares it with
        // the current one.
        unsigned long used = 0;
    };
    // Keyed by raw address, which can be reused once an image is freed, hence the weak pointer
    // check in textureFor.
    std::unordered_map<const ui::Image*, Entry> entries;
    unsigned long generation = 0;

    // Returns 0 when the image has too few pixel bytes or the scaled copy cannot be made. A 0
    // texture is not remembered as a failure, so the next request tries the upload again.
    GLuint textureFor(const std::shared_ptr<const ui::Image>& image) {
        Entry& e = entries[image.get()];
        // lock() also yields null once the old image has expired, so an expired image counts as a
        // different one.
        if (e.texture && e.image.lock() != image) {
            // Another image now lives at the same address.
            GLCalls::glDeleteTextures(e.texture);
            e.texture = 0;
        }
        // Marked even when the upload below fails, so the entry survives this frame's sweep.
        e.used = generation;
        if (e.texture) return e.texture;
        e.image = image;
        const int w = image->pixelWidth(), h = image->pixelHeight();
        // Needs w × h × 4 bytes (RGBA, 8 bits each); any bytes past that are ignored.
        if (w <= 0 || h <= 0 || image->pixels().size() < static_cast<std::size_t>(w) * h * 4) return 0;
        // The path renderer blends premultiplied colour.
        std::vector<std::uint8_t> pixels(image->pixels().begin(), image->pixels().begin() + std::size_t(w) * h * 4);
        // Premultiplies with rounding: a pixel (200, 100, 0, 128) becomes (100, 50, 0, 128), since
        // (200 × 128 + 127) / 255 = 100.
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            unsigned a = pixels[i + 3];
            for (int k = 0; k < 3; ++k) pixels[i + k] = static_cast<std::uint8_t>((pixels[i + k] * a + 127) / 255);
        }
        // A picture larger than the GL's textures is laid over from a copy scaled down to fit:
        // a texture the GL refuses would show a black box.
        const GLint side = GLContext::largestTextureSide();
        // The fitted size defaults to the image's own; a side of 0 or less is treated as no known
        // limit, and the image is uploaded whole.
        int fitWidth = w, fitHeight = h;
        // Holds the scaled copy, released through freeImageData; it stays empty when no scaling is
        // needed.
        std::unique_ptr<std::uint8_t, void (*)(void*)> fitted(nullptr, freeImageData);
        if (side > 0 && (w > side || h > side)) {
            // scaledToSide writes the reduced size into fitWidth and fitHeight; a null result
            // leaves the image without a texture.
            fitted.reset(scaledToSide(pixels.data(), w, h, side, &fitWidth, &fitHeight));
            if (!fitted) return 0;
        }
        // Linear filtering and edge clamping, because the image is drawn at any scale and the
        // edges must not pick up texels from the opposite side.
        e.texture = GLCalls::glGenTextures();
        GLCalls::glBindTexture(GL_TEXTURE_2D, e.texture);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fitWidth, fitHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              fitted ? fitted.get() : pixels.data());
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

    // Deletes every texture whether or not its image is still shown; releaseGL uses it.
    void clear() {
        for (auto& [image, e] : entries)
            if (e.texture) GLCalls::glDeleteTextures(e.texture);
        entries.clear();
    }
};

namespace {

// Packs as 0xRRGGBBAA, with each channel clamped to [0, 1] and rounded: alpha 0.5 gives 128
// (0x80).
std::uint32_t rgba(ui::Color c) {
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}

// The toolkit's drawing operations on the path renderer, in points scaled to pixels.
class PathCanvas : public ui::Canvas {
public:
    // matrix_ mirrors the path's transform on the CPU, because drawImage hands the renderer
    // corners already in pixels. Both start at the points-to-pixels scale.
    PathCanvas(PathRenderer& path, NimboUIOverlay::Textures& textures, double scale)
        : path_(path), textures_(textures) {
        matrix_ = ui::AffineTransform::scale(scale, scale);
        path_.setTransform(float(scale), 0, 0, float(scale), 0, 0);
    }

    // stack_ is kept paired with the path's own save stack.
    void save() override {
        stack_.push_back(matrix_);
        path_.save();
    }
    void restore() override {
        // An unmatched restore is ignored on both sides, so the two stacks stay in step.
        if (stack_.empty()) return;
        matrix_ = stack_.back();
        stack_.pop_back();
        path_.restore();
    }
    // Applied to both the CPU copy and the path, so later shapes and images share one transform.
    void concat(const ui::AffineTransform& t) override {
        matrix_ = t.concat(matrix_);
        path_.transform(float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty));
    }
    // Clips to the rounded shape, with only the chosen corners rounded.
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
    // Skips null images and empty rectangles, and images that got no texture.
    void drawImage(const std::shared_ptr<const ui::Image>& image, const ui::Rect& dest, double alpha) override {
        if (!image || dest.size.width <= 0 || dest.size.height <= 0) return;
        GLuint texture = textures_.textureFor(image);
        if (!texture) return;
        auto* command = new ImageCommand;
        command->textureName = texture;
        const double x = dest.origin.x, y = dest.origin.y, w = dest.size.width, h = dest.size.height;
        // Corners in point space, y growing downwards: bottom-left, top-left, bottom-right,
        // top-right. Each is mapped to pixels by matrix_.
        const ui::Point corners[4] = {{x, y + h}, {x, y}, {x + w, y + h}, {x + w, y}};
        for (int i = 0; i < 4; ++i) {
            ui::Point p = matrix_.apply(corners[i]);
            command->corners[i * 2] = float(p.x);
            command->corners[i * 2 + 1] = float(p.y);
        }
        // The alpha applies to this image only, and is reset to 1 so that later fills are opaque.
        path_.setGlobalAlpha(float(alpha));
        path_.image(command);
        path_.setGlobalAlpha(1);
    }

private:
    // A rectangle with the chosen corners rounded.
    void shape(const ui::Rect& rect, double radius, unsigned corners = ui::AllCorners) {
        // The radius is capped at half the shorter side, so a 40 × 10 rectangle with radius 8 uses
        // 5. Zero or a negative radius draws a plain rectangle.
        const float x = float(rect.origin.x), y = float(rect.origin.y);
        const float w = float(rect.size.width), h = float(rect.size.height);
        const float r = float(std::min({radius, rect.size.width / 2, rect.size.height / 2}));
        path_.beginPath();
        if (r <= 0) {
            path_.rect(x, y, w, h);
            return;
        }
        constexpr float kPi = 3.14159265358979f;
        // Corners left out get radius 0, so the outline runs straight into them and their arc is
        // skipped.
        const float tl = corners & ui::CornerTopLeft ? r : 0, tr = corners & ui::CornerTopRight ? r : 0;
        const float br = corners & ui::CornerBottomRight ? r : 0, bl = corners & ui::CornerBottomLeft ? r : 0;
        path_.moveTo(x + tl, y);
        path_.lineTo(x + w - tr, y);
        // The arcs follow the edges clockwise in y-down space: top-right spans −π/2 to 0, and each
        // next corner turns a further π/2.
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

namespace {

// Lays a texture's parts over the target: positions in clip space, texture coordinates.
const char* const kCompositeVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texcoord;
varying vec2 v_texcoord;
void main() {
    v_texcoord = a_texcoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
})";
// Samples the cached picture as it stands; the colour is already premultiplied, which suits
// composite's blend.
const char* const kCompositeFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texcoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texcoord);
})";

// Returns 0 and deletes the shader when compilation fails; the info log is not read.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = GLCalls::glCreateShader(type);
    GLCalls::glShaderSource(shader, 1, &source);
    GLCalls::glCompileShader(shader);
    GLint ok = 0;
    GLCalls::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLCalls::glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Pixels of a picture w × h covering the points rectangle at `scale`, with a pixel of
// margin for antialiased edges; empty when it lies outside.
NimboUIOverlay::PixelRect toPixels(const ui::Rect& r, double scale, int w, int h) {
    // At scale 2 on a 100 × 100 picture, a rectangle at (10, 5) of 20 × 10 points gives {19, 9,
    // 42, 22}. The one-pixel margin lies on each side, and the result is clamped to the picture.
    int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(r.minY() * scale)) - 1);
    int x1 = std::min(w, static_cast<int>(std::ceil(r.maxX() * scale)) + 1);
    int y1 = std::min(h, static_cast<int>(std::ceil(r.maxY() * scale)) + 1);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// GL objects are made lazily on the first draw, since no context is needed here.
NimboUIOverlay::NimboUIOverlay(double scale) : renderer_(scale), textures_(std::make_unique<Textures>()) {}

NimboUIOverlay::~NimboUIOverlay() = default;

// Rectangles that toPixels found to lie outside the picture come back with width 0 and are left
// out.
void NimboUIOverlay::pixelRects(int width, int height, std::vector<PixelRect>& out) const {
    out.clear();
    for (const ui::Rect& r : renderer_.covered()) {
        PixelRect p = toPixels(r, renderer_.scale(), width, height);
        if (p.width > 0) out.push_back(p);
    }
}

// Returns false only when the PathRenderer cannot be made, and true otherwise, including when
// nothing was redrawn.
bool NimboUIOverlay::renderCache(int width, int height) {
    bool fresh = false;
    // On the first use the GL objects are created; on a size change the same objects get new
    // storage. The PathRenderer is made again for the new size in either case.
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
        // The storage starts undefined (no data), which is why a fresh cache is cleared whole
        // below.
        GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, cacheStencil_);
        GLCalls::glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer_);
        GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTexture_, 0);
        GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, cacheStencil_);
        cacheWidth_ = width;
        cacheHeight_ = height;
        cacheValid_ = false;
        fresh = true;
    }
    // A new renderer invalidates the cached picture, which forces the full clear.
    if (!cachePath_) {
        cachePath_ = PathRenderer::create(false, cacheFramebuffer_, cacheStencil_);
        cacheValid_ = false;
        if (!cachePath_) return false;
    }
    // When the version is unchanged, the texture is reused as it is, and composite lays it again.
    if (cacheValid_ && cachedVersion_ == renderer_.version()) return true;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer_);
    GLCalls::glViewport(0, 0, width, height);
    GLCalls::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLCalls::glClearColor(0, 0, 0, 0);
    // Goes straight to the GL because the stencil clear value is not in the state cache; drawOver
    // saves and restores it.
    glApi().glClearStencil(0);
    // Only what the last picture and the new one cover is cleared; the rest of the texture
    // stays transparent from its first clear.
    std::vector<PixelRect> clear;
    pixelRects(width, height, clear);
    // When the texture's contents cannot be trusted, one rectangle covering the whole picture
    // replaces the list.
    if (fresh || !cacheValid_) {
        clear.assign(1, PixelRect{0, 0, width, height});
    } else {
        // The old picture's rectangles are cleared too, so a view that moved or vanished leaves
        // nothing behind.
        clear.insert(clear.end(), drawnRects_.begin(), drawnRects_.end());
    }
    GLCalls::glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : clear) {
        // The texture's rows run as the picture's: row 0 at the top.
        GLCalls::glScissor(r.x, r.y, r.width, r.height);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    GLCalls::glDisable(GL_SCISSOR_TEST);
    // Bumped before the replay, so textureFor marks exactly the images of this picture and sweep
    // drops the rest.
    ++textures_->generation;
    cachePath_->beginFrame(width, height);
    PathCanvas canvas(*cachePath_, *textures_, renderer_.scale());
    renderer_.replay(canvas);
    cachePath_->endFrame(false);
    textures_->sweep();
    // drawnRects_ becomes this picture's coverage; composite lays it, and the next redraw clears
    // it.
    pixelRects(width, height, drawnRects_);
    cachedVersion_ = renderer_.version();
    cacheValid_ = true;
    return true;
}

// Built once. A failure leaves compositeProgram_ at 0, so the next frame tries again.
bool NimboUIOverlay::makeComposite() {
    if (compositeProgram_) return true;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, kCompositeVertex);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, kCompositeFragment);
    if (!vertex || !fragment) {
        if (vertex) GLCalls::glDeleteShader(vertex);
        if (fragment) GLCalls::glDeleteShader(fragment);
        return false;
    }
    GLuint program = GLCalls::glCreateProgram();
    GLCalls::glAttachShader(program, vertex);
    GLCalls::glAttachShader(program, fragment);
    // The locations are fixed before linking to 0 and 1, matching the attribute pointers in
    // composite.
    GLCalls::glBindAttribLocation(program, 0, "a_position");
    GLCalls::glBindAttribLocation(program, 1, "a_texcoord");
    GLCalls::glLinkProgram(program);
    // The linked program keeps the shaders, so their objects can be deleted at once.
    GLCalls::glDeleteShader(vertex);
    GLCalls::glDeleteShader(fragment);
    GLint linked = 0;
    GLCalls::glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLCalls::glDeleteProgram(program);
        return false;
    }
    compositeProgram_ = program;
    compositeSampler_ = GLCalls::glGetUniformLocation(program, "u_texture");
    compositeBuffer_ = GLCalls::glGenBuffers();
    return true;
}

// Each rectangle becomes 6 vertices of 4 floats. With a 100 × 100 cache, {0, 0, 50, 25} gives s 0
// to 0.5 and t 0 to 0.25, and clip x −1 to 0, y 1 down to 0.5.
void NimboUIOverlay::composite(const gl::PresentTarget& target) {
    // Two triangles a rectangle: clip-space corners and the picture's texture coordinates
    // (texture row 0 is the picture's top row, clip space runs bottom up).
    std::vector<GLfloat> vertices;
    vertices.reserve(drawnRects_.size() * 24);
    const float pw = float(cacheWidth_), ph = float(cacheHeight_);
    for (const PixelRect& r : drawnRects_) {
        const float s0 = r.x / pw, s1 = (r.x + r.width) / pw;
        const float t0 = r.y / ph, t1 = (r.y + r.height) / ph;
        const float x0 = 2 * s0 - 1, x1 = 2 * s1 - 1;
        const float yTop = 1 - 2 * t0, yBottom = 1 - 2 * t1;
        const GLfloat quad[24] = {x0, yBottom, s0, t1, x1, yBottom, s1, t1, x1, yTop, s1, t0,
                                  x0, yBottom, s0, t1, x1, yTop,    s1, t0, x0, yTop, s0, t0};
        vertices.insert(vertices.end(), quad, quad + 24);
    }
    // A picture that covers nothing issues no GL call.
    if (vertices.empty()) return;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    GLCalls::glViewport(0, 0, target.width, target.height);
    GLCalls::glDisable(GL_SCISSOR_TEST);
    GLCalls::glDisable(GL_DEPTH_TEST);
    GLCalls::glDisable(GL_STENCIL_TEST);
    GLCalls::glDisable(GL_CULL_FACE);
    GLCalls::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLCalls::glEnable(GL_BLEND);
    // The picture holds premultiplied colour.
    GLCalls::glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLCalls::glUseProgram(compositeProgram_);
    GLCalls::glActiveTexture(GL_TEXTURE0);
    GLCalls::glBindTexture(GL_TEXTURE_2D, cacheTexture_);
    // A target of another size than the picture (a window) samples between pixels.
    const GLint filter = target.width == cacheWidth_ && target.height == cacheHeight_ ? GL_NEAREST : GL_LINEAR;
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLCalls::glUniform1i(compositeSampler_, 0);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, compositeBuffer_);
    GLCalls::glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLfloat)),
                          vertices.data(), GL_STREAM_DRAW);
    GLCalls::glEnableVertexAttribArray(0);
    GLCalls::glEnableVertexAttribArray(1);
    // Interleaved at a stride of 4 floats: the position at offset 0, the texture coordinate at 2
    // floats.
    GLCalls::glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
    GLCalls::glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                                   reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    // The vertex count is the float count divided by 4.
    GLCalls::glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
    GLCalls::glDisableVertexAttribArray(0);
    GLCalls::glDisableVertexAttribArray(1);
}

// lastDrawCalls_ is reset first, so an early return reports 0.
void NimboUIOverlay::drawOver(const gl::PresentTarget& target) {
    lastDrawCalls_ = 0;
    if (renderer_.empty() || target.width <= 0 || target.height <= 0 || target.layerWidth <= 0 ||
        target.layerHeight <= 0) {
        return;
    }
    // The screens draw with GL state of their own: the game's state (its blending, depth
    // test, program, buffers, attributes) is given back whole afterwards.
    GLStateCache* game = GLStateCache::current;
    // Unit 0's 2D binding is read by switching to unit 0 briefly and back. These reads bypass the
    // state cache.
    GLint unitZero = 0, activeUnit = GL_TEXTURE0;
    glApi().glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    if (activeUnit != GL_TEXTURE0) glApi().glActiveTexture(GL_TEXTURE0);
    glApi().glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitZero);
    if (activeUnit != GL_TEXTURE0) glApi().glActiveTexture(static_cast<GLenum>(activeUnit));
    // The stencil clear value is GL state outside the cache.
    GLint stencilClear = 0;
    glApi().glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClear);
    // The overlay's own cache is made once, with its vertex attributes set up, and reused on every
    // frame.
    if (!state_) {
        state_ = std::make_unique<GLStateCache>();
        state_->initVertexAttribs();
    }
    GLStateCache::bind(state_.get(), true);
    const int before = drawCallCount;
    // The difference in drawCallCount counts the draws of both the redraw and the composite.
    if (renderCache(target.layerWidth, target.layerHeight) && makeComposite()) composite(target);
    lastDrawCalls_ = drawCallCount - before;
    // Back to the game's state: unit 0's texture first (the cache restores the active unit's).
    glApi().glClearStencil(stencilClear);
    // Unit 0's texture is restored first; binding the game's cache afterwards restores the active
    // unit's own.
    glApi().glActiveTexture(GL_TEXTURE0);
    glApi().glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(unitZero));
    if (game) {
        GLStateCache::bind(game, true);
        // When the game's cache records unit 0 as active with a target other than 2D, the bind
        // above does not cover unit 0's 2D binding, so it is set again.
        if (game->activeTexture == 0 && game->textureTarget != GL_TEXTURE_2D)
            glApi().glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(unitZero));
    } else {
        // Without a game cache, no cache stays bound, and the active unit read at the start is
        // restored by hand.
        GLStateCache::bind(nullptr, false);
        glApi().glActiveTexture(static_cast<GLenum>(activeUnit));
    }
}

// The layer size equals the target size here, so composite samples with nearest filtering.
bool NimboUIOverlay::draw(unsigned framebuffer, int pixelWidth, int pixelHeight) {
    lastDrawCalls_ = 0;
    if (renderer_.empty() || pixelWidth <= 0 || pixelHeight <= 0) return false;
    // Without the engine's state cache (a bare context) the framebuffer binding is kept here.
    GLint savedFramebuffer = 0;
    // With a state cache present, drawOver's rebinding of the game's cache restores the
    // framebuffer instead.
    if (!GLStateCache::current) glApi().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    gl::PresentTarget target;
    target.framebuffer = framebuffer;
    target.width = target.layerWidth = pixelWidth;
    target.height = target.layerHeight = pixelHeight;
    drawOver(target);
    if (!GLStateCache::current) glApi().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    // True when at least one draw call was counted.
    return lastDrawCalls_ > 0;
}

// Binds the overlay's own cache while deleting, then returns to the game's cache, or to none when
// the overlay's own cache was current. Every handle is zeroed, so a second call deletes nothing,
// and the next drawOver rebuilds it all.
void NimboUIOverlay::releaseGL() {
    GLStateCache* game = GLStateCache::current;
    if (state_) GLStateCache::bind(state_.get(), false);
    textures_->clear();
    cachePath_.reset();
    if (cacheFramebuffer_) {
        // Called directly on the GL with the handle's address rather than through GLCalls.
        glApi().glDeleteFramebuffers(1, &cacheFramebuffer_);
        glApi().glDeleteRenderbuffers(1, &cacheStencil_);
        GLCalls::glDeleteTextures(cacheTexture_);
    }
    if (compositeProgram_) GLCalls::glDeleteProgram(compositeProgram_);
    if (compositeBuffer_) GLCalls::glDeleteBuffers(compositeBuffer_);
    compositeProgram_ = compositeBuffer_ = 0;
    cacheFramebuffer_ = cacheStencil_ = cacheTexture_ = 0;
    cacheWidth_ = cacheHeight_ = 0;
    cacheValid_ = false;
    drawnRects_.clear();
    if (state_) {
        GLStateCache::bind(game == state_.get() ? nullptr : game, false);
        state_.reset();
    }
}

// Static, so it can read any framebuffer. The binding afterwards is the state cache's recorded
// framebuffer, or 0 without a cache.
gl::Frame NimboUIOverlay::readPixels(unsigned framebuffer, int pixelWidth, int pixelHeight, bool onScreen) {
    gl::Frame frame;
    if (pixelWidth <= 0 || pixelHeight <= 0) return frame;
    frame.width = pixelWidth;
    frame.height = pixelHeight;
    frame.rgba.resize(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    GLStateCache* cache = GLStateCache::current;
    const GLuint saved = cache ? cache->framebuffer : 0;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Rows of width × 4 bytes are always multiples of 4, so an alignment of 4 leaves them tightly
    // packed.
    GLCalls::glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glApi().glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, saved);
    // The GL returns the bottom row first. The swap puts the top row first, and the middle row of
    // an odd height stays in place: with 3 rows, rows 0 and 2 swap.
    if (onScreen) {
        const std::size_t row = static_cast<std::size_t>(pixelWidth) * 4;
        for (int y = 0; y < pixelHeight / 2; ++y)
            std::swap_ranges(frame.rgba.begin() + y * row, frame.rgba.begin() + (y + 1) * row,
                             frame.rgba.begin() + (pixelHeight - 1 - y) * row);
    }
    return frame;
}

}  // namespace nimbo
