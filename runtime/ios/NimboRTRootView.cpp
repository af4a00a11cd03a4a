/*
 * Lays out the engine's root view. ScreenAdapter works out, in screen coordinates, the rectangle
 * the game may use for the current orientation and window insets. NimboRTRootView fits its
 * container, which holds the GL view and the host's views, to the overlap of its own window
 * rectangle with that rectangle. Layout reruns from layoutSubviews, safe-area changes, status-bar
 * frame notifications and setNotch. runLayoutSubViews does nothing unless the rectangle changed,
 * the frame changed or the caller forces it. Moving the container hides the runtime's text input
 * and resizes the GL view and every child view to fill it.
 */
#include "runtime/ios/NimboRTRootView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "runtime/context/NativeContext.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/ios/FPSBoardIos.h"
#include "runtime/ios/NimboEAGLView.h"

namespace nimbo {

namespace {

// The intersection, or `rect` itself when the two do not meet.
ui::Rect intersectOrKeep(const ui::Rect& rect, const ui::Rect& other) {
    // Example: rect (0,0,100,200) and other (0,44,100,156) give left 0, top 44, right 100, bottom
    // 200, so (0,44,100,156). Rectangles that do not meet, or only touch at an edge, return rect
    // unchanged, so no caller ever gets an empty rectangle from here.
    double left = std::max(rect.origin.x, other.origin.x);
    double top = std::max(rect.origin.y, other.origin.y);
    double right = std::min(rect.origin.x + rect.size.width, other.origin.x + other.size.width);
    double bottom = std::min(rect.origin.y + rect.size.height, other.origin.y + other.size.height);
    if (right <= left || bottom <= top) return rect;
    return ui::Rect(left, top, right - left, bottom - top);
}

// The safe-area insets of the application's first window; a full-screen window's insets
// when there is no window yet.
ui::EdgeInsets firstWindowInsets() {
    auto windows = ui::Application::shared().windows();
    // The front window may be null, so the screen's own insets are used then as well.
    if (!windows.empty() && windows.front()) return windows.front()->safeAreaInsets();
    return ui::Screen::main().safeAreaInsets();
}

}  // namespace

// ---- ScreenAdapter

bool ScreenAdapter::update(bool coverNotch) {
    ui::Rect bounds = ui::Screen::main().bounds();
    ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    bool portrait = ui::isPortrait(orientation);
    // The portrait size is recorded only once; in landscape the sides swap, so bounds 812×375 are
    // recorded as 375×812.
    if (!sizeRecorded) {
        sizeRecorded = true;
        portraitWidth = portrait ? bounds.size.width : bounds.size.height;
        portraitHeight = portrait ? bounds.size.height : bounds.size.width;
        PlatformFiles::recordScreenSize(portraitWidth, portraitHeight);
    }

    ui::Rect result = bounds;
    ui::EdgeInsets insets = firstWindowInsets();
    // Only a nonzero bottom inset marks a cutout device; with a bottom inset of 0 the whole bounds
    // are kept, whatever the top inset is.
    if (insets.bottom > 0) {
        // A device with a cutout: the cutout's side is left out.
        double inset = 0;
        ui::Rect safe = bounds;
        const double x = bounds.origin.x, y = bounds.origin.y, w = bounds.size.width, h = bounds.size.height;
        // Example: portrait bounds 375×812 with a top inset of 44 give a safe rectangle of
        // (0,44,375,768). In any orientation other than portrait or the two landscapes, the safe
        // rectangle stays the bounds and the inset stays 0.
        if (portrait) {
            inset = insets.top;
            safe = ui::Rect(x, y + inset, w, h - inset);
        } else if (orientation == ui::InterfaceOrientation::LandscapeRight) {
            inset = insets.left;
            safe = ui::Rect(x + inset, y, w - inset, h);
        } else if (orientation == ui::InterfaceOrientation::LandscapeLeft) {
            inset = insets.right;
            safe = ui::Rect(x, y, w - inset, h);
        }
        // Covering the cutout keeps the full bounds and records the cutout on every call; nothing
        // here sets notch back to 0.
        if (coverNotch) {
            notch = 1;
            notchInset = inset;
            PlatformFiles::recordCutout(true, inset);
        } else {
            result = safe;
        }
    }
    // Only a real change reports true, so callers can skip relayout when the rectangle is the
    // same.
    if (result == safeRect) return false;
    safeRect = result;
    return true;
}

// ---- NimboRTRootView

NimboRTRootView::NimboRTRootView() : ui::View(ui::Screen::main().bounds()) {
    ui::Rect screen = ui::Screen::main().bounds();
    // safeRect is preset to the screen, so this first update reports a change only when the safe
    // area differs from the full screen.
    adapter_.safeRect = screen;
    adapter_.update(false);
    containerViewFrame_ = intersectOrKeep(adapter_.safeRect, screen);

    containerView_ = ui::make<ui::View>(containerViewFrame_);
    addSubview(containerView_);
    eglView_ = ui::make<NimboEAGLView>(ui::Rect(0, 0, containerViewFrame_.size.width, containerViewFrame_.size.height));
    containerView_->addSubview(eglView_);
}

void NimboRTRootView::didInit() {
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, ui::ApplicationDidChangeStatusBarFrameNotification, nullptr,
        [weak = weakSelf<NimboRTRootView>()](const foundation::Notification&) {
            if (auto self = weak.lock()) self->onOrientationChanged();
        });
    observing_ = true;
}

