// The WebGL context itself: its GL context, its size, its place on the screen, and the
// creation and deletion of its objects.
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLValidation.h"

namespace nimbo {

namespace {
constexpr GLenum kDepth24Stencil8 = 0x88F0;  // GL_DEPTH24_STENCIL8
}  // namespace

WebGLRenderingContextBase::WebGLRenderingContextBase() = default;

WebGLRenderingContextBase::~WebGLRenderingContextBase() {
    // A deleted program this context still used goes with it.
    if (currentProgram_) currentProgram_->unused();
    dropBatchTargets();
}

void WebGLRenderingContextBase::releaseGLResources() {
    // Held for the loop: a program letting go of its shaders may let the last of them go.
    std::vector<ObjectRef<WebGLObject>> objects;
    for (WebGLObjectRing* r = madeObjects_.next; r != &madeObjects_; r = r->next) objects.emplace_back(r->object);
    while (madeObjects_.next != &madeObjects_) madeObjects_.next->leave();
    // The GL calls need a GL context of the share group; without one none was ever made.
    if (GLContext::current) {
        for (ObjectRef<WebGLObject>& object : objects) object->releaseGLObject();
    }
    objects.clear();
    if (currentProgram_) currentProgram_->unused();
    currentProgram_.reset();
    arrayBuffer_.reset();
    elementArrayBuffer_.reset();
    renderbuffer_.reset();
    framebuffer_.reset();
    attribs_.clear();
    savedState_.reset();
}

bool WebGLRenderingContextBase::loseContext() {
    if (lost_) return false;
    lost_ = true;
    return true;
}

unsigned WebGLRenderingContextBase::nextSerial() {
    static unsigned serial = 0;
    return ++serial;
}

bool WebGLRenderingContextBase::owns(const WebGLObject* object) const {
    return !object || object->contextSerial() == 0 || object->contextSerial() == serial_;
}

void WebGLRenderingContextBase::refuseForeignObject(const char* call) { recordError(GL_INVALID_OPERATION, call); }

void WebGLRenderingContextBase::addBatchTarget(std::unique_ptr<BatchTarget> target) {
    batchTargets_.push_back(std::move(target));
}

void WebGLRenderingContextBase::dropBatchTargets() { batchTargets_.clear(); }

namespace {
// The errors a refused call records, in the order getError reports them.
constexpr GLenum kErrorFlags[] = {GL_INVALID_ENUM, GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_OUT_OF_MEMORY,
                                  GL_INVALID_FRAMEBUFFER_OPERATION};
}  // namespace

void WebGLRenderingContextBase::recordError(GLenum error, const char* call) {
    Log::print(Log::Debug, "WebGL: %s refused (error 0x%04x)", call, error);
    ++refusals_;
    for (unsigned i = 0; i < std::size(kErrorFlags); ++i) {
        if (kErrorFlags[i] == error) syntheticErrors_ |= 1u << i;
    }
}

GLenum WebGLRenderingContextBase::takeRecordedError() {
    for (unsigned i = 0; i < std::size(kErrorFlags); ++i) {
        if (syntheticErrors_ & (1u << i)) {
            syntheticErrors_ &= ~(1u << i);
            return kErrorFlags[i];
        }
    }
    return GL_NO_ERROR;
}

bool WebGLRenderingContextBase::isOnScreen() const { return glContext_ && glContext_->isMain(); }

GLContextOwner::Rect WebGLRenderingContextBase::toCanvasUnits(const Rect& r) const {
    if (width_ == requestedWidth_ && height_ == requestedHeight_) return r;
    const double sx = static_cast<double>(std::max(requestedWidth_, 1)) / width_;
    const double sy = static_cast<double>(std::max(requestedHeight_, 1)) / height_;
    auto scale = [](GLint v, double by) {
        return static_cast<GLint>(std::clamp(v * by, -2147483648.0, 2147483647.0));
    };
    return {scale(r.x, sx), scale(r.y, sy), scale(r.width, sx), scale(r.height, sy)};
}

GLContextOwner::Rect WebGLRenderingContextBase::mapToScreen(GLint x, GLint y, GLsizei width,
                                                            GLsizei height) const {
    const Rect c = toCanvasUnits({x, y, width, height});
    CanvasLayout::DrawableRect r = CanvasLayout::mapToDrawable(c.x, c.y, c.width, c.height);
    return {r.x, r.y, r.width, r.height};
}

GLContextOwner::Rect WebGLRenderingContextBase::ownerViewport() const {
    return mapsToScreen() ? toCanvasUnits(viewport_) : viewport_;
}

GLContextOwner::Rect WebGLRenderingContextBase::ownerScissor() const {
    return mapsToScreen() ? toCanvasUnits(scissor_) : scissor_;
}

bool WebGLRenderingContextBase::mapsToScreen() const {
    const GLStateCache* cache = GLStateCache::current;
    return drawsOnScreen() && cache && cache->framebuffer == defaultFramebuffer_;
}

void WebGLRenderingContextBase::markDrawn() {
    if (framebuffer_) return;
    // Where the picture lies on the screen, for a copy when another context takes the screen.
    if (drawsOnScreen()) {
        pictureOnScreen_ = true;
        shownPicture_ = mapToScreen(0, 0, width_, height_);
    }
    // The screen's owner drew: its frame reaches the screen, directly, through its own
    // buffer or through the on-screen context's drawing buffer.
    GLContext* screen = isOnScreen() ? glContext_ : WebGLHost::mainContext();
    if (screen && screen->owner == this) screen->drawn = true;
}

void WebGLRenderingContextBase::framebufferTexturesWritten(GLbitfield mask) {
    ImageCache* cache = WebGLHost::imageCache();
    if (!framebuffer_ || !cache) return;
    constexpr GLenum kDepthStencilPoint = 0x821A;  // DEPTH_STENCIL_ATTACHMENT
    const struct {
        GLenum point;
        GLbitfield buffers;
    } points[] = {{GL_COLOR_ATTACHMENT0, GL_COLOR_BUFFER_BIT},
                  {GL_DEPTH_ATTACHMENT, GL_DEPTH_BUFFER_BIT},
                  {GL_STENCIL_ATTACHMENT, GL_STENCIL_BUFFER_BIT},
                  {kDepthStencilPoint, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}};
    for (const auto& [point, buffers] : points) {
        const WebGLFramebuffer::Attachment* attached = framebuffer_->attachment(point);
        if (!(mask & buffers) || !attached || attached->objectType != GL_TEXTURE) continue;
        if (auto* texture = dynamic_cast<WebGLTexture*>(attached->object.get())) cache->contentWritten(texture);
    }
}

// --- The drawing buffer on the on-screen GL context ---

bool WebGLRenderingContextBase::fitsScreen() const {
    const int screenWidth = CanvasLayout::drawableWidth(), screenHeight = CanvasLayout::drawableHeight();
    if (screenWidth <= 0 || screenHeight <= 0) return true;
    const Rect shown = mapToScreen(0, 0, width_, height_);
    return shown.x >= 0 && shown.y >= 0 && std::int64_t{shown.x} + shown.width <= screenWidth &&
           std::int64_t{shown.y} + shown.height <= screenHeight;
}

bool WebGLRenderingContextBase::screenIsDrawingBuffer() const {
    if (!fitsScreen()) return false;
    // The native renderer draws its stage at the screen's resolution, wherever the canvas
    // layout puts it.
    if (atScreenResolution_) return true;
    // Shaders see the drawing buffer's pixels (gl_FragCoord, gl_PointSize, lineWidth): the
    // screen is the drawing buffer only where each of its pixels is the screen pixel of the
    // same coordinates.
    return width_ == requestedWidth_ && height_ == requestedHeight_ && CanvasLayout::mapsOneToOne();
}

bool WebGLRenderingContextBase::chooseDrawingBuffer() {
    if (!isOnScreen() || choosingBuffer_) return false;
    const bool direct = glContext_->owner == this && (!canBlit_ || screenIsDrawingBuffer());
    if (direct == (ownFramebuffer_ == 0)) return false;
    choosingBuffer_ = true;
    glContext_->makeCurrent();
    if (direct) {
        const bool pictureCopied = ownFramebuffer_ != 0 && canBlit_;
        if (pictureCopied) copyOwnBufferToScreen();
        releaseOwnBuffer();
        defaultFramebuffer_ = glContext_->defaultFramebuffer();
        if (!framebuffer_) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
        // The screen's depth and stencil were no drawing buffer's while it drew elsewhere:
        // they start cleared, as a new drawing buffer's do (and its colour, when no picture
        // came across).
        clearDrawingBuffer(pictureCopied ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : kDrawingBufferBits);
    } else {
        ownFramebuffer_ = GLCalls::glGenFramebuffers();
        backingTexture_ = ObjectRef<WebGLTexture>::adopt(made(new WebGLTexture(GLCalls::glGenTextures())));
        backingTexture_->setBindTarget(GL_TEXTURE_2D);
        if (ImageCache* cache = WebGLHost::imageCache()) cache->addTexture(backingTexture_.get());
        defaultFramebuffer_ = ownFramebuffer_;
        allocateOwnBuffer();
        if (framebuffer_) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->name());
        clearDrawingBuffer();
        if (pictureOnScreen_) copyScreenPicture();
    }
    pictureOnScreen_ = false;
    // What was shown for the screen's owner before is this context's now.
    if (glContext_->owner == this) glContext_->stopDrawingBuffer();
    choosingBuffer_ = false;
    // The viewport and scissor go to the GL as the new drawing buffer takes them.
    sendViewportAndScissor();
    return true;
}

