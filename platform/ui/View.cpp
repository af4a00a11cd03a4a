#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Trees that wait for a layout pass on the next turn of the main run loop.
struct LayoutQueue {
    std::vector<std::weak_ptr<View>> roots;
    bool posted = false;
};

LayoutQueue& layoutQueue() {
    static LayoutQueue q;
    return q;
}

void scheduleLayout(View* root) {
    auto shared = root->weak_from_this().lock();
    if (!shared) return;
    LayoutQueue& q = layoutQueue();
    q.roots.push_back(shared);
    if (q.posted) return;
    q.posted = true;
    foundation::RunLoop::main().post([] {
        LayoutQueue& q = layoutQueue();
        auto roots = std::move(q.roots);
        q.roots.clear();
        q.posted = false;
        for (auto& weak : roots)
            if (auto v = weak.lock()) v->layoutIfNeeded();
    });
}

}  // namespace

void View::discardPendingLayout() {
    layoutQueue().roots.clear();
    layoutQueue().posted = false;
}

View::View(const Rect& frame) {
    bounds_ = {0, 0, frame.size.width, frame.size.height};
    center_ = {frame.origin.x + frame.size.width * anchorPoint_.x, frame.origin.y + frame.size.height * anchorPoint_.y};
}

View::~View() {
    for (auto& r : recognizers_) r->setView(nullptr);
    for (auto& s : subviews_) s->superview_ = nullptr;
}

// ---- geometry

AffineTransform View::toSuperviewTransform() const {
    double ax = bounds_.origin.x + bounds_.size.width * anchorPoint_.x;
    double ay = bounds_.origin.y + bounds_.size.height * anchorPoint_.y;
    return AffineTransform::translation(-ax, -ay).concat(transform_).concat(
        AffineTransform::translation(center_.x, center_.y));
}

Rect View::frame() const {
    if (transform_.isIdentity())
        return {center_.x - bounds_.size.width * anchorPoint_.x, center_.y - bounds_.size.height * anchorPoint_.y,
                bounds_.size.width, bounds_.size.height};
    return toSuperviewTransform().apply(bounds_);
}

void View::setFrame(const Rect& f) {
    Rect frame = f.standardized();
    Size oldSize = bounds_.size;
    if (transform_.isIdentity()) {
        Point newCenter{frame.origin.x + frame.size.width * anchorPoint_.x,
                        frame.origin.y + frame.size.height * anchorPoint_.y};
        if (newCenter != center_) animateProperty("position", center_, newCenter);
        if (frame.size != bounds_.size)
            animateProperty("bounds", bounds_, Rect{bounds_.origin, frame.size});
        center_ = newCenter;
        bounds_.size = frame.size;
    } else {
        Point newCenter = frame.center();
        if (newCenter != center_) animateProperty("position", center_, newCenter);
        center_ = newCenter;
    }
    if (oldSize != bounds_.size) sizeChanged(oldSize);
}

void View::setBounds(const Rect& b) {
    if (b == bounds_) return;
    animateProperty("bounds", bounds_, b);
    Size oldSize = bounds_.size;
    bounds_ = b;
    if (oldSize != b.size) sizeChanged(oldSize);
}

namespace {
// Shares `delta` among the flexible lengths by their sizes (evenly when all are zero).
void shareChange(double delta, double lengths[3], const bool flexible[3]) {
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) total += std::max(0.0, lengths[i]), ++count;
    if (count == 0) return;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) lengths[i] += total > 0 ? delta * std::max(0.0, lengths[i]) / total : delta / count;
}
}  // namespace

void View::sizeChanged(Size oldSize) {
    setNeedsLayout();
    const Size size = bounds_.size;
    for (const auto& sub : subviews_) {
        const unsigned mask = sub->autoresizingMask_;
        if (mask == 0) continue;
        Rect f = sub->frame();
        double h[3] = {f.minX(), f.size.width, oldSize.width - f.maxX()};
        const bool hf[3] = {(mask & AutoresizingFlexibleLeftMargin) != 0, (mask & AutoresizingFlexibleWidth) != 0,
                            (mask & AutoresizingFlexibleRightMargin) != 0};
        shareChange(size.width - oldSize.width, h, hf);
        double v[3] = {f.minY(), f.size.height, oldSize.height - f.maxY()};
        const bool vf[3] = {(mask & AutoresizingFlexibleTopMargin) != 0, (mask & AutoresizingFlexibleHeight) != 0,
                            (mask & AutoresizingFlexibleBottomMargin) != 0};
        shareChange(size.height - oldSize.height, v, vf);
        sub->setFrame({h[0], v[0], std::max(0.0, h[1]), std::max(0.0, v[1])});
    }
}

void View::setCenter(Point c) {
    if (c == center_) return;
    animateProperty("position", center_, c);
    center_ = c;
}

void View::setTransform(const AffineTransform& t) {
    if (t == transform_) return;
    animateProperty("transform", transform_, t);
    transform_ = t;
}

void View::setAnchorPoint(Point p) { anchorPoint_ = p; }

