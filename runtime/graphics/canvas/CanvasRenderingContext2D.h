#pragma once
// CanvasRenderingContext2D: the native 2D drawing context behind the script class of the
// same name. It keeps the canvas size, its own transform with a stack of saved transforms,
// the text settings and a path renderer that records fills, strokes, text and images
// between the start and the end of a frame and draws them with GL when the frame closes.
//
// The on-screen canvas draws on the runtime's on-screen GL context and is flushed into its
// default framebuffer at the end of every display frame (flushFrame). Off-screen canvases
// share one secondary GL context; their recording is rendered into a texture only when
// something reads their pixels (renderToTexture) or draws them into a texture.
//
// Frames: the first style, path or drawing operation after a flush begins a renderer frame
// at the canvas size, whose state starts from the renderer's defaults with only the canvas
// transform carried in. Main thread only, inside the engine's GL scope.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/ScriptObject.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/gl/GLContext.h"

namespace nimbo {

class Image;
class PathRenderer;
class SharedGLContext;

// A reference-counted GL texture that a canvas draws into for the native renderer.
class CanvasTextureHolder : public ScriptObject {
public:
    explicit CanvasTextureHolder(GLuint texture) : texture_(texture) {}
    ~CanvasTextureHolder() override;
    GLuint texture() const { return texture_; }

private:
    GLuint texture_;
};

// The record the WebGL command batch attaches to a canvas; deleted with the canvas.
class CanvasBatchTarget {
public:
    virtual ~CanvasBatchTarget() = default;
};

class CanvasRenderingContext2D : public ScriptObject, public GLContextOwner {
public:
    // A new context (reference count 1), 1 × 1, identity transform, font size 10. An
    // on-screen one is attached at once to the runtime's on-screen GL context.
    static CanvasRenderingContext2D* create(bool onScreen);
    ~CanvasRenderingContext2D() override;

    // GLContextOwner
    Rect ownerViewport() const override { return viewport_; }
    Rect ownerScissor() const override { return scissor_; }
    bool isWebGLContext() const override { return false; }
    void flushFrame() override { flushOnScreen(); }

    // Attaches to the context, or with none to the shared secondary context.
    void attach(GLContext* context);
    // Attaches to the shared secondary context when the canvas has no context yet, then
    // makes its context current. False when there is no GL to draw with.
    bool ensureContext();

    // Frames.
    void beginFrame();
    void touch();
    void closeFrame(bool flipY);
    // The end-of-display-frame flush of the on-screen canvas into the cleared screen.
    void flushOnScreen();
    // Renders the recording since the last read into the texture (fresh storage of the
    // canvas size); without recording the texture keeps its content.
    void renderToTexture(GLuint texture);
    // Native renderer: renders into the holder's texture and starts a fresh frame next.
    void drawIntoTexture(CanvasTextureHolder* holder);
    // Native renderer: a new holder around a new texture when none is given; the size,
    // clamped to the maximum texture size, becomes the canvas size without a resize.
    CanvasTextureHolder* prepareTexture(CanvasTextureHolder* holder, int width, int height);
    int maxTextureSize();

    // Size and display.
    void setCanvasWidth(int width);
    void setCanvasHeight(int height);
    void drawToDrawingBuffer();

    // Transform and state.
    void scale(float x, float y);
    void rotate(float angle);
    void translate(float x, float y);
    void transform(float a, float b, float c, float d, float e, float f);
    void setTransform(float a, float b, float c, float d, float e, float f);
    void save();
    void restore();

    // Styles. Colours are 0xRRGGBBAA.
    void nativeSetFillStyle(std::uint32_t colour);
    // A gradient: kind 0 linear (header x0, y0, x1, y1), 1 radial (x0, y0, r0, x1, y1, r1),
    // then pairs of offset (float) and colour words.
    void nativeSetFillStyle(int kind, const void* data, int byteLength);
    void nativeSetStrokeStyle(std::uint32_t colour);
    void nativeSetLineWidth(float width);
    void nativeSetLineCap(int cap);
    void nativeSetGlobalAlpha(float alpha);
    void nativeSetFontInfo(float size, bool bold, bool italic);

    // Text.
    void nativeSetFontPath(const std::string& pathOrFamily);
    void nativeSetTextBaseline(const std::string& name);
    void nativeSetTextAlign(const std::string& name);
    float nativeGetTextWidth(const std::string& text);
    int fitTextLength(const std::string& text, float maxWidth);
    void fillText(const std::string& text, float x, float y);
    void strokeText(const std::string& text, float x, float y);