void WebGLRenderingContextBase::sendViewportAndScissor() {
    const bool mapped = mapsToScreen();
    const Rect v = mapped ? mapToScreen(viewport_.x, viewport_.y, viewport_.width, viewport_.height) : viewport_;
    const Rect b = mapped ? mapToScreen(scissor_.x, scissor_.y, scissor_.width, scissor_.height) : scissor_;
    GLCalls::glViewport(v.x, v.y, v.width, v.height);
    GLCalls::glScissor(b.x, b.y, b.width, b.height);
    glContext_->setViewportScaled(mapped);
    glContext_->setScissorScaled(mapped);
}

void WebGLRenderingContextBase::allocateOwnBuffer() {
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, ownFramebuffer_);
    allocateBackingTexture();
    allocateDepthStencil();
}

void WebGLRenderingContextBase::allocateDepthStencil() {
    if (!ownDepthStencil_) ownDepthStencil_ = GLCalls::glGenRenderbuffers();
    const GLuint bound = GLStateCache::current->renderbuffer;
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, ownDepthStencil_);
    GLCalls::glRenderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, width_, height_);
    GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ownDepthStencil_);
    GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ownDepthStencil_);
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, bound);
}

void WebGLRenderingContextBase::releaseOwnBuffer() {
    ownBufferQuad_.reset();
    const bool own = ownFramebuffer_ != 0;
    if (own) glApi().glDeleteFramebuffers(1, &ownFramebuffer_);
    if (ownDepthStencil_) glApi().glDeleteRenderbuffers(1, &ownDepthStencil_);
    ownFramebuffer_ = ownDepthStencil_ = 0;
    if (own && backingTexture_) {
        WebGLTexture* texture = backingTexture_.get();
        const GLuint name = texture->name();
        texture->clearName();
        GLCalls::glDeleteTextures(name);
        GLStateCache::releaseTexture(texture);
        if (ImageCache* cache = WebGLHost::imageCache()) cache->removeTexture(texture);
        backingTexture_.reset();
    }
}

