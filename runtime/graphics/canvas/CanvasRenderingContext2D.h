#pragma once
// CanvasRenderingContext2D: the native 2D drawing context behind the script class of the
// same name. It keeps the canvas size, its own transform with a stack of saved transforms,
// the text settings and a path renderer that records fills, strokes, text and images
// between the start and the end of a frame and draws them with GL when the frame closes.
//
// The on-screen canvas draws on the runtime's on-screen GL context and is flushed into its
// default framebuffer at the end of every display frame that drew (flushFrame), cleared
// first. The screen keeps that picture until the next frame that draws, so reads of the
// canvas in any frame see what the screen shows (or this frame's drawing so far, once it
// drew). Shown at another size than its own, it draws at its own size like an off-screen
// canvas instead and the screen shows its picture scaled (drawAtOwnSize). Off-screen
// canvases share one secondary GL context; their recording is rendered onto their picture,
// a kept snapshot texture, only when something reads their pixels or draws them elsewhere.
// The picture keeps what was drawn before until the canvas is resized. An off-screen canvas
// shown on the screen (drawToDrawingBuffer) keeps its picture the same way, each display
// frame that draws starting a new one; the screen's drawing buffer draws that picture onto
// the screen, scaled, in one pass.
//
// Frames: the first style, path or drawing operation after a flush begins a renderer frame
// at the canvas size, into which the canvas carries its own state (transform, clips, styles
// and alpha), so that nothing set earlier is lost across frames. Main thread only, inside the
// engine's GL scope.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/canvas/CanvasTextureHolder.h"
#include "runtime/graphics/gl/GLContext.h"

namespace nimbo {

struct ClipShape;
class Image;
class PathRenderer;
class SharedGLContext;
class WebGLRenderingContextBase;

// The record the WebGL command batch attaches to a canvas; deleted with the canvas.
class CanvasBatchTarget {
public:
    virtual ~CanvasBatchTarget() = default;
};

// What save and restore keep of a canvas: its transform, clips, styles and text settings.
struct CanvasState {
    float transform[6] = {1, 0, 0, 1, 0, 0};
    // The last clip in force, which stands for all the clips in force (it holds the one
    // under it, and so on), as the path renderer made it; none without clips. A saved state
    // keeps its clips in this one reference, however many there are.
    std::shared_ptr<const ClipShape> clip;
    std::uint32_t fillColour = 0x000000FF;  // the last solid fill colour (texts use it)
    int gradientKind = 0;
    // The fill's gradient words, none for a colour; shared by the saved copies of the state.
    std::shared_ptr<const std::vector<std::uint32_t>> gradient;
    std::uint32_t strokeColour = 0x000000FF;
    float lineWidth = 1;
    int lineCap = 0;
    float globalAlpha = 1;
    float fontSize = 10;
    bool bold = false;
    bool italic = false;
    CanvasTextStyle textStyle;
    int textBaseline = kBaselineAlphabetic;
    int textAlign = kAlignLeft;
};

class CanvasRenderingContext2D : public ScriptObject, public GLContextOwner {
public:
    // A new context (reference count 1), 1 × 1, identity transform, font size 10. An
    // on-screen one is attached at once to the runtime's on-screen GL context.
    static CanvasRenderingContext2D* create(bool onScreen);
    ~CanvasRenderingContext2D() override;
    // The number of contexts alive in the process (made and not yet destroyed).
    static std::size_t liveCount();
    // The most an off-screen canvas's recording holds (its calls, geometry and the textures
    // made for it) before it is drawn onto the canvas's picture without a read.
    static constexpr std::size_t kMaxRecordedBytes = 32u << 20;
    // What the recording not yet drawn holds now, in bytes.
    std::size_t recordedBytes() const;

    // GLContextOwner
    Rect ownerViewport() const override { return viewport_; }
    Rect ownerScissor() const override { return scissor_; }
    bool isWebGLContext() const override { return false; }
    void flushFrame() override { flushOnScreen(); }
    // The screen keeps the on-screen canvas's picture after it was shown: a frame that
    // draws clears it first (or draws the whole picture through the drawing buffer), a frame
    // that does not draw leaves it as it is.
    bool preservesDrawingBuffer() const override { return onScreen_; }

