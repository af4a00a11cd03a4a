// Frame arithmetic, corners and shadows, nibs by name, the folding label, the image-above-
// title button, the tab row and the loading view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "sdk/channel/core/ui/HOBImageTitleBtn.h"
#include "sdk/channel/core/ui/VTProgressDP.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/VTShowLabel.h"
#include "sdk/channel/core/ui/VTTab.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "support/ChannelUiTest.h"

using namespace channel;

namespace {

// ChannelUiTest supplies the window, the driver and advance() used by the tests below.
class ChannelViewsTest : public testsupport::ChannelUiTest {};

// The setters keep the size and move the origin. From a width of 100, right 300 gives x 200; from
// a height of 50, bottom 100 gives y 50, centreX 50 gives x 0 and centreY 25 gives y 0.
TEST_F(ChannelViewsTest, FrameArithmetic) {
    struct Case {
        const char* name;
        std::function<void(ui::View&)> change;
        ui::Rect expected;
    };
    // Each case starts from the frame (10, 20, 100, 50).
    const Case cases[] = {
        {"x", [](ui::View& v) { Extension::setX(v, 5); }, {5, 20, 100, 50}},
        {"top", [](ui::View& v) { Extension::setTop(v, 7); }, {10, 7, 100, 50}},
        {"right", [](ui::View& v) { Extension::setRight(v, 300); }, {200, 20, 100, 50}},
        {"bottom", [](ui::View& v) { Extension::setBottom(v, 100); }, {10, 50, 100, 50}},
        {"width", [](ui::View& v) { Extension::setWidth(v, 40); }, {10, 20, 40, 50}},
        {"height", [](ui::View& v) { Extension::setHeight(v, 5); }, {10, 20, 100, 5}},
        {"size", [](ui::View& v) { Extension::setSize(v, {1, 2}); }, {10, 20, 1, 2}},
        {"origin", [](ui::View& v) { Extension::setOrigin(v, {3, 4}); }, {3, 4, 100, 50}},
        {"centerX", [](ui::View& v) { Extension::setCenterX(v, 50); }, {0, 20, 100, 50}},
        {"centerY", [](ui::View& v) { Extension::setCenterY(v, 25); }, {10, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh view so that changes do not pile up.
        auto view = ui::make<ui::View>(ui::Rect{10, 20, 100, 50});
        c.change(*view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }
    auto view = ui::make<ui::View>(ui::Rect{10, 20, 100, 50});
    // The getters derive from the frame: 10 + 100 = 110, 20 + 50 = 70, 10 + 50 = 60 and 20 + 25 =
    // 45.
    EXPECT_EQ(Extension::right(*view), 110);
    EXPECT_EQ(Extension::bottom(*view), 70);
    EXPECT_EQ(Extension::centerX(*view), 60);
    EXPECT_EQ(Extension::centerY(*view), 45);
}

TEST_F(ChannelViewsTest, CornersBordersAndShadows) {
    auto view = ui::make<ui::View>(ui::Rect{0, 0, 80, 40});
    Extension::setCornerRadius(*view, 6, ui::CornerTopLeft | ui::CornerTopRight);
    ASSERT_TRUE(view->layer().mask());
    // The mask covers the whole bounds and rounds only the two top corners.
    EXPECT_EQ(*view->layer().mask(), (ui::CornerMask{{0, 0, 80, 40}, ui::CornerTopLeft | ui::CornerTopRight, 6}));

    Extension::setLayerCornerRadius(*view, 4);
    EXPECT_EQ(view->layer().cornerRadius(), 4);
    EXPECT_TRUE(view->clipsToBounds());

    // A shadow must not be clipped away: the helpers turn clipping off again.
    Extension::setShadowWithCornerRadius(*view, 5, 5, {0, 0});
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_EQ(view->layer().shadowColor(), ui::Color::rgb255(230, 230, 230));
    EXPECT_EQ(view->layer().shadowOpacity(), 0.9);
    EXPECT_EQ(view->layer().shadowRadius(), 5);
    Extension::setShadow(*view);
    EXPECT_EQ(view->layer().shadowRadius(), 3);
    EXPECT_EQ(view->layer().cornerRadius(), 5);
    EXPECT_EQ(view->layer().shadowOffset(), (ui::Size{0, 0}));
}

TEST_F(ChannelViewsTest, NibsAndBarItems) {
    VTScenes::registerNib("VTTwoViews", [] {
        auto first = ui::make<ui::View>();
        first->setTag(1);
        auto second = ui::make<ui::View>();
        second->setTag(2);
        return std::vector<ui::ViewPtr>{first, second};
    });
    auto view = Extension::ViewFromXib("VTTwoViews");
    ASSERT_TRUE(view);
    // Of the two views the nib makes, the one with tag 2 comes back.
    EXPECT_EQ(view->tag(), 2);
    EXPECT_EQ(Extension::ViewFromXib("VTMissing"), nullptr);
    // The typed form returns null when the nib's view is not of that type, rather than a wrong
    // cast.
    EXPECT_EQ(Extension::ViewFromXib<ui::Label>("VTTwoViews"), nullptr);

    int taps = 0;
    // With an empty title and zero size, the button takes the image's size, and a tap calls the
    // block once.
    auto item = Extension::itemWithTarget([&] { ++taps; }, "RIVID.bundle/VT_nav_back", "", {0, 0});
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (ui::Size{30, 25}));  // the image's size
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    auto sized = Extension::itemWithTarget(nullptr, "RIVID.bundle/VT_nav_back", "", {44, 44});
    EXPECT_EQ(sized->customView->frame().size, (ui::Size{44, 44}));
}

TEST_F(ChannelViewsTest, FoldingLabelShowsOneLineAndMeasuresTheWholeText) {
    // Fixed-width text: a Chinese character as wide as the font size (10), lines 12 high.
    auto label = ui::make<VTShowLabel>();
    label->setFont(ui::Font::systemFont(10));
    label->setFrame({5, 6, 100, 80});
    label->setW(100);
    // At 10 points per character, a width of 100 holds 10 per line, so 23 characters make 3 lines
    // and 3 × 12 = 36 high.
    label->setText("一二三四五六七八九十一二三四五六七八九十一二三");  // 23 characters: 3 lines
    // The frame keeps only one line's height, while maxHeight and rows describe the whole text.
    EXPECT_EQ(label->frame(), (ui::Rect{5, 6, 100, 12}));
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->maxHeight(), 36);
    EXPECT_EQ(label->rows(), 3);
    label->setText("短");
    EXPECT_EQ(label->rows(), 1);
    EXPECT_EQ(label->frame(), (ui::Rect{5, 6, 100, 12}));

    // Eleven characters need two lines of 12, which gives 24.
    EXPECT_EQ(LabelHeight::getLabelHeightByWidth(100, "一二三四五六七八九十一", ui::Font::systemFont(10)), 24);
}

TEST_F(ChannelViewsTest, ImageTitleButtonFromANibPutsItsImageAboveItsTitle) {
    VTScenes::registerNib("HOBImageTitleBtn", [] {
        auto button = ui::make<HOBImageTitleBtn>(ui::Rect{0, 0, 80, 80});
        button->setImage(ui::Image::withColor(ui::Color::black(), {24, 20}));
        button->setTitle("abcd");
        button->titleLabel()->setFont(ui::Font::systemFont(10));
        return std::vector<ui::ViewPtr>{button};
    });
    auto button = Extension::ViewFromXib<HOBImageTitleBtn>("HOBImageTitleBtn");
    ASSERT_TRUE(button);
    // The insets follow the image-above-title pattern with 5 as the gap. The title moves down by
    // the image height plus 5 (20 + 5) and left by the image width (24); the image moves up by the
    // line height plus 5 (12 + 5) and right by the title width (20).
    EXPECT_EQ(button->titleEdgeInsets(), (ui::EdgeInsets{0, -24, -25, 0}));
    EXPECT_EQ(button->imageEdgeInsets(), (ui::EdgeInsets{-17, 0, 0, -20}));
}

struct TabListener : VTTabDelegate {
    std::vector<long> picks;
    // Records every number the tab reports, in order, so that missing or extra calls show.
    void tabDidSelectedItemNumber(VTTab&, long number) override { picks.push_back(number); }
};

TEST_F(ChannelViewsTest, TabRowSelectsByTapAndTellsItsDelegate) {
    auto window = makeWindow();
    auto tab = ui::make<VTTab>(ui::Rect{0, 100, 300, 40}, 1, ui::Color::black());
    window->addSubview(tab);
    auto listener = std::make_shared<TabListener>();
    tab->setDelegate(listener);
    const ui::Color off = ui::Color::whiteColor(), on = ui::Color::black();
    // Three titles share 300 points, 100 each. Tags are 1000 plus the index, and the last
    // argument, 1, selects the middle item at first.
    tab->setItemsWithTitle({"全部", "未使用", "已过期"}, off, on, ui::Color::black(), ui::Color::whiteColor(), 14, 1);
    ASSERT_EQ(tab->buttons().size(), 3u);
    EXPECT_EQ(tab->buttons()[2]->frame(), (ui::Rect{200, 0, 100, 40}));
    EXPECT_EQ(tab->buttons()[2]->tag(), 1002);
    EXPECT_EQ(tab->buttons()[1]->backgroundColor(), on);
    EXPECT_EQ(tab->layer().borderWidth(), 1);

    ASSERT_TRUE(driver.tapText("已过期"));
    EXPECT_EQ(listener->picks, std::vector<long>{2});
    EXPECT_EQ(tab->buttons()[2]->backgroundColor(), on);
    EXPECT_EQ(tab->buttons()[2]->currentTitleColor(), ui::Color::whiteColor());
    EXPECT_EQ(tab->buttons()[1]->backgroundColor(), off);

    // Selecting from code changes the colours but does not call the delegate, so picks still holds
    // one entry.
    tab->setTabStateIndex(0);
    EXPECT_EQ(tab->buttons()[0]->backgroundColor(), on);
    EXPECT_EQ(listener->picks.size(), 1u);

    // An empty list removes the earlier buttons from the view as well as from buttons().
    tab->setItemsWithTitle({}, off, on, on, off, 14, 0);
    EXPECT_TRUE(tab->buttons().empty());
    EXPECT_EQ(tab->viewWithTag(1000), nullptr);
}

TEST_F(ChannelViewsTest, LoadingViewCountsItsTitleDotsDownUntilDismissed) {
    auto window = makeWindow();
    auto progress = ui::make<VTProgressDP>(ui::Rect{100, 100, 100, 100});
    window->addSubview(progress);
    progress->showWithTitle("加载中");
    ASSERT_EQ(progress->dots().size(), 9u);
    // The first dot sits top-centre of the 100 × 100 view, and each later dot's scale animation
    // starts 0.7/9 seconds after the one before.
    EXPECT_EQ(progress->dots()[0]->center(), (ui::Point{50, 10}));
    EXPECT_EQ(progress->dots()[3]->layer().animationForKey("scale")->beginDelay, 0.7 / 9 * 3);
    auto label = progress->titleLabel();
    ASSERT_TRUE(label);
    std::vector<std::string> titles{label->text()};
    for (int i = 0; i < 3; ++i) {
        advance(0.2);
        titles.push_back(label->text());
    }
    // Every 0.2 seconds the dots after the title count down from three to one and start again.
    EXPECT_EQ(titles, (std::vector<std::string>{"加载中...", "加载中..", "加载中.", "加载中..."}));

    progress->dismiss();
    EXPECT_TRUE(progress->subviews().empty());
    // After dismiss, advancing time no longer changes the title, which shows its timer stopped.
    advance(1);
    EXPECT_EQ(label->text(), "加载中...");
}

}  // namespace
