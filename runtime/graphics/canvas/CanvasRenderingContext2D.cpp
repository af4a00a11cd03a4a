#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "platform/gl/EAGLContext.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/PixelRect.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/path/PathContext.h"
#include "runtime/graphics/path/PathRenderer.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {

void multiply(float t[6], const float s[6]) {
    // t = s applied first, then t (the canvas convention: new operations act in local space).
    float r[6];
    r[0] = s[0] * t[0] + s[1] * t[2];
    r[1] = s[0] * t[1] + s[1] * t[3];
    r[2] = s[2] * t[0] + s[3] * t[2];
    r[3] = s[2] * t[1] + s[3] * t[3];
    r[4] = s[4] * t[0] + s[5] * t[2] + t[4];
    r[5] = s[4] * t[1] + s[5] * t[3] + t[5];
    for (int i = 0; i < 6; ++i) t[i] = r[i];
}

// An image draw queued in the path renderer. It draws the picture it was given when it was
// recorded: it holds that picture's texture, whatever the image or canvas it came from shows
// by the time the recording is drawn.
class CanvasImageCommand : public ImageCommand {
public:
    ~CanvasImageCommand() override {
        if (ownsTexture && textureName) GLCalls::glDeleteTextures(textureName);
    }
    unsigned texture() override { return picture ? picture->texture() : textureName; }
    // An image's or a canvas's picture, kept alive until drawn.
    ObjectRef<CanvasTextureHolder> picture;
    // Set for a command that brings a texture of its own (pixels put into the canvas),
    // deleted with it; a command without picture or own texture draws the texture it names.
    bool ownsTexture = false;
};

// The destination rectangle's corners through the transform, in the quad's order.
void placeImage(ImageCommand* command, const float t[6], float dx, float dy, float dw, float dh) {
    const float points[4][2] = {{dx, dy + dh}, {dx, dy}, {dx + dw, dy + dh}, {dx + dw, dy}};
    for (int i = 0; i < 4; ++i) {
        command->corners[i * 2] = t[0] * points[i][0] + t[2] * points[i][1] + t[4];
        command->corners[i * 2 + 1] = t[1] * points[i][0] + t[3] * points[i][1] + t[5];
    }
}

}  // namespace

CanvasTextureHolder::~CanvasTextureHolder() {
    if (texture_ && GLContext::current) GLCalls::glDeleteTextures(texture_);
}

// ---- creation and attachment ----

namespace {
std::size_t g_liveCanvases = 0;
// What a canvas's path renderer holds, its buffers in the GL (which does not say) and the
// arrays of its recording: about this much on Mesa's GL, measured over thousands of canvases
// (the compiled programs, which the canvases share, not counted).
constexpr std::size_t kRendererCost = 32 * 1024;
// The canvases' memory freed since it last went back to the system, and how much of it makes
// that worth the while.
std::size_t g_freedBytes = 0;
constexpr std::size_t kReturnFreedBytes = 64 << 20;
}  // namespace

CanvasRenderingContext2D::CanvasRenderingContext2D() { ++g_liveCanvases; }

std::size_t CanvasRenderingContext2D::liveCount() { return g_liveCanvases; }

CanvasRenderingContext2D* CanvasRenderingContext2D::create(bool onScreen) {
    auto* canvas = new CanvasRenderingContext2D();
    if (onScreen) {
        canvas->onScreen_ = true;
        if (GLContext* main = WebGLHost::mainContext()) canvas->attach(main);
    }
    return canvas;
}

CanvasRenderingContext2D::~CanvasRenderingContext2D() {
    --g_liveCanvases;
    if (glContext_) glContext_->makeCurrent();
    const std::size_t freed = (pathRenderer_ ? kRendererCost : 0) + static_cast<std::size_t>(snapshotWidth_) *
                                                                        static_cast<std::size_t>(snapshotHeight_) * 4;
    pathRenderer_.reset();
    snapshot_.reset();
    if (glContext_ && glContext_->owner == this) glContext_->owner = nullptr;
    // A canvas drawn off the screen can own the on-screen context too (its snapshot is what
    // the screen shows): the screen must not keep a pointer to it.
    GLContext* main = WebGLHost::mainContext();
    if (main && main->owner == this) {
        main->owner = nullptr;
        main->stopDrawingBuffer();
    }
    if (secondary_) {
        secondary_->releaseRef();
    } else if (glContext_ && !glContext_->isMain() && glContext_ != WebGLHost::mainContext()) {
        // A context of its own; the on-screen context belongs to the runtime.
        delete glContext_;
    }
    dropBatchTargets();
    // The GL keeps pictures in the process heap, where freed blocks between live ones stay
    // with the process: once enough canvases went, their memory goes back to the system.
    g_freedBytes += freed;
    if (g_freedBytes >= kReturnFreedBytes) {
        g_freedBytes = 0;
        gl::EAGLContext::returnFreedMemory();
    }
}