    // Attaches to the context, or with none to the shared secondary context.
    void attach(GLContext* context);
    // Attaches to the shared secondary context when the canvas has no context yet, then
    // makes its context current. False when there is no GL to draw with.
    bool ensureContext();

    // Frames.
    void beginFrame();
    void touch();
    void closeFrame(bool flipY);
    // The end-of-display-frame flush of the on-screen canvas into the cleared screen (or over
    // what a read earlier in the frame put there).
    void flushOnScreen();
    // The canvas's picture into the texture (fresh storage of the canvas size), turned
    // upside down when the on-screen context's UNPACK_FLIP_Y_WEBGL is set. An off-screen
    // canvas first draws its recording onto its picture.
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
    // What setting the canvas element's width or height does besides the size: the picture
    // is cleared (with what was recorded and not yet drawn) and the whole state goes back to
    // its defaults: transform, styles, line width and cap, alpha, font and text settings,
    // the path, the clip and the saved states.
    void nativeReset();
    void drawToDrawingBuffer();

    // Transform and state.
    void scale(float x, float y);
    void rotate(float angle);
    void translate(float x, float y);
    void transform(float a, float b, float c, float d, float e, float f);
    void setTransform(float a, float b, float c, float d, float e, float f);
    // Up to PathContext::kMaxSaves saves in force; a save past them is ignored (and so it is
    // by the script facade, CanvasFacade.js, which keeps the members' saves beside these).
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
    // A TextBaselineCode, kBaselineLineMiddle too.
    void setTextBaselineCode(int code);
    void nativeSetTextAlign(const std::string& name);
    // The width of the text on one line (its whitespace controls measured as spaces).
    float nativeGetTextWidth(const std::string& text);
    int fitTextLength(const std::string& text, float maxWidth);
    // One line of text (its whitespace controls drawn as spaces), condensed along the line to
    // maxWidth when wider. As on the web, nothing is drawn at a position that is no finite
    // number, or with a maximum width that is NaN, 0 or less; the endless one is no limit.
    void fillText(const std::string& text, float x, float y, float maxWidth = kNoMaxWidth);
    void strokeText(const std::string& text, float x, float y, float maxWidth = kNoMaxWidth);
    static constexpr float kNoMaxWidth = std::numeric_limits<float>::infinity();

    // Paths and drawing.
    void beginPath();
    void closePath();
    // kFillNonZero or kFillEvenOdd.
    void fill(int fillRule = kFillNonZero);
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
    // Draws a canvas's current picture (this canvas's own too) or a WebGL context's, as an
    // image: `numbers` holds 2, 4 or 8 of the image forms' numbers; other counts draw nothing.
    void nativeDrawCanvas(CanvasRenderingContext2D* source, const float* numbers, int count);
    void nativeDrawWebGL(WebGLRenderingContextBase* source, const float* numbers, int count);

    // Pixel access and export. Image data is RGBA, 8 bits per channel, straight alpha.
    // An off-screen canvas's recording is rendered into its snapshot texture first, rows top
    // first; the on-screen canvas is read from the screen at the drawable's resolution
    // (rows bottom first, y from the bottom) and resized back to canvas units. `out` holds at
    // least 4 × w × h bytes; a failed read leaves it as it was.
    void nativeGetImageData(int x, int y, int w, int h, std::uint8_t* out);
    // Replaces the pixels under the dirty rectangle of the width × height data (4 × width ×
    // height bytes of straight RGBA), placed with the data's origin at (dx, dy) in canvas
    // pixels; the transform, the global alpha and blending do not apply.
    void nativePutImageData(const std::uint8_t* data, int width, int height, int dx, int dy, int dirtyX, int dirtyY,
                            int dirtyWidth, int dirtyHeight);
    // "data:image/png;base64,..." of the whole canvas at the canvas size; "data:," for a
    // canvas set 0 wide or high.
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

