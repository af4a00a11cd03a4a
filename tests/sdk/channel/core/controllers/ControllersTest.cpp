// The SDK's screen bases: back buttons, titles, closing, keyboard handling, the two
// navigation stacks and the paged list's completion rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "sdk/channel/core/controllers/VTBaseNav.h"
#include "sdk/channel/core/controllers/VTBaseVC.h"
#include "sdk/channel/core/controllers/VTNavigationController.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "support/ChannelUiTest.h"

using namespace channel;

namespace {

class ChannelControllersTest : public testsupport::ChannelUiTest {
protected:
    // The controller shown in a window inside a navigation controller of type Nav.
    template <class Nav>
    std::shared_ptr<Nav> showInNavigation(const ui::ViewControllerPtr& root) {
        window = makeWindow();
        auto host = ui::makeController<ui::ViewController>();
        window->setRootViewController(host);
        auto nav = ui::makeController<Nav>(root);
        host->presentViewController(nav, false);
        advance(1);
        return nav;
    }
    // The image of the back button a controller shows on the left of the bar, or null.
    static ui::ImagePtr backImage(ui::ViewController& vc) {
        auto item = vc.navigationItem().leftBarButtonItem();
        if (!item || !item->customView) return nullptr;
        auto button = std::dynamic_pointer_cast<ui::Button>(item->customView);
        if (!button && !item->customView->subviews().empty())
            button = std::dynamic_pointer_cast<ui::Button>(item->customView->subviews().front());
        return button ? button->currentImage() : nullptr;
    }
    std::shared_ptr<ui::Window> window;
};

TEST_F(ChannelControllersTest, NavigationPushesWithTheBackButtonAndAlwaysAnimates) {
    auto root = ui::makeController<ui::ViewController>();
    auto nav = showInNavigation<VTNavigationController>(root);
    EXPECT_EQ(backImage(*root), nullptr);
    EXPECT_EQ(nav->navigationBar()->barTintColor(), ui::Color::whiteColor());
    ASSERT_TRUE(nav->navigationBar()->shadowImage());
    EXPECT_EQ(nav->navigationBar()->shadowImage()->pixelAt(0, 0), ui::Color::rgb255(0xF0, 0xF0, 0xF0));

    auto second = ui::makeController<ui::ViewController>();
    nav->pushViewController(second, false);
    EXPECT_TRUE(nav->isTransitioning());  // animated although asked not to
    advance(1);
    ASSERT_TRUE(backImage(*second));
    EXPECT_EQ(backImage(*second), VTColor::sdkImageNamed("VT_nav_back.png"));
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    EXPECT_FALSE(root->hidesBottomBarWhenPushed());

    auto back = std::dynamic_pointer_cast<ui::Button>(second->navigationItem().leftBarButtonItem()->customView);
    back->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

class TitledScreen : public VTBaseVC {
public:
    UI_CONTROLLER_CLASS(TitledScreen, VTBaseVC)
};

TEST_F(ChannelControllersTest, BackButtonPopsOrDismissesTheWholeStack) {
    auto first = ui::makeController<TitledScreen>();
    auto nav = showInNavigation<VTNavigationController>(first);
    ASSERT_TRUE(backImage(*first));
    EXPECT_EQ(backImage(*first), VTColor::sdkImageNamed("VT_nav_back"));
    auto second = ui::makeController<TitledScreen>();
    nav->pushViewController(second, true);
    advance(1);
    second->SetBarTitleViewWithTitle("充值中心", ui::Image::withColor(ui::Color::black(), {20, 20}));
    ASSERT_TRUE(nav->navigationBar()->viewWithTag(VTBaseVC::kBarTitleViewTag));
    EXPECT_TRUE(driver.findByText("充值中心"));

    // The second screen's own back button (the base's, replacing the stack's) pops.
    ASSERT_TRUE(driver.tap(driver.findByClass("Button")));
    advance(1);
    EXPECT_EQ(nav->topViewController(), first);
    EXPECT_EQ(nav->navigationBar()->viewWithTag(VTBaseVC::kBarTitleViewTag), nullptr);
    EXPECT_TRUE(second->navigationItem().leftBarButtonItem()->customView->subviews().empty());

    // On the only screen of its stack it dismisses the stack.
    first->popAction();
    advance(1);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(ChannelControllersTest, TitlesAndHiddenBar) {
    auto screen = ui::makeController<TitledScreen>();
    auto nav = showInNavigation<VTNavigationController>(screen);
    screen->setTitle("账号登录");
    auto title = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem().titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title, screen->titlelable());
    EXPECT_EQ(title->text(), "账号登录");
    EXPECT_EQ(title->font(), ui::Font::boldSystemFont(20));
    EXPECT_EQ(title->frame().size, (ui::Size{95, 30}));
    EXPECT_FALSE(screen->automaticallyAdjustsScrollViewInsets());

    screen->SetBarTitleViewWithTitle("充值中心", ui::Image::withColor(ui::Color::black(), {20, 20}));
    auto view = screen->navigationItem().titleView();
    EXPECT_EQ(view->tag(), 10001);
    EXPECT_EQ(view->frame().size, (ui::Size{120, 30}));
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(view->subviews()[1]);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->frame(), (ui::Rect{0, 5, 20, 20}));

    screen->hiddenNavBar(true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    screen->hiddenNavBar(false);
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST_F(ChannelControllersTest, ReturnEndsEditingAndNeverTypesALineFeed) {
    auto screen = ui::makeController<TitledScreen>();
    showInNavigation<VTNavigationController>(screen);
    auto field = ui::make<ui::TextField>(ui::Rect{20, 200, 200, 40});
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(screen));
    screen->view()->addSubview(field);
    ASSERT_TRUE(driver.typeInto(field, "ab"));
    ASSERT_TRUE(driver.typeInto(field, "\n"));  // a line feed typed alone
    EXPECT_EQ(field->text(), "ab");
    EXPECT_FALSE(field->isFirstResponder());

    // A touch on the screen's background ends editing as well.
    ASSERT_TRUE(driver.typeInto(field, "c"));
    ASSERT_TRUE(field->isFirstResponder());
    driver.tapAt({300, 600});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(ChannelControllersTest, PayStackBackSwipeRules) {
    auto root = ui::makeController<ui::ViewController>();
    auto nav = showInNavigation<VTBaseNav>(root);
    EXPECT_EQ(ui::BarButtonItem::appearance().normalTitleColor, ui::Color::black());
    ui::PanGestureRecognizer probe;
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(probe));  // the first screen has nowhere to go

    nav->pushViewController(ui::makeController<ui::ViewController>(), true);
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(probe));  // while the push slides
    advance(1);
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin(probe));