    // Paths and drawing.
    void beginPath();
    void closePath();
    void fill();
    void stroke();
    void clip();
    void rect(float x, float y, float w, float h);
    void fillRect(float x, float y, float w, float h);
    void clearRect(float x, float y, float w, float h);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadraticCurveTo(float cx, float cy, float x, float y);
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void nativeArc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise);
    void nativeDrawImage(Image* image, float dx, float dy);
    void nativeDrawImage(Image* image, float dx, float dy, float dw, float dh);
    void nativeDrawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh);

    // Pixel access and export. Image data is RGBA, 8 bits per channel, straight alpha.
    // An off-screen canvas's recording is rendered into its snapshot texture first, rows top
    // first; the on-screen canvas is read from the screen at the drawable's resolution
    // (rows bottom first, y from the bottom) and resized back to canvas units. `out` holds at
    // least 4 × w × h bytes; a failed read leaves it as it was.
    void nativeGetImageData(int x, int y, int w, int h, std::uint8_t* out);
    // Draws width × height pixels (4 × width × height bytes) at (dx, dy) through the current
    // transform; the dirty rectangle of the data is stretched over the whole destination.
    void nativePutImageData(const std::uint8_t* data, int width, int height, int dx, int dy, int dirtyX, int dirtyY,
                            int dirtyWidth, int dirtyHeight);
    // "data:image/png;base64,..." of the whole canvas at the canvas size.
    std::string toDataURL();
    // Writes the rectangle, resized to destWidth × destHeight, as a JPEG (quality a fraction
    // in (0, 1]) or a PNG under the temporary folder; its game path ("user://tmp/...") or
    // empty when nothing was written.
    std::string toTempFilePathSync(int x, int y, int width, int height, int destWidth, int destHeight, bool jpeg,
                                   float quality);
    // Renders the canvas into the 2D texture bound on the on-screen GL context (re-specified
    // at the canvas size), or copies it into part of that texture.
    void copyTexImage2DToCurrentTexture(int target, int level, int internalFormat);
    void copyTexSubImage2DToCurrentTexture(int target, int level, int xOffset, int yOffset);

    // Script class (the binding lives in CanvasBinding.cpp).
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // The image's own texture, made from its kept data on first use (0 when it has none).
    static GLuint imageTexture(Image* image);
    // Deletes the image's own texture (when it has one) and marks it as none.
    static void releaseImageTexture(Image* image);

    // Read-only views for the binding, pixel access and tests.
    int width() const { return width_; }
    int height() const { return height_; }
    const float* currentTransform() const { return transform_; }
    GLContext* glContext() const { return glContext_; }
    PathRenderer* pathRenderer() const { return pathRenderer_.get(); }
    GLuint snapshotTexture() const { return snapshotTexture_; }
    const CanvasTextStyle& textStyle() const { return textStyle_; }
    bool onScreen() const { return onScreen_; }
    bool frameOpen() const { return frameOpen_; }
    bool frameBegun() const { return frameBegun_; }
    std::uint32_t fillColour() const { return fillColour_; }
    std::uint32_t strokeColour() const { return strokeColour_; }
    float fontSize() const { return fontSize_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    int textBaseline() const { return textBaseline_; }
    int textAlign() const { return textAlign_; }
    CanvasBatchTarget* batchTarget() const { return batchTarget_.get(); }
    void setBatchTarget(std::unique_ptr<CanvasBatchTarget> target) { batchTarget_ = std::move(target); }

private:
    CanvasRenderingContext2D() = default;
    void resize();
    void sizeContext();
    // Whether the pixels are the on-screen context's default framebuffer.
    bool readsScreen() const;
    // Binds a framebuffer holding the canvas's pixels and reads a rectangle of them.
    void readPixels(int x, int y, int w, int h, std::uint8_t* out);
    // The on-screen rectangle in drawable pixels.
    Rect mapToScreen(int x, int y, int w, int h) const;
    void renderInto(GLuint texture, bool flipY);
    int clampToTextureSize(int value, int width, int height);
    void flushPendingMove();
    void queueText(const std::string& text, float x, float y, bool stroke);
    std::shared_ptr<CanvasFont> measuringFont();

    Rect viewport_;
    Rect scissor_;
    float transform_[6] = {1, 0, 0, 1, 0, 0};
    std::vector<std::array<float, 6>> savedTransforms_;
    SharedGLContext* secondary_ = nullptr;
    GLContext* glContext_ = nullptr;
    CanvasTextStyle textStyle_;
    std::unique_ptr<PathRenderer> pathRenderer_;
    GLuint snapshotTexture_ = 0;
    int textBaseline_ = kBaselineAlphabetic;
    int textAlign_ = kAlignLeft;
    bool frameBegun_ = false;
    float pendingMoveX_ = 0, pendingMoveY_ = 0;
    bool hasPendingMove_ = false;
    bool frameOpen_ = false;
    bool onScreen_ = false;
    int width_ = 1;
    int height_ = 1;
    std::uint32_t fillColour_ = 0;
    std::uint32_t strokeColour_ = 0;
    float fontSize_ = 10;
    bool bold_ = false;
    bool italic_ = false;
    std::unique_ptr<CanvasBatchTarget> batchTarget_;
    int maxTextureSize_ = 0;
};

}  // namespace nimbo
