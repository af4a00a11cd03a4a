/*
 * Implements the tab bar view and the controller that owns it. The controller's children are the
 * tabs, and selected_ indexes the one shown. rebuildBar turns the children's tab bar items into
 * bar buttons whose taps come back through userSelectTab. showSelected swaps the selected child's
 * view into the container beneath the bar, then refreshes the bar's selection and visibility. The
 * bar keeps appearance_ and its last selected index, so any appearance change can be reapplied to
 * every button. Appearance transitions for children are sent by hand, and only while the
 * controller itself has appeared.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace ui {

// ---- bar

TabBar::TabBar() : View(Rect{0, 0, Screen::main().bounds().size.width, kHeight}) {
    // Only the background is set here; buttons get their title colours when rebuild calls
    // applyAppearance.
    setBackgroundColor(appearance_.backgroundColor);
}

void TabBar::setStandardAppearance(const TabBarAppearance& a) {
    appearance_ = a;
    setBackgroundColor(a.backgroundColor);
    // Recolours the existing buttons while keeping the current selection.
    applyAppearance(selected_);
}

void TabBar::setTintColor(Color c) {
    appearance_.selectedTitleColor = c;
    applyAppearance(selected_);
}

void TabBar::setUnselectedItemTintColor(Color c) {
    appearance_.normalTitleColor = c;
    applyAppearance(selected_);
}

// These two setters only store the image in appearance_; unlike the colour setters they do not
// call applyAppearance.
void TabBar::setBackgroundImage(std::shared_ptr<Image> image) { appearance_.backgroundImage = std::move(image); }
void TabBar::setShadowImage(std::shared_ptr<Image> image) { appearance_.shadowImage = std::move(image); }

void TabBar::rebuild(const std::vector<TabBarItem*>& items, long selected, std::function<void(long)> onTap) {
    // Old buttons leave the view before new ones are made, one per item in order, so button i
    // always stands for items[i].
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto b = make<Button>();
        b->setTitle(items[i]->title);
        if (items[i]->image) b->setImage(items[i]->image);
        if (items[i]->selectedImage) b->setImage(items[i]->selectedImage, ControlStateSelected);
        b->setTag(items[i]->tag);
        long index = static_cast<long>(i);
        // The closure copies onTap and the index, so a button reports the position it had when
        // built; a reordered list needs another rebuild.
        b->addTarget([onTap, index](Control&) { onTap(index); }, ControlEventTouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    applyAppearance(selected);
    setNeedsLayout();
}

// Every button gets both colour states, and only the button at selected is marked; -1 or an index
// past the end leaves none selected.
void TabBar::applyAppearance(long selected) {
    selected_ = selected;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setTitleColor(appearance_.normalTitleColor);
        buttons_[i]->setTitleColor(appearance_.selectedTitleColor, ControlStateSelected);
        buttons_[i]->setSelected(static_cast<long>(i) == selected);
    }
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    // Buttons share the width equally: 375 points and 3 tabs give buttons 125 wide at x 0, 125 and
    // 250. The early return avoids dividing by zero.
    double w = bounds().size.width / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame({w * i, 0, w, kHeight});
}

// ---- controller

void TabBarController::loadView() {
    auto v = make<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::whiteColor());
    setView(v);
}

void TabBarController::viewDidLoad() {
    // The bar is added first, so showSelected, which inserts the tab's view at index 0, keeps that
    // view beneath it.
    view()->addSubview(tabBar());
    rebuildBar();
    showSelected(nullptr);
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
    // Made on first call, so callers can style the bar before the view loads; the same instance is
    // returned afterwards.
    if (!bar_) bar_ = make<TabBar>();
    return bar_;
}

Rect TabBarController::barFrame() const {
    auto* self = const_cast<TabBarController*>(this);
    Rect b = self->view()->bounds();
    // The bar grows by the bottom safe area: the view's own insets once it is in a window, the
    // main screen's before that. With an inset of 34 the bar is 83 high, its top 83 above the
    // view's bottom.
    double bottom = self->view()->window() ? self->view()->safeAreaInsets().bottom : Screen::main().safeAreaInsets().bottom;
    double h = TabBar::kHeight + bottom;
    return {0, b.size.height - h, b.size.width, h};
}

void TabBarController::setViewControllers(const std::vector<ViewControllerPtr>& controllers) {
    // Captured before the children are removed, because selectedViewController reads the child
    // list.
    auto old = selectedViewController();
    auto current = childViewControllers();
    for (auto& c : current) c->removeFromParentViewController();
    // Only the selected child's view sits in the container, so only it is taken out, with
    // appearance events if the controller is showing.
    if (old && old->isViewLoaded()) {
        bool shown = isAppeared();
        if (shown) old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        if (shown) old->endAppearanceTransition();
    }
    for (auto& c : controllers) {
        ViewController::addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    // An index past the new list falls back to 0; an empty list then makes selectedViewController
    // return null.
    if (selected_ >= static_cast<long>(controllers.size())) selected_ = 0;
    // Before loading, viewDidLoad builds the bar and shows the selection later.
    if (isViewLoaded()) {
        rebuildBar();
        showSelected(nullptr);
    }
}

void TabBarController::addChildViewController(const ViewControllerPtr& child) {
    ViewController::addChildViewController(child);
    if (isViewLoaded()) {
        rebuildBar();
        // Only the first child added is shown at once; later additions just add a button and leave
        // the current tab on screen.
        if (childViewControllers().size() == 1) showSelected(nullptr);
    }
}

ViewControllerPtr TabBarController::selectedViewController() const {
    auto& list = childViewControllers();
    // Any index outside the list, negative included, yields null.
    if (selected_ < 0 || selected_ >= static_cast<long>(list.size())) return nullptr;
    return list[selected_];
}

std::vector<ViewController*> TabBarController::childrenForAppearance() const {
    auto s = selectedViewController();
    // Appearance callbacks reach only the selected child, or none when nothing is selected.
    if (!s) return {};
    return {s.get()};
}

void TabBarController::setSelectedIndex(long index) {
    auto& list = childViewControllers();
    // Reselecting the current index does nothing, so no transitions repeat. Before the view loads
    // only selected_ changes.
    if (index < 0 || index >= static_cast<long>(list.size()) || index == selected_) return;
    auto old = selectedViewController();
    selected_ = index;
    if (isViewLoaded()) showSelected(old);
}

void TabBarController::userSelectTab(long index) {
    auto& list = childViewControllers();
    if (index < 0 || index >= static_cast<long>(list.size())) return;
    auto vc = list[index];
    auto d = delegate_.lock();
    // With no delegate, or one already destroyed, the tap selects without asking. didSelect is
    // sent even when the tab was already selected and setSelectedIndex changed nothing.
    if (d && !d->shouldSelectViewController(*this, *vc)) return;
    setSelectedIndex(index);
    if (d) d->didSelectViewController(*this, *vc);
}

void TabBarController::rebuildBar() {
    std::vector<TabBarItem*> items;
    for (auto& c : childViewControllers()) {
        // A navigation controller shows its root's item when it has none of its own.
        TabBarItem* item = &c->tabBarItem();
        // Falls back to the root's item only when the navigation controller's own item has both an
        // empty title and no image.
        if (item->title.empty() && !item->image && dynamic_cast<NavigationController*>(c.get()) &&
            !c->childViewControllers().empty())
            item = &c->childViewControllers().front()->tabBarItem();
        items.push_back(item);
    }
    // Buttons hold the tap closure and the controller holds the bar, so a strong capture would
    // form a reference cycle.
    auto weak = weakSelf<TabBarController>();
    tabBar()->rebuild(items, selected_, [weak](long i) {
        if (auto self = weak.lock()) self->userSelectTab(i);
    });
}

void TabBarController::showSelected(const ViewControllerPtr& old) {
    auto now = selectedViewController();
    bool shown = isAppeared();
    // When old and now are the same child, nothing is removed and no disappearance is sent.
    if (old && old != now) {
        if (shown) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (shown) old->endAppearanceTransition();
    }
    if (now) {
        ViewPtr v = now->view();
        // Sized to the container before being inserted, so it appears at full size.
        v->setFrame(view()->bounds());
        if (shown) now->beginAppearanceTransition(true, false);
        // Index 0 keeps the tab's view below the bar; a view already in the container is left
        // where it is.
        if (v->superview() != view().get()) view()->insertSubview(v, 0);
        if (shown) now->endAppearanceTransition();
    }
    tabBar()->applyAppearance(selected_);
    updateTabBarVisibility();
}

void TabBarController::viewWillLayoutSubviews() {
    if (auto now = selectedViewController(); now && now->isViewLoaded() && now->view()->superview() == view().get())
        now->view()->setFrame(view()->bounds());
    if (bar_) bar_->setFrame(barFrame());
}

void TabBarController::updateTabBarVisibility() {
    if (!isViewLoaded() || !bar_) return;
    bar_->setFrame(barFrame());
    // Keeps the bar above the tab view, which is always inserted at index 0.
    view()->bringSubviewToFront(bar_.get());
    bool hide = false;
    auto sel = selectedViewController();
    if (auto* nav = dynamic_cast<NavigationController*>(sel.get())) {
        auto& stack = nav->viewControllers();
        // Starts at 1: the stack's root never hides the bar, so a stack of one always shows it.
        // Children that are not navigation controllers always show the bar.
        for (std::size_t i = 1; i < stack.size(); ++i)
            if (stack[i]->hidesBottomBarWhenPushed()) hide = true;
    }
    bar_->setHidden(hide);
}

}  // namespace ui