void CanvasRenderingContext2D::attach(GLContext* context) {
    // Moving to another context: what belongs to the old one goes first.
    if (glContext_) {
        glContext_->makeCurrent();
        pathRenderer_.reset();
        if (glContext_->owner == this) glContext_->owner = nullptr;
    }
    SharedGLContext* previous = secondary_;
    secondary_ = nullptr;
    if (!context) {
        SharedGLContext* shared = getSharedGLContext(WebGLHost::mainContext());
        shared->addRef();
        secondary_ = shared;
        context = shared->context();
    }
    if (previous) previous->releaseRef();

    context->owner = this;
    glContext_ = context;
    context->makeCurrent();
    context->useStateOf(this);
    // Drawing on the screen itself: a drawing buffer left by an earlier owner shows nothing of it.
    if (context->isMain()) context->stopDrawingBuffer();
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebuffer());
    context->applyViewportAndScissor(false);
    GLCalls::glViewport(0, 0, width_, height_);
    context->setViewportScaled(false);
    viewport_ = {0, 0, width_, height_};
    GLCalls::glEnable(GL_BLEND);
    GLCalls::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A new canvas on the screen shows nothing until it draws; the screen keeps its picture
    // from then on, so what another owner left there goes now.
    if (context->isMain()) clearScreen();

    if (!snapshot_) {
        snapshot_ = ObjectRef<CanvasTextureHolder>::adopt(new CanvasTextureHolder(GLCalls::glGenTextures()));
        snapshotTexture_ = snapshot_->texture();
    }
    snapshotWidth_ = snapshotHeight_ = 0;
    changeState().textStyle = CanvasTextStyle();
    pathRenderer_ = PathRenderer::create(context->isMain(), context->defaultFramebuffer(), context->stencilRenderbuffer());
    if (!pathRenderer_) Log::print(Log::Error, "CanvasRenderingContext2D: the path renderer could not be made");
    else reportMemoryCost(kRendererCost);
    resize();
}

bool CanvasRenderingContext2D::ensureContext() {
    if (!glContext_) attach(nullptr);
    glContext_->makeCurrent();
    // A WebGL context that drew in this GL context keeps its state from what the canvas sets.
    glContext_->useStateOf(this);
    return pathRenderer_ != nullptr;
}

void CanvasRenderingContext2D::sizeContext() {
    if (glContext_) glContext_->setStencilSize(width_, height_);
}

void CanvasRenderingContext2D::resize() {
    sizeContext();
    if (onScreen_ && ensureContext()) {
        GLCalls::glViewport(0, 0, width_, height_);
        glContext_->setViewportScaled(false);
        viewport_ = {0, 0, width_, height_};
    }
    frameBegun_ = false;
    screenHoldsFrame_ = false;
}

int CanvasRenderingContext2D::maxTextureSize() {
    if (maxTextureSize_ == 0) {
        GLContext* main = WebGLHost::mainContext();
        if (main) maxTextureSize_ = main->maxTextureSize();
        else if (glContext_) maxTextureSize_ = glContext_->maxTextureSize();
    }
    return maxTextureSize_;
}

int CanvasRenderingContext2D::clampToTextureSize(int value, int width, int height) {
    int limit = maxTextureSize();
    if (limit > 0 && value > limit) {
        Log::print(Log::Warning, "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width,
                   height, limit);
        return limit;
    }
    return value;
}

// ---- frames ----

void CanvasRenderingContext2D::beginFrame() {
    // The game's canvas shown at another size than its own, or mirrored, draws at its own size
    // from now on, shown through the drawing buffer (not while the screen holds part of this
    // frame's drawing already).
    if (readsScreen() && !screenHoldsFrame_ &&
        (CanvasLayout::scaleX() != 1.0f || CanvasLayout::scaleY() != 1.0f || CanvasLayout::mirroredX() ||
         CanvasLayout::mirroredY()))
        drawAtOwnSize();
    if (!pathRenderer_ && !ensureContext()) return;
    pathRenderer_->beginFrame(width_, height_);
    // The screen shows the canvas through the layout's scale; everything else draws at the
    // canvas size.
    pathRenderer_->setUnitIsPixel(!readsScreen() || (CanvasLayout::scaleX() == 1.0f && CanvasLayout::scaleY() == 1.0f));
    applyState();
    std::fill(savedInRenderer_.begin(), savedInRenderer_.end(), false);
    hasPendingMove_ = false;
    frameOpen_ = true;
}

void CanvasRenderingContext2D::touch() {
    if (!frameBegun_) {
        beginFrame();
        frameBegun_ = true;
    } else if (frameOpen_ && !readsScreen() && !drawsForRenderer_ && pathRenderer_ &&
               recordedBytes() > kMaxRecordedBytes) {
        // An off-screen canvas draws its recording only when something reads its picture: a
        // page that draws on one frame after frame and seldom or never reads it would have
        // it hold everything drawn. Once the recording is this large it goes onto the
        // picture, as a read would put it there.
        renderSnapshot();
    }
    frameOpen_ = true;
}

std::size_t CanvasRenderingContext2D::recordedBytes() const {
    return (frameOpen_ && pathRenderer_ ? pathRenderer_->recordedBytes() : 0) + recordedPixelBytes_;
}

void CanvasRenderingContext2D::closeFrame(bool flipY) {
    if (!frameOpen_) return;
    if (ensureContext()) pathRenderer_->endFrame(flipY);
    frameOpen_ = false;
    recordedPixelBytes_ = 0;
}

