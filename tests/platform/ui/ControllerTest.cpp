/*
 * Exercises the view-controller layer through a test window and a driver that advances time, lays
 * out and taps: lifecycle callbacks, modal presentation and dismissal, navigation and tab
 * containers, bar layout against the safe area, scene and nib lookup by name, constraints and
 * touch forwarding. Most tests build a window, set a root controller and record callbacks through
 * `Logged` into a local vector, then compare the exact call order. Animated transitions only
 * finish once `advance` moves the clock past their duration, so the tests step time explicitly.
 * `Centre` at the end builds one tab-plus-navigation hierarchy that the rotation and resize test
 * reuses.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

using namespace ui;

namespace {

// Fixture shared by every test here; it adds only the registry reset on teardown.
class ControllerTest : public uitest::UiTest {
protected:
    // Scenes and nibs registered by one test stay in the shared registry, so they are cleared
    // before the base teardown runs, so no later test can instantiate them.
    void TearDown() override {
        SceneRegistry::shared().clear();
        UiTest::TearDown();
    }
};

// Records its lifecycle callbacks into a shared log.
class Logged : public ViewController {
public:
    // `log_` is not owned: each test declares its vector before the controllers, so the vector is
    // destroyed last and outlives every `Logged` that writes to it.
    UI_CONTROLLER_CLASS(Logged, ViewController)
    Logged(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_->push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(ControllerTest, ViewLoadsLazilyAndRootAppearsWithTheWindow) {
    // Loading happens on `setRootViewController`, but appearing waits for `makeKeyAndVisible`, so
    // the log is checked between the two calls.
    std::vector<std::string> log;
    auto root = makeController<Logged>("root", &log);
    EXPECT_FALSE(root->isViewLoaded());
    auto window = make<Window>();
    window->setRootViewController(root);
    EXPECT_EQ(log, (std::vector<std::string>{"root.load"}));
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"root.load", "root.willAppear", "root.didAppear"}));
    // The root view is sized to the whole window and points back to its controller.
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(root->view()->viewController(), root.get());
}

TEST_F(ControllerTest, PresentThenDismissFromAChildReturnsToThePresenter) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto root = makeController<Logged>("root", &log);
    window->setRootViewController(root);
    auto inner = makeController<Logged>("inner", &log);
    auto nav = makeController<NavigationController>(inner);
    // A cross-dissolve presentation still completes only when the transition time has passed.
    nav->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    // Setting the root loaded it, so the log is cleared to keep only the presentation's callbacks.
    log.clear();

    int presented = 0, dismissed = 0;
    root->presentViewController(nav, true, [&] { ++presented; });
    EXPECT_EQ(presented, 0);  // runs when the transition ends
    // Stepping 0.01 past the duration makes sure the transition's end has fired.
    advance(ViewController::kTransitionDuration + 0.01);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(nav->presentingViewController(), root.get());
    // The child inside the navigation controller reports the same presenter as its container.
    EXPECT_EQ(inner->presentingViewController(), root.get());
    EXPECT_EQ(root->presentedViewController(), nav);
    EXPECT_FALSE(root->view()->window());  // a full-screen presentation takes the presenter off
    // The presented side gets each callback before the presenter's matching one: inner
    // will-appear, root will-disappear, then the two did- callbacks in the same order.
    EXPECT_EQ(log, (std::vector<std::string>{"inner.load", "inner.willAppear", "root.willDisappear",
                                             "inner.didAppear", "root.didDisappear"}));
    log.clear();

    // A controller inside the presented one asks its presenter to dismiss.
    inner->dismissViewControllerAnimated(true, [&] { ++dismissed; });
    EXPECT_EQ(dismissed, 0);
    advance(ViewController::kTransitionDuration + 0.01);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(nav->presentingViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window.get());
    EXPECT_FALSE(nav->view()->window());
    // Dismissal mirrors presentation: the leaving page hears each phase first, then the presenter
    // that returns.
    EXPECT_EQ(log, (std::vector<std::string>{"inner.willDisappear", "root.willAppear", "inner.didDisappear",
                                             "root.didAppear"}));
}

// A dismissal while the full-screen presentation still slides in: the presenter's view stays
// on the window when the presentation's slide ends, and each controller ends where the
// dismissal leaves it, once; the presentation's completion still runs.
TEST_F(ControllerTest, ADismissalDuringThePresentationsSlideKeepsThePresenterOnTheWindow) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto root = makeController<Logged>("root", &log);
    window->setRootViewController(root);
    auto inner = makeController<Logged>("inner", &log);
    auto nav = makeController<NavigationController>(inner);
    nav->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    int presented = 0, dismissed = 0;
    root->presentViewController(nav, true, [&] { ++presented; });
    // 0.1 is less than the transition duration, so the slide-in is still running when the
    // dismissal starts.
    advance(0.1);
    log.clear();
    inner->dismissViewControllerAnimated(true, [&] { ++dismissed; });
    // Four half-durations, two full durations in total, let both the remaining presentation slide
    // and the whole dismissal run to their ends.
    for (int i = 0; i < 4; ++i) advance(ViewController::kTransitionDuration / 2);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window.get()) << "the presenter's view is back";
    EXPECT_FALSE(nav->view()->window());
    // Only the dismissal's callbacks remain: the cut-short presentation adds no extra appear or
    // disappear.
    EXPECT_EQ(log, (std::vector<std::string>{"inner.willDisappear", "root.willAppear", "inner.didDisappear",
                                             "root.didAppear"}));

    // The next presentation covers the presenter as usual.
    root->presentViewController(makeController<ViewController>(), true);
    advance(ViewController::kTransitionDuration + 0.01);
    EXPECT_FALSE(root->view()->window());
}

TEST_F(ControllerTest, ChildrenAppearWithTheirViewInAShownParent) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto root = makeController<Logged>("root", &log);
    window->setRootViewController(root);
    auto child = makeController<Logged>("child", &log);
    log.clear();
    // Adding a child controller alone neither loads its view nor sends callbacks.
    root->addChildViewController(child);
    EXPECT_TRUE(log.empty());  // adding the controller alone shows nothing
    root->view()->addSubview(child->view());
    // Callbacks arrive only once the child's view is in a shown parent and
    // `didMoveToParentViewController` has been called.
    child->didMoveToParentViewController(root.get());
    EXPECT_EQ(log, (std::vector<std::string>{"child.load", "child.willAppear", "child.didAppear"}));
    EXPECT_EQ(child->parentViewController(), root.get());
    ASSERT_EQ(root->childViewControllers().size(), 1u);

    // The parent's own transitions carry the child along.
    log.clear();
    auto cover = makeController<ViewController>();
    // A non-animated presentation sends all callbacks at once, parent before child in each phase.
    root->presentViewController(cover, false);
    EXPECT_EQ(log, (std::vector<std::string>{"root.willDisappear", "child.willDisappear", "root.didDisappear",
                                             "child.didDisappear"}));
    // Restores the root and its child on screen before the removal steps below.
    root->dismissViewControllerAnimated(false);

    log.clear();
    // Removal runs in the reverse order of adding: announce, take the view out, then detach, and
    // the child hears disappear callbacks.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(log, (std::vector<std::string>{"child.willDisappear", "child.didDisappear"}));
    EXPECT_TRUE(root->childViewControllers().empty());
}

TEST_F(ControllerTest, PresentationRulesByStyle) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto root = makeController<Logged>("root", &log);
    window->setRootViewController(root);

    // Over the current context the presenter stays on screen and hears nothing.
    auto over = makeController<Logged>("over", &log);
    // An over-current-context presentation keeps the presenter's view in the window, so the
    // presenter gets no disappear callbacks.
    over->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    log.clear();
    root->presentViewController(over, false);
    EXPECT_EQ(root->view()->window(), window.get());
    EXPECT_EQ(log, (std::vector<std::string>{"over.load", "over.willAppear", "over.didAppear"}));

    // A second presentation on a busy presenter is refused: no completion.
    bool ran = false;
    // `root` already presents `over`, so this request is dropped and its completion never runs.
    root->presentViewController(makeController<ViewController>(), false, [&] { ran = true; });
    EXPECT_FALSE(ran);

    // The presenter's own dismiss takes the stack down, top first.
    auto top = makeController<Logged>("top", &log);
    // Builds a two-level stack: root presents `over`, `over` presents `top`.
    over->presentViewController(top, false);
    EXPECT_EQ(top->presentingViewController(), over.get());
    log.clear();
    // Dismissing from the bottom presenter removes both levels and runs the completion once.
    root->dismissViewControllerAnimated(false, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(over->presentedViewController(), nullptr);
    EXPECT_FALSE(top->view()->window());
    EXPECT_FALSE(over->view()->window());

    // Nothing to dismiss: the completion is dropped.
    ran = false;
    root->dismissViewControllerAnimated(false, [&] { ran = true; });
    EXPECT_FALSE(ran);

    // A controller without a window cannot present.
    auto loose = makeController<ViewController>();
    // `loose` has never been in a window, so presenting from it is ignored and its completion is
    // dropped.
    loose->presentViewController(makeController<ViewController>(), false, [&] { ran = true; });
    EXPECT_FALSE(ran);
}

// A presenter that refuses plain dismissals unless told otherwise; a child's request
// goes to the presenter's presenter, not through this override.
class Guarded : public TabBarController {
public:
    // When true, a direct dismiss request is passed to the base class.
    bool allow = false;
    // Counts each call that reached this override, whether passed on or not.
    int asked = 0;
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override {
        ++asked;
        // The request is passed on when allowed or when this controller has a presentation of its
        // own to take down; otherwise it is swallowed with its completion.
        if (allow || presentedViewController()) TabBarController::dismissViewControllerAnimated(animated, completion);
    }
};

TEST_F(ControllerTest, DismissGuardOnlySeesDirectRequests) {
    auto window = makeWindow();
    auto root = makeController<ViewController>();
    window->setRootViewController(root);
    auto tabs = makeController<Guarded>();
    auto page = makeController<ViewController>();
    auto nav = makeController<NavigationController>(page);
    tabs->setViewControllers({nav});
    root->presentViewController(tabs, false);

    // Refused: `allow` is false and `tabs` presents nothing, so `root` still presents `tabs`.
    tabs->dismissViewControllerAnimated(false, nullptr);
    EXPECT_EQ(root->presentedViewController(), tabs);
    // The request from `nav` inside the tabs goes straight to `root` and does not pass through
    // `Guarded`'s override, so `asked` stays 1.
    nav->dismissViewControllerAnimated(false, nullptr);
    EXPECT_EQ(tabs->asked, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A portrait-only page over a landscape-only game turns the interface, and back.
TEST_F(ControllerTest, PresentationTurnsTheInterfaceToWhatThePresentedSupports) {
    // A page with a fixed orientation mask that never autorotates on its own.
    class Fixed : public ViewController {
    public:
        explicit Fixed(unsigned m) : mask(m) {}
        unsigned mask;
        unsigned supportedInterfaceOrientations() const override { return mask; }
        bool shouldAutorotate() const override { return false; }
        // Prefers Portrait when the mask holds any portrait bit, else LandscapeRight.
        InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
            return mask & InterfaceOrientationMaskPortrait ? InterfaceOrientation::Portrait
                                                           : InterfaceOrientation::LandscapeRight;
        }
    };
    auto& app = Application::shared();
    // The game is rooted while the interface is already in LandscapeRight.
    app.setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    auto window = makeWindow();
    auto game = makeController<Fixed>(InterfaceOrientationMaskLandscape);
    window->setRootViewController(game);
    auto centre = makeController<Fixed>(InterfaceOrientationMaskPortrait);
    // The presented page supports only portrait, so the interface turns to its preferred Portrait.
    game->presentViewController(centre, false);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    // The presented view is laid out for the new orientation: narrower than tall.
    EXPECT_LT(centre->view()->frame().size.width, centre->view()->frame().size.height);
    centre->dismissViewControllerAnimated(false);
    // Dismissal restores the orientation that held before the presentation.
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_GT(game->view()->frame().size.width, game->view()->frame().size.height);

    // A page that supports the current orientation leaves it alone.
    auto any = makeController<Fixed>(InterfaceOrientationMaskAll);
    game->presentViewController(any, false);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    any->dismissViewControllerAnimated(false);

    // A game that could be shown either way still gets its landscape back.
    auto free = makeController<Fixed>(InterfaceOrientationMaskAll);
    // A new root whose mask, unlike the game's, also allows portrait.
    window->setRootViewController(free);
    auto portraitOnly = makeController<Fixed>(InterfaceOrientationMaskPortrait);
    free->presentViewController(portraitOnly, false);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    portraitOnly->dismissViewControllerAnimated(false);
    // The presenter accepts any orientation, but the interface still returns to LandscapeRight,
    // the orientation that held before the presentation.
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeRight);
}

TEST_F(ControllerTest, AlertPresentedThroughAControllerIsDismissedByIt) {
    auto window = makeWindow();
    auto root = makeController<ViewController>();
    window->setRootViewController(root);
    auto alert = AlertController::create("提示", "msg");
    alert->addAction({"OK", AlertAction::Style::Default, nullptr});
    bool shown = false, gone = false;
    // Alerts go through `presentAlertController`; the completion runs before `advance` is called
    // even though `animated` is true.
    root->presentAlertController(alert, true, [&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(root->presentedAlert(), alert);
    // The presenter's plain dismiss also removes an alert it presented.
    root->dismissViewControllerAnimated(true, [&] { gone = true; });
    EXPECT_TRUE(gone);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(root->presentedAlert(), nullptr);
}

TEST_F(ControllerTest, NavigationPushPopAndBar) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto first = makeController<Logged>("first", &log);
    first->setTitle("首页");
    auto nav = makeController<NavigationController>(first);
    window->setRootViewController(nav);
    // The root page has no back button in the bar.
    EXPECT_EQ(nav->navigationBar()->leftView(), nullptr);  // the root has no back button
    log.clear();

    auto second = makeController<Logged>("second", &log);
    second->setTitle("详情");
    nav->pushViewController(second, true);
    EXPECT_EQ(nav->topViewController(), second);
    // The animated push is in progress right after the call, and `topViewController` is already
    // the new page.
    EXPECT_TRUE(nav->isTransitioning());
    // 0.31 steps past the slide; the push tests treat the slide as shorter than that.
    advance(0.31);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(log, (std::vector<std::string>{"second.load", "second.willAppear", "first.willDisappear",
                                             "second.didAppear", "first.didDisappear"}));
    EXPECT_EQ(second->navigationController(), nav.get());
    EXPECT_FALSE(first->view()->window());
    ASSERT_NE(nav->navigationBar()->leftView(), nullptr);
    // The bar shows the pushed page's title.
    EXPECT_NE(driver.findByText("详情"), nullptr);

    // The back button pops.
    log.clear();
    // Tapping the bar's left view, the back button created by the push, pops the pushed page.
    driver.tap(nav->navigationBar()->leftView());
    advance(0.31);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first.willAppear", "second.willDisappear", "first.didAppear",
                                             "second.didDisappear"}));
    // Popping with only the root left returns nullptr and leaves the stack unchanged.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays

    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    // With the bar hidden, the root's title text is no longer found on screen.
    EXPECT_EQ(driver.findByText("首页"), nullptr);
}

// A back tap while a pushed page still slides in returns to the first page, whose view
// stays in the container when the push's slide ends after the pop began.
TEST_F(ControllerTest, APopDuringThePushesSlideShowsTheFirstPageAgain) {
    auto window = makeWindow();
    auto first = makeController<ViewController>();
    auto nav = makeController<NavigationController>(first);
    window->setRootViewController(nav);
    auto second = makeController<ViewController>();
    nav->pushViewController(second, true);
    // The pop starts 0.1 into the push's slide, while the push is still animating.
    advance(0.1);
    nav->popViewControllerAnimated(true);
    // Two 0.31 steps let the push's slide end and then the pop's slide end.
    advance(0.31);
    advance(0.31);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The first page's view is back in the container at x 0, even though the push's end arrived
    // after the pop began.
    EXPECT_EQ(first->view()->superview(), nav->view().get());
    EXPECT_EQ(first->view()->frame().origin.x, 0);
    EXPECT_FALSE(second->view()->window());
}

TEST_F(ControllerTest, BarItemsStandInsideTheSafeAreaWhileTheBarRunsEdgeToEdge) {
    auto window = makeWindow();
    auto first = makeController<ViewController>();
    // A left item its maker placed 15 points in, and a right item.
    auto back = make<View>(Rect{15, 0, 30, 30});
    first->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(back));
    auto more = make<View>(Rect{0, 0, 40, 30});
    first->navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(more));
    auto nav = makeController<NavigationController>(first);
    window->setRootViewController(nav);
    auto bar = nav->navigationBar();
    // The bar always spans the whole window; only the items move in by `side`, the safe-area
    // inset.
    auto expectItems = [&](double side) {
        driver.layout();
        EXPECT_EQ(bar->frame().origin.x, 0);
        EXPECT_EQ(bar->frame().size.width, window->bounds().size.width);
        // The left item keeps its own 15-point x offset on top of the inset, e.g. 44 + 15 = 59 in
        // landscape.
        EXPECT_EQ(back->frame().origin.x, side + 15);
        // The right item's right edge sits 8 points inside the inset from the bar's right edge.
        EXPECT_EQ(more->frame().maxX(), bar->bounds().size.width - side - 8);
    };
    expectItems(0);

    Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    // The expected positions below depend on this 44-point left inset in LandscapeRight.
    ASSERT_EQ(window->safeAreaInsets().left, 44);
    expectItems(44);
    // The back button of a pushed page, and the first page's items again after the pop.
    nav->pushViewController(makeController<ViewController>(), false);
    driver.layout();
    ASSERT_NE(bar->leftView(), nullptr);
    // A pushed page's back button gets the same 8-point margin inside the inset: 44 + 8 = 52.
    EXPECT_EQ(bar->leftView()->frame().origin.x, 44 + 8);
    nav->popViewControllerAnimated(false);
    // After the pop the first page's own items are laid out inside the inset again.
    expectItems(44);

    Application::shared().setStatusBarOrientation(InterfaceOrientation::Portrait);
    // Back in portrait the inset is 0 and items return to their portrait places.
    expectItems(0);
}

// A title too long for the bar stands between the bar's items, cut with "…", in either
// orientation; a short one stays centred on the bar. A title view of the page's own keeps
// the width its maker gave it wherever the room allows.
TEST_F(ControllerTest, ALongTitleIsCutToTheRoomBetweenTheBarsItems) {
    auto window = makeWindow();
    auto page = makeController<ViewController>();
    auto back = make<View>(Rect{0, 0, 25, 25});
    page->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(back));
    auto more = make<View>(Rect{0, 0, 25, 25});
    page->navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(more));
    std::string longTitle;
    while (longTitle.size() < 184) longTitle += "A long message title, ";
    longTitle.resize(184);
    page->navigationItem().setTitle(longTitle);
    auto nav = makeController<NavigationController>(page);
    window->setRootViewController(nav);
    auto bar = nav->navigationBar();
    auto expectBetweenItems = [&](const char* orientation) {
        SCOPED_TRACE(orientation);
        driver.layout();
        // A plain title is shown by a `Label` as the bar's title view.
        auto title = std::dynamic_pointer_cast<Label>(bar->titleView());
        ASSERT_TRUE(title);
        const Rect f = title->frame();
        EXPECT_GE(f.minX(), back->frame().maxX());
        EXPECT_LE(f.maxX(), more->frame().minX());
        // More than half the bar is used, so the label fills the gap between the items instead of
        // a narrow centred slot.
        EXPECT_GT(f.size.width, bar->bounds().size.width / 2);
        EXPECT_TRUE(title->isTruncated());
        ASSERT_EQ(title->displayedLines().size(), 1u);
        // The single displayed line starts with the first full phrase and ends with the three-byte
        // cut marker, so the start of the text is kept.
        EXPECT_EQ(title->displayedLines()[0].substr(0, 22), "A long message title, ");
        EXPECT_EQ(title->displayedLines()[0].substr(title->displayedLines()[0].size() - 3), "\xE2\x80\xA6");
        EXPECT_TRUE(title->hasLineLimit()) << "a bar's title is one line by design";
    };
    expectBetweenItems("portrait");
    Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    ASSERT_EQ(window->safeAreaInsets().left, 44);
    expectBetweenItems("landscape");

    // A short title, and a wide title view of the page's own.
    page->navigationItem().setTitle("消息中心");
    driver.layout();
    EXPECT_DOUBLE_EQ(bar->titleView()->center().x, bar->bounds().size.width / 2);
    EXPECT_FALSE(std::dynamic_pointer_cast<Label>(bar->titleView())->isTruncated());
    // The page's own title view is 500 wide.
    auto own = make<Label>(Rect{0, 0, 500, 30});
    own->setText("own");
    page->navigationItem().setTitleView(own);
    driver.layout();
    // In landscape the bar leaves room between the items for the full 500.
    EXPECT_EQ(own->frame().size.width, 500) << "the landscape bar has room for it";
    Application::shared().setStatusBarOrientation(InterfaceOrientation::Portrait);
    driver.layout();
    // In portrait the view is narrowed to stay between the items.
    EXPECT_LE(own->frame().maxX(), more->frame().minX());
    EXPECT_GE(own->frame().minX(), back->frame().maxX());
    Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    driver.layout();
    // Returning to landscape gives back the maker's 500-point width, not the narrowed one.
    EXPECT_EQ(own->frame().size.width, 500);
    EXPECT_DOUBLE_EQ(own->center().x, bar->bounds().size.width / 2);
}

TEST_F(ControllerTest, TabBarSelectsByIndexAndByTap) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto a = makeController<Logged>("a", &log);
    a->tabBarItem().title = "我的";
    auto b = makeController<Logged>("b", &log);
    b->tabBarItem().title = "客服";
    auto tabs = makeController<TabBarController>();
    tabs->setViewControllers({a, b});
    TabBarAppearance look;
    // Only the selected title colour is set; unselected buttons use `normalTitleColor` as
    // default-constructed in `look`.
    look.selectedTitleColor = Color::rgb255(0x49, 0x88, 0xFD);
    tabs->tabBar()->setStandardAppearance(look);
    window->setRootViewController(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Only the first tab is loaded and shown; tab `b` stays unloaded until selected.
    EXPECT_EQ(log, (std::vector<std::string>{"a.load", "a.willAppear", "a.didAppear"}));
    EXPECT_EQ(tabs->tabBar()->buttons()[0]->currentTitleColor(), look.selectedTitleColor);

    log.clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), b);
    // Unlike a push, the old tab fully disappears before the new one loads and appears.
    EXPECT_EQ(log, (std::vector<std::string>{"a.willDisappear", "a.didDisappear", "b.load", "b.willAppear",
                                             "b.didAppear"}));
    EXPECT_EQ(tabs->tabBar()->buttons()[1]->currentTitleColor(), look.selectedTitleColor);
    EXPECT_EQ(tabs->tabBar()->buttons()[0]->currentTitleColor(), look.normalTitleColor);
    EXPECT_EQ(b->tabBarController(), tabs.get());

    // A tap on a tab button's title selects that tab.
    EXPECT_TRUE(driver.tapText("我的"));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Only two tabs exist, so index 7 leaves the selection unchanged.
    tabs->setSelectedIndex(7);  // out of range: ignored
    EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(ControllerTest, NavigationItemChangesShowAtOnceAndBarItemsShareTheirLook) {
    auto window = makeWindow();
    auto first = makeController<ViewController>();
    auto nav = makeController<NavigationController>(first);
    window->setRootViewController(nav);
    auto titleView = make<Label>(Rect{0, 0, 120, 30});
    titleView->setText("充值中心");
    first->navigationItem().setTitleView(titleView);
    // Setting a title view on the shown page's item updates the bar at once, with no layout pass.
    EXPECT_EQ(nav->navigationBar()->titleView(), titleView);
    // `appearance()` is shared by every bar item; changing it affects buttons built after this
    // point.
    BarButtonItem::appearance().normalTitleColor = Color::black();
    auto item = std::make_shared<BarButtonItem>();
    item->title = "更多";
    first->navigationItem().setRightBarButtonItem(item);
    auto button = std::dynamic_pointer_cast<Button>(nav->navigationBar()->rightView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitleColor(), Color::black());
    // The shared appearance is reset so later tests start from the default look.
    BarButtonItem::appearance() = {};

    // A controller that turns automatic insets off keeps its scroll view's insets.
    auto page = makeController<ViewController>();
    page->setAutomaticallyAdjustsScrollViewInsets(false);
    nav->pushViewController(page, false);
    auto sv = make<ScrollView>(Rect{0, 0, 375, 300});
    page->view()->addSubview(sv);
    // With automatic adjustment off, the scroll view under the bar keeps zero insets.
    EXPECT_EQ(sv->adjustedContentInset(), EdgeInsets{});
}

TEST_F(ControllerTest, ScenesAndNibsByName) {
    // A scene is found by the two names given here; each instantiation calls the factory anew.
    SceneRegistry::shared().registerScene("VTSuTabBarVC", "VTSuWebVC", [] {
        auto vc = makeController<ViewController>();
        vc->setTitle("web");
        return vc;
    });
    SceneRegistry::shared().registerNib("Cell", [] {
        return std::vector<ViewPtr>{make<View>(), make<Label>()};
    });
    auto vc = SceneRegistry::shared().instantiateViewController("VTSuTabBarVC", "VTSuWebVC");
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->title(), "web");
    // A second instantiation returns a different controller, because the factory runs again.
    EXPECT_NE(vc, SceneRegistry::shared().instantiateViewController("VTSuTabBarVC", "VTSuWebVC"));
    // An unknown name in a known group yields nullptr.
    EXPECT_EQ(SceneRegistry::shared().instantiateViewController("VTSuTabBarVC", "Missing"), nullptr);
    auto nib = SceneRegistry::shared().loadNib("Cell");
    ASSERT_EQ(nib.size(), 2u);
    EXPECT_EQ(nib.back()->className(), "Label");
    // An unknown nib yields an empty list.
    EXPECT_TRUE(SceneRegistry::shared().loadNib("Nope").empty());
    auto fromNib = makeController<ViewController>();
    // With a nib name set, the controller's view is the nib's first view, here the plain `View`,
    // not the `Label`.
    fromNib->setNibName("Cell");
    EXPECT_EQ(fromNib->view()->className(), "View");
    EXPECT_EQ(fromNib->view()->viewController(), fromNib.get());

    // Views wake from their nib; tables make cells from one.
    class Woken : public TableViewCell {
    public:
        using TableViewCell::TableViewCell;
        // Set by `awakeFromNib`, so the test can see that loading from a nib woke the cell.
        bool awake = false;
        void awakeFromNib() override { awake = true; }
    };
    SceneRegistry::shared().registerNib("VTPayCell", [] { return std::vector<ViewPtr>{make<Woken>()}; });
    auto table = make<TableView>(Rect{0, 0, 320, 200});
    // Registers the nib under the same name as the reuse identifier used below.
    table->registerNib("VTPayCell", "VTPayCell");
    // The first dequeue builds a cell from the nib, which calls `awakeFromNib` and sets the reuse
    // identifier.
    auto cell = std::dynamic_pointer_cast<Woken>(table->dequeueReusableCell("VTPayCell", IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->awake);
    EXPECT_EQ(cell->reuseIdentifier(), "VTPayCell");
}

// A scene's constraint moves its view when the code changes the constant.
TEST_F(ControllerTest, SceneConstraintsApplyTheirConstant) {
    auto card = make<View>(Rect{0, 0, 300, 40});
    auto vip = make<View>(Rect{5, 10, 50, 20});
    auto pay = make<View>(Rect{0, 10, 40, 20});
    card->addSubview(vip);
    card->addSubview(pay);
    // The pay badge's leading distance from the VIP badge's left edge.
    LayoutConstraint payPicLeft(5, [pay, vip](double c) {
        Rect f = pay->frame();
        f.origin.x = vip->frame().origin.x + c;
        pay->setFrame(f);
    }, card);
    // The constructor applied the initial constant at once: 5 + 5 = 10.
    EXPECT_EQ(pay->frame().origin.x, 10);
    payPicLeft.setConstant(60);
    // A new constant reapplies the setter: 5 + 60 = 65, and the card is marked for layout.
    EXPECT_EQ(pay->frame().origin.x, 65);
    EXPECT_TRUE(card->needsLayout());
}

// The controller hears touches its view did not handle.
TEST_F(ControllerTest, UnhandledTouchesReachTheController) {
    class Toucher : public ViewController {
    public:
        int began = 0;
        // Counts each began-touch that reaches the controller.
        void touchesBegan(const TouchSet& t, const Event& e) override { ++began; }
    };
    auto window = makeWindow();
    auto root = makeController<Toucher>();
    window->setRootViewController(root);
    auto child = make<View>(Rect{10, 100, 50, 50});
    root->view()->addSubview(child);
    // The plain child view does not handle the tap, so it passes up to the root controller.
    driver.tap(child);
    EXPECT_EQ(root->began, 1);
}

}  // namespace

namespace {

// A user centre: tabs over navigation stacks with a pushed page, and pages presented over
// it (full screen, then over full screen).
struct Centre {
    // Members are initialised in declaration order; `nav` is built in the constructor body around
    // a fresh root page.
    std::shared_ptr<TabBarController> tabs = makeController<TabBarController>();
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<ViewController> pushed = makeController<ViewController>();
    std::shared_ptr<ViewController> presented = makeController<ViewController>();
    std::shared_ptr<ViewController> sheet = makeController<ViewController>();

    explicit Centre(Window& window) {
        nav = makeController<NavigationController>(makeController<ViewController>());
        // `nav` is the first tab, so it is the tab shown when the window gets the tabs.
        tabs->setViewControllers({nav, makeController<ViewController>()});
        window.setRootViewController(tabs);
        // A non-animated push, so `pushed` is on screen when the constructor returns.
        nav->pushViewController(pushed, false);
        // Over full screen keeps `presented` under the sheet on screen, so both can be checked for
        // size.
        sheet->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    }

    // The order matters: `presented` must be on screen before it can present `sheet`.
    void present() {
        tabs->presentViewController(presented, false);
        presented->presentViewController(sheet, false);
    }

    // Every container and page on screen fills the size it is given.
    void expectContainersFill(Size size) const {
        Rect all{0, 0, size.width, size.height};
        EXPECT_EQ(tabs->view()->frame(), all);
        EXPECT_EQ(nav->view()->frame(), all);
        EXPECT_EQ(pushed->view()->frame(), all);
        EXPECT_EQ(nav->navigationBar()->frame().size.width, size.width);
        // The tab bar spans the width and its bottom edge is the container's bottom.
        Rect bar = tabs->tabBar()->frame();
        EXPECT_EQ(bar.size.width, size.width);
        EXPECT_DOUBLE_EQ(bar.maxY(), size.height);  // on screen, at the bottom
        // The last tab button reaches the right edge, so the buttons are spread across the full
        // width.
        EXPECT_EQ(tabs->tabBar()->buttons().back()->frame().maxX(), size.width);
    }
    void expectPresentedFill(Size size) const {
        Rect all{0, 0, size.width, size.height};
        EXPECT_EQ(presented->view()->frame(), all);
        EXPECT_EQ(sheet->view()->frame(), all);
    }
};

}  // namespace

TEST_F(ControllerTest, ContainersAndPresentedPagesFollowARotationAndAWindowResize) {
    auto window = makeWindow();
    Centre centre(*window);
    // A layout pass so the checks see portrait frames.
    driver.layout();
    centre.expectContainersFill(Screen::main().bounds().size);

    Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    driver.layout();
    Size landscape = Screen::main().bounds().size;
    ASSERT_GT(landscape.width, landscape.height);
    centre.expectContainersFill(landscape);
    // The bar keeps out of the landscape safe area only at the bottom.
    EXPECT_EQ(centre.tabs->tabBar()->frame().size.height, TabBar::kHeight + window->safeAreaInsets().bottom);

    centre.present();
    centre.expectPresentedFill(landscape);
    Application::shared().setStatusBarOrientation(InterfaceOrientation::Portrait);
    driver.layout();
    centre.expectPresentedFill(Screen::main().bounds().size);
    // A window resize, not a rotation, must also resize the presented pages.
    window->setFrame({0, 0, 500, 320});
    driver.layout();
    centre.expectPresentedFill({500, 320});

    // The tabs' own dismiss takes down both presentation levels.
    centre.tabs->dismissViewControllerAnimated(false);
    driver.layout();
    // The containers have followed the resize made while they were covered.
    centre.expectContainersFill({500, 320});
}
