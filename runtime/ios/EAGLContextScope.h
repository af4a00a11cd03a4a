#pragma once
// EAGLContextScope: the switch between the host's GL context and the engine's. Entering
// remembers the host's current context and makes the engine's current; leaving learns which
// of its contexts the engine left current and gives the host its context back. Scopes nest
// (the GL view's layout inside the player's start): only the outermost pair switches.
#include <memory>

namespace gl {
class EAGLContext;
}

namespace nimbo {

class EAGLContextScope {
public:
    EAGLContextScope();

    void enterNativeContext();
    void exitNativeContext();

    const std::shared_ptr<gl::EAGLContext>& otherContext() const { return otherContext_; }
    const std::shared_ptr<gl::EAGLContext>& myContext() const { return myContext_; }

private:
    std::shared_ptr<gl::EAGLContext> otherContext_;
    std::shared_ptr<gl::EAGLContext> myContext_;
    int depth_ = 0;
};

}  // namespace nimbo