void CanvasRenderingContext2D::flushOnScreen() {
    const bool continues = screenHoldsFrame_;
    screenHoldsFrame_ = false;
    if (!onScreen_ || !(frameOpen_ || pictureChanged_)) return;
    if (!ensureContext()) return;
    if (!glContext_->isMain()) {
        // Shown through the on-screen context's drawing buffer, which draws the frame's
        // picture onto the screen itself, scaled in the same pass. The next frame that draws
        // starts a new picture.
        renderSnapshot();
        showSnapshot();
        pictureChanged_ = false;
        freshPicture_ = true;
        frameBegun_ = false;
        if (GLContext* main = WebGLHost::mainContext()) main->drawn = true;
        return;
    }
    if (!frameOpen_) return;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
    glContext_->applyViewportAndScissor(false);
    GLCalls::glEnable(GL_BLEND);
    GLCalls::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLCalls::glDisable(GL_STENCIL_TEST);
    if (!continues) {
        GLCalls::glClearColor(0, 0, 0, 0);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    }
    // The stencil is cleared by the renderer if the frame draws with it.
    pathRenderer_->markStencilDirty();
    closeFrame(false);
    frameBegun_ = false;
    // The frame loop presents only frames that drew.
    glContext_->drawn = true;
}

void CanvasRenderingContext2D::clearScreen() {
    if (glContext_->screenIsClear()) return;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
    GLCalls::glClearColor(0, 0, 0, 0);
    GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    glContext_->screenCleared();
}

void CanvasRenderingContext2D::applyState() {
    if (!pathRenderer_) return;
    const CanvasState& s = state_;
    if (!s.gradient || s.gradient->empty())
        pathRenderer_->setFillColour(s.fillColour);
    else
        pathRenderer_->setGradient(s.gradientKind, static_cast<int>(s.gradient->size() * 4), s.gradient->data());
    pathRenderer_->setStrokeColour(s.strokeColour);
    pathRenderer_->setStrokeWidth(s.lineWidth);
    pathRenderer_->setLineCap(s.lineCap);
    pathRenderer_->setGlobalAlpha(s.globalAlpha);
    const float* t = s.transform;
    pathRenderer_->setTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
    pathRenderer_->context().setClips(s.clip);
}

bool CanvasRenderingContext2D::unpackFlipY() {
    GLContext* main = WebGLHost::mainContext();
    return main && main->stateCache() && main->stateCache()->unpackFlipY;
}

void CanvasRenderingContext2D::renderToTexture(GLuint texture) { drawPictureInto(texture, unpackFlipY()); }

void CanvasRenderingContext2D::renderSnapshot() {
    const bool resized = snapshotWidth_ != width_ || snapshotHeight_ != height_;
    // An unchanged picture needs no GL (nor a switch of the current context).
    if (!resized && !frameOpen_ && snapshot_) return;
    if (!ensureContext()) return;
    const bool blank = resized || freshPicture_;
    freshPicture_ = false;
    if (onScreen_) pictureChanged_ = true;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
    sizeContext();
    if (snapshot_->refCount() > 1) {
        // Draws of the picture still to be made show it as it is: the canvas goes on in a
        // copy of its own.
        const GLuint old = snapshotTexture_;
        snapshot_ = ObjectRef<CanvasTextureHolder>::adopt(new CanvasTextureHolder(GLCalls::glGenTextures()));
        snapshotTexture_ = snapshot_->texture();
        if (!blank) GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, old, 0);
        allocateTexture(snapshotTexture_);
        if (!blank) GLCalls::glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
        reportPictureCost();
    } else if (resized) {
        // A new picture of the size the old one had is its storage cleared (below): new
        // storage would cost the GL an allocation and a fill of every byte, every frame.
        allocateTexture(snapshotTexture_);
        reportPictureCost();
    }
    // The picture so far stays: the recording draws over it.
    bindTarget(snapshotTexture_, blank);
    snapshotWidth_ = width_;
    snapshotHeight_ = height_;
    closeFrame(false);
}

