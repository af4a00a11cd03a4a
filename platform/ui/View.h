#pragma once
// The base of every on-screen element: geometry (frame, bounds, center, transform,
// anchor point), the subview tree, appearance, layout, coordinate conversion, hit testing,
// touch handling and gesture recognisers. Views are owned through std::shared_ptr: a
// superview owns its subviews; the superview link is a plain back pointer. Views are built
// with ui::make (Make.h), which runs each class's set-up.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Make.h"

namespace ui {

class Window;
class Touch;
class Event;
class GestureRecognizer;
class ViewController;

using TouchSet = std::vector<std::shared_ptr<Touch>>;
using ViewPtr = std::shared_ptr<class View>;

// Ordered key-value lines that a view adds to the tree dump.
class DumpProperties {
public:
    void add(const std::string& key, const std::string& value) { items_.emplace_back(key, value); }
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

// Option bits of view animations.
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1u << 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
    AnimationOptionTransitionNone = 0u << 20,
    AnimationOptionTransitionFlipFromLeft = 1u << 20,
    AnimationOptionTransitionFlipFromRight = 2u << 20,
    AnimationOptionTransitionCurlUp = 3u << 20,
    AnimationOptionTransitionCurlDown = 4u << 20,
    AnimationOptionTransitionCrossDissolve = 5u << 20,
    AnimationOptionTransitionFlipFromTop = 6u << 20,
    AnimationOptionTransitionFlipFromBottom = 7u << 20,
};

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

class View : public std::enable_shared_from_this<View> {
public:
    using UiSelf = View;
    using UiBase = View;
    friend detail::NamedTag<View> uiNamedClass(const View*, detail::NotSelf<View>);
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name shown in dumps and matched by the test driver's class lookup.
    virtual std::string className() const { return "View"; }
    // Whether the view is of the named class or derives from it (own name and base names).
    virtual bool isKindOf(const std::string& name) const { return name == "View"; }

    template <class T = View>
    std::weak_ptr<T> weakSelf() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
    template <class T = View>
    std::shared_ptr<T> sharedSelf() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }

    // ---- geometry
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point p);

    // ---- tree
    View* superview() const { return superview_; }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    void addSubview(const ViewPtr& view);
    void insertSubview(const ViewPtr& view, long index);
    void insertSubviewBelow(const ViewPtr& view, const View* sibling);
    void insertSubviewAbove(const ViewPtr& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOfView(const View* view) const;
    // The view itself or the first descendant (depth first, in subview order) with the tag.
    ViewPtr viewWithTag(long tag);
    // The window the view is in (the view itself when it is a window), or null.
    Window* window() const;
    virtual bool isWindow() const { return false; }

    // ---- appearance
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    // The colour template images are drawn in: the view's own, else its superview's, else
    // the system blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    // How the view follows a change of its superview's size (AutoresizingMask bits): the
    // flexible margins and sizes share the change by their lengths. None by default.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    double contentScaleFactor() const;
    void setContentScaleFactor(double scale) { contentScaleFactor_ = scale; }
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // Values shown now, with running animations applied.
    double presentationAlpha() const;
    Rect presentationFrame() const;

    // ---- layout
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    // Tests: forgets the layout pass waiting on a run loop that was reset.
    static void discardPendingLayout();
    virtual Size sizeThatFits(Size size) const { return bounds_.size; }
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    // Insets of the window's safe area that reach into this view.
    EdgeInsets safeAreaInsets() const;
    virtual void safeAreaInsetsDidChange() {}

    // ---- conversion: a null view means the window (the top of the tree)
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    // Rectangles through rotated views give the enclosing rectangle of the turned corners.
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // ---- hit testing and touches
    // The deepest view under the point (in this view's coordinates) that takes touches:
    // hidden views, views with interaction off and views with alpha below 0.01 are skipped.
    virtual ViewPtr hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    // The responder that gets touches a view does not handle: its superview.
    virtual View* nextResponder() const { return superview_; }
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // True while an animation without AllowUserInteraction runs on the view.
    bool isTouchBlockedByAnimation() const { return touchBlockers_ > 0; }

    // ---- first responder (one view of the process at a time: the one taking key input)
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Needs a window; the current first responder resigns first.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Makes the first responder inside this view (or the view itself) resign; with force
    // it resigns even when it would refuse.
    bool endEditing(bool force);
    static ViewPtr currentFirstResponder();
    // Tests: forgets the first responder.
    static void forgetFirstResponder();

    // ---- the controller whose view this is (set by the controller), or null
    ViewController* viewController() const { return viewController_; }
    void setViewController(ViewController* controller) { viewController_ = controller; }

    // ---- tree events
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    // Called on every view of a nib once the nib's views are made.
    virtual void awakeFromNib() {}
    virtual void willRemoveSubview(View* subview) {}

    // ---- dump: the class-specific lines of this view (text, state, ...)
    virtual void dumpProperties(DumpProperties& out) const {}
    // The text the test driver matches when looking a view up by its text.
    virtual std::string displayText() const { return {}; }
    // A view that is part of its parent control (a button's title label, image view and
    // background): the dump and the test driver show it through the parent only.
    bool isInternalSubview() const { return internal_; }
    void setInternalSubview(bool internal) { internal_ = internal; }

    // ---- animations (on the main run loop's clock)
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animate(double duration, Animations animations, Completion completion = nullptr);
    static void animate(double duration, double delay, unsigned options, Animations animations,
                        Completion completion = nullptr);
    static void animateWithSpring(double duration, double delay, double damping, double initialVelocity,
                                  unsigned options, Animations animations, Completion completion = nullptr);
    static void transition(const ViewPtr& view, double duration, unsigned options, Animations animations,
                           Completion completion = nullptr);
    static void performWithoutAnimation(const Animations& actions);
    static bool areAnimationsEnabled();

protected:
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // Applies a property change inside an animation block: records the animation on the layer.
    void animateProperty(const std::string& keyPath, const AnimationValue& from, const AnimationValue& to);

private:
    // The size went from oldSize to the bounds' size: lays out again and moves the
    // subviews that follow their superview's size.
    void sizeChanged(Size oldSize);
    friend class AnimationGroup;
    friend class Window;
    // Filled in by ui::make alone.
    virtual void onlyUiMakeBuildsThis(MadeByUiMake) = 0;
    void attach(View* superview, long index);
    void detachFromSuperview();
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
    void markSubtreeForLayout();
    void layoutSubtree();
    AffineTransform toSuperviewTransform() const;

    View* superview_ = nullptr;
    std::vector<ViewPtr> subviews_;
    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    Point anchorPoint_{0.5, 0.5};
    long tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    Color backgroundColor_ = Color::clear();
    std::optional<Color> tintColor_;
    bool opaque_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool clipsToBounds_ = false;
    unsigned autoresizingMask_ = 0;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    double contentScaleFactor_ = 0;
    std::string accessibilityIdentifier_;
    bool needsLayout_ = false;
    bool subtreeNeedsLayout_ = false;
    int touchBlockers_ = 0;
    bool internal_ = false;
    ViewController* viewController_ = nullptr;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Layer layer_{this};
};

// Names a view subclass and its direct base: its class name for dumps and lookups by
// class, and its place in the set-up chain that ui::make runs (Make.h).
#define UI_VIEW_CLASS(Name, Base) UI_DETAIL_NAMED_CLASS(Name, Base)

}  // namespace ui