void WebGLRenderingContextBase::adoptGLContext(GLContext* context) {
    GLContextOwner* previous = context->owner;
    context->owner = this;
    // A WebGL context that drew on the screen keeps its picture in a buffer of its own (made
    // in its own state).
    auto* other = dynamic_cast<WebGLRenderingContextBase*>(previous);
    if (other && other != this && other->glContext_ == context) {
        context->makeCurrent();
        context->useStateOf(other);
        other->chooseDrawingBuffer();
    }
    glContext_ = context;
    context->makeCurrent();
    // This context draws on the screen itself now: a drawing buffer left by an earlier owner
    // shows nothing of it.
    if (context->isMain()) context->stopDrawingBuffer();
    GLCalls::glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewportDims_);
    GLCalls::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    GLCalls::glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapTextureSize_);
    GLCalls::glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize_);
    sizeDrawingBuffer();
    GLCalls::glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxCombinedTextureUnits_);
    // As browsers offer WebGL 1: at most 32 texture units, whatever more the GL has.
    maxCombinedTextureUnits_ = std::min(maxCombinedTextureUnits_, kMaxCombinedTextureUnits);
    GLint counts[5] = {0, 0, 0, 0, 0};
    GLCalls::glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &counts[0]);
    GLCalls::glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_VECTORS, &counts[1]);
    GLCalls::glGetIntegerv(GL_MAX_VARYING_VECTORS, &counts[2]);
    GLCalls::glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &counts[3]);
    GLCalls::glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &counts[4]);
    // What the GL has, as a browser offers it (a GL that answers none gets the defaults): what a
    // program of them costs the GL is judged in the helper before the GL sees it.
    auto limit = [](GLint gl, long fallback) { return gl > 0 ? static_cast<long>(gl) : fallback; };
    shaderLimits_.vertexUniformVectors = limit(counts[0], webgl1::kDefaultVertexUniformVectors);
    shaderLimits_.fragmentUniformVectors = limit(counts[1], webgl1::kDefaultFragmentUniformVectors);
    shaderLimits_.varyingVectors = limit(counts[2], webgl1::kDefaultVaryingVectors);
    shaderLimits_.vertexTextureUnits = limit(counts[3], webgl1::kDefaultTextureUnits);
    shaderLimits_.fragmentTextureUnits = limit(counts[4], webgl1::kDefaultTextureUnits);
    GLint maxVertexAttribs = 0;
    GLCalls::glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttribs);
    attribs_.resize(static_cast<std::size_t>(std::clamp(maxVertexAttribs, 0, 256)));
    defaultFramebuffer_ = ownFramebuffer_ ? ownFramebuffer_ : context->defaultFramebuffer();
    // OpenGL ES 3 and later take a texture's component swizzle, which makes a texture read as
    // (0, 0, 0, 1) where WebGL 1 would not sample it.
    const bool es3 = glIsEs3OrLater(glApi());
    WebGLTexture::setSwizzleControl(es3);
    canBlit_ = es3;
    unpackPremultiplyAlpha_ = false;
    depthMask_ = true;
    clearDepth_ = 1.0f;
    // The viewport and scissor box start as the whole drawing buffer.
    if (!viewportSet_) viewport_ = {0, 0, width_, height_};
    if (!scissorSet_) scissor_ = {0, 0, width_, height_};
    // The GL context's state becomes this context's: what it kept when it drew elsewhere, or
    // WebGL's initial state, whatever another context or the GL context's own set-up left.
    context->useStateOf(this);
    context->applyViewportAndScissor(true);
}