// ---- tree

void View::addSubview(const ViewPtr& view) { insertSubview(view, static_cast<long>(subviews_.size())); }

void View::insertSubview(const ViewPtr& view, long index) {
    if (!view || view.get() == this) return;
    // A view's ancestor inside it would make the tree a loop.
    if (isDescendantOfView(view.get())) {
        foundation::logf(foundation::LogLevel::Warning, "View", "Refused to add %s into its own descendant %s",
                         view->className().c_str(), className().c_str());
        return;
    }
    // Adding a view to its own superview moves it to the new place.
    ViewPtr keep = view;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        long oldIndex = it - subviews_.begin();
        subviews_.erase(it);
        if (index > oldIndex) --index;
        index = std::clamp<long>(index, 0, static_cast<long>(subviews_.size()));
        subviews_.insert(subviews_.begin() + index, view);
        return;
    }
    Window* oldWindow = view->window();
    Window* newWindow = window();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, true);
    if (view->superview_) view->detachFromSuperview();
    index = std::clamp<long>(index, 0, static_cast<long>(subviews_.size()));
    subviews_.insert(subviews_.begin() + index, view);
    view->superview_ = this;
    view->didMoveToSuperview();
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, false);
    didAddSubview(view.get());
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::insertSubviewBelow(const ViewPtr& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    insertSubview(view, it - subviews_.begin());
}

void View::insertSubviewAbove(const ViewPtr& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    insertSubview(view, (it - subviews_.begin()) + 1);
}

void View::detachFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    parent->willRemoveSubview(this);
    auto& list = parent->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [&](const ViewPtr& v) { return v.get() == this; });
    superview_ = nullptr;
    if (it != list.end()) list.erase(it);  // may release this view: nothing may follow
}

void View::removeFromSuperview() {
    if (!superview_) return;
    ViewPtr keep = weak_from_this().lock();
    Window* oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, true);
    View* parent = superview_;
    detachFromSuperview();
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
    parent->setNeedsLayout();
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before) {
    if (before) {
        willMoveToWindow(newWindow);
        // A view leaving the window stops being the first responder.
        if (!newWindow && isFirstResponder()) resignFirstResponder();
    } else {
        didMoveToWindow();
    }
    auto copy = subviews_;
    for (auto& s : copy) s->notifyWindowChange(oldWindow, newWindow, before);
    if (!before && viewController_) viewController_->viewMovedToWindow(newWindow);
}

// ---- first responder

namespace {
std::weak_ptr<View>& firstResponderSlot() {
    static std::weak_ptr<View> slot;
    return slot;
}
}  // namespace

ViewPtr View::currentFirstResponder() { return firstResponderSlot().lock(); }

bool View::isFirstResponder() const { return firstResponderSlot().lock().get() == this; }

bool View::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (auto current = currentFirstResponder()) {
        if (!current->resignFirstResponder()) return false;
    }
    firstResponderSlot() = weak_from_this();
    didBecomeFirstResponder();
    return true;
}

bool View::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    firstResponderSlot().reset();
    didResignFirstResponder();
    return true;
}

bool View::endEditing(bool force) {
    auto current = currentFirstResponder();
    if (!current || !(current.get() == this || current->isDescendantOfView(this))) return true;
    if (force) {
        firstResponderSlot().reset();
        current->didResignFirstResponder();
        return true;
    }
    return current->resignFirstResponder();
}

void View::forgetFirstResponder() { firstResponderSlot().reset(); }

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    ViewPtr v = *it;
    subviews_.erase(it);
    subviews_.push_back(v);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    ViewPtr v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

ViewPtr View::viewWithTag(long tag) {
    if (tag_ == tag) return weak_from_this().lock();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return v->isWindow() ? static_cast<Window*>(const_cast<View*>(v)) : nullptr;
}

// ---- appearance

void View::setHidden(bool hidden) { hidden_ = hidden; }

void View::setAlpha(double alpha) {
    if (alpha == alpha_) return;
    animateProperty("opacity", alpha_, alpha);
    alpha_ = alpha;
}

void View::setBackgroundColor(Color color) {
    if (color == backgroundColor_) return;
    animateProperty("backgroundColor", backgroundColor_, color);
    backgroundColor_ = color;
}

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    return Color::rgb255(0, 122, 255);
}

double View::contentScaleFactor() const {
    return contentScaleFactor_ > 0 ? contentScaleFactor_ : Screen::main().scale();
}

double View::presentationAlpha() const {
    auto v = layer_.presentationValue("opacity", alpha_);
    return std::holds_alternative<double>(v) ? std::get<double>(v) : alpha_;
}

Rect View::presentationFrame() const {
    auto c = layer_.presentationValue("position", center_);
    auto b = layer_.presentationValue("bounds", bounds_);
    Point center = std::holds_alternative<Point>(c) ? std::get<Point>(c) : center_;
    Rect bounds = std::holds_alternative<Rect>(b) ? std::get<Rect>(b) : bounds_;
    return {center.x - bounds.size.width * anchorPoint_.x, center.y - bounds.size.height * anchorPoint_.y,
            bounds.size.width, bounds.size.height};
}

