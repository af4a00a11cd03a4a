#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace ui {

// ---- bar

NavigationBar::NavigationBar() : View(Rect{0, 0, Screen::main().bounds().size.width, kHeight}) {
    setBackgroundColor(barTintColor_);
}

void NavigationBar::setBarTintColor(Color c) {
    barTintColor_ = c;
    setBackgroundColor(c);
}

void NavigationBar::setTitleColor(Color c) {
    titleColor_ = c;
    if (auto l = std::dynamic_pointer_cast<Label>(titleView_); l && l->isInternalSubview()) l->setTextColor(c);
}

ViewPtr NavigationBar::itemView(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return nullptr;
    if (item->customView) return item->customView;
    auto b = make<Button>(Rect{0, 0, 0, kHeight}, ButtonType::System);
    b->setTitle(item->title);
    b->setTitleColor(BarButtonItem::appearance().normalTitleColor);
    b->sizeToFit();
    b->setFrame({0, 0, b->frame().size.width, kHeight});
    auto action = item->action;
    b->addTarget([action](Control&) { if (action) action(); }, ControlEventTouchUpInside);
    return b;
}

void NavigationBar::clearItemViews() {
    // A custom left view leaves with the offset its maker gave it, so that it keeps it when
    // shown again (on a pop) under other insets.
    if (leftView_ && leftView_->superview() == this) {
        Rect f = leftView_->frame();
        f.origin.x = leftMargin_;
        leftView_->setFrame(f);
    }
    // A title view the bar narrowed leaves with its own width.
    if (titleView_ && titleView_->superview() == this && titleView_->frame().size.width == titleGivenWidth_ &&
        titleGivenWidth_ != titleWidth_) {
        Rect f = titleView_->frame();
        titleView_->setFrame({f.midX() - titleWidth_ / 2, f.origin.y, titleWidth_, f.size.height});
    }
    for (auto* v : {&titleView_, &leftView_, &rightView_}) {
        if (*v && (*v)->superview() == this) (*v)->removeFromSuperview();
        v->reset();
    }
}

void NavigationBar::showItem(const NavigationItem* item, bool backButton, const std::string& backTitle,
                             std::function<void()> backAction) {
    clearItemViews();
    if (!item) return;
    if (item->titleView()) {
        titleView_ = item->titleView();
    } else if (!item->title().empty()) {
        auto l = make<Label>();
        l->setText(item->title());
        l->setFont(Font::boldSystemFont(17));
        l->setTextColor(titleColor_);
        l->setTextAlignment(TextAlignment::Center);
        // One line: a title longer than the bar's room ends in "…".
        l->setNumberOfLines(1);
        l->sizeToFit();
        titleView_ = l;
    }
    titleWidth_ = titleView_ ? titleView_->frame().size.width : 0;
    titleGivenWidth_ = titleWidth_;
    if (item->leftBarButtonItem()) {
        leftView_ = itemView(item->leftBarButtonItem());
    } else if (backButton && !item->hidesBackButton()) {
        auto back = BarButtonItem::withCustomView(nullptr);
        back->title = backTitle.empty() ? "Back" : backTitle;
        back->action = std::move(backAction);
        leftView_ = itemView(back);
        leftView_->setAccessibilityIdentifier("navigation_back");
    }
    rightView_ = itemView(item->rightBarButtonItem());
    // A left view placed by its maker keeps its offset from the leading edge; others stand
    // 8 points in.
    leftMargin_ = leftView_ && leftView_->frame().origin.x > 0 ? leftView_->frame().origin.x : 8;
    for (auto* v : {&leftView_, &rightView_, &titleView_})
        if (*v) addSubview(*v);
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    // The background runs edge to edge; the items stand inside the safe area's sides, clear
    // of a landscape cutout.
    Size s = bounds().size;
    const EdgeInsets safe = safeAreaInsets();
    if (leftView_) {
        Rect f = leftView_->frame();
        f.origin.x = safe.left + leftMargin_;
        f.origin.y = (s.height - f.size.height) / 2;
        leftView_->setFrame(f);
    }
    if (rightView_) {
        Rect f = rightView_->frame();
        f.origin.x = s.width - safe.right - 8 - f.size.width;
        f.origin.y = (s.height - f.size.height) / 2;
        rightView_->setFrame(f);
    }
    if (titleView_) placeTitle();
}

// The title stands centred on the bar when it fits there clear of the items; else it moves
// aside to stand between them, and one wider than the room between them is cut to it.
void NavigationBar::placeTitle() {
    Size s = bounds().size;
    const EdgeInsets safe = safeAreaInsets();
    // A width its maker gave the title view since the bar last placed it is its own.
    Rect f = titleView_->frame();
    if (f.size.width != titleGivenWidth_) titleWidth_ = f.size.width;
    double lo = safe.left + kItemGap, hi = s.width - safe.right - kItemGap;
    if (leftView_ && !leftView_->isHidden()) lo = std::max(lo, leftView_->frame().maxX() + kItemGap);
    if (rightView_ && !rightView_->isHidden()) hi = std::min(hi, rightView_->frame().minX() - kItemGap);
    const double width = std::clamp(titleWidth_, 0.0, std::max(0.0, hi - lo));
    const double x = std::clamp((s.width - width) / 2, lo, std::max(lo, hi - width));
    titleGivenWidth_ = width;
    titleView_->setFrame({x, (s.height - f.size.height) / 2, width, f.size.height});
}