void WebGLRenderingContextBase::followDrawingBufferSize() {
    if (widthGiven_ && heightGiven_) return;
    if (!viewportSet_) viewport_ = {0, 0, width_, height_};
    if (!scissorSet_) scissor_ = {0, 0, width_, height_};
    if (glContext_ && glContext_->owner == this) glContext_->applyViewportAndScissor(true);
}

void WebGLRenderingContextBase::clearDrawingBuffer(GLbitfield mask) {
    if (!ensureCurrent()) return;
    const GLStateCache& state = *GLStateCache::current;
    const bool otherFramebuffer = state.framebuffer != defaultFramebuffer_;
    if (otherFramebuffer) glApi().glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    clearToInitialValues(state, mask);
    if (otherFramebuffer) glApi().glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
}

void WebGLRenderingContextBase::drawingBufferShown() {
    if (!preserveDrawingBuffer_ && !drawsOnScreen()) clearDrawingBuffer();
}

void WebGLRenderingContextBase::allocateBackingTexture() {
    if (!backingTexture_ || !ensureCurrent()) return;
    // Straight to the GL: the script's texture binding and errors stay as they are.
    const WebGLTexture* bound = boundTexture(GL_TEXTURE_2D);
    const GLuint name = backingTexture_->name();
    GLCalls::glBindTexture(GL_TEXTURE_2D, name);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    backingTexture_->setLevel(GL_TEXTURE_2D, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE);
    GLCalls::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    GLCalls::glBindTexture(GL_TEXTURE_2D, bound ? bound->name() : 0);
}

