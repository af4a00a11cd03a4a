/*
 * Keeps the shared holder in one file-local pointer that the first request fills and the release
 * empties.
 */
#include "runtime/graphics/gl/SharedGLContext.h"

namespace nimbo {

namespace {
SharedGLContext* g_shared = nullptr;
}

SharedGLContext* getSharedGLContext(GLContext* parent) {
    if (!g_shared) g_shared = new SharedGLContext(parent);
    return g_shared;
}

void releaseSharedGLContext() {
    SharedGLContext* shared = g_shared;
    // Emptied first, so that a later request makes a new holder.
    g_shared = nullptr;
    if (shared) shared->releaseRef();
}

void SharedGLContext::resetForTesting() { releaseSharedGLContext(); }

}  // namespace nimbo