void CanvasRenderingContext2D::reportPictureCost() const {
    // The script's collector sees only the small JS object: without this, a page that makes
    // and drops canvases that drew would keep their pictures until the script heap grows.
    reportMemoryCost(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
}

void CanvasRenderingContext2D::allocateTexture(GLuint texture) {
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void CanvasRenderingContext2D::bindTarget(GLuint texture, bool clearColour) {
    GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    GLCalls::glEnable(GL_BLEND);
    GLCalls::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLCalls::glDisable(GL_STENCIL_TEST);
    glContext_->attachStencil(width_, height_);
    // Canvases of other sizes share this context: the viewport is always this canvas's.
    GLCalls::glViewport(0, 0, width_, height_);
    glContext_->setViewportScaled(false);
    GLCalls::glClearColor(0, 0, 0, 0);
    glApi().glClearStencil(0);
    GLCalls::glClear(clearColour ? GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_STENCIL_BUFFER_BIT);
}

void CanvasRenderingContext2D::blitSnapshot(GLuint texture, bool flipY) {
    if (!pathRenderer_) return;
    // A renderer frame of its own that draws the picture 1:1 with source-over into the
    // cleared texture; the canvas's state goes into a fresh frame afterwards.
    pathRenderer_->beginFrame(width_, height_);
    auto* command = new CanvasImageCommand();
    command->textureName = snapshotTexture_;
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    placeImage(command, identity, 0, 0, static_cast<float>(width_), static_cast<float>(height_));
    pathRenderer_->image(command);
    frameOpen_ = true;
    renderInto(texture, flipY);
    frameBegun_ = false;
}

void CanvasRenderingContext2D::clearPicture() {
    const bool shared = snapshot_ && snapshot_->refCount() > 1;
    if (frameOpen_ && !readsScreen()) {
        if (shared) {
            // Draws of the picture still to be made keep it: the recording goes onto it, and
            // the canvas goes on in a copy.
            renderSnapshot();
        } else if (pathRenderer_) {
            // Nothing shows the old picture any more: the recording is forgotten undrawn, so
            // a canvas resized after each draw renders nothing at the sizes it leaves.
            pathRenderer_->discardFrame();
            frameOpen_ = false;
            recordedPixelBytes_ = 0;
        }
    }
    // The old picture's storage goes back to the GL at once; the next picture is made at
    // the size the canvas has then.
    if (!shared && snapshotWidth_ > 0 && !readsScreen() && ensureContext()) {
        GLCalls::glBindTexture(GL_TEXTURE_2D, snapshotTexture_);
        GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    snapshotWidth_ = snapshotHeight_ = 0;
    if (onScreen_) pictureChanged_ = true;
}

void CanvasRenderingContext2D::renderInto(GLuint texture, bool flipY) {
    if (!frameOpen_ || !ensureContext()) return;
    if (texture == snapshotTexture_) snapshotWidth_ = snapshotHeight_ = 0;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, glContext_->defaultFramebuffer());
    sizeContext();
    allocateTexture(texture);
    bindTarget(texture, true);
    closeFrame(flipY);
}

void CanvasRenderingContext2D::drawIntoTexture(CanvasTextureHolder* holder) {
    if (!holder || !ensureContext()) return;
    // A fresh picture of the recording alone.
    renderInto(holder->texture(), unpackFlipY());
    frameBegun_ = false;
}

CanvasTextureHolder* CanvasRenderingContext2D::prepareTexture(CanvasTextureHolder* holder, int width, int height) {
    drawsForRenderer_ = true;
    if (!holder) {
        ensureContext();
        GLuint texture = GLCalls::glGenTextures();
        GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        holder = new CanvasTextureHolder(texture);
    }
    width_ = std::max(1, clampToTextureSize(width, width, height));
    height_ = std::max(1, clampToTextureSize(height, width, height));
    return holder;
}

// ---- size and display ----

// Setting an off-screen canvas's size, even to the size it has, blanks its picture, as
// games expect when they reuse a canvas.
void CanvasRenderingContext2D::setCanvasWidth(int width) {
    hasNoPixels_[0] = width <= 0;
    if (!onScreen_) clearPicture();
    if (width == width_) return;
    width = clampToTextureSize(width, width, height_);
    width_ = width <= 0 ? 1 : width;
    if (onScreen_) resize();
    else frameBegun_ = false;
}

void CanvasRenderingContext2D::setCanvasHeight(int height) {
    hasNoPixels_[1] = height <= 0;
    if (!onScreen_) clearPicture();
    if (height == height_) return;
    height = clampToTextureSize(height, width_, height);
    height_ = height <= 0 ? 1 : height;
    if (onScreen_) resize();
    else frameBegun_ = false;
}

void CanvasRenderingContext2D::nativeReset() {
    if (ensureContext()) {
        if (readsScreen()) {
            // The frame's drawing so far goes onto the screen and is cleared with the rest;
            // what the frame draws next goes over the cleared screen, which is shown even
            // when nothing more is drawn.
            drawFrameSoFar();
            clearScreen();
            screenHoldsFrame_ = true;
            glContext_->drawn = true;
        } else {
            clearPicture();
        }
    }
    state_ = CanvasState();
    savedStates_.clear();
    unrealizedSaves_ = 0;
    savedInRenderer_.clear();
    hasPendingMove_ = false;
    // The path starts over too (the renderer keeps it across its frames).
    if (pathRenderer_) pathRenderer_->beginPath();
    // The next operation begins a renderer frame from the defaults: no path, no clip.
    frameBegun_ = false;
}

void CanvasRenderingContext2D::drawAtOwnSize() {
    GLContext* main = glContext_;
    // Attaching starts the text style over: the font the game chose stays.
    const CanvasTextStyle textStyle = state_.textStyle;
    attach(nullptr);
    state_.textStyle = textStyle;
    pictureChanged_ = true;
    main->owner = this;
    main->useDrawingBuffer(snapshotTexture_, true);
    ensureContext();
}

void CanvasRenderingContext2D::showSnapshot() {
    GLContext* main = WebGLHost::mainContext();
    // The canvas may have gone on in a new texture (a draw of the picture still to be made
    // keeps the old one): the screen shows the current one.
    if (main && main->owner == this && main->drawingBuffer()) main->drawingBuffer()->setTexture(snapshotTexture_, true);
}

void CanvasRenderingContext2D::drawToDrawingBuffer() {
    onScreen_ = true;
    GLContext* main = WebGLHost::mainContext();
    if (!main) return;
    if (!main->owner) {
        attach(main);
        return;
    }
    if (main->owner == this) return;
    ensureContext();
    // The on-screen context keeps an owner (its end of frame does nothing without one):
    // this canvas, whose picture the drawing buffer shows.
    pictureChanged_ = true;
    main->owner = this;
    main->useDrawingBuffer(snapshotTexture_, true);
}

// ---- transform and state ----

// While a renderer frame has begun, transform and state changes go to the renderer too
// (a read closes the frame but the renderer's state carries on).

void CanvasRenderingContext2D::scale(float x, float y) {
    float* t = changeState().transform;
    t[0] *= x;
    t[1] *= x;
    t[2] *= y;
    t[3] *= y;
    if (frameBegun_ && pathRenderer_) pathRenderer_->scale(x, y);
}

void CanvasRenderingContext2D::rotate(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    const float r[6] = {c, s, -s, c, 0, 0};
    multiply(changeState().transform, r);
    if (frameBegun_ && pathRenderer_) pathRenderer_->rotate(angle);
}

void CanvasRenderingContext2D::translate(float x, float y) {
    float* t = changeState().transform;
    t[4] += x * t[0] + y * t[2];
    t[5] += x * t[1] + y * t[3];
    if (frameBegun_ && pathRenderer_) pathRenderer_->translate(x, y);
}

void CanvasRenderingContext2D::transform(float a, float b, float c, float d, float e, float f) {
    const float m[6] = {a, b, c, d, e, f};
    multiply(changeState().transform, m);
    if (frameBegun_ && pathRenderer_) pathRenderer_->transform(a, b, c, d, e, f);
}

void CanvasRenderingContext2D::setTransform(float a, float b, float c, float d, float e, float f) {
    const float m[6] = {a, b, c, d, e, f};
    std::copy(m, m + 6, changeState().transform);
    if (frameBegun_ && pathRenderer_) pathRenderer_->setTransform(a, b, c, d, e, f);
}

CanvasState& CanvasRenderingContext2D::changeState() {
    if (unrealizedSaves_ > 0) {
        savedStates_.push_back({state_, unrealizedSaves_});
        unrealizedSaves_ = 0;
    }
    return state_;
}

void CanvasRenderingContext2D::save() {
    // Past the limit a save is ignored (and a restore then ends the save below it): every
    // save in force keeps a copy of the state, here and in the renderer.
    if (savedInRenderer_.size() >= static_cast<std::size_t>(PathContext::kMaxSaves)) return;
    ++unrealizedSaves_;
    bool inRenderer = false;
    if (frameBegun_ && pathRenderer_) {
        const int before = pathRenderer_->context().stateCount();
        pathRenderer_->save();
        inRenderer = pathRenderer_->context().stateCount() > before;
    }
    savedInRenderer_.push_back(inRenderer);
}

void CanvasRenderingContext2D::restore() {
    if (savedInRenderer_.empty()) return;
    if (unrealizedSaves_ > 0) {
        // Nothing changed since that save.
        --unrealizedSaves_;
    } else {
        // The other saves of the same state are as if nothing changed since them.
        SavedState& top = savedStates_.back();
        unrealizedSaves_ = top.saves - 1;
        state_ = std::move(top.state);
        savedStates_.pop_back();
    }
    const bool inRenderer = savedInRenderer_.back();
    savedInRenderer_.pop_back();
    if (!frameBegun_ || !pathRenderer_) return;
    // A save the renderer took is ended there, with the clips made since it; a state saved
    // before this renderer frame began is not on its stack and goes in again, clips and all.
    if (inRenderer)
        pathRenderer_->restore();
    else
        applyState();
}

// ---- styles ----

void CanvasRenderingContext2D::nativeSetFillStyle(std::uint32_t colour) {
    touch();
    CanvasState& state = changeState();
    state.fillColour = colour;
    state.gradient.reset();
    if (pathRenderer_) pathRenderer_->setFillColour(colour);
}

void CanvasRenderingContext2D::nativeSetFillStyle(int kind, const void* data, int byteLength) {
    touch();
    if (!data || byteLength <= 0) return;
    const auto* words = static_cast<const std::uint32_t*>(data);
    CanvasState& state = changeState();
    state.gradientKind = kind;
    state.gradient = std::make_shared<const std::vector<std::uint32_t>>(words, words + byteLength / 4);
    if (pathRenderer_) pathRenderer_->setGradient(kind, byteLength, words);
}

void CanvasRenderingContext2D::nativeSetStrokeStyle(std::uint32_t colour) {
    touch();
    changeState().strokeColour = colour;
    if (pathRenderer_) pathRenderer_->setStrokeColour(colour);
}

void CanvasRenderingContext2D::nativeSetLineWidth(float width) {
    // Any width above 0 (fractions too); as on the web, 0, a negative width and one that is
    // not finite change nothing.
    if (!(width > 0) || !std::isfinite(width)) return;
    touch();
    changeState().lineWidth = width;
    if (pathRenderer_) pathRenderer_->setStrokeWidth(width);
}

void CanvasRenderingContext2D::nativeSetLineCap(int cap) {
    touch();
    changeState().lineCap = cap;
    if (pathRenderer_) pathRenderer_->setLineCap(cap);
}

void CanvasRenderingContext2D::nativeSetGlobalAlpha(float alpha) {
    // As on the web, a value outside 0..1 (or NaN) keeps the alpha there was.
    if (!(alpha >= 0 && alpha <= 1)) return;
    touch();
    changeState().globalAlpha = alpha;
    if (pathRenderer_) pathRenderer_->setGlobalAlpha(alpha);
}

void CanvasRenderingContext2D::nativeSetFontInfo(float size, bool bold, bool italic) {
    CanvasState& state = changeState();
    state.fontSize = size;
    state.bold = bold;
    state.italic = italic;
}

// ---- paths and drawing ----

void CanvasRenderingContext2D::beginPath() {
    touch();
    if (pathRenderer_) pathRenderer_->beginPath();
}

void CanvasRenderingContext2D::closePath() {
    touch();
    if (pathRenderer_) pathRenderer_->closePath();
}

void CanvasRenderingContext2D::fill(int fillRule) {
    touch();
    if (pathRenderer_) pathRenderer_->fill(fillRule);
}

void CanvasRenderingContext2D::stroke() {
    touch();
    if (pathRenderer_) pathRenderer_->stroke();
}

void CanvasRenderingContext2D::clip() {
    touch();
    if (!pathRenderer_) return;
    pathRenderer_->clip();
    // The clip is the state's until a restore ends it: later renderer frames begin with it.
    changeState().clip = pathRenderer_->context().lastClip();
}

void CanvasRenderingContext2D::rect(float x, float y, float w, float h) {
    touch();
    // The rectangle is a subpath of its own, after which the path goes on from its corner:
    // a move before it leaves nothing to go on from.
    hasPendingMove_ = false;
    if (pathRenderer_) pathRenderer_->rect(x, y, w, h);
}

void CanvasRenderingContext2D::fillRect(float x, float y, float w, float h) {
    touch();
    if (pathRenderer_) pathRenderer_->fillRect(x, y, w, h);
}

void CanvasRenderingContext2D::clearRect(float x, float y, float w, float h) {
    if (w == 0 || h == 0) return;
    touch();
    if (pathRenderer_) pathRenderer_->clearRect(x, y, w, h);
}

void CanvasRenderingContext2D::moveTo(float x, float y) {
    touch();
    pendingMoveX_ = x;
    pendingMoveY_ = y;
    hasPendingMove_ = true;
}

void CanvasRenderingContext2D::flushPendingMove() {
    if (!hasPendingMove_) return;
    hasPendingMove_ = false;
    if (pathRenderer_) pathRenderer_->moveTo(pendingMoveX_, pendingMoveY_);
}

void CanvasRenderingContext2D::lineTo(float x, float y) {
    touch();
    flushPendingMove();
    if (pathRenderer_) pathRenderer_->lineTo(x, y);
}

void CanvasRenderingContext2D::quadraticCurveTo(float cx, float cy, float x, float y) {
    touch();
    flushPendingMove();
    if (pathRenderer_) pathRenderer_->quadTo(cx, cy, x, y);
}

void CanvasRenderingContext2D::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    touch();
    flushPendingMove();
    if (pathRenderer_) pathRenderer_->bezierTo(c1x, c1y, c2x, c2y, x, y);
}

void CanvasRenderingContext2D::nativeArc(float x, float y, float radius, float startAngle, float endAngle,
                                         bool anticlockwise) {
    touch();
    flushPendingMove();
    if (pathRenderer_) pathRenderer_->arc(anticlockwise, x, y, radius, startAngle, endAngle);
}

namespace {

// drawImage's rectangles as the web takes them, in place (sx, sy, sw, sh, dx, dy, dw, dh)
// for a picture of width x height: negative sizes turned positive (not mirrored), the source
// cut to the picture and the destination cut in the same proportion. False when nothing is
// drawn: a number that is not finite, an empty rectangle, a source wholly off the picture.
bool clipImageRects(float width, float height, float r[8]) {
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(r[i])) return false;
    for (int i : {0, 4}) {
        if (r[i + 2] < 0) r[i] += r[i + 2], r[i + 2] = -r[i + 2];
        if (r[i + 3] < 0) r[i + 1] += r[i + 3], r[i + 3] = -r[i + 3];
    }
    if (!(width > 0) || !(height > 0) || r[2] == 0 || r[3] == 0 || r[6] == 0 || r[7] == 0) return false;
    const double scaleX = static_cast<double>(r[6]) / r[2], scaleY = static_cast<double>(r[7]) / r[3];
    const double left = std::max<double>(r[0], 0), top = std::max<double>(r[1], 0);
    const double right = std::min<double>(static_cast<double>(r[0]) + r[2], width);
    const double bottom = std::min<double>(static_cast<double>(r[1]) + r[3], height);
    if (!(right > left) || !(bottom > top)) return false;
    r[4] = static_cast<float>(r[4] + (left - r[0]) * scaleX);
    r[5] = static_cast<float>(r[5] + (top - r[1]) * scaleY);
    r[6] = static_cast<float>((right - left) * scaleX);
    r[7] = static_cast<float>((bottom - top) * scaleY);
    r[0] = static_cast<float>(left);
    r[1] = static_cast<float>(top);
    r[2] = static_cast<float>(right - left);
    r[3] = static_cast<float>(bottom - top);
    return true;
}

}  // namespace

