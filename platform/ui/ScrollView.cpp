#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

void ScrollView::didInit() {
    auto weak = weakSelf<ScrollView>();
    pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handlePan();
    });
    pan_->shouldBegin = [weak](GestureRecognizer&) {
        auto self = weak.lock();
        return self && self->scrollEnabled_;
    };
    addGestureRecognizer(pan_);
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    if (pan_) pan_->setEnabled(e);
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    if (footer_) footer_->scrollViewContentSizeDidChange();
}

void ScrollView::setContentInset(EdgeInsets insets) {
    contentInset_ = insets;
    if (footer_) footer_->scrollViewContentSizeDidChange();
}

EdgeInsets ScrollView::adjustedContentInset() const {
    EdgeInsets e = contentInset_;
    if (adjustment_ == ContentInsetAdjustmentBehavior::Never || !window()) return e;
    // A controller that turned the automatic insets off keeps its scroll views as set.
    for (const View* v : {static_cast<const View*>(this), static_cast<const View*>(superview())})
        if (v && v->viewController() && !v->viewController()->automaticallyAdjustsScrollViewInsets()) return e;
    EdgeInsets safe = safeAreaInsets();
    bool vertical = adjustment_ == ContentInsetAdjustmentBehavior::Always || canScrollVertically() ||
                    adjustment_ == ContentInsetAdjustmentBehavior::Automatic;
    bool horizontal = adjustment_ == ContentInsetAdjustmentBehavior::Always || canScrollHorizontally();
    if (vertical) {
        e.top += safe.top;
        e.bottom += safe.bottom;
    }
    if (horizontal) {
        e.left += safe.left;
        e.right += safe.right;
    }
    return e;
}

Point ScrollView::minimumContentOffset() const {
    EdgeInsets in = adjustedContentInset();
    return {-in.left, -in.top};
}

Point ScrollView::maximumContentOffset() const {
    EdgeInsets in = adjustedContentInset();
    Size b = bounds().size;
    Point min = minimumContentOffset();
    return {std::max(min.x, contentSize_.width + in.right - b.width),
            std::max(min.y, contentSize_.height + in.bottom - b.height)};
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

Point ScrollView::clampOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// Beyond the edges the content follows the finger at half speed (or not at all
// without bouncing).
Point ScrollView::rubberBand(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    auto band = [&](double v, double a, double b) {
        if (v < a) return bounces_ ? a + (v - a) / 2 : a;
        if (v > b) return bounces_ ? b + (v - b) / 2 : b;
        return v;
    };
    return {band(p.x, lo.x, hi.x), band(p.y, lo.y, hi.y)};
}

void ScrollView::setBounds(const Rect& b) {
    Point old = bounds().origin;
    View::setBounds(b);
    if (!(old == b.origin)) {
        didChangeContentOffset();
        if (header_) header_->scrollViewDidScroll();
        if (footer_) footer_->scrollViewDidScroll();
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    ++animationGeneration_;
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    setContentOffset(offset);
    unsigned long gen = animationGeneration_;
    auto weak = weakSelf<ScrollView>();
    foundation::dispatch::after(kScrollAnimationDuration, foundation::dispatch::mainQueue(), [weak, gen] {
        auto self = weak.lock();
        if (!self || self->animationGeneration_ != gen) return;
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point o = contentOffset();
    Size s = bounds().size;
    if (rect.minY() < o.y) o.y = rect.minY();
    else if (rect.maxY() > o.y + s.height) o.y = rect.maxY() - s.height;
    if (rect.minX() < o.x) o.x = rect.minX();
    else if (rect.maxX() > o.x + s.width) o.x = rect.maxX() - s.width;
    setContentOffset(clampOffset(o), animated);
}

void ScrollView::handlePan() {
    switch (pan_->state()) {
        case GestureState::Began:
            ++animationGeneration_;
            decelerating_ = false;
            dragging_ = true;
            dragStartOffset_ = contentOffset();
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        case GestureState::Changed: {
            // The content moves only along the axes it can scroll (or is told to bounce) in.
            Point t = pan_->translationInView(this);
            Point p = rubberBand({dragStartOffset_.x - t.x, dragStartOffset_.y - t.y});
            if (!canScrollHorizontally()) p.x = dragStartOffset_.x;
            if (!canScrollVertically()) p.y = dragStartOffset_.y;
            setContentOffset(p);
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled:
            endDrag(pan_->state() == GestureState::Ended ? pan_->velocityInView(this) : Point{});
            break;
        default:
            break;
    }
}

void ScrollView::endDrag(Point velocity) {
    dragging_ = false;
    // A header pulled far enough starts refreshing first, so the content rests below it.
    if (header_) header_->scrollViewDidEndDragging();
    Point here = contentOffset();
    Point target = clampOffset(here);
    if (paging_) {
        // The page nearest to where the finger left it, one page further with a flick.
        Size page = bounds().size;
        auto snap = [](double offset, double start, double size, double v) {
            if (size <= 0) return offset;
            double current = std::round(start / size);
            double moved = (offset - start) / size;
            double pageIndex = current;
            if (moved > 0.5 || (v < -300 && moved > 0)) pageIndex = current + 1;
            else if (moved < -0.5 || (v > 300 && moved < 0)) pageIndex = current - 1;
            return pageIndex * size;
        };
        target = clampOffset({snap(here.x, dragStartOffset_.x, page.width, velocity.x),
                              snap(here.y, dragStartOffset_.y, page.height, velocity.y)});
    } else if (target == here) {
        // Free scrolling: the content glides a little further in the flick's direction.
        target = clampOffset({here.x - velocity.x * 0.1, here.y - velocity.y * 0.1});
    }
    // Velocity in the delegate's convention: points per millisecond, positive towards
    // larger offsets.
    Point v{-velocity.x / 1000, -velocity.y / 1000};
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, v, target);
    bool decelerate = !(target == here);
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    setContentOffset(target);
    unsigned long gen = ++animationGeneration_;
    auto weak = weakSelf<ScrollView>();
    foundation::dispatch::after(kScrollAnimationDuration, foundation::dispatch::mainQueue(), [weak, gen] {
        auto self = weak.lock();
        if (!self || self->animationGeneration_ != gen) return;
        self->decelerating_ = false;
        if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
    });
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (header_) {
        header_->detach();
        header_->removeFromSuperview();
    }
    header_ = std::move(header);
    if (header_) {
        addSubview(header_);
        header_->attach(this);
    }
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
    if (footer_) {
        footer_->detach();
        footer_->removeFromSuperview();
    }
    footer_ = std::move(footer);
    if (footer_) {
        addSubview(footer_);
        footer_->attach(this);
    }
}

void ScrollView::dumpProperties(DumpProperties& out) const {
    out.add("contentSize", toString(contentSize_));
    out.add("contentOffset", toString(contentOffset()));
}

}  // namespace ui
