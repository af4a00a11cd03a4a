#pragma once
// A navigation controller: a stack of controllers, the top one shown under a navigation
// bar that carries its navigation item (title or title view, left and right bar items,
// a back button when nothing else stands on the left). Push and pop slide the new top in
// over 0.3 s; the bar can be hidden. An edge swipe from the left pops, unless the
// interactive pop recogniser's shouldBegin hook says no.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Label;
class Button;
class PanGestureRecognizer;

class NavigationBar : public View {
public:
    UI_VIEW_CLASS(NavigationBar, View)
    static constexpr double kHeight = 44;
    NavigationBar();

    // The item shown now (the top controller's), and whether a back button goes with it.
    void showItem(const NavigationItem* item, bool backButton, const std::string& backTitle,
                  std::function<void()> backAction);

    // Appearance.
    Color barTintColor() const { return barTintColor_; }
    void setBarTintColor(Color c);
    Color tintColor() const { return tintColor_; }
    void setTintColor(Color c) { tintColor_ = c; }
    Color titleColor() const { return titleColor_; }
    void setTitleColor(Color c);
    const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::shared_ptr<Image> image) { shadowImage_ = std::move(image); }
    const std::shared_ptr<Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<Image> image) { backgroundImage_ = std::move(image); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }

    // The views the bar shows for the item (null when none).
    const ViewPtr& titleView() const { return titleView_; }
    const ViewPtr& leftView() const { return leftView_; }
    const ViewPtr& rightView() const { return rightView_; }

    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override { setNeedsLayout(); }
    void didMoveToWindow() override { setNeedsLayout(); }
    void dumpProperties(DumpProperties& out) const override;

private:
    ViewPtr itemView(const std::shared_ptr<BarButtonItem>& item);
    void clearItemViews();
    void placeTitle();
    // Between the title and an item, or the safe area's side.
    static constexpr double kItemGap = 8;
    Color barTintColor_ = Color::white(0.97);
    Color tintColor_ = Color::rgba(0, 0.48, 1);
    Color titleColor_ = Color::black();
    std::shared_ptr<Image> shadowImage_, backgroundImage_;
    bool translucent_ = true;
    ViewPtr titleView_, leftView_, rightView_;
    double leftMargin_ = 8;  // the left view's offset from the safe area's leading edge
    // The title view's own width (the whole text's for the bar's own label), and the width
    // the bar last gave it, narrower where the room between the items is.
    double titleWidth_ = 0;
    double titleGivenWidth_ = 0;
};

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& nav, ViewController& vc, bool animated) {}
    virtual void didShowViewController(NavigationController& nav, ViewController& vc, bool animated) {}
};

class NavigationController : public ViewController {
public:
    UI_CONTROLLER_CLASS(NavigationController, ViewController)
    NavigationController() = default;
    explicit NavigationController(const ViewControllerPtr& root);

    const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated);
    ViewControllerPtr topViewController() const;
    ViewControllerPtr visibleViewController() const;

    virtual void pushViewController(const ViewControllerPtr& controller, bool animated);
    // The controller taken off, or null when only the root is left.
    virtual ViewControllerPtr popViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewController* controller, bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The left-edge swipe that pops.
    std::shared_ptr<PanGestureRecognizer> interactivePopGestureRecognizer();
    // True while a push or pop animates.
    bool isTransitioning() const { return transitioning_; }

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

    // Shows the top controller's item on the bar again.
    void updateNavigationBar();

    void loadView() override;
    void viewDidLoad() override;
    // The bar and the top controller's view follow the container's size.
    void viewWillLayoutSubviews() override;
    // The top controller decides.
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

protected:
    bool forwardsAppearanceToChildren() const override { return false; }
    std::vector<ViewController*> childrenForAppearance() const override;
    void didRemoveChild(ViewController* child) override;

private:
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool push, bool animated,
                    std::vector<ViewControllerPtr> removed);
    Rect contentFrame() const;
    void placeBar();
    void handleEdgePan();

    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    bool transitioning_ = false;
    // The controller the latest transition shows.
    const ViewController* shownTarget_ = nullptr;
    std::shared_ptr<PanGestureRecognizer> popRecognizer_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace ui
