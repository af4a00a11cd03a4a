#include "runtime/ios/NimboEAGLView.h"

#include <cmath>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "runtime/context/NativeContext.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/context/input/TouchEventArray.h"
#include "runtime/context/input/TouchSystem.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace nimbo {

NimboEAGLView::NimboEAGLView(const ui::Rect& frame) : ui::View(frame), layer_(gl::CAEAGLLayer::create()) {
    setupSurface();
    setContentScaleFactor(ui::Screen::main().nativeScale());
    layer_->setContentsScale(contentScaleFactor());
    layer_->setBounds(frame.size.width, frame.size.height);
    nctx_ = nullptr;
    available_ = true;
    screenSize_ = ui::Screen::main().bounds().size;
    setMultipleTouchEnabled(true);
}

bool NimboEAGLView::setupSurface() {
    layer_->setOpaque(true);
    gl::EAGLDrawableProperties properties;
    properties.retainedBacking = false;
    properties.colorFormat = gl::kEAGLColorFormatRGBA8;
    layer_->setDrawableProperties(properties);
    discardFramebufferSupported_ = true;
    return true;
}

int NimboEAGLView::getWidth() const {
    return static_cast<int>(static_cast<int>(bounds().size.width) * contentScaleFactor());
}

int NimboEAGLView::getHeight() const {
    return static_cast<int>(static_cast<int>(bounds().size.height) * contentScaleFactor());
}

void NimboEAGLView::destroy() {
    available_ = false;
    nctx_ = nullptr;
}

void NimboEAGLView::enterContext() {
    if (auto* runtime = dynamic_cast<iOSNativeContext*>(nctx_); runtime && runtime->player)
        runtime->player->enterEAGLContext();
}

void NimboEAGLView::exitContext() {
    if (auto* runtime = dynamic_cast<iOSNativeContext*>(nctx_); runtime && runtime->player)
        runtime->player->exitEAGLContext();
}

void NimboEAGLView::setFrame(const ui::Rect& newFrame) {
    ui::Rect old = frame();
    ui::Size screen = ui::Screen::main().bounds().size;
    bool screenResized = !(screen == screenSize_);
    screenSize_ = screen;
    if (newFrame == old) return;
    ui::View::setFrame(newFrame);
    layer_->setBounds(newFrame.size.width, newFrame.size.height);
    if (!nctx_) return;
    int width = static_cast<int>(newFrame.size.width);
    int height = static_cast<int>(newFrame.size.height);
    bool widthChanged = width != static_cast<int>(old.size.width);
    bool heightChanged = height != static_cast<int>(old.size.height);
    // A change of both sides is a new game size (a rotation), and so is any change that
    // comes with a new screen size (a window made shorter or narrower on the desktop, as a
    // browser window is); a change of one side alone on the same screen, such as a
    // keyboard shift, keeps the canvas as it is.
    if (!(widthChanged && heightChanged) && !(screenResized && (widthChanged || heightChanged))) return;
    float ratio = CanvasLayout::devicePixelRatio();
    CanvasLayout::setViewSize(width, height);
    CanvasLayout::setDrawableSize(static_cast<int>(width * ratio), static_cast<int>(height * ratio));
    nctx_->notifyResize(width, height);
}

void NimboEAGLView::layoutSubviews() {
    ui::Rect f = frame();
    if (!available_ || !nctx_ || f.size.width == 0 || f.size.height == 0) return;
    enterContext();
    // The context makes itself current and rebuilds its renderbuffers from the layer.
    if (ScreenGLContext* context = nctx_->glContext.get()) context->layoutDrawable(layer_);
    exitContext();
}

void NimboEAGLView::handleTouches(Phase phase, const ui::TouchSet& touches) {
    if (!nctx_ || !nctx_->touchSystem) return;
    enterContext();
    TouchEventArray batch;
    double scale = contentScaleFactor();
    for (const auto& touch : touches) {
        ui::Point p = touch->locationInView(this);
        batch.add(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(touch.get())),
                  static_cast<float>(p.x * scale), static_cast<float>(p.y * scale), touch->timestamp());
    }
    // A touch on the game closes an open editor, but not the mini-game keyboard bar.
    if (phase == Phase::Began) {
        if (TextInput* input = nctx_->textInputObject.get(); input && input->mode() != TextInput::KeyboardBarMode)
            input->hide();
    }
    // The touch system may be gone after the text input's hide (a stop from script).
    if (TouchSystem* system = nctx_ ? nctx_->touchSystem.get() : nullptr) {
        switch (phase) {
        case Phase::Began: system->began(batch); break;
        case Phase::Moved: system->moved(batch); break;
        case Phase::Ended: system->ended(batch); break;
        case Phase::Cancelled: system->cancelled(batch); break;
        }
    }
    exitContext();
}

void NimboEAGLView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) { handleTouches(Phase::Began, touches); }
void NimboEAGLView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) { handleTouches(Phase::Moved, touches); }
void NimboEAGLView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) { handleTouches(Phase::Ended, touches); }
void NimboEAGLView::touchesCancelled(const ui::TouchSet& touches, const ui::Event&) {
    handleTouches(Phase::Cancelled, touches);
}

}  // namespace nimbo