// ---- layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    markSubtreeForLayout();
}

void View::markSubtreeForLayout() {
    View* v = this;
    View* root = this;
    while (v && !v->subtreeNeedsLayout_) {
        v->subtreeNeedsLayout_ = true;
        root = v;
        v = v->superview_;
    }
    if (v) return;  // an ancestor was marked already: its pass is scheduled
    scheduleLayout(root);
}

void View::layoutIfNeeded() {
    View* root = this;
    while (root->superview_) root = root->superview_;
    ViewPtr keep = root->weak_from_this().lock();
    root->layoutSubtree();
}

void View::layoutSubtree() {
    if (!needsLayout_ && !subtreeNeedsLayout_) return;
    subtreeNeedsLayout_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        // The controller may drop its view meanwhile: keep it for the pass.
        ViewPtr keep = viewController_ ? weak_from_this().lock() : nullptr;
        if (viewController_) viewController_->viewWillLayoutSubviews();
        layoutSubviews();
        if (viewController_) viewController_->viewDidLayoutSubviews();
    }
    auto copy = subviews_;
    for (auto& s : copy)
        if (s->superview_ == this) s->layoutSubtree();
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin, s});
}

EdgeInsets View::safeAreaInsets() const {
    Window* w = window();
    if (!w) return {};
    EdgeInsets wi = w->windowSafeAreaInsets();
    if (static_cast<const View*>(w) == this) return wi;
    Rect r = convertRectToView(bounds_, nullptr);
    Rect wb = w->bounds();
    return {std::max(0.0, wi.top - (r.minY() - wb.minY())), std::max(0.0, wi.left - (r.minX() - wb.minX())),
            std::max(0.0, wi.bottom - (wb.maxY() - r.maxY())), std::max(0.0, wi.right - (wb.maxX() - r.maxX()))};
}

// ---- conversion

Point View::convertPointToView(Point p, const View* view) const {
    return convertRectToView({p, {0, 0}}, view).origin;
}

Point View::convertPointFromView(Point p, const View* view) const {
    return convertRectFromView({p, {0, 0}}, view).origin;
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    auto step = [](const View* v) { return v->toSuperviewTransform(); };
    AffineTransform mine;
    const View* cur = this;
    while (cur->superview_) {
        mine = mine.concat(step(cur));
        cur = cur->superview_;
    }
    const View* top = cur;
    if (!view) {
        // The window's (or top view's) own coordinates.
        if (mine.isIdentity()) return r;
        return mine.apply(r);
    }
    if (top->isWindow()) mine = mine.concat(step(top));
    AffineTransform theirs;
    const View* o = view;
    while (o->superview_) {
        theirs = theirs.concat(step(o));
        o = o->superview_;
    }
    if (o->isWindow()) theirs = theirs.concat(step(o));
    AffineTransform m = mine.concat(theirs.inverted());
    if (m.isIdentity()) return r;
    return m.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    if (!view) {
        const View* top = this;
        while (top->superview_) top = top->superview_;
        return top->convertRectToView(r, this);
    }
    return view->convertRectToView(r, this);
}

// ---- hit testing

ViewPtr View::hitTest(Point point, const Event* event) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || touchBlockers_ > 0) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const ViewPtr& sub = *it;
        // Straight from this view's coordinates into the subview's (no walk up the tree). A
        // view scaled to nothing cannot be hit.
        AffineTransform m = sub->toSuperviewTransform();
        if (!m.isInvertible()) continue;
        Point local = m.inverted().apply(point);
        if (auto hit = sub->hitTest(local, event)) return hit;
    }
    return weak_from_this().lock();
}

bool View::pointInside(Point point, const Event*) const { return bounds_.contains(point); }

// Touches nobody handled go to the view's controller (which passes them on to the
// superview), else straight to the next responder.
void View::touchesBegan(const TouchSet& t, const Event& e) {
    if (viewController_) viewController_->touchesBegan(t, e);
    else if (View* n = nextResponder()) n->touchesBegan(t, e);
}
void View::touchesMoved(const TouchSet& t, const Event& e) {
    if (viewController_) viewController_->touchesMoved(t, e);
    else if (View* n = nextResponder()) n->touchesMoved(t, e);
}
void View::touchesEnded(const TouchSet& t, const Event& e) {
    if (viewController_) viewController_->touchesEnded(t, e);
    else if (View* n = nextResponder()) n->touchesEnded(t, e);
}
void View::touchesCancelled(const TouchSet& t, const Event& e) {
    if (viewController_) viewController_->touchesCancelled(t, e);
    else if (View* n = nextResponder()) n->touchesCancelled(t, e);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    if (recognizer->view() && recognizer->view() != this) recognizer->view()->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const std::shared_ptr<GestureRecognizer>& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->setView(nullptr);
    recognizers_.erase(it);
}

}  // namespace ui
