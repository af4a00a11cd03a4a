#pragma once
// OnScreenGLContext: the runtime's on-screen context on the graphics back end's main
// context (GLContextIOS): its default framebuffer, the drawing owner's end of frame and
// the present into the GL view's layer.
#include <memory>

#include "runtime/core/tasks/ScreenGLContext.h"

namespace nimbo {

class GLContextIOS;

class OnScreenGLContext : public ScreenGLContext {
public:
    OnScreenGLContext();
    ~OnScreenGLContext() override;

    void beginFrame(bool clearScreen, bool frameCallbackPending) override;
    bool drawn() const override;
    void setDrawn(bool drawn) override;
    bool hasOwner() const override;
    void endFrame() override;
    void swapBuffers() override;
    void presentLastFrame() override;
    void resetDrawCallCounters() override;
    bool layoutDrawable(const std::shared_ptr<gl::CAEAGLLayer>& layer) override;
    std::shared_ptr<gl::EAGLContext> platformContext() const override;
    GLContext* context() const override;

private:
    std::unique_ptr<GLContextIOS> context_;
};

}  // namespace nimbo