void NavigationBar::dumpProperties(DumpProperties& out) const {
    if (auto l = std::dynamic_pointer_cast<Label>(titleView_)) out.add("title", l->text());
}

// ---- controller

NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (!root) return;
    addChildViewController(root);
    root->didMoveToParentViewController(this);
}

void NavigationController::loadView() {
    // Clear, as the phone's: the pages draw their own backgrounds, and a controller in a
    // window over the game (a login panel) shows the game around its page.
    setView(make<View>(Screen::main().bounds()));
}

void NavigationController::viewDidLoad() {
    View& v = *view();
    if (auto top = topViewController()) {
        top->view()->setFrame(contentFrame());
        v.addSubview(top->view());
    }
    v.addSubview(navigationBar());
    updateNavigationBar();
    interactivePopGestureRecognizer();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = make<NavigationBar>();
        bar_->setHidden(barHidden_);
    }
    return bar_;
}

Rect NavigationController::contentFrame() const {
    // The content lies under the (translucent) bar, as on the phone.
    return isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Screen::main().bounds();
}

ViewControllerPtr NavigationController::topViewController() const {
    auto& list = childViewControllers();
    return list.empty() ? nullptr : list.back();
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

std::vector<ViewController*> NavigationController::childrenForAppearance() const {
    auto top = topViewController();
    if (!top) return {};
    return {top.get()};
}

void NavigationController::placeBar() {
    if (!bar_ || !isViewLoaded()) return;
    Rect b = view()->bounds();
    bar_->setFrame({0, view()->safeAreaInsets().top, b.size.width, NavigationBar::kHeight});
}

void NavigationController::viewWillLayoutSubviews() {
    placeBar();
    // A push or pop in progress places its views when it ends.
    if (transitioning_) return;
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view().get())
        top->view()->setFrame(contentFrame());
}

void NavigationController::updateNavigationBar() {
    if (!bar_ || !isViewLoaded()) return;
    auto top = topViewController();
    placeBar();
    auto& list = childViewControllers();
    std::string backTitle;
    if (list.size() > 1) backTitle = list[list.size() - 2]->title();
    auto weak = weakSelf<NavigationController>();
    bar_->showItem(top ? &top->navigationItem() : nullptr, list.size() > 1, backTitle, [weak] {
        if (auto self = weak.lock()) self->popViewControllerAnimated(true);
    });
    view()->bringSubviewToFront(bar_.get());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
}

std::shared_ptr<PanGestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!popRecognizer_) {
        auto weak = weakSelf<NavigationController>();
        popRecognizer_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto self = weak.lock()) self->handleEdgePan();
        });
        popRecognizer_->setMaximumNumberOfTouches(1);
        // Only a swipe that starts at the left edge, with more than the root on the stack.
        popRecognizer_->shouldReceiveTouch = [weak](GestureRecognizer&, const Touch& touch) {
            auto self = weak.lock();
            if (!self || self->childViewControllers().size() < 2) return false;
            return touch.locationInView(self->view().get()).x <= 20;
        };
        if (isViewLoaded()) view()->addGestureRecognizer(popRecognizer_);
    }
    if (isViewLoaded() && popRecognizer_->view() == nullptr) view()->addGestureRecognizer(popRecognizer_);
    return popRecognizer_;
}