void CanvasRenderingContext2D::nativeDrawImage(Image* image, float dx, float dy) {
    if (!image) {
        Log::print(Log::Error, "nativeDrawImage: image is null");
        return;
    }
    if (image->width() == 0 || image->height() == 0) return;
    nativeDrawImage(image, dx, dy, static_cast<float>(image->width()), static_cast<float>(image->height()));
}

void CanvasRenderingContext2D::nativeDrawImage(Image* image, float dx, float dy, float dw, float dh) {
    if (!image) {
        Log::print(Log::Error, "nativeDrawImage: image is null");
        return;
    }
    if (dw == 0 || dh == 0) return;
    nativeDrawImage(image, 0, 0, static_cast<float>(image->width()), static_cast<float>(image->height()), dx, dy, dw,
                    dh);
}

void CanvasRenderingContext2D::nativeDrawImage(Image* image, float sx, float sy, float sw, float sh, float dx,
                                               float dy, float dw, float dh) {
    touch();
    if (!image) {
        Log::print(Log::Error, "nativeDrawImage: image is null");
        return;
    }
    const float w = static_cast<float>(image->width()), h = static_cast<float>(image->height());
    float r[8] = {sx, sy, sw, sh, dx, dy, dw, dh};
    if (!clipImageRects(w, h, r) || !pathRenderer_) return;
    // The picture the image shows now: a new source or a dispose later does not change what
    // this draw shows. A picture that does not decode draws nothing. Its texture is made on
    // the canvas's context the first time it is drawn.
    if (image->textureId() == -1 && !ensureContext()) return;
    if (!imageTexture(image)) return;
    auto* command = new CanvasImageCommand();
    command->picture = ObjectRef<CanvasTextureHolder>(image->texture());
    command->s0 = r[0] / w;
    command->t0 = r[1] / h;
    command->ds = r[2] / w;
    command->dt = r[3] / h;
    command->textureWidth = image->width();
    command->textureHeight = image->height();
    placeImage(command, state_.transform, r[4], r[5], r[6], r[7]);
    pathRenderer_->image(command);
}

