/*
 * Counts nested enters in depth_ so only the outermost pair switches contexts; each exit records
 * the engine's current context so the next enter restores it.
 */
#include "runtime/ios/EAGLContextScope.h"

#include "platform/gl/EAGLContext.h"

namespace nimbo {

EAGLContextScope::EAGLContextScope() : otherContext_(gl::EAGLContext::currentContext()) {}

void EAGLContextScope::enterNativeContext() {
    if (depth_++ > 0) return;
    otherContext_ = gl::EAGLContext::currentContext();
    if (otherContext_ != myContext_) gl::EAGLContext::setCurrentContext(myContext_);
}

void EAGLContextScope::exitNativeContext() {
    if (depth_ > 0 && --depth_ > 0) return;
    // Kept for the next outermost enter.
    myContext_ = gl::EAGLContext::currentContext();
    if (myContext_ != otherContext_) gl::EAGLContext::setCurrentContext(otherContext_);
}

}  // namespace nimbo
