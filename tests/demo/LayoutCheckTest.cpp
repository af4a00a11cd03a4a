// The layout check of the scenario runner: what a player would see wrong on a screen,
// named by view and problem, on the settings' phone with a cutout (375 x 812, unsafe top
// 44 in portrait, sides 44 in landscape).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/LayoutCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/UiTest.h"

namespace {

// A screen of the SDKs, for the names of the findings.
class DemoPanel : public ui::View {
public:
    UI_VIEW_CLASS(DemoPanel, ui::View)
    using ui::View::View;
};

class LayoutCheckTest : public uitest::UiTest {
protected:
    std::vector<std::string> findings() {
        std::vector<std::string> texts;
        for (const auto& f : check->run()) texts.push_back(f.text());
        return texts;
    }
    void SetUp() override {
        UiTest::SetUp();
        check = std::make_unique<app::LayoutCheck>();
    }
    std::shared_ptr<ui::Label> label(const std::string& text, ui::Rect frame) {
        auto l = ui::make<ui::Label>(frame);
        l->setText(text);
        l->setFont(ui::Font::systemFont(10));
        return l;
    }
    // Made with each test: it reports the pictures missed from then on.
    std::unique_ptr<app::LayoutCheck> check;
};

TEST_F(LayoutCheckTest, ControlsAndLabelsOutsideTheSafeScreenAreNamed) {
    auto window = makeWindow();
    auto panel = ui::make<DemoPanel>(ui::Rect{0, 0, 375, 812});
    window->addSubview(panel);
    panel->addSubview(label("fits", {20, 100, 100, 20}));
    panel->addSubview(label("right", {340, 200, 60, 20}));
    panel->addSubview(label("top", {100, 10, 60, 20}));
    auto button = ui::make<ui::Button>(ui::Rect{-20, 300, 60, 30});
    button->setTitle("x");
    panel->addSubview(button);
    // Images and plain views may cover the unsafe area: only controls and labels count.
    panel->addSubview(ui::make<ui::ImageView>(ui::Rect{0, 0, 375, 100}));

    EXPECT_EQ(findings(), (std::vector<std::string>{"Label \"right\" in DemoPanel lies outside the window",
                                                    "Label \"top\" in DemoPanel lies under the status bar",
                                                    "Button \"x\" in DemoPanel lies outside the window"}));
}

TEST_F(LayoutCheckTest, AWindowLowOnTheScreenIsCheckedWhereItShows) {
    // A keyboard's window at the bottom of the screen: its top row is far from the status
    // bar, and a key past the screen's foot lies outside.
    auto low = ui::make<ui::Window>(ui::Rect{0, 562, 375, 250});
    low->makeKeyAndVisible();
    low->addSubview(label("top row", {10, 5, 60, 20}));
    low->addSubview(label("foot", {10, 240, 60, 20}));

    EXPECT_EQ(findings(), std::vector<std::string>{"Label \"foot\" lies outside the window"});
}

TEST_F(LayoutCheckTest, InLandscapeTheNotchSidesCountAndTheTopDoesNot) {
    // The phone held in landscape: its cutout on the sides, the home indicator below.
    auto profile = ui::Screen::main().profile();
    profile.orientation = ui::InterfaceOrientation::LandscapeRight;
    profile.safeAreaInsets = {0, 44, 21, 44};
    ui::Screen::main().setProfile(profile);
    ASSERT_GT(ui::Screen::main().safeAreaInsets().left, 0);
    auto window = makeWindow();
    window->addSubview(label("left", {10, 100, 60, 20}));
    window->addSubview(label("high", {300, 5, 60, 20}));
    window->addSubview(label("right", {770, 200, 30, 20}));

    EXPECT_EQ(findings(), (std::vector<std::string>{"Label \"left\" lies under the notch",
                                                    "Label \"right\" lies under the notch"}));
}

TEST_F(LayoutCheckTest, WhatAClippingViewHidesIsNotChecked) {
    auto window = makeWindow();
    auto list = ui::make<ui::ScrollView>(ui::Rect{0, 100, 375, 200});
    window->addSubview(list);
    list->setContentSize({375, 2000});
    // A row far below the list's visible part, and one cut at the list's edge.
    list->addSubview(label("far below", {10, 1500, 100, 20}));
    list->addSubview(label("at the edge", {10, 190, 100, 20}));
    // A list that reaches the screen's foot cuts its row there: the row does not lie
    // outside the window.
    auto foot = ui::make<ui::ScrollView>(ui::Rect{0, 500, 375, 312});
    foot->setContentSize({375, 2000});
    foot->addSubview(label("cut at the foot", {10, 300, 100, 20}));
    window->addSubview(foot);
    // Hidden views and what they hold do not show.
    auto hidden = ui::make<ui::View>(ui::Rect{0, 0, 375, 812});
    hidden->setHidden(true);
    hidden->addSubview(label("hidden", {500, 0, 60, 20}));
    window->addSubview(hidden);

    EXPECT_TRUE(findings().empty());
}

TEST_F(LayoutCheckTest, TextsThatDoNotFitAreCutUnlessTheirOwnerGaveALineLimit) {
    auto window = makeWindow();
    const std::string longText = "a text far too long for its label";
    struct Case {
        const char* name;
        int lines;  // -1: left at its default
        double height;
        bool cut;
    };
    const Case cases[] = {
        {"default line", -1, 20, true},
        {"one line asked for", 1, 20, false},
        {"two lines asked for", 2, 30, false},
        {"unlimited but short", 0, 12, true},
        {"unlimited and tall", 0, 200, false},
    };
    double y = 100;
    for (const Case& c : cases) {
        auto l = label(longText, {20, y, 60, c.height});
        l->setAccessibilityIdentifier(c.name);
        if (c.lines >= 0) l->setNumberOfLines(c.lines);
        window->addSubview(l);
        y += 220;
        if (y > 700) y = 100;
    }
    auto result = findings();
    for (const Case& c : cases) {
        const std::string expected = std::string("Label#") + c.name + " \"a text far too long for …\" is cut: its text does not fit";
        EXPECT_EQ(std::count(result.begin(), result.end(), expected), c.cut ? 1 : 0) << c.name;
    }
    EXPECT_EQ(result.size(), 2u);

    auto button = ui::make<ui::Button>(ui::Rect{100, 600, 30, 30});
    button->setTitle("a title too long");
    window->addSubview(button);
    result = findings();
    EXPECT_NE(std::find(result.begin(), result.end(), "Button \"a title too long\" is cut: its title does not fit"),
              result.end());
}

TEST_F(LayoutCheckTest, PicturesMissingFromTheBundleAreNamedWithTheirView) {
    auto window = makeWindow();
    auto panel = ui::make<DemoPanel>(ui::Rect{0, 100, 375, 400});
    window->addSubview(panel);
    auto image = ui::make<ui::ImageView>(ui::Rect{10, 10, 50, 50});
    image->setImage(ui::Image::named("DemoBundle.bundle/no_such_picture"));
    panel->addSubview(image);
    auto button = ui::make<ui::Button>(ui::Rect{100, 10, 50, 50});
    button->setBackgroundImage(ui::Image::named("DemoBundle.bundle/no_such_button"));
    panel->addSubview(button);
    // A picture asked for by name and shown by no view (an image in a text, say).
    ui::Image::named("DemoBundle.bundle/no_such_icon");
    // A picture taken away on purpose leaves nothing missing.
    auto cleared = ui::make<ui::ImageView>(ui::Image::withColor(ui::Color::black()));
    cleared->setImage(nullptr);
    panel->addSubview(cleared);

    auto result = findings();
    EXPECT_NE(std::find(result.begin(), result.end(),
                        "ImageView in DemoPanel shows no picture: \"DemoBundle.bundle/no_such_picture\" is not in "
                        "the bundle"),
              result.end());
    EXPECT_NE(std::find(result.begin(), result.end(),
                        "Button in DemoPanel shows no picture: \"DemoBundle.bundle/no_such_button\" is not in the "
                        "bundle"),
              result.end());
    EXPECT_NE(std::find(result.begin(), result.end(),
                        "the screen asked for the picture \"DemoBundle.bundle/no_such_icon\", which is not in the "
                        "bundle"),
              result.end());
    EXPECT_EQ(result.size(), 3u);
    // The picture the screen asked for is reported with the screen that asked; the views
    // still lack theirs.
    EXPECT_EQ(findings().size(), 2u);
}

TEST_F(LayoutCheckTest, ContentUnderItsNavigationBarIsNamedWithItsController) {
    auto window = makeWindow();
    auto page = ui::makeController<ui::ViewController>();
    auto nav = ui::makeController<ui::NavigationController>(page);
    window->setRootViewController(nav);
    page->setTitle("页面");
    driver.layout();
    const double barBottom = nav->navigationBar()->frame().maxY();
    page->view()->addSubview(label("under", {20, barBottom - page->view()->frame().minY() - 10, 100, 20}));
    page->view()->addSubview(label("below", {20, barBottom - page->view()->frame().minY() + 40, 100, 20}));

    EXPECT_EQ(findings(), std::vector<std::string>{"Label \"under\" lies under the navigation bar"});
}

TEST_F(LayoutCheckTest, AControlUnderItsTabBarIsNamed) {
    // A page whose last button lies half under the tab bar: a tap on it reaches the bar.
    // (One the opaque bar hides whole does not show and is not checked.)
    auto window = makeWindow();
    auto page = ui::makeController<ui::ViewController>();
    auto tabs = ui::makeController<ui::TabBarController>();
    tabs->setViewControllers({page});
    window->setRootViewController(tabs);
    driver.layout();
    const double barTop = tabs->tabBar()->frame().minY();
    auto covered = ui::make<ui::Button>(ui::Rect{30, barTop - 22, 200, 44});
    covered->setTitle("covered");
    page->view()->addSubview(covered);
    auto above = ui::make<ui::Button>(ui::Rect{30, barTop - 60, 200, 44});
    above->setTitle("above");
    page->view()->addSubview(above);

    EXPECT_EQ(findings(), std::vector<std::string>{"Button \"covered\" lies under the tab bar"});
}

}  // namespace
