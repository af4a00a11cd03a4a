#pragma once
// A scroll view: shows a window onto its content (content size; the content offset is
// the bounds' origin), scrolled by a pan of the finger or in code, optionally by pages.
// Motion runs on the run loop's clock, one step a frame, and the delegate hears every step:
// a drag that ends with speed glides on and slows down at the deceleration rate (stopping
// at the edges); paging snaps to a page and a drag beyond the edges springs back, both over
// 0.3 s; an animated offset change moves over 0.3 s. Content that shrinks under the offset
// (or a view that grows past the content's end) brings the offset back to the last screen.
// An offset, size, frame or inset that is no finite number is refused. Pull-to-refresh
// controls attach to it (RefreshControl.h).
#include <memory>

#include "platform/foundation/RunLoop.h"

#include "platform/ui/View.h"

namespace ui {

class ScrollView;
class PanGestureRecognizer;
class RefreshHeader;
class RefreshFooter;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // targetOffset may be changed to stop elsewhere.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity, Point& targetOffset) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    // After an animated setContentOffset or scrollRectToVisible.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

enum class ContentInsetAdjustmentBehavior { Automatic, ScrollableAxes, Never, Always };

class ScrollView : public View {
public:
    UI_VIEW_CLASS(ScrollView, View)
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: moves over 0.3 s and then tells the delegate the scrolling animation ended.
    void setContentOffset(Point offset, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets);
    // The inset in force: the content inset, plus the safe area where the behaviour says so.
    EdgeInsets adjustedContentInset() const;
    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return adjustment_; }
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b) { adjustment_ = b; }
    // The offsets the content can rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // How much of the gliding speed is left after each millisecond.
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    // Pull-to-refresh controls (one of each at most; null removes).
    const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    const std::shared_ptr<RefreshFooter>& refreshFooter() const { return footer_; }
    void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void dumpProperties(DumpProperties& out) const override;

    // Seconds an animated offset change, a paging snap or a spring back takes.
    static constexpr double kScrollAnimationDuration = 0.3;
    // A glide ends when it is slower than this (points per second).
    static constexpr double kMinimumGlideSpeed = 10;
    // Seconds between two steps of a motion.
    static constexpr double kFrameInterval = 1.0 / 60;

protected:
    // Runs after every change of the offset (before the delegate hears of it).
    virtual void didChangeContentOffset() {}
    // Runs when a scroll view this one lies in moved its content or changed its size: what
    // of this one shows may have changed (a list builds the rows that show).
    virtual void enclosingScrollViewDidChange() {}

private:
    // A change of the offset over time.
    struct Motion {
        enum class Curve { EaseInOut, EaseOut, Glide };
        Curve curve = Curve::EaseInOut;
        Point from, to;
        Point velocity;  // Glide: points per second at the start
        double start = 0, duration = 0;
        bool decelerating = false;  // ends with did-end-decelerating, else did-end-scrolling-animation
    };
    void didInit();
    // Tells the scroll views inside this one that it moved its content or changed its size.
    void tellNestedScrollViews();
    void handlePan();
    Point clampOffset(Point p) const;
    Point rubberBand(Point p) const;
    void endDrag(Point velocity);
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    double glideRate() const;
    Point motionOffsetAt(const Motion& m, double t) const;
    void startMotion(Motion m);
    void stepMotion();
    void stopMotion();
    void moveTo(Point offset);
    void keepOffsetInContent();

    Size contentSize_;
    EdgeInsets contentInset_;
    ContentInsetAdjustmentBehavior adjustment_ = ContentInsetAdjustmentBehavior::Automatic;
    bool paging_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    Point dragStartOffset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<RefreshHeader> header_;
    std::shared_ptr<RefreshFooter> footer_;
    double decelerationRate_ = kDecelerationRateNormal;
    Motion motion_;
    foundation::TimerId motionTimer_ = 0;
};

}  // namespace ui