void CanvasRenderingContext2D::nativePutImageData(const std::uint8_t* data, int width, int height, int dx, int dy,
                                                  int dirtyX, int dirtyY, int dirtyWidth, int dirtyHeight) {
    if (!data || width <= 0 || height <= 0) return;
    // The dirty rectangle, turned to positive sizes and cut to the data, then the part of it
    // that lands on the canvas.
    std::int64_t dirtyLeft = dirtyX, dirtyTop = dirtyY, dirtyW = dirtyWidth, dirtyH = dirtyHeight;
    if (dirtyW < 0) dirtyLeft += dirtyW, dirtyW = -dirtyW;
    if (dirtyH < 0) dirtyTop += dirtyH, dirtyH = -dirtyH;
    const PixelRect source = PixelRect::clip(dirtyLeft, dirtyTop, dirtyW, dirtyH, width, height);
    const PixelRect target = PixelRect::clip(std::int64_t{dx} + source.x, std::int64_t{dy} + source.y, source.width,
                                             source.height, width_, height_);
    if (source.empty() || target.empty()) return;
    const std::int64_t x = source.x + target.skipX, y = source.y + target.skipY;
    const std::int64_t w = target.width, h = target.height;
    // Kept premultiplied, as everything the canvas draws.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(w * h * 4));
    for (std::int64_t row = 0; row < h; ++row) {
        const std::uint8_t* in = data + ((y + row) * width + x) * 4;
        std::uint8_t* out = block.data() + row * w * 4;
        for (std::int64_t k = 0; k < w; ++k, in += 4, out += 4) {
            const unsigned a = in[3];
            out[0] = static_cast<std::uint8_t>((in[0] * a + 127) / 255);
            out[1] = static_cast<std::uint8_t>((in[1] * a + 127) / 255);
            out[2] = static_cast<std::uint8_t>((in[2] * a + 127) / 255);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    if (!ensureContext()) return;
    touch();
    if (!pathRenderer_) return;
    auto* command = new CanvasImageCommand();
    command->ownsTexture = true;
    command->replace = true;
    command->textureName = uploadTexture(block.data(), static_cast<int>(w), static_cast<int>(h), true);
    recordedPixelBytes_ += block.size();
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    placeImage(command, identity, static_cast<float>(target.x), static_cast<float>(target.y), static_cast<float>(w),
               static_cast<float>(h));
    pathRenderer_->image(command);
}

GLuint CanvasRenderingContext2D::uploadTexture(const std::uint8_t* pixels, int width, int height, bool exact) {
    GLuint texture = GLCalls::glGenTextures();
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

// ---- canvases as images ----

CanvasRenderingContext2D::Picture CanvasRenderingContext2D::takePicture() {
    Picture picture;
    picture.width = width_;
    picture.height = height_;
    if (!readsScreen()) {
        if (!glContext_ && !ensureContext()) return picture;
        renderSnapshot();
        if (snapshotWidth_ == width_ && snapshotHeight_ == height_) picture.texture = snapshot_;
        return picture;
    }
    // The canvas on the screen: the picture the screen shows, read back top row first.
    if (!ensureContext()) return picture;
    std::vector<std::uint8_t> pixels = screenPicture(false);
    if (pixels.empty()) return picture;
    picture.texture = ObjectRef<CanvasTextureHolder>::adopt(
        new CanvasTextureHolder(uploadTexture(pixels.data(), width_, height_, false)));
    picture.uploaded = true;
    return picture;
}

void CanvasRenderingContext2D::nativeDrawCanvas(CanvasRenderingContext2D* source, const float* numbers, int count) {
    if (!source || (count != 2 && count != 4 && count != 8)) return;
    drawPicture(source->takePicture(), numbers, count);
}

void CanvasRenderingContext2D::nativeDrawWebGL(WebGLRenderingContextBase* source, const float* numbers, int count) {
    if (!source || (count != 2 && count != 4 && count != 8)) return;
    Picture picture;
    picture.width = source->width();
    picture.height = source->height();
    picture.bottomFirst = true;  // the drawing buffer's rows, bottom first
    std::vector<std::uint8_t> pixels;
    if (!source->readDrawingBuffer(pixels) || pixels.empty()) return;
    // A drawing buffer made with premultipliedAlpha false keeps its colour as it is.
    if (!source->premultipliedAlpha()) premultiplyAlpha(4, pixels.data(), picture.width, picture.height);
    if (!ensureContext()) return;
    picture.texture = ObjectRef<CanvasTextureHolder>::adopt(
        new CanvasTextureHolder(uploadTexture(pixels.data(), picture.width, picture.height, false)));
    picture.uploaded = true;
    drawPicture(picture, numbers, count);
}

void CanvasRenderingContext2D::drawPicture(const Picture& picture, const float* numbers, int count) {
    // The command keeps the picture until it is drawn.
    auto* command = new CanvasImageCommand();
    command->picture = picture.texture;
    std::unique_ptr<CanvasImageCommand> owned(command);
    const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    float r[8] = {0, 0, w, h, numbers[0], numbers[1], w, h};
    if (count == 4) {
        r[6] = numbers[2];
        r[7] = numbers[3];
    } else if (count == 8) {
        std::copy(numbers, numbers + 8, r);
    }
    if (!picture.texture || !clipImageRects(w, h, r)) return;
    if (!ensureContext()) return;
    touch();
    if (!pathRenderer_) return;
    command->s0 = r[0] / w;
    command->ds = r[2] / w;
    command->t0 = picture.bottomFirst ? 1 - r[1] / h : r[1] / h;
    command->dt = picture.bottomFirst ? -r[3] / h : r[3] / h;
    placeImage(command, state_.transform, r[4], r[5], r[6], r[7]);
    pathRenderer_->image(owned.release());
    if (picture.uploaded) recordedPixelBytes_ += static_cast<std::size_t>(picture.width) * picture.height * 4;
}

// ---- image textures ----

GLuint CanvasRenderingContext2D::imageTexture(Image* image) {
    if (!image) return 0;
    if (image->textureId() != -1) return static_cast<GLuint>(image->textureId());
    if (image->kind() != Image::FromPath && image->kind() != Image::FromBytes) return 0;
    // Every colour type (grey, grey with alpha, palette, a colour key, 16-bit) as premultiplied
    // RGBA, as the canvas blends it: a picture kept in fewer channels would not be
    // premultiplied, and an RGB picture would lose the alpha of its colour key.
    int width = 0, height = 0;
    std::uint8_t* pixels = nullptr;
    if (image->kind() == Image::FromPath) {
        pixels = decodeImageFile(image->path(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    } else {
        const ByteBuffer& bytes = image->encodedData();
        pixels = decodeImageData(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    }
    // A picture that does not decode makes no texture and draws nothing (0 stands for none,
    // so the decode is not tried again on every draw).
    if (!pixels) {
        image->setTexture({});
        return 0;
    }
    // A picture larger than the GL's textures (the image limits are the same on every
    // device, the GL's texture size is not) is drawn from a copy scaled down to fit: a
    // texture the GL refuses would draw a black box.
    const GLint side = GLContext::largestTextureSide();
    if (side > 0 && (width > side || height > side)) {
        std::uint8_t* fitted = scaledToSide(pixels, width, height, side, &width, &height);
        freeImageData(pixels);
        if (!fitted) {
            image->setTexture({});
            return 0;
        }
        pixels = fitted;
    }
    GLuint texture = GLCalls::glGenTextures();
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    freeImageData(pixels);
    // (The image tells the script's collector of its texture's bytes.)
    image->setTexture(ObjectRef<CanvasTextureHolder>::adopt(new CanvasTextureHolder(texture)));
    return texture;
}

void CanvasRenderingContext2D::releaseImageTexture(Image* image) {
    if (image) image->releaseTexture();
}

}  // namespace nimbo
