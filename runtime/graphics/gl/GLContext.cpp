#include "runtime/graphics/gl/GLContext.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/gl/EAGLContext.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

namespace {

std::atomic<int> g_nextContextId{0};

GLContextOwner::Rect scaled(const GLContextOwner::Rect& r) {
    CanvasLayout::DrawableRect d = CanvasLayout::mapToDrawable(r.x, r.y, r.width, r.height);
    return {d.x, d.y, d.width, d.height};
}

// What the canvas layout's mapping is now, told by where it puts one rectangle.
GLContextOwner::Rect layoutNow() { return scaled({0, 0, 1 << 16, 1 << 16}); }

bool sameRect(const GLContextOwner::Rect& a, const GLContextOwner::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

GLContext* GLContext::current = nullptr;

namespace {
// The live GL contexts, so that a rendering context that goes away leaves none of them
// pointing at it (never destroyed: a context may outlive the program's other statics).
std::vector<GLContext*>& liveContexts() {
    static auto* contexts = new std::vector<GLContext*>();
    return *contexts;
}
}  // namespace

GLContextOwner::~GLContextOwner() { GLContext::forgetStateUser(this); }

void GLContext::forgetStateUser(const GLContextOwner* user) {
    for (GLContext* context : liveContexts()) {
        if (context->stateUser_ == user) context->stateUser_ = nullptr;
    }
}

void GLContext::switchStateUser(GLContextOwner* user) {
    GLContextOwner* previous = stateUser_;
    stateUser_ = user;
    if (previous) previous->saveGLState();
    if (user) user->restoreGLState();
}

GLContext::GLContext(GLContext* parent) {
    id_ = g_nextContextId.fetch_add(1) + 1;
    if (parent && parent->platformContext_) {
        platformContext_ =
            gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2, parent->platformContext_->sharegroup());
    } else {
        platformContext_ = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
    }
    isMain_ = parent == nullptr;
    liveContexts().push_back(this);
    gl::EAGLContext::setCurrentContext(platformContext_);
    stateCache_ = std::make_unique<GLStateCache>();
    makeCurrent();
    createDefaultFramebuffer();
    GLCalls::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    stateCache_->initVertexAttribs();
}

GLint GLContext::largestTextureSide() {
    if (current && current->maxTextureSize_ > 0) return current->maxTextureSize_;
    GLint side = 0;
    GLCalls::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

GLContext::~GLContext() {
    std::erase(liveContexts(), this);
    GLContext* previous = current == this ? nullptr : current;
    // GL names of framebuffers belong to one context: delete them with this one current.
    if (drawingBuffer_ || defaultFramebuffer_ || stencilRenderbuffer_) makeCurrent();
    drawingBuffer_.reset();
    if (defaultFramebuffer_) {
        glApi().glDeleteFramebuffers(1, &defaultFramebuffer_);
        defaultFramebuffer_ = 0;
    }
    if (stencilRenderbuffer_) {
        glApi().glDeleteRenderbuffers(1, &stencilRenderbuffer_);
        stencilRenderbuffer_ = 0;
    }
    if (current == this) {
        gl::EAGLContext::setCurrentContext(nullptr);
        current = nullptr;
        GLStateCache::bind(nullptr, false);
    }
    stateCache_.reset();
    platformContext_.reset();
    if (previous) previous->makeCurrent();
}

void GLContext::makeCurrent() {
    if (current == this) return;
    // What a secondary context drew must be complete before another context reads it.
    if (current && !current->isMain_) GLCalls::glFinish();
    current = this;
    gl::EAGLContext::setCurrentContext(platformContext_);
    GLStateCache::bind(stateCache_.get(), false);
    if (!orphanFramebuffers_.empty()) {
        glApi().glDeleteFramebuffers(static_cast<GLsizei>(orphanFramebuffers_.size()), orphanFramebuffers_.data());
        orphanFramebuffers_.clear();
    }
}

void GLContext::deleteFramebufferOf(int contextId, GLuint name) {
    if (name == 0) return;
    if (current && current->id_ == contextId) {
        glApi().glDeleteFramebuffers(1, &name);
        return;
    }
    for (GLContext* context : liveContexts()) {
        if (context->id_ == contextId) {
            context->orphanFramebuffers_.push_back(name);
            return;
        }
    }
}

void GLContext::createDefaultFramebuffer() {
    defaultFramebuffer_ = GLCalls::glGenFramebuffers();
    if (defaultFramebuffer_ == 0) Log::print(Log::Error, "create default framebuffer failed");
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    if (isMain_) return;
    stencilRenderbuffer_ = GLCalls::glGenRenderbuffers();
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, stencilRenderbuffer_);
    GLCalls::glActiveTexture(GL_TEXTURE0);
    GLCalls::glDisable(GL_SCISSOR_TEST);
    GLCalls::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

GLuint GLContext::stencilRenderbuffer() {
    if (isMain_ && stencilRenderbuffer_ == 0) {
        // The renderbuffer binding belongs to the context's canvas: it is put back.
        const GLuint bound = stateCache_->renderbuffer;
        stencilRenderbuffer_ = GLCalls::glGenRenderbuffers();
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, stencilRenderbuffer_);
        GLCalls::glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, CanvasLayout::drawableWidth(),
                                       CanvasLayout::drawableHeight());
        stencilStorageWidth_ = CanvasLayout::drawableWidth();
        stencilStorageHeight_ = CanvasLayout::drawableHeight();
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, bound);
    }
    return stencilRenderbuffer_;
}

