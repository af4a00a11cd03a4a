#pragma once
// A tab bar controller: one child controller per tab, the selected one shown above a tab
// bar of buttons made from the children's tab bar items. Tapping a tab selects it (the
// delegate may refuse); setSelectedIndex selects without asking. The bar hides while
// the selected tab's navigation stack shows a controller that hides the bottom bar.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class TabBarController;

// How the bar looks: background, top rule image, title colours of the selected and the
// other tabs.
struct TabBarAppearance {
    Color backgroundColor = Color::white(0.97);
    std::shared_ptr<Image> backgroundImage;
    std::shared_ptr<Image> shadowImage;
    Color selectedTitleColor = Color::rgba(0, 0.48, 1);
    Color normalTitleColor = Color::white(0.6);
};

class TabBar : public View {
public:
    UI_VIEW_CLASS(TabBar, View)
    static constexpr double kHeight = 49;
    TabBar();

    const TabBarAppearance& standardAppearance() const { return appearance_; }
    void setStandardAppearance(const TabBarAppearance& a);
    const TabBarAppearance& scrollEdgeAppearance() const { return scrollEdge_; }
    void setScrollEdgeAppearance(const TabBarAppearance& a) { scrollEdge_ = a; }
    // The older single-value settings; they change the standard appearance.
    void setTintColor(Color c);
    void setUnselectedItemTintColor(Color c);
    void setBackgroundImage(std::shared_ptr<Image> image);
    void setShadowImage(std::shared_ptr<Image> image);

    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    void layoutSubviews() override;

private:
    friend class TabBarController;
    void rebuild(const std::vector<TabBarItem*>& items, long selected, std::function<void(long)> onTap);
    void applyAppearance(long selected);
    TabBarAppearance appearance_, scrollEdge_;
    std::vector<std::shared_ptr<Button>> buttons_;
    long selected_ = -1;
};

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController& tabs, ViewController& vc) { return true; }
    virtual void didSelectViewController(TabBarController& tabs, ViewController& vc) {}
};

class TabBarController : public ViewController {
public:
    UI_CONTROLLER_CLASS(TabBarController, ViewController)

    const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<ViewControllerPtr>& controllers);
    // Adding a child adds a tab.
    void addChildViewController(const ViewControllerPtr& child) override;

    long selectedIndex() const { return selected_; }
    void setSelectedIndex(long index);
    ViewControllerPtr selectedViewController() const;

    std::shared_ptr<TabBar> tabBar();
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

    // A tap on a tab: asks the delegate, selects, tells the delegate.
    void userSelectTab(long index);
    // Shows or hides the bar for the selected tab's top controller.
    void updateTabBarVisibility();

    void loadView() override;
    void viewDidLoad() override;
    // The selected tab's view and the bar follow the container's size.
    void viewWillLayoutSubviews() override;

protected:
    bool forwardsAppearanceToChildren() const override { return false; }
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    void rebuildBar();
    void showSelected(const ViewControllerPtr& old);
    Rect barFrame() const;

    long selected_ = 0;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