void NavigationController::handleEdgePan() {
    if (popRecognizer_->state() != GestureState::Ended) return;
    Point t = popRecognizer_->translationInView(view().get());
    if (t.x > view()->bounds().size.width / 3 && childViewControllers().size() > 1) popViewControllerAnimated(true);
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
    if (!controller) return;
    auto& list = childViewControllers();
    if (std::find(list.begin(), list.end(), controller) != list.end()) return;
    auto from = topViewController();
    addChildViewController(controller);
    if (!isViewLoaded()) {
        controller->didMoveToParentViewController(this);
        return;
    }
    transition(from, controller, true, animated, {});
    controller->didMoveToParentViewController(this);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    auto& list = childViewControllers();
    if (list.size() < 2) return nullptr;
    auto popped = list.back();
    auto to = list[list.size() - 2];
    auto removed = popToViewController(to.get(), animated);
    return removed.empty() ? nullptr : removed.back();
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    auto& list = childViewControllers();
    if (list.empty()) return {};
    return popToViewController(list.front().get(), animated);
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewController* target,
                                                                         bool animated) {
    auto list = childViewControllers();
    auto it = std::find_if(list.begin(), list.end(), [&](const ViewControllerPtr& c) { return c.get() == target; });
    if (it == list.end() || it + 1 == list.end()) return {};
    std::vector<ViewControllerPtr> removed(it + 1, list.end());
    auto from = list.back();
    auto to = *it;
    for (auto& c : removed) c->willMoveToParentViewController(nullptr);
    if (isViewLoaded()) {
        transition(from, to, false, animated, removed);
    } else {
        for (auto& c : removed) c->removeFromParentViewController();
    }
    return removed;
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
    auto from = topViewController();
    auto old = childViewControllers();
    for (auto& c : old)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            if (c != from) c->removeFromParentViewController();
        }
    // Re-adding in the new order.
    for (auto& c : controllers) {
        if (c->parentViewController() == this) c->removeFromParentViewController();
    }
    std::vector<ViewControllerPtr> gone;
    if (from && std::find(controllers.begin(), controllers.end(), from) == controllers.end()) {
        from->removeFromParentViewController();
        gone.push_back(from);
    }
    for (auto& c : controllers) addChildViewController(c);
    auto to = topViewController();
    if (isViewLoaded() && to != from) {
        if (from && gone.empty() == false) {
            // The old top is no child any more: take its view away by hand.
            from->beginAppearanceTransition(false, false);
            if (from->isViewLoaded()) from->view()->removeFromSuperview();
            from->endAppearanceTransition();
        }
        transition(nullptr, to, true, false, {});
    }
    for (auto& c : controllers) c->didMoveToParentViewController(this);
}

void NavigationController::didRemoveChild(ViewController* child) {
    if (isViewLoaded()) updateNavigationBar();
}

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool push,
                                      bool animated, std::vector<ViewControllerPtr> removed) {
    View& container = *view();
    bool onScreen = isAppeared();
    if (auto d = delegate_.lock(); d && to) d->willShowViewController(*this, *to, animated);
    ViewPtr toView = to ? to->view() : nullptr;
    shownTarget_ = to.get();
    Rect frame = contentFrame();
    if (toView) {
        toView->setFrame(frame);
        if (toView->superview() != &container) container.insertSubview(toView, static_cast<long>(container.subviews().size()));
    }
    if (onScreen) {
        if (to) to->beginAppearanceTransition(true, animated);
        if (from && from != to) from->beginAppearanceTransition(false, animated);
    }
    if (bar_) container.bringSubviewToFront(bar_.get());
    // The bar shows the new top at once; the removed controllers leave the stack at the end.
    auto weak = weakSelf<NavigationController>();
    auto finish = [weak, from, to, removed, onScreen, animated] {
        auto self = weak.lock();
        if (!self) return;
        self->transitioning_ = false;
        // The container may have changed size while the views slid.
        if (self->isViewLoaded()) self->view()->setNeedsLayout();
        // A pop or push that started while this one slid may have made `from` the
        // controller to show again: its view stays.
        if (from && from != to && from->isViewLoaded() && from.get() != self->shownTarget_)
            from->view()->removeFromSuperview();
        if (onScreen) {
            if (to) to->endAppearanceTransition();
            if (from && from != to) from->endAppearanceTransition();
        }
        for (auto& c : removed) c->removeFromParentViewController();
        self->updateNavigationBar();
        if (auto* tabs = self->tabBarController()) tabs->updateTabBarVisibility();
        if (auto d = self->delegate_.lock(); d && to) d->didShowViewController(*self, *to, animated);
    };
    if (!removed.empty() || push) {
        // Hide the bottom bar of a tab bar controller while a pushed controller asks so.
        if (auto* tabs = tabBarController()) tabs->updateTabBarVisibility();
    }
    updateNavigationBar();
    if (bar_ && !removed.empty()) {
        // Show the destination's item while the popped controllers are still children.
        auto weakSelfNav = weakSelf<NavigationController>();
        bar_->showItem(to ? &to->navigationItem() : nullptr,
                       childViewControllers().size() - removed.size() > 1, "", [weakSelfNav] {
                           if (auto s = weakSelfNav.lock()) s->popViewControllerAnimated(true);
                       });
    }
    if (!animated || !onScreen || !from || from == to) {
        finish();
        return;
    }
    transitioning_ = true;
    double w = frame.size.width;
    if (push) {
        Rect start = frame;
        start.origin.x += w;
        toView->setFrame(start);
        View::animate(0.3, [toView, frame] { toView->setFrame(frame); }, [finish](bool) { finish(); });
    } else {
        ViewPtr fromView = from->view();
        container.bringSubviewToFront(fromView.get());
        if (bar_) container.bringSubviewToFront(bar_.get());
        Rect end = frame;
        end.origin.x += w;
        View::animate(0.3, [fromView, end] { fromView->setFrame(end); }, [finish](bool) { finish(); });
    }
}

bool NavigationController::shouldAutorotate() const {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned NavigationController::supportedInterfaceOrientations() const {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

InterfaceOrientation NavigationController::preferredInterfaceOrientationForPresentation() const {
    auto top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : ViewController::preferredInterfaceOrientationForPresentation();
}

}  // namespace ui
