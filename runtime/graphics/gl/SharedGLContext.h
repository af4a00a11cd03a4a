#pragma once
// The holder of the secondary GL context that all off-screen 2D canvases share. It is
// made on the first request and kept by the process-wide pointer (one reference, never
// dropped); each canvas that uses it takes a further reference. Destroying the holder
// destroys its context. Never exposed to script. Main thread only.
#include <memory>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/gl/GLContext.h"

namespace nimbo {

class SharedGLContext : public ScriptObject {
public:
    explicit SharedGLContext(GLContext* parent) : context_(std::make_unique<GLContext>(parent)) {}

    GLContext* context() const { return context_.get(); }

    // Tests only: drops the process-wide reference so that the next request makes a new one.
    static void resetForTesting();

private:
    std::unique_ptr<GLContext> context_;
};

// Drops the process-wide reference and forgets the holder (the runtime's stop); canvases
// that still hold it keep its context until they let go.
void releaseSharedGLContext();

// The shared holder; the first call makes it with a secondary context of `parent`, later
// calls return it and ignore the argument.
SharedGLContext* getSharedGLContext(GLContext* parent);

}  // namespace nimbo