    // The picture as a texture upload takes it. readPicture: premultiplied RGBA rows of the
    // canvas size, top row first (zeros where nothing could be read). drawPictureInto:
    // straight into `texture` as level 0 of TEXTURE_2D (new storage of the canvas size,
    // premultiplied RGBA), upside down when asked; the drawing sets the texture's sampling
    // parameters of its own. copyPictureInto: into the level of `target` at the offset, over
    // texels the level has (8-bit RGBA); false when there was nothing to copy from.
    void readPicture(std::vector<std::uint8_t>& rgba);
    void drawPictureInto(GLuint texture, bool flipY);
    bool copyPictureInto(GLuint texture, GLenum target, int level, int xOffset, int yOffset, bool flipY);

    // Script class (the binding lives in CanvasBinding.cpp).
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // The image's own texture, made from its kept data on first use (0 when it has none).
    static GLuint imageTexture(Image* image);
    // The image lets go of its own texture (draws recorded with it keep it until drawn).
    static void releaseImageTexture(Image* image);

    // Read-only views for the binding, pixel access and tests.
    int width() const { return width_; }
    int height() const { return height_; }
    const float* currentTransform() const { return state_.transform; }
    GLContext* glContext() const { return glContext_; }
    PathRenderer* pathRenderer() const { return pathRenderer_.get(); }
    GLuint snapshotTexture() const { return snapshotTexture_; }
    const CanvasTextStyle& textStyle() const { return state_.textStyle; }
    bool onScreen() const { return onScreen_; }
    bool frameOpen() const { return frameOpen_; }
    bool frameBegun() const { return frameBegun_; }
    std::uint32_t fillColour() const { return state_.fillColour; }
    std::uint32_t strokeColour() const { return state_.strokeColour; }
    float fontSize() const { return state_.fontSize; }
    bool bold() const { return state_.bold; }
    bool italic() const { return state_.italic; }
    int textBaseline() const { return state_.textBaseline; }
    int textAlign() const { return state_.textAlign; }
    // The command batches' records of this canvas, one for each batch that draws on it;
    // deleted with the canvas.
    void addBatchTarget(std::unique_ptr<CanvasBatchTarget> target) { batchTargets_.push_back(std::move(target)); }
    void dropBatchTargets() { batchTargets_.clear(); }

private:
    // A picture to draw: a texture of its own, its size, and whether its rows run bottom
    // first (read from a framebuffer) rather than top first.
    struct Picture {
        ObjectRef<CanvasTextureHolder> texture;
        int width = 0, height = 0;
        bool bottomFirst = false;
        bool uploaded = false;  // its texture was made for this draw alone
    };

    CanvasRenderingContext2D();
    void resize();
    void sizeContext();
    // The game's canvas shown scaled (a 640 × 1136 canvas on a 750 × 1334 screen, a canvas
    // of 1x on a 3x screen): it moves to the shared off-screen context, draws its picture at
    // its own size there, as an off-screen canvas does, and the screen shows that picture
    // scaled through the on-screen context's drawing buffer. Reads (image data, drawImage of
    // it, toDataURL, texture uploads) then give the picture exactly as drawn, in any frame.
    void drawAtOwnSize();
    // The canvas's state into the renderer's current state.
    void applyState();
    // Whether the pixels are the on-screen context's default framebuffer.
    bool readsScreen() const;
    // Before a read of the screen: the frame's drawing so far onto the screen, where the
    // frame's end draws the rest over it.
    void drawFrameSoFar();
    // Binds a framebuffer holding the canvas's pixels and reads a rectangle of them,
    // premultiplied as they are kept.
    void readPixels(int x, int y, int w, int h, std::uint8_t* out);
    // A rectangle in canvas units, premultiplied; the screen's at the canvas size.
    bool readRegion(int x, int y, int w, int h, std::uint8_t* out);
    // The on-screen rectangle in drawable pixels.
    Rect mapToScreen(int x, int y, int w, int h) const;
    // Renders the recording into the texture, cleared first.
    void renderInto(GLuint texture, bool flipY);
    // Renders the recording onto the picture of an off-screen canvas (a blank picture of
    // the canvas size when there is none yet, or when a new display frame began).
    void renderSnapshot();
    // Draws the picture into the texture (fresh storage), turned upside down on request.
    void blitSnapshot(GLuint texture, bool flipY);
    // Points the screen's drawing buffer at the picture, when it shows this canvas.
    void showSnapshot();
    // Clears the screen's colour buffer to transparent (nothing when it is clear still).
    void clearScreen();
    // Whether the on-screen context's WebGL unpack flip is set.
    static bool unpackFlipY();
    // Forgets the picture and the recording not yet drawn (the canvas is blank again).
    void clearPicture();
    // This canvas's current picture: an off-screen canvas hands out its snapshot itself (it
    // draws on in a copy when that is still in use); an on-screen one is read back.
    Picture takePicture();
    // Gives the texture fresh storage of the canvas size, linear filtering, clamped edges.
    void allocateTexture(GLuint texture);
    // Tells the script's collector of the new storage of a picture of the canvas size.
    void reportPictureCost() const;
    // Makes the texture the target of the context's framebuffer with the stencil, the
    // canvas's viewport and source-over blending; clears the stencil, and the colour too
    // when asked.
    void bindTarget(GLuint texture, bool clearColour);
    // A new texture of the RGBA pixels (nearest filtering when `exact`).
    static GLuint uploadTexture(const std::uint8_t* pixels, int width, int height, bool exact);
    // The screen's picture of the on-screen canvas, premultiplied, top row first unless
    // `flipY` (the canvas size; zeros where nothing could be read).
    std::vector<std::uint8_t> screenPicture(bool flipY);
    void drawPicture(const Picture& picture, const float* numbers, int count);
    int clampToTextureSize(int value, int width, int height);
    void flushPendingMove();
    void queueText(const std::string& text, float x, float y, float maxWidth, bool stroke);
    std::shared_ptr<CanvasFont> measuringFont();