void WebGLRenderingContextBase::sizeDrawingBuffer() {
    // The GL's limits are 0 until a GL context is adopted; the size is made again then.
    double width = std::max(requestedWidth_, 1), height = std::max(requestedHeight_, 1);
    for (GLint limit : {maxTextureSize_, maxRenderbufferSize_}) {
        if (limit > 0) width = std::min<double>(width, limit), height = std::min<double>(height, limit);
    }
    if (maxViewportDims_[0] > 0) width = std::min<double>(width, maxViewportDims_[0]);
    if (maxViewportDims_[1] > 0) height = std::min<double>(height, maxViewportDims_[1]);
    if (width * height > static_cast<double>(kMaxDrawingBufferPixels)) {
        const double by = std::sqrt(static_cast<double>(kMaxDrawingBufferPixels) / (width * height));
        width = std::max(1.0, std::floor(width * by));
        height = std::max(1.0, std::floor(height * by));
    }
    width_ = static_cast<GLint>(width);
    height_ = static_cast<GLint>(height);
}

void WebGLRenderingContextBase::setCanvasWidth(GLint width) {
    requestCanvasSize(width, requestedHeight_);
    widthGiven_ = true;
}

void WebGLRenderingContextBase::setCanvasHeight(GLint height) {
    requestCanvasSize(requestedWidth_, height);
    heightGiven_ = true;
}

void WebGLRenderingContextBase::requestCanvasSize(GLint width, GLint height) {
    const bool wasSmaller = width_ != requestedWidth_ || height_ != requestedHeight_;
    requestedWidth_ = width;
    requestedHeight_ = height;
    sizeDrawingBuffer();
    // Without a GL context there is no buffer yet: it is made at this size with the context.
    if (!glContext_) return;
    // Until the context has its first width and height, its viewport and scissor follow the
    // size asked, as each is given.
    followDrawingBufferSize();
    remapPending_ = remapPending_ || wasSmaller || width_ != requestedWidth_ || height_ != requestedHeight_;
    sizePending_ = true;
}

void WebGLRenderingContextBase::settleDrawingBuffer() {
    if (!sizePending_) return;
    sizePending_ = false;
    const bool remap = remapPending_;
    remapPending_ = false;
    if (!lost_) resizeDrawingBuffer(remap);
}

void WebGLRenderingContextBase::resizeDrawingBuffer(bool remap) {
    if (!glContext_) return;
    followDrawingBufferSize();
    // A new size can take the canvas past the screen's edges, or back within them; a new
    // own buffer is made at the new size.
    const bool madeAnew = chooseDrawingBuffer();
    if (isOnScreen() && ownFramebuffer_ && !madeAnew) {
        ensureCurrent();
        allocateOwnBuffer();
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_ ? framebuffer_->name() : defaultFramebuffer_);
    } else if (!isOnScreen()) {
        ensureCurrent();
        // The backing texture and the stencil belong to the default framebuffer, whatever
        // the script has bound now.
        GLuint bound = GLStateCache::current->framebuffer;
        if (bound != defaultFramebuffer_) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
        allocateBackingTexture();
        // Depth and stencil, as a WebGL drawing buffer has them by default.
        allocateDepthStencil();
        if (bound != defaultFramebuffer_) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, bound);
        remap = true;
    }
    // On the screen the script's viewport and scissor map anew when the drawing buffer is,
    // or was, smaller than the canvas.
    if (remap && glContext_->owner == this) glContext_->applyViewportAndScissor(true);
    // A resized drawing buffer starts cleared.
    clearDrawingBuffer();
}

void WebGLRenderingContextBase::drawToDrawingBuffer() {
    GLContext* main = WebGLHost::mainContext();
    if (!main) return;
    if (!main->owner) {
        attachGLContext(main);
        return;
    }
    if (main->owner == this) return;
    if (!glContext_) attachGLContext(nullptr);
    main->owner = this;
    // A context on the on-screen GL context draws on the screen, or shows its own buffer
    // there itself; another one is shown through the drawing buffer.
    if (isOnScreen()) {
        chooseDrawingBuffer();
        main->stopDrawingBuffer();
    } else if (backingTexture_) {
        main->useDrawingBuffer(backingTexture_->name());
    }
}

ExtensionSupport& WebGLRenderingContextBase::extensionSupport() {
    if (!extensions_) {
        const GLubyte* text = glApi().glGetString(GL_EXTENSIONS);
        extensions_ = std::make_unique<ExtensionSupport>(text ? reinterpret_cast<const char*>(text) : "");
    }
    return *extensions_;
}

// --- Objects ---

WebGLBuffer* WebGLRenderingContextBase::createBuffer() {
    if (!ensureCurrent()) return nullptr;
    return made(new WebGLBuffer(GLCalls::glGenBuffers()));
}

