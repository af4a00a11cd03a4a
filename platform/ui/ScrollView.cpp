#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(Size s) { return std::isfinite(s.width) && std::isfinite(s.height); }

// A length that is no finite number (a division by nothing in a page's arithmetic) would
// spread through every offset and rectangle worked out from it: it is refused, and the
// scroll view keeps what it had.
bool refused(bool ok, const char* what) {
    if (!ok) foundation::logf(foundation::LogLevel::Warning, "ScrollView", "refused a %s that is no finite number", what);
    return !ok;
}

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    if (motionTimer_) foundation::RunLoop::main().cancelTimer(motionTimer_);
}

void ScrollView::didInit() {
    auto weak = weakSelf<ScrollView>();
    pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handlePan();
    });
    // A finger put on content that is still gliding or snapping stops it where it is.
    pan_->shouldReceiveTouch = [weak](GestureRecognizer&, const Touch&) {
        auto self = weak.lock();
        if (self && self->decelerating_) {
            self->stopMotion();
            self->decelerating_ = false;
        }
        return true;
    };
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
    if (size == contentSize_ || refused(finite(size), "content size")) return;
    contentSize_ = size;
    if (footer_) footer_->scrollViewContentSizeDidChange();
    keepOffsetInContent();
}

void ScrollView::setContentInset(EdgeInsets insets) {
    if (refused(std::isfinite(insets.top) && std::isfinite(insets.left) && std::isfinite(insets.bottom) &&
                    std::isfinite(insets.right),
                "content inset"))
        return;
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

void ScrollView::setFrame(const Rect& frame) {
    if (refused(finite(frame.origin) && finite(frame.size), "frame")) return;
    const Size old = bounds().size;
    View::setFrame(frame);
    if (old != bounds().size) {
        tellNestedScrollViews();
        keepOffsetInContent();
    }
}

void ScrollView::setBounds(const Rect& b) {
    if (refused(finite(b.origin) && finite(b.size), "content offset or size")) return;
    const Rect old = bounds();
    View::setBounds(b);
    if (!(old.origin == b.origin)) {
        didChangeContentOffset();
        tellNestedScrollViews();
        if (header_) header_->scrollViewDidScroll();
        if (footer_) footer_->scrollViewDidScroll();
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    } else if (old.size != b.size) {
        tellNestedScrollViews();
    }
    if (old.size != b.size) keepOffsetInContent();
}

// Content that shrank under the offset (a list that folded, a reload with fewer rows), or a
// window onto it that grew, would leave the view showing past the content's end, blank
// until the user drags: the offset moves back to the last screen. A finger holding the
// content past its end keeps it there (letting go springs it back), and a motion under way
// ends within the content.
void ScrollView::keepOffsetInContent() {
    if (dragging_) return;
    const Point hi = maximumContentOffset();
    auto within = [&](Point p) { return Point{std::min(p.x, hi.x), std::min(p.y, hi.y)}; };
    if (motionTimer_) {
        motion_.from = within(motion_.from);
        motion_.to = within(motion_.to);
    }
    const Point here = contentOffset();
    if (const Point p = within(here); !(p == here)) moveTo(p);
}

void ScrollView::tellNestedScrollViews() {
    // Depth first; a nested list may change its own rows as it hears, so each level is read
    // by index as it stands.
    auto tell = [](auto& self, View& parent) -> void {
        for (std::size_t i = 0; i < parent.subviews().size(); ++i) {
            const ViewPtr child = parent.subviews()[i];
            if (auto* nested = dynamic_cast<ScrollView*>(child.get())) nested->enclosingScrollViewDidChange();
            if (child->superview() == &parent) self(self, *child);
        }
    };
    tell(tell, *this);
}

void ScrollView::moveTo(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

// An offset set in code wins over a motion in progress.
void ScrollView::setContentOffset(Point offset) {
    stopMotion();
    moveTo(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated || offset == contentOffset()) {
        setContentOffset(offset);
        return;
    }
    Motion m;
    m.curve = Motion::Curve::EaseInOut;
    m.from = contentOffset();
    m.to = offset;
    m.duration = kScrollAnimationDuration;
    startMotion(m);
}

void ScrollView::setDecelerationRate(double rate) {
    if (rate > 0 && rate < 1) decelerationRate_ = rate;
}

// The glide's slowing down: speed falls as e^(-k t), k from the rate per millisecond.
double ScrollView::glideRate() const { return -std::log(decelerationRate_) * 1000; }

Point ScrollView::motionOffsetAt(const Motion& m, double t) const {
    if (m.curve == Motion::Curve::Glide) {
        double k = glideRate();
        double travelled = (1 - std::exp(-k * std::min(t, m.duration))) / k;
        return clampOffset({m.from.x + m.velocity.x * travelled, m.from.y + m.velocity.y * travelled});
    }
    if (t >= m.duration) return m.to;
    double u = m.duration > 0 ? std::clamp(t / m.duration, 0.0, 1.0) : 1;
    switch (m.curve) {
        case Motion::Curve::EaseInOut: {
            double e = u < 0.5 ? 4 * u * u * u : 1 - std::pow(-2 * u + 2, 3) / 2;
            return {m.from.x + (m.to.x - m.from.x) * e, m.from.y + (m.to.y - m.from.y) * e};
        }
        case Motion::Curve::EaseOut: {
            double e = 1 - std::pow(1 - u, 3);
            return {m.from.x + (m.to.x - m.from.x) * e, m.from.y + (m.to.y - m.from.y) * e};
        }
        case Motion::Curve::Glide:
            break;
    }
    return m.to;
}

void ScrollView::startMotion(Motion m) {
    stopMotion();
    m.start = foundation::Clock::current().now();
    motion_ = m;
    auto weak = weakSelf<ScrollView>();
    motionTimer_ = foundation::RunLoop::main().addTimer(m.start + kFrameInterval, kFrameInterval, [weak] {
        if (auto self = weak.lock()) self->stepMotion();
    });
}

void ScrollView::stepMotion() {
    if (!motionTimer_) return;
    const Motion m = motion_;
    double t = foundation::Clock::current().now() - m.start;
    Point p = motionOffsetAt(m, t);
    // A glide that ran into the edges it heads for is over early.
    bool stuck = m.curve == Motion::Curve::Glide && p == m.to;
    bool done = t >= m.duration - 1e-9 || stuck;
    if (done) p = m.to;
    moveTo(p);
    if (!done || motionTimer_ == 0) return;
    stopMotion();
    if (m.decelerating) {
        decelerating_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    } else if (auto d = delegate()) {
        d->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::stopMotion() {
    if (motionTimer_) foundation::RunLoop::main().cancelTimer(motionTimer_);
    motionTimer_ = 0;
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
            // A finger on moving content stops it where it is.
            stopMotion();
            decelerating_ = false;
            dragging_ = true;
            dragStartOffset_ = contentOffset();
            if (footer_) footer_->scrollViewWillBeginDragging();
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
    Point rest = clampOffset(here);
    // The content's speed, towards larger offsets, along the axes it moves in.
    Point speed{canScrollHorizontally() ? -velocity.x : 0, canScrollVertically() ? -velocity.y : 0};
    Motion m;
    m.from = here;
    m.decelerating = true;
    m.curve = Motion::Curve::EaseOut;
    m.duration = kScrollAnimationDuration;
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
        m.to = clampOffset({snap(here.x, dragStartOffset_.x, page.width, velocity.x),
                            snap(here.y, dragStartOffset_.y, page.height, velocity.y)});
    } else if (!(rest == here)) {
        // Let go beyond an edge: the content springs back.
        m.to = rest;
    } else {
        // Free scrolling: the content glides on and slows down until it is slow enough to
        // stop, or stops at an edge.
        double k = glideRate();
        double fastest = std::max(std::abs(speed.x), std::abs(speed.y));
        m.curve = Motion::Curve::Glide;
        m.velocity = speed;
        m.duration = fastest > kMinimumGlideSpeed ? std::log(fastest / kMinimumGlideSpeed) / k : 0;
        m.to = motionOffsetAt(m, m.duration);
    }
    // Velocity in the delegate's convention: points per millisecond, positive towards
    // larger offsets. A target the delegate changes is reached like a paging snap.
    Point v{speed.x / 1000, speed.y / 1000};
    Point target = m.to;
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, v, target);
    if (!(target == m.to)) {
        m.curve = Motion::Curve::EaseOut;
        m.duration = kScrollAnimationDuration;
        m.to = clampOffset(target);
    }
    bool decelerate = std::abs(m.to.x - here.x) >= 0.5 || std::abs(m.to.y - here.y) >= 0.5;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) {
        if (!(m.to == here)) moveTo(m.to);
        return;
    }
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    startMotion(m);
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
