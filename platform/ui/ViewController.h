#pragma once
// View controllers: a controller owns one view, made on first use (loadView, then
// viewDidLoad), and hears when it appears and disappears. Controllers present others
// modally (full screen, over full screen or over the current context; cover-vertical or
// cross-dissolve) with a completion, and dismiss them the phone's way: a presented
// controller, or any child inside it, asks its presenter; the presenter takes down what
// it presents. Container controllers keep children (navigation and tab bar controllers
// are built on that). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;
class NavigationController;
class TabBarController;
class AlertController;
class Image;
class Window;
class Event;

using ViewControllerPtr = std::shared_ptr<ViewController>;

// Full screen and current context take the presenter's view away while shown; the others
// (custom included) present over it.
enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen, OverCurrentContext, Automatic };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

// Orientation masks (bits by interface orientation).
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskLandscape = (1u << 3) | (1u << 4),
    InterfaceOrientationMaskAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
};

// A bar item: a custom view, or a title with an action.
struct BarButtonItem {
    ViewPtr customView;
    std::string title;
    std::function<void()> action;

    // The look every titled bar item takes (the appearance all items share).
    struct Appearance {
        Color normalTitleColor = Color::rgba(0, 0.48, 1);
    };
    static Appearance& appearance() {
        static Appearance a;
        return a;
    }

    static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view) {
        auto item = std::make_shared<BarButtonItem>();
        item->customView = std::move(view);
        return item;
    }
};

// What a controller shows in a navigation bar while it is on top. A change shows at once
// on the bar of the controller's navigation controller.
class NavigationItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); changed(); }
    const ViewPtr& titleView() const { return titleView_; }
    void setTitleView(ViewPtr v) { titleView_ = std::move(v); changed(); }
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> i) { left_ = std::move(i); changed(); }
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> i) { right_ = std::move(i); changed(); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool h) { hidesBackButton_ = h; changed(); }
    // Set by the owning controller.
    void setOnChange(std::function<void()> f) { onChange_ = std::move(f); }

private:
    void changed() {
        if (onChange_) onChange_();
    }
    std::string title_;
    ViewPtr titleView_;
    std::shared_ptr<BarButtonItem> left_, right_;
    bool hidesBackButton_ = false;
    std::function<void()> onChange_;
};

// What a controller shows in a tab bar.
struct TabBarItem {
    std::string title;
    std::shared_ptr<Image> image;
    std::shared_ptr<Image> selectedImage;
    std::string badgeValue;
    long tag = 0;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    using UiSelf = ViewController;
    using UiBase = ViewController;
    friend detail::NamedTag<ViewController> uiNamedClass(const ViewController*, detail::NotSelf<ViewController>);
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual std::string className() const { return "ViewController"; }
    virtual bool isKindOf(const std::string& name) const { return name == "ViewController"; }

    template <class T = ViewController>
    std::weak_ptr<T> weakSelf() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }

    // ---- the view
    // The controller's view, loaded on first use.
    ViewPtr view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(ViewPtr view);
    // Makes the view: the first view of the controller's nib when it has one, else a plain
    // view the size of the screen. Overrides call setView.
    virtual void loadView();
    const std::string& nibName() const { return nibName_; }
    void setNibName(std::string name) { nibName_ = std::move(name); }
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Around every layout pass of the view (its size changed, or a layout was asked for):
    // containers place their children's views here.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Whether the view is on screen (between did-appear and will-disappear).
    bool isAppeared() const { return appearState_ == AppearState::Appeared; }

    virtual const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);

    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    // Whether scroll views directly in the view get the bars' and safe area's insets.
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsScrollViewInsets_ = a; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

    // ---- orientation
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskAll; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
    virtual bool prefersStatusBarHidden() const { return false; }

    // ---- touches that the view did not handle come here, then go to the view's superview
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // ---- modal presentation
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
    // Presents over this controller's presentation context (the outermost container of
    // this controller). Refused (logged, no completion) when that context already presents
    // something or has no window, or when the controller is already presented.
    virtual void presentViewController(const ViewControllerPtr& controller, bool animated,
                                       std::function<void()> completion = nullptr);
    // On a presenter: takes down what it presents (with everything presented above it).
    // On a presented controller or a child inside one: asks its presenter to do so.
    // Without either, only the completion is dropped (nothing to dismiss).
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    // Shows an alert controller on behalf of this controller; the presenter's dismissal
    // (or a tap on an action) takes it down.
    void presentAlertController(const std::shared_ptr<AlertController>& alert, bool animated,
                                std::function<void()> completion = nullptr);
    ViewController* presentingViewController() const;
    ViewControllerPtr presentedViewController() const { return presented_; }
    std::shared_ptr<AlertController> presentedAlert() const;
    bool isBeingDismissed() const { return beingDismissed_; }
    // Seconds a presentation or dismissal animates.
    static constexpr double kTransitionDuration = 0.3;

    // ---- children
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    virtual void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    ViewController* parentViewController() const { return parent_; }
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest navigation (tab bar) controller among this controller and its ancestors.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // ---- appearance transitions (containers drive their children with these)
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // ---- used by windows
    void attachAsRoot(Window* window);
    // A presented controller's view, when it lies on the window, takes the window's size
    // again (or its presenter's rectangle when it presents over the current context).
    void placePresentedView(Window& window);
    Window* rootWindow() const { return rootWindow_; }
    // Called by the view when it enters or leaves a window.
    void viewMovedToWindow(Window* window);

protected:
    // Whether the container forwards appearance callbacks to its children (true), or
    // handles its children itself.
    virtual bool forwardsAppearanceToChildren() const { return true; }
    virtual void didRemoveChild(ViewController* child) {}
    // The children whose appearance follows this controller's (default: those whose view
    // is inside this controller's view).
    virtual std::vector<ViewController*> childrenForAppearance() const;

private:
    // Filled in by ui::make alone.
    virtual void onlyUiMakeBuildsThis(MadeByUiMake) = 0;
    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };
    ViewController* presentationContext();
    void dismissPresented(bool animated, std::function<void()> completion);

    ViewPtr view_;
    bool loadingView_ = false;
    std::string nibName_;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsScrollViewInsets_ = true;
    AppearState appearState_ = AppearState::Disappeared;
    bool appearAnimated_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    ViewControllerPtr presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<AlertController> presentedAlert_;
    bool beingDismissed_ = false;
    bool coveredPresenter_ = false;
    InterfaceOrientation orientationBeforePresentation_ = InterfaceOrientation::Unknown;
    std::weak_ptr<View> presenterSuperview_;
    long presenterIndex_ = 0;
    std::vector<ViewControllerPtr> children_;
    ViewController* parent_ = nullptr;
    Window* rootWindow_ = nullptr;
};

// Names a controller subclass and its direct base, as UI_VIEW_CLASS does for views.
#define UI_CONTROLLER_CLASS(Name, Base) UI_DETAIL_NAMED_CLASS(Name, Base)

// Controllers are made like views (Make.h); the older name stays for callers.
template <class T, class... Args>
std::shared_ptr<T> makeController(Args&&... args) {
    return make<T>(std::forward<Args>(args)...);
}

}  // namespace ui