void GLContext::setStencilSize(GLint width, GLint height) {
    if (width == stencilWidth_ && height == stencilHeight_) return;
    stencilWidth_ = width;
    stencilHeight_ = height;
    stencilSizeChanged_ = true;
}

void GLContext::attachStencil(GLint width, GLint height) {
    if (stencilSizeChanged_) {
        GLCalls::glViewport(0, 0, stencilWidth_, stencilHeight_);
        stencilSizeChanged_ = false;
    }
    const GLuint bound = stateCache_->renderbuffer;
    GLuint stencil = stencilRenderbuffer();
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    // New storage costs the GL an allocation: the storage of the size stays.
    if (width != stencilStorageWidth_ || height != stencilStorageHeight_) {
        GLCalls::glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        stencilStorageWidth_ = width;
        stencilStorageHeight_ = height;
    }
    GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, bound);
}

void GLContext::applyViewportAndScissor(bool force) {
    // Only while the owner draws here and its state is the GL's: an owner shown through the
    // drawing buffer draws in a GL context of its own, and another rendering context that
    // uses this one keeps its own viewport and scissor.
    if (!owner || drawingBuffer_ || (stateUser_ && stateUser_ != owner)) return;
    makeCurrent();
    const GLStateCache* cache = GLStateCache::current;
    bool toScreen = isMain_ && cache && cache->framebuffer == defaultFramebuffer_;
    if (toScreen) {
        sentLayout_ = layoutNow();
        if (!viewportScaled_ || force) {
            GLContextOwner::Rect r = scaled(owner->ownerViewport());
            GLCalls::glViewport(r.x, r.y, r.width, r.height);
            viewportScaled_ = true;
        }
        if (!scissorScaled_ || force) {
            GLContextOwner::Rect r = scaled(owner->ownerScissor());
            GLCalls::glScissor(r.x, r.y, r.width, r.height);
            scissorScaled_ = true;
        }
        return;
    }
    if (viewportScaled_ || force) {
        GLContextOwner::Rect r = owner->ownerViewport();
        GLCalls::glViewport(r.x, r.y, r.width, r.height);
        viewportScaled_ = false;
    }
    if (scissorScaled_ || force) {
        GLContextOwner::Rect r = owner->ownerScissor();
        GLCalls::glScissor(r.x, r.y, r.width, r.height);
        scissorScaled_ = false;
    }
}

// A rectangle sent scaled records the layout it was scaled by, unless the other one was sent
// by an older layout (followLayout sends both again then).
void GLContext::setViewportScaled(bool scaled) {
    if (scaled && !scissorScaled_) sentLayout_ = layoutNow();
    viewportScaled_ = scaled;
}

void GLContext::setScissorScaled(bool scaled) {
    if (scaled && !viewportScaled_) sentLayout_ = layoutNow();
    scissorScaled_ = scaled;
}

void GLContext::followLayout() {
    if (!isMain_ || !owner || (!viewportScaled_ && !scissorScaled_) || sameRect(sentLayout_, layoutNow())) return;
    applyViewportAndScissor(true);
}

void GLContext::useDrawingBuffer(GLuint texture, bool topRowFirst) {
    // The replaced buffer deletes its program and quad (not the texture it showed).
    drawingBuffer_.reset();
    drawingBuffer_ = std::make_unique<DrawingBuffer>(this);
    drawingBuffer_->setTexture(texture, topRowFirst);
}

void GLContext::stopDrawingBuffer() { drawingBuffer_.reset(); }

void GLContext::endFrame() {
    if (!owner) return;
    if (!owner->isWebGLContext()) owner->flushFrame();
    owner->settleDrawingBuffer();
    if (!drawn) return;
    if (drawingBuffer_) {
        drawingBuffer_->draw();
        owner->drawingBufferShown();
        makeCurrent();
    } else if (owner->presentOwnBuffer()) {
        owner->drawingBufferShown();
        makeCurrent();
    }
    lastFrameDrawCalls = drawCallCount;
    drawCallCount = 0;
}

ContextFramebufferBinder& ContextFramebufferBinder::bind() {
    // The frame is the owner's: its state is the GL's (another rendering context that drew
    // here keeps its own), unless it draws elsewhere and is shown through the drawing buffer.
    if (context_->owner && !context_->drawingBuffer()) {
        context_->makeCurrent();
        context_->useStateOf(context_->owner);
    }
    GLuint framebuffer = context_->stateCache()->framebuffer;
    glApi().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (GLStateCache::current) GLStateCache::current->framebuffer = framebuffer;
    context_->applyViewportAndScissor(true);
    return *this;
}

}  // namespace nimbo
