#include "runtime/graphics/webgl/WebGLRenderingContext.h"

#include <GLES2/gl2.h>

#include <vector>

#include "platform/gl/EAGLContext.h"
#include "platform/gl/ShaderCompileWatch.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace nimbo {

WebGLRenderingContext* WebGLRenderingContext::create(bool isMain) {
    auto* context = new WebGLRenderingContext();
    if (isMain && WebGLHost::mainContext()) context->attachGLContext(WebGLHost::mainContext());
    return context;
}

WebGLRenderingContext* WebGLRenderingContext::createAtScreenResolution() {
    auto* context = new WebGLRenderingContext();
    context->atScreenResolution_ = true;
    if (WebGLHost::mainContext()) context->attachGLContext(WebGLHost::mainContext());
    return context;
}

namespace {
// About what a GL context of its own holds, and how much of what contexts held is given back
// to the system at once.
constexpr std::int64_t kGLContextBytes = 2 << 20;
constexpr std::int64_t kReturnFreedBytes = 64 << 20;
// The contexts the script made, which the limit of live contexts counts.
std::vector<WebGLRenderingContext*>& scriptContexts() {
    static auto* contexts = new std::vector<WebGLRenderingContext*>();
    return *contexts;
}
}  // namespace

WebGLRenderingContext::~WebGLRenderingContext() {
    // The objects a script's context made go with it; the native renderer's textures and
    // render buffers outlive its context (a new renderer takes them over).
    const bool script = std::erase(scriptContexts(), this) > 0;
    giveBackGLContext(script);
}

void WebGLRenderingContext::giveBackGLContext(bool objectsToo) {
    // The GL objects this context made go with it, while a GL context of their share group is
    // current; the own buffer's framebuffer is its GL context's.
    if (glContext_) glContext_->makeCurrent();
    if (objectsToo) releaseGLResources();
    else if (backingTexture_ && glContext_) backingTexture_->releaseGLObject();
    if ((ownFramebuffer_ || ownDepthStencil_) && glContext_) releaseOwnBuffer();
    backingTexture_.reset();
    // A newer context that took the screen keeps it.
    if (glContext_ && glContext_->owner == this) glContext_->owner = nullptr;
    GLContext* main = WebGLHost::mainContext();
    if (main && main->owner == this) {
        // The screen no longer shows this context's picture through its drawing buffer.
        main->owner = nullptr;
        main->stopDrawingBuffer();
    }
    GLContext::forgetStateUser(this);
    // The GL's storage of a context goes back to the system once enough of it has gone: a
    // GL context of its own and the drawing buffer's colour, depth and stencil.
    static std::int64_t givenBack = 0;
    if (glContext_) givenBack += (ownGLContext_ ? kGLContextBytes : 0) + std::int64_t{width_} * height_ * 8;
    ownGLContext_.reset();
    glContext_ = nullptr;
    if (givenBack >= kReturnFreedBytes) {
        givenBack = 0;
        gl::EAGLContext::returnFreedMemory();
    }
}

bool WebGLRenderingContext::loseContext() {
    if (isContextLost()) return false;
    giveBackGLContext(true);
    return WebGLRenderingContextBase::loseContext();
}

void WebGLRenderingContext::madeForScript(WebGLRenderingContext* context) {
    // A page that made a WebGL context compiles shaders soon: the helper that judges them
    // makes its GL context meanwhile.
    gl::ShaderCompileWatch::shared().prepare();
    std::vector<WebGLRenderingContext*>& contexts = scriptContexts();
    contexts.push_back(context);
    for (;;) {
        WebGLRenderingContext* oldest = nullptr;
        std::size_t live = 0;
        for (WebGLRenderingContext* c : contexts) {
            if (c->isContextLost()) continue;
            ++live;
            if (c != context && (!oldest || c->lastUse() < oldest->lastUse())) oldest = c;
        }
        if (live <= kMaxLiveContexts || !oldest) return;
        Log::print(Log::Warning, "WebGL: too many live contexts, the least recently used one is lost");
        ObjectRef<WebGLRenderingContext> keep(oldest);
        oldest->loseContext();
        // The page hears of it through its canvas (on a later turn, as on the web).
        if (oldest->scriptObject()) {
            NativeValue answer = oldest->callMethod(NativeValue::Undefined, "onContextLost", 0, nullptr);
            NativeValue::release(answer);
        }
    }
}

void WebGLRenderingContext::attachGLContext(GLContext* context) {
    GLContext* main = WebGLHost::mainContext();
    if (!context) {
        if (main && !main->owner && WebGLHost::runtimeMode() != 1) {
            context = main;
        } else {
            auto own = std::make_unique<GLContext>(main);
            context = own.get();
            ownGLContext_ = std::move(own);
        }
    }
    // Moving to another GL context: what the GL held for this one goes with it.
    if (glContext_ && glContext_ != context && glContext_->stateUser() == this) {
        glContext_->makeCurrent();
        saveGLState();
    }
    adoptGLContext(context);
    if (context->isMain()) {
        // Now drawing on the screen directly: an earlier off-screen GL context and its
        // backing texture are no longer needed.
        if (ownGLContext_ && ownGLContext_.get() != context) {
            if (backingTexture_) deleteTexture(backingTexture_.get());
            backingTexture_.reset();
            releaseOwnBuffer();
            ownGLContext_.reset();
            context->makeCurrent();
        }
        // On the screen, or in a buffer of its own when the canvas does not fit on it.
        chooseDrawingBuffer();
        return;
    }
    backingTexture_ = ObjectRef<WebGLTexture>::adopt(createTexture());
    backingTexture_->setBindTarget(GL_TEXTURE_2D);
    allocateBackingTexture();
    allocateDepthStencil();
}

}  // namespace nimbo
