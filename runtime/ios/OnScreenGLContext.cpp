/*
 * Builds the screen context through a replaceable factory and implements OnScreenGLContext by
 * forwarding each frame step to a GLContextIOS it owns for its whole life. create() returns the
 * factory's product when one is set, else an on-screen context; setFactory swaps in a new factory
 * and returns the previous one, so a caller can restore it.
 */
#include "runtime/ios/OnScreenGLContext.h"

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/GLFrame.h"

namespace nimbo {

namespace {

// Held in a function-local static, so it is constructed on first use whatever the order of static
// initialization.
ScreenGLContext::Factory& factory() {
    static ScreenGLContext::Factory f;
    return f;
}

}  // namespace

std::unique_ptr<ScreenGLContext> ScreenGLContext::create() {
    // An empty factory, the default, falls through to the on-screen context.
    if (factory()) return factory()();
    return std::make_unique<OnScreenGLContext>();
}

ScreenGLContext::Factory ScreenGLContext::setFactory(Factory f) {
    Factory old = std::move(factory());
    factory() = std::move(f);
    return old;
}

OnScreenGLContext::OnScreenGLContext() : context_(std::make_unique<GLContextIOS>()) {}

OnScreenGLContext::~OnScreenGLContext() = default;

void OnScreenGLContext::beginFrame(bool clearScreen, bool frameCallbackPending) {
    GLFrame::begin(*context_, clearScreen, frameCallbackPending);
}

bool OnScreenGLContext::drawn() const { return context_->drawn; }

void OnScreenGLContext::setDrawn(bool drawn) { context_->drawn = drawn; }

bool OnScreenGLContext::hasOwner() const { return context_->owner != nullptr; }

void OnScreenGLContext::endFrame() { context_->endFrame(); }

void OnScreenGLContext::swapBuffers() { context_->swapBuffers(); }

void OnScreenGLContext::presentLastFrame() { context_->presentLastFrame(); }

void OnScreenGLContext::resetDrawCallCounters() {
    drawCallCount = 0;
    lastFrameDrawCalls = 0;
}

// The context is made current first, since GL calls act on the current context.
bool OnScreenGLContext::layoutDrawable(const std::shared_ptr<gl::CAEAGLLayer>& layer) {
    context_->makeCurrent();
    return context_->layoutRenderbuffers(layer);
}

std::shared_ptr<gl::EAGLContext> OnScreenGLContext::platformContext() const { return context_->sharedPlatformContext(); }

GLContext* OnScreenGLContext::context() const { return context_.get(); }

}  // namespace nimbo