NimboRTRootView::~NimboRTRootView() {
    // The check on observing_ keeps the observer from being removed a second time after destroy
    // has already removed it.
    if (observing_) foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void NimboRTRootView::destroy() {
    if (observing_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        observing_ = false;
    }
    eglView_->destroy();
}

NativeContext* NimboRTRootView::runtime() const { return eglView_->getCtx(); }

void NimboRTRootView::setFrame(const ui::Rect& newFrame) {
    // An equal frame returns early and leaves frameChanged_ alone; fullScreen_ is true only when
    // the view covers exactly the screen bounds in window coordinates.
    if (newFrame == frame()) return;
    frameChanged_ = true;
    ui::View::setFrame(newFrame);
    fullScreen_ = convertRectToView(bounds(), nullptr) == ui::Screen::main().bounds();
}

void NimboRTRootView::layoutSubviews() {
    layoutSubviewsCalled_ = true;
    runLayoutSubViews(false);
    ui::View::layoutSubviews();
}

void NimboRTRootView::safeAreaInsetsDidChange() { runLayoutSubViews(true); }

void NimboRTRootView::onOrientationChanged() {
    // A full-screen root view follows a rotation by taking the new screen bounds before the
    // relayout.
    if (fullScreen_) setFrame(ui::Screen::main().bounds());
    runLayoutSubViews(true);
}

void NimboRTRootView::setNotch(bool useNotch) {
    if (useNotch == useNotch_) return;
    useNotch_ = useNotch;
    runLayoutSubViews(true);
}

void NimboRTRootView::runLayoutSubViews(bool force) {
    // A view that is not full screen always asks for the whole screen; the intersection with its
    // own frame below then limits the container.
    bool coverNotch = !fullScreen_ || useNotch_;
    bool changed = adapter_.update(coverNotch);
    if (!changed && !frameChanged_ && !force) return;
    frameChanged_ = false;

    // safeRect is in screen coordinates, so the overlap is taken in window space and mapped back.
    // Example: a full-screen portrait view with safeRect (0,44,375,768) gets a container at
    // (0,44,375,768).
    ui::Rect inWindow = convertRectToView(bounds(), nullptr);
    ui::Rect fitted = convertRectFromView(intersectOrKeep(inWindow, adapter_.safeRect), nullptr);
    if (!(fitted == containerViewFrame_)) {
        containerViewFrame_ = fitted;
        // Whenever the container moves, the runtime's text input is hidden before the resize.
        if (NativeContext* context = runtime(); context && context->textInputObject) context->textInputObject->hide();
        containerView_->setFrame(fitted);
        ui::Rect inside(0, 0, fitted.size.width, fitted.size.height);
        eglView_->setFrame(inside);
        for (const auto& view : views_) view->setFrame(inside);
    }
    // The console view is resized to the root bounds on every pass that gets this far, even when
    // the container did not move.
    if (jsConsoleView_) jsConsoleView_->setFrame(bounds());
}

void NimboRTRootView::addChildView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    ui::Rect container = containerView_->frame();
    // The view gets the container's current size; later layouts resize it together with the GL
    // view.
    view->setFrame(ui::Rect(0, 0, container.size.width, container.size.height));
    views_.push_back(view);
    containerView_->addSubview(view);
}