    Rect viewport_;
    Rect scissor_;
    CanvasState state_;
    // The saved states, each with the number of saves taken while the state was the same;
    // saves since the last change of the state are only counted (unrealizedSaves_) until a
    // change copies the state (changeState), so that pairs of save and restore with nothing
    // changed between them copy nothing.
    struct SavedState {
        CanvasState state;
        unsigned saves = 1;
    };
    std::vector<SavedState> savedStates_;
    unsigned unrealizedSaves_ = 0;
    // The state to change: the saves taken since its last change keep a copy first.
    CanvasState& changeState();
    // For each save, whether the renderer saved its own state with it (in this renderer
    // frame).
    std::vector<bool> savedInRenderer_;
    SharedGLContext* secondary_ = nullptr;
    GLContext* glContext_ = nullptr;
    std::unique_ptr<PathRenderer> pathRenderer_;
    // The snapshot texture and its holder, which draws of the picture share.
    ObjectRef<CanvasTextureHolder> snapshot_;
    GLuint snapshotTexture_ = 0;
    // The size of the picture in the snapshot texture; 0 × 0 when there is none.
    int snapshotWidth_ = 0;
    int snapshotHeight_ = 0;
    // Shown through the screen's drawing buffer: whether the picture changed since the
    // screen showed it; whether the next drawing starts a new picture (a display frame
    // showed the last one).
    bool pictureChanged_ = false;
    bool freshPicture_ = false;
    bool frameBegun_ = false;
    // The pixels of the textures made for the recording alone (image data put, pictures read
    // back for a draw), which it holds until drawn.
    std::size_t recordedPixelBytes_ = 0;
    // The canvas draws for the native renderer, into the textures it prepares (the whole
    // recording into each): its recording is drawn only then.
    bool drawsForRenderer_ = false;
    float pendingMoveX_ = 0, pendingMoveY_ = 0;
    bool hasPendingMove_ = false;
    bool frameOpen_ = false;
    // A read drew this frame's first commands on the screen already.
    bool screenHoldsFrame_ = false;
    bool onScreen_ = false;
    int width_ = 1;
    int height_ = 1;
    // Whether the script set the canvas 0 (or less) wide, or high: the picture keeps a pixel
    // on that side, which nothing exports.
    bool hasNoPixels_[2] = {false, false};
    std::vector<std::unique_ptr<CanvasBatchTarget>> batchTargets_;
    int maxTextureSize_ = 0;
};

}  // namespace nimbo