    // A swipe from the middle of the screen goes back once the gesture is overridden.
    nav->overrideGesture();
    ASSERT_TRUE(nav->backPan());
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
    driver.drag({100, 400}, {300, 400});
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

// A paged list whose loads are recorded, its footer and header switched by the test.
class Listing : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(Listing, VTRefreshViewController)
    void tableViewDidTriggerHeaderRefresh() override { ++headerLoads; }
    void tableViewDidTriggerFooterRefresh() override { ++footerLoads; }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource().size()); }
    int headerLoads = 0, footerLoads = 0;
};

TEST_F(ChannelControllersTest, PagedListStartsEmptyWithItsControlsOff) {
    auto list = ui::makeController<Listing>();
    window = makeWindow();
    window->setRootViewController(list);
    EXPECT_EQ(list->page(), 0);
    EXPECT_FALSE(list->tableView()->refreshHeader());
    EXPECT_FALSE(list->tableView()->refreshFooter());
    EXPECT_EQ(list->navigationItem().titleView(), list->navTitleL());
    EXPECT_EQ(list->tableView()->tableFooterView(), list->defaultFooterView());
    EXPECT_EQ(list->tableView()->separatorStyle(), ui::TableViewSeparatorStyle::None);
    EXPECT_TRUE(list->tableView()->dequeueReusableCell(VTRefreshViewController::kDefaultCellIdentifier));

    // Switching a control on twice attaches one; off removes it.
    list->setShowRefreshHeader(true);
    auto header = list->tableView()->refreshHeader();
    list->setShowRefreshHeader(true);
    EXPECT_EQ(list->tableView()->refreshHeader(), header);
    EXPECT_EQ(header->accessibilityIdentifier(), "refresh_header");
    EXPECT_TRUE(header->stateLabel()->isHidden());
    list->setShowRefreshFooter(true);
    EXPECT_EQ(list->tableView()->refreshFooter()->accessibilityIdentifier(), "refresh_footer");
    EXPECT_EQ(list->tableView()->refreshFooter()->titleForState(ui::RefreshState::NoMoreData), "已全部加载完毕");

    list->autoTriggerHeaderRefresh();
    EXPECT_EQ(list->headerLoads, 1);
    list->setShowRefreshHeader(false);
    EXPECT_FALSE(list->tableView()->refreshHeader());
    list->autoTriggerHeaderRefresh();
    EXPECT_EQ(list->headerLoads, 1);
}

TEST_F(ChannelControllersTest, PageLoadCompletionRule) {
    struct Case {
        const char* name;
        bool header, footer;  // controls attached
        bool headerLoad;      // the load that ends
        bool reload;
        int page, totalPage;
        ui::RefreshState footerAfter;
    };
    using S = ui::RefreshState;
    const Case cases[] = {
        {"first page of three", true, true, true, true, 1, 3, S::Idle},
        {"first page of one", true, true, true, true, 1, 1, S::NoMoreData},
        {"first page, no pages, failed", true, true, true, false, 0, 0, S::NoMoreData},
        {"next page below the total", true, true, false, true, 2, 3, S::Idle},
        {"next page at the total", true, true, false, true, 3, 3, S::NoMoreData},
        {"next page failed", true, true, false, false, 2, 3, S::Idle},
        {"first page of a list without footer", true, false, true, true, 1, 1, S::Idle},
        {"next page of a list without footer", true, false, false, true, 3, 3, S::Idle},
    };
    for (const Case& c : cases) {
        auto list = ui::makeController<Listing>();
        window = makeWindow();
        window->setRootViewController(list);
        list->tableView()->setFrame({0, 0, 375, 600});
        list->setShowRefreshHeader(c.header);
        list->setShowRefreshFooter(c.footer);
        auto header = list->tableView()->refreshHeader();
        auto footer = list->tableView()->refreshFooter();
        // The footer comes from its no-more-data state after a refreshed first page.
        if (footer && c.headerLoad) footer->endRefreshingWithNoMoreData();
        if (c.headerLoad) header->beginRefreshing();
        else if (footer) footer->beginRefreshing();
        driver.layout();
        list->setPage(c.page);
        list->setTotalPage(c.totalPage);
        list->dataSource().emplace_back(std::string("row"));

        list->tableViewDidFinishTriggerHeader(c.headerLoad, c.reload);
        // Nothing happens before a later turn of the main queue.
        EXPECT_EQ(list->isHeaderRefreshing(), c.headerLoad) << c.name;
        advance(0.01);
        driver.layout();
        EXPECT_EQ(list->tableView()->visibleCells().size(), c.reload ? 1u : 0u) << c.name;
        EXPECT_FALSE(list->isHeaderRefreshing()) << c.name;
        if (footer) EXPECT_EQ(footer->state(), c.footerAfter) << c.name;
        advance(1);
    }
}

}  // namespace
