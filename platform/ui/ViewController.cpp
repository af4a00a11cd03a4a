/*
 * Loads a controller's view lazily and drives its appearance callbacks, modal presentations and
 * child containment. Appearance runs as begin/end pairs guarded by appearState_, and each step is
 * passed on to children whose views sit inside this view. Presentations always hang off the
 * outermost ancestor: the presenter owns the presented controller through presented_, and the
 * presented controller points back weakly through presenting_. A full-screen presentation removes
 * the presenter's view once its transition ends and records where it was. Dismissal puts that view
 * back, and the shared finish closures unlink both sides only after the animation completes.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
const char* const kTag = "ViewController";
}

ViewController::ViewController() {
    // Any change to the navigation item makes the nearest enclosing navigation controller redraw
    // its bar.
    navigationItem_.setOnChange([this] {
        if (auto* nav = navigationController()) nav->updateNavigationBar();
    });
}

ViewController::~ViewController() {
    // Clears back-pointers so that neither the view nor the children keep a pointer to a destroyed
    // controller.
    if (view_) view_->setViewController(nullptr);
    for (auto& c : children_) c->parent_ = nullptr;
}

ViewPtr ViewController::view() {
    // loadingView_ stops recursion when loadView itself calls view(). viewDidLoad runs only on the
    // call that actually created the view.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Falls back to a screen-sized view when an overriding loadView set none.
        if (!view_) setView(make<View>(Screen::main().bounds()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(ViewPtr view) {
    if (view_) view_->setViewController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewController(this);
}

void ViewController::loadView() {
    // Uses the first view from the nib when it loads one that is not null; otherwise an empty
    // screen-sized view.
    if (!nibName_.empty()) {
        auto views = SceneRegistry::shared().loadNib(nibName_);
        if (!views.empty() && views.front()) {
            setView(views.front());
            return;
        }
    }
    setView(make<View>(Screen::main().bounds()));
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem_.setTitle(title);
}

InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const {
    // Defaults to the current orientation, so turnInterfaceFor keeps it whenever the mask allows
    // it.
    return Application::shared().statusBarOrientation();
}

// Touches the view did not handle: the controller, then the view's superview.
void ViewController::touchesBegan(const TouchSet& t, const Event& e) {
    if (view_ && view_->superview()) view_->superview()->touchesBegan(t, e);
}
void ViewController::touchesMoved(const TouchSet& t, const Event& e) {
    if (view_ && view_->superview()) view_->superview()->touchesMoved(t, e);
}
void ViewController::touchesEnded(const TouchSet& t, const Event& e) {
    if (view_ && view_->superview()) view_->superview()->touchesEnded(t, e);
}
void ViewController::touchesCancelled(const TouchSet& t, const Event& e) {
    if (view_ && view_->superview()) view_->superview()->touchesCancelled(t, e);
}

// ---- appearance

std::vector<ViewController*> ViewController::childrenForAppearance() const {
    // Only children whose views are already inside this view's hierarchy get appearance callbacks.
    std::vector<ViewController*> out;
    if (!view_) return out;
    for (auto& c : children_)
        if (c->view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c.get());
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A second begin in the same direction is ignored, so the presentation path and
        // viewMovedToWindow cannot fire viewWillAppear twice.
        if (appearState_ == AppearState::Appeared || appearState_ == AppearState::Appearing) return;
        // Loads the view first, so viewWillAppear can rely on it.
        view();
        appearState_ = AppearState::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearState_ == AppearState::Disappeared || appearState_ == AppearState::Disappearing) return;
        appearState_ = AppearState::Disappearing;
        viewWillDisappear(animated);
    }
    // Stored so the matching end reports the same animated flag.
    appearAnimated_ = animated;
    for (auto* c : childrenForAppearance()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    bool animated = appearAnimated_;
    if (appearState_ == AppearState::Appearing) {
        appearState_ = AppearState::Appeared;
        viewDidAppear(animated);
    } else if (appearState_ == AppearState::Disappearing) {
        appearState_ = AppearState::Disappeared;
        viewDidDisappear(animated);
    } else {
        // With no begin pending, no callbacks run and the call does not reach the children.
        return;
    }
    for (auto* c : childrenForAppearance()) c->endAppearanceTransition();
}

void ViewController::viewMovedToWindow(Window* window) {
    // Children added by hand to a plain container appear and disappear with its view.
    if (parent_ && parent_->forwardsAppearanceToChildren()) {
        // Example: a child view put on a visible window while its parent has appeared and the
        // child is Disappeared runs the full will/did pair at once, without animation.
        if (window && !window->isHidden() && parent_->isAppeared() && appearState_ == AppearState::Disappeared) {
            beginAppearanceTransition(true, false);
            endAppearanceTransition();
        } else if (!window && appearState_ == AppearState::Appeared) {
            beginAppearanceTransition(false, false);
            endAppearanceTransition();
        }
    }
}

// ---- presentation

ViewController* ViewController::presentationContext() {
    // Presentation state always lives on the outermost ancestor, so a child presents on behalf of
    // its container.
    ViewController* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* c = this; c; c = c->parent_)
        if (auto p = c->presenting_.lock()) return p.get();
    return nullptr;
}

std::shared_ptr<AlertController> ViewController::presentedAlert() const {
    auto a = presentedAlert_.lock();
    // An alert that is no longer visible counts as gone and does not block another presentation.
    return a && a->isVisible() ? a : nullptr;
}

namespace {
bool coversPresenter(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::FullScreen || s == ModalPresentationStyle::CurrentContext;
}
bool overContext(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::CurrentContext || s == ModalPresentationStyle::OverCurrentContext;
}
// An orientation whose underlying value is n is supported when bit n of the mask is set;
// turnInterfaceFor reads a mask of 0 as no restriction.
bool supports(unsigned mask, InterfaceOrientation o) { return (mask & (1u << static_cast<unsigned>(o))) != 0; }

// Turns the interface when the controller cannot be shown in the current orientation: to
// its preferred orientation, else to the first one it supports. With `back`, it turns to
// the fallback whenever the controller supports that one (a presenter getting back the
// orientation its presented controller turned away from).
void turnInterfaceFor(const ViewController& c, InterfaceOrientation fallback, bool back = false) {
    Application& app = Application::shared();
    unsigned mask = c.supportedInterfaceOrientations();
    if (back && mask != 0 && supports(mask, fallback)) {
        app.setStatusBarOrientation(fallback);
        return;
    }
    // Returns when the mask is 0 or already allows the current orientation; otherwise it tries the
    // fallback, then the preferred orientation, then the fixed order below.
    if (mask == 0 || supports(mask, app.statusBarOrientation())) return;
    InterfaceOrientation target = fallback;
    if (!supports(mask, target)) target = c.preferredInterfaceOrientationForPresentation();
    if (!supports(mask, target)) {
        for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
                       InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown})
            if (supports(mask, o)) {
                target = o;
                break;
            }
    }
    app.setStatusBarOrientation(target);
}
}  // namespace

void ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    ViewController* ctx = presentationContext();
    auto ctxShared = ctx->shared_from_this();
    // Refuses when the context already presents a controller or a visible alert, when the
    // controller is presented or a child elsewhere, or when the context is off-window.
    if (ctx->presented_ || ctx->presentedAlert()) {
        foundation::logf(foundation::LogLevel::Warning, kTag,
                         "Attempt to present %s on %s which is already presenting", controller->className().c_str(),
                         ctx->className().c_str());
        return;
    }
    if (!controller->presenting_.expired() || controller->parent_) {
        foundation::logf(foundation::LogLevel::Warning, kTag, "Attempt to present %s which is already presented",
                         controller->className().c_str());
        return;
    }
    Window* window = ctx->view()->window();
    if (!window) {
        foundation::logf(foundation::LogLevel::Warning, kTag,
                         "Attempt to present %s on %s whose view is not in the window hierarchy",
                         controller->className().c_str(), ctx->className().c_str());
        return;
    }
    ctx->presented_ = controller;
    controller->presenting_ = ctxShared;
    ModalPresentationStyle style = controller->presentationStyle_;
    // Saved before any turn, so dismissal can bring the interface back to it.
    controller->orientationBeforePresentation_ = Application::shared().statusBarOrientation();
    if (!overContext(style)) turnInterfaceFor(*controller, controller->preferredInterfaceOrientationForPresentation());
    controller->coveredPresenter_ = coversPresenter(style);

    ViewPtr cview = controller->view();
    Rect target = window->bounds();
    // Over-context styles cover only the context view's rectangle, given in window coordinates.
    if (overContext(style)) target = ctx->view()->convertRectToView(ctx->view()->bounds(), window);
    cview->setFrame(target);
    controller->beginAppearanceTransition(true, animated);
    // Only covering styles make the presenter disappear; over-context styles leave it appeared
    // underneath.
    if (controller->coveredPresenter_) ctx->beginAppearanceTransition(false, animated);
    window->addSubview(cview);
    cview->layoutIfNeeded();

    // The presenter is captured weakly and may be gone by the time the animation ends; the
    // presented controller is captured strongly.
    auto finish = [weakCtx = std::weak_ptr<ViewController>(ctxShared), controller,
                   completion = std::move(completion)] {
        auto ctx = weakCtx.lock();
        // Dismissed before its presentation ended: the dismissal keeps the presenter's view
        // on the window and ends the appearance transitions itself.
        if (controller->beingDismissed_) {
            if (completion) completion();
            return;
        }
        // Checking presented_ == controller skips the removal when this presentation no longer
        // belongs to the presenter.
        if (ctx && controller->coveredPresenter_ && ctx->view_ && ctx->presented_ == controller) {
            // A full-screen presentation takes the presenter's view off the window.
            View* sup = ctx->view_->superview();
            if (sup) {
                controller->presenterSuperview_ = sup->weakSelf<View>();
                const auto& subs = sup->subviews();
                // The index keeps the view's z-order, so dismissal can put it back in the same
                // place.
                controller->presenterIndex_ =
                    std::find(subs.begin(), subs.end(), ctx->view_) - subs.begin();
                ctx->view_->removeFromSuperview();
            }
        }
        controller->endAppearanceTransition();
        if (ctx && controller->coveredPresenter_) ctx->endAppearanceTransition();
        if (completion) completion();
    };
    if (!animated) {
        finish();
        return;
    }
    if (controller->transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
        cview->setAlpha(0);
        // The completion ignores the finished flag, so finish also runs when the animation was
        // stopped early.
        View::animate(kTransitionDuration, [cview] { cview->setAlpha(1); }, [finish](bool) { finish(); });
    } else {
        Rect from = target;
        // Example: window height 800 and a target at y 0 start the view at y 800, so it slides up.
        from.origin.y += window->bounds().size.height;
        cview->setFrame(from);
        View::animate(kTransitionDuration, [cview, target] { cview->setFrame(target); },
                      [finish](bool) { finish(); });
    }
}

void ViewController::presentAlertController(const std::shared_ptr<AlertController>& alert, bool animated,
                                            std::function<void()> completion) {
    if (!alert) return;
    ViewController* ctx = presentationContext();
    if (ctx->presented_) {
        // The alert goes over whatever this controller presents, as the phone does.
        ViewController* top = ctx;
        while (top->presented_) top = top->presented_.get();
        top->presentAlertController(alert, animated, std::move(completion));
        return;
    }
    if (ctx->presentedAlert()) {
        foundation::logf(foundation::LogLevel::Warning, kTag, "Attempt to present an alert on %s which is already presenting",
                         ctx->className().c_str());
        return;
    }
    ctx->presentedAlert_ = alert;
    alert->show();
    // The completion runs right after show, without waiting for any alert animation.
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Closes the top-most thing first: its own alert, then what it presents, and only then asks
    // its presenter.
    if (auto alert = presentedAlert()) {
        alert->dismiss();
        presentedAlert_.reset();
        if (completion) completion();
        return;
    }
    if (presented_) {
        dismissPresented(animated, std::move(completion));
        return;
    }
    // A presented controller, or a child inside one, asks its presenter.
    for (ViewController* c = this; c; c = c->parent_) {
        if (auto p = c->presenting_.lock()) {
            p->dismissViewControllerAnimated(animated, std::move(completion));
            return;
        }
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto p = presented_;
    if (!p || p->beingDismissed_) return;
    // Everything presented above goes first, without animation.
    if (p->presented_) p->dismissPresented(false, nullptr);
    if (auto alert = p->presentedAlert()) alert->dismiss();
    // While set, a second dismissal returns early and a pending presentation finish skips its own
    // cleanup.
    p->beingDismissed_ = true;
    auto self = shared_from_this();
    // The presenter comes back in the orientation it was left in, when it cannot stay in this
    // one or the presentation turned the interface away from it.
    if (!overContext(p->presentationStyle_))
        turnInterfaceFor(*this, p->orientationBeforePresentation_,
                         !supports(p->supportedInterfaceOrientations(), p->orientationBeforePresentation_));
    p->beginAppearanceTransition(false, animated);
    if (p->coveredPresenter_) {
        if (auto sup = p->presenterSuperview_.lock(); sup && view_ && !view_->superview()) {
            // Example: a saved index of 3 with only 2 subviews left inserts the view at 2. The
            // view is put back only if it is off any superview.
            sup->insertSubview(view_, std::min<long>(p->presenterIndex_, static_cast<long>(sup->subviews().size())));
            // The interface may have turned meanwhile.
            if (sup->isWindow()) view_->setFrame(sup->bounds());
        }
        // Runs before finish, so the presenter's will/did appear pair brackets the dismissal
        // animation.
        beginAppearanceTransition(true, animated);
    }
    auto finish = [self, p, completion = std::move(completion)] {
        if (p->view_) p->view_->removeFromSuperview();
        // Resets only if the presenter still points at p, so a newer presentation is left alone.
        if (self->presented_ == p) self->presented_.reset();
        p->presenting_.reset();
        p->beingDismissed_ = false;
        p->endAppearanceTransition();
        if (p->coveredPresenter_) self->endAppearanceTransition();
        p->presenterSuperview_.reset();
        if (completion) completion();
    };
    ViewPtr pview = p->view_;
    if (!animated || !pview) {
        finish();
        return;
    }
    if (p->transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
        View::animate(kTransitionDuration, [pview] { pview->setAlpha(0); }, [finish](bool) { finish(); });
    } else {
        Rect to = pview->frame();
        // Slides down by the window height, or by the view's own height when it is off-window.
        to.origin.y += pview->window() ? pview->window()->bounds().size.height : to.size.height;
        View::animate(kTransitionDuration, [pview, to] { pview->setFrame(to); }, [finish](bool) { finish(); });
    }
}

// ---- children

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    if (child->parent_ == this) return;
    // willMove is called before the old parent is left, then the child is reparented; didMove is
    // not called here.
    child->willMoveToParentViewController(this);
    if (child->parent_) child->removeFromParentViewController();
    child->parent_ = this;
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parent_;
    if (!parent) return;
    // Erasing from the parent's list may drop the last owner, so this reference keeps the
    // controller alive until the method returns.
    auto keep = shared_from_this();
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const ViewControllerPtr& c) { return c.get() == this; }),
               list.end());
    parent_ = nullptr;
    parent->didRemoveChild(this);
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // Returns the nearest ancestor that is a navigation controller, skipping this controller
    // itself.
    for (const ViewController* c = this; c; c = c->parent_)
        if (auto* n = dynamic_cast<NavigationController*>(const_cast<ViewController*>(c)); n && n != this) return n;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (const ViewController* c = this; c; c = c->parent_)
        if (auto* t = dynamic_cast<TabBarController*>(const_cast<ViewController*>(c)); t && t != this) return t;
    return nullptr;
}

void ViewController::attachAsRoot(Window* window) { rootWindow_ = window; }

void ViewController::placePresentedView(Window& window) {
    auto presenter = presenting_.lock();
    // Only a presented view sitting directly on this window and not being dismissed gets its frame
    // recomputed, using the same target rule as presentation.
    if (!presenter || beingDismissed_ || !view_ || view_->superview() != &window) return;
    Rect target = window.bounds();
    if (overContext(presentationStyle_) && presenter->view_ && presenter->view_->window() == &window)
        target = presenter->view_->convertRectToView(presenter->view_->bounds(), &window);
    view_->setFrame(target);
}

}  // namespace ui