WebGLFramebuffer* WebGLRenderingContextBase::createFramebuffer() {
    if (!ensureCurrent()) return nullptr;
    return made(new WebGLFramebuffer(GLCalls::glGenFramebuffers()));
}

WebGLRenderbuffer* WebGLRenderingContextBase::createRenderbuffer() {
    if (!ensureCurrent()) return nullptr;
    return made(new WebGLRenderbuffer(GLCalls::glGenRenderbuffers()));
}

WebGLTexture* WebGLRenderingContextBase::createTexture() {
    if (!ensureCurrent()) return nullptr;
    auto* texture = made(new WebGLTexture(GLCalls::glGenTextures()));
    if (ImageCache* cache = WebGLHost::imageCache()) cache->addTexture(texture);
    return texture;
}

WebGLProgram* WebGLRenderingContextBase::createProgram() {
    if (!ensureCurrent()) return nullptr;
    return made(new WebGLProgram(GLCalls::glCreateProgram()));
}

WebGLShader* WebGLRenderingContextBase::createShader(GLenum type) {
    if (refused(webgl1::accepts(webgl1::Enums::ShaderType, type) ? 0 : GL_INVALID_ENUM)) return nullptr;
    if (!ensureCurrent()) return nullptr;
    return made(new WebGLShader(GLCalls::glCreateShader(type), type));
}

void WebGLRenderingContextBase::deleteBuffer(WebGLBuffer* buffer) {
    if (!buffer || !ensureCurrent()) return;
    GLCalls::glDeleteBuffers(buffer->name());
    buffer->clearName();
    // Unbound from both targets; attributes keep pointing at it, and a draw that would read
    // them is refused.
    if (arrayBuffer_.get() == buffer) arrayBuffer_.reset();
    if (elementArrayBuffer_.get() == buffer) elementArrayBuffer_.reset();
}

void WebGLRenderingContextBase::deleteFramebuffer(WebGLFramebuffer* framebuffer) {
    if (!framebuffer || !ensureCurrent()) return;
    GLuint name = framebuffer->name();
    glApi().glDeleteFramebuffers(1, &name);
    framebuffer->clearName();
    if (framebuffer_.get() == framebuffer) bindFramebuffer(GL_FRAMEBUFFER, nullptr);
}

void WebGLRenderingContextBase::deleteProgram(WebGLProgram* program) {
    if (!program || program->deletePending() || !ensureCurrent()) return;
    // A program in use stays the current one, and drawable, until another is used.
    program->markForDeletion();
}

void WebGLRenderingContextBase::deleteRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    if (!renderbuffer || !ensureCurrent()) return;
    GLuint name = renderbuffer->name();
    glApi().glDeleteRenderbuffers(1, &name);
    renderbuffer->clearName();
    // The GL detached it from the bound framebuffer.
    if (framebuffer_) framebuffer_->detachObject(renderbuffer);
    if (renderbuffer_.get() == renderbuffer) renderbuffer_.reset();
}

void WebGLRenderingContextBase::deleteShader(WebGLShader* shader) {
    if (!shader || shader->deletePending() || !ensureCurrent()) return;
    // An attached shader lives on until no program holds it.
    shader->markForDeletion();
}

void WebGLRenderingContextBase::deleteTexture(WebGLTexture* texture) {
    if (!texture || !ensureCurrent()) return;
    // The texture may die when the units let it go: keep it for the rest of the call.
    ObjectRef<WebGLTexture> keep(texture);
    GLuint name = texture->name();
    texture->clearName();
    GLCalls::glDeleteTextures(name);
    if (framebuffer_) framebuffer_->detachObject(texture);
    GLStateCache::releaseTexture(texture);
    if (ImageCache* cache = WebGLHost::imageCache()) cache->removeTexture(texture);
}

void WebGLRenderingContextBase::attachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!program || !shader || !ensureCurrent()) return;
    if (!program->attach(shader)) Log::print(Log::Error, "%s attachShader error", "attachShader");
    GLCalls::glAttachShader(program->name(), shader->name());
}

void WebGLRenderingContextBase::detachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!program || !shader || !ensureCurrent()) return;
    // The GL first: letting go of a deleted shader deletes it.
    glApi().glDetachShader(program->name(), shader->name());
    if (!program->detach(shader)) Log::print(Log::Error, "%s detachShader error", "detachShader");
}

}  // namespace nimbo