void NimboRTRootView::setFPSBoardEnable(bool enabled) { FPSBoardIos::initWithEnabled(enabled, containerView_); }

void NimboRTRootView::offsetForKeyBoard(double y) {
    // The container's top is found in window coordinates. Example: a top at 44 and y = 20 move the
    // laid-out frame up by 24. When y is at or below the top, the laid-out frame is restored.
    ui::Point top = containerView_->convertPointToView(ui::Point{0, 0}, nullptr);
    if (y < top.y) {
        ui::Rect moved = containerViewFrame_;
        moved.origin.y -= top.y - y;
        containerView_->setFrame(moved);
    } else {
        containerView_->setFrame(containerViewFrame_);
    }
}

void NimboRTRootView::jsConsoleCreateButton(const std::shared_ptr<ui::View>& consoleView) {
    // The button is made only once; a second call, or a null console view, does nothing.
    if (jsConsoleButton_ || !consoleView) return;
    auto pan = std::make_shared<ui::PanGestureRecognizer>(
        [weak = weakSelf<NimboRTRootView>()](ui::GestureRecognizer& recognizer) {
            if (auto self = weak.lock()) self->jsConsoleAction(recognizer);
        });
    auto button = ui::make<ui::Button>(ui::Rect(0, 0, 100, 100));
    button->setBackgroundColor(ui::Color::rgba(0, 106 / 255.0, 178 / 255.0, 1));
    button->layer().setBorderColor(ui::Color::black());
    button->layer().setBorderWidth(1);
    button->setTitle("JSConsole");
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->layer().setCornerRadius(15);
    button->addTarget(
        [weak = weakSelf<NimboRTRootView>()](ui::Control&) {
            if (auto self = weak.lock()) self->onJsConsoleButton();
        },
        ui::ControlEventTouchUpInside);
    button->addGestureRecognizer(pan);
    button->layoutIfNeeded();
    // The button's size follows its title.
    ui::Size title = button->titleLabel()->intrinsicContentSize();
    button->setFrame(ui::Rect(0, 0, title.width + 60, title.height + 15));

    jsConsoleView_ = consoleView;
    jsConsoleView_->setFrame(bounds());
    jsConsoleView_->setHidden(true);
    // The console view is added before the button, so the button stays above it; the console view
    // covers the root view and starts hidden.
    addSubview(jsConsoleView_);
    addSubview(button);
    jsConsoleButton_ = button;
    jsConsoleMoveButtonToCorner();
}

void NimboRTRootView::jsConsoleMoveButtonToCorner() {
    if (!jsConsoleButton_ || !jsConsoleButton_->superview()) return;
    ui::Rect super = jsConsoleButton_->superview()->bounds();
    ui::Rect frame = jsConsoleButton_->frame();
    // The button sits 25 points from the right edge and 15 from the bottom. Example: a 375×812
    // superview and a 150×45 button give an origin of (200,752).
    frame.origin = ui::Point{super.size.width - frame.size.width - 25, super.size.height - frame.size.height - 15};
    jsConsoleButton_->setFrame(frame);
}

void NimboRTRootView::jsConsoleAction(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan || !jsConsoleButton_) return;
    ui::Point translation = pan->translationInView(this);
    ui::Point center = jsConsoleButton_->center();
    jsConsoleButton_->setCenter(ui::Point{center.x + translation.x, center.y + translation.y});
    // The translation is reset after each step, so every callback moves the button only by the
    // drag since the previous callback.
    pan->setTranslation(ui::Point{0, 0}, this);
}

void NimboRTRootView::onJsConsoleButton() {
    if (jsConsoleView_) jsConsoleView_->setHidden(!jsConsoleView_->isHidden());
}

}  // namespace nimbo
