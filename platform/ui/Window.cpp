#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

Window::~Window() { Application::shared().forgetWindow(this); }

void Window::didInit() { Application::shared().registerWindow(this); }

void Window::makeKeyAndVisible() {
    Application::shared().registerWindow(this);
    View::setHidden(false);
    makeKeyWindow();
    rootAppears();
}

void Window::makeKeyWindow() {
    Application::shared().registerWindow(this);
    Application::shared().setKeyWindow(this);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setHidden(bool hidden) {
    Application::shared().registerWindow(this);
    View::setHidden(hidden);
    if (hidden && isKeyWindow()) Application::shared().setKeyWindow(nullptr);
    if (!hidden) rootAppears();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    auto old = std::move(rootViewController_);
    if (old) {
        bool shown = old->isAppeared();
        if (shown) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded() && old->view()->superview() == this) old->view()->removeFromSuperview();
        if (shown) old->endAppearanceTransition();
        old->attachAsRoot(nullptr);
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    rootViewController_->attachAsRoot(this);
    ViewPtr v = rootViewController_->view();
    v->setFrame(bounds());
    insertSubview(v, 0);
    if (!isHidden()) rootAppears();
}

void Window::rootAppears() {
    if (!rootViewController_ || rootViewController_->isAppeared()) return;
    rootViewController_->beginAppearanceTransition(true, false);
    rootViewController_->endAppearanceTransition();
}

void Window::layoutSubviews() {
    if (rootViewController_ && rootViewController_->isViewLoaded()) {
        ViewPtr v = rootViewController_->view();
        if (v->superview() == this) v->setFrame(bounds());
    }
    // Presented controllers lie on the window too and follow its size.
    for (const ViewPtr& v : std::vector<ViewPtr>(subviews()))
        if (ViewController* c = v->viewController()) c->placePresentedView(*this);
}

void Window::setWindowLevel(double level) {
    windowLevel_ = level;
    Application::shared().registerWindow(this);
}

EdgeInsets Window::windowSafeAreaInsets() const {
    Screen& screen = Screen::main();
    EdgeInsets si = screen.safeAreaInsets();
    Rect sb = screen.bounds();
    Rect f = frame();
    EdgeInsets r{std::max(0.0, si.top - (f.minY() - sb.minY())), std::max(0.0, si.left - (f.minX() - sb.minX())),
                 std::max(0.0, si.bottom - (sb.maxY() - f.maxY())), std::max(0.0, si.right - (sb.maxX() - f.maxX()))};
    return r;
}

}  // namespace ui
