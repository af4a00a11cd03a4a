#pragma once
// NimboEAGLView: the engine's GL view. Its layer is the drawable of the engine's on-screen
// GL context; it passes size changes (canvas metrics and `onResize`) and touch batches to
// the runtime it is attached to, and rebuilds the context's renderbuffers from the layer
// whenever it is laid out. Main thread only; its GL work runs inside the player's
// enterEAGLContext / exitEAGLContext.
#include <memory>

#include "platform/ui/View.h"

namespace gl {
class CAEAGLLayer;
}

namespace nimbo {

class NativeContext;
struct TouchEventArray;

class NimboEAGLView : public ui::View {
public:
    UI_VIEW_CLASS(NimboEAGLView, ui::View)

    explicit NimboEAGLView(const ui::Rect& frame);

    // The layer is opaque, keeps no backing, RGBA8.
    bool setupSurface();
    const std::shared_ptr<gl::CAEAGLLayer>& eaglLayer() const { return layer_; }

    void setCtx(NativeContext* runtime) { nctx_ = runtime; }
    NativeContext* getCtx() const { return nctx_; }
    // The bounds in whole points times the content scale factor.
    int getWidth() const;
    int getHeight() const;
    bool available() const { return available_; }
    bool discardFramebufferSupported() const { return discardFramebufferSupported_; }
    // Ends the view's use: detached for good.
    void destroy();

    void setFrame(const ui::Rect& frame) override;
    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void handleTouches(Phase phase, const ui::TouchSet& touches);
    void enterContext();
    void exitContext();

    std::shared_ptr<gl::CAEAGLLayer> layer_;
    bool discardFramebufferSupported_ = false;
    NativeContext* nctx_ = nullptr;
    bool available_ = false;
    // The screen's size at the last frame change: a change of one side that comes with a
    // new screen size (a window resized on the desktop) is a new game size.
    ui::Size screenSize_;
};

}  // namespace nimbo
