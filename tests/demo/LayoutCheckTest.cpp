// The layout check of the scenario runner: what a player would see wrong on a screen,
// named by view and problem, on the settings' phone with a cutout (375 x 812, unsafe top
// 44 in portrait, sides 44 in landscape).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/LayoutCheck.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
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
    button->setTitleColor(ui::Color::black());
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
    low->setBackgroundColor(ui::Color::whiteColor());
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
    double x = 20, y = 100;
    for (const Case& c : cases) {
        auto l = label(longText, {x, y, 60, c.height});
        l->setAccessibilityIdentifier(c.name);
        if (c.lines >= 0) l->setNumberOfLines(c.lines);
        window->addSubview(l);
        y += 220;
        if (y > 700) y = 100, x = 200;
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
    covered->setTitleColor(ui::Color::black());
    page->view()->addSubview(covered);
    auto above = ui::make<ui::Button>(ui::Rect{30, barTop - 70, 200, 44});
    above->setTitle("above");
    above->setTitleColor(ui::Color::black());
    page->view()->addSubview(above);

    EXPECT_EQ(findings(), std::vector<std::string>{"Button \"covered\" lies under the tab bar"});
}

}  // namespace

namespace {

// ---- what the screen's picture shows (the check draws the windows itself here)

// A picture by the bundle's kind of name: one colour, with a white × across it when asked.
std::shared_ptr<ui::Image> bundlePicture(const std::string& name, ui::Color colour, int w, int h, bool cross = false) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool mark = cross && (std::abs(x * h - y * w) < 3 * w || std::abs((w - x) * h - y * w) < 3 * w);
            const ui::Color c = mark ? ui::Color::whiteColor() : colour;
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(std::lround(c.red * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(c.green * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(c.blue * 255));
            p[3] = 255;
        }
    return std::make_shared<ui::Image>(w, h, 2, std::move(rgba), name);
}

// A round picture (a close button's): a disc of the colour, clear outside it.
std::shared_ptr<ui::Image> discPicture(const std::string& name, ui::Color colour, int side) {
    auto picture = bundlePicture(name, colour, side, side);
    std::vector<std::uint8_t> rgba = picture->pixels();
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::hypot(x + 0.5 - r, y + 0.5 - r) > r) rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3] = 0;
    return std::make_shared<ui::Image>(side, side, 2, std::move(rgba), name);
}

std::vector<std::string> containing(const std::vector<std::string>& all, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& s : all)
        if (s.find(part) != std::string::npos) out.push_back(s);
    return out;
}

// A number read in part reads as another: a count or an amount that does not fit is named
// whatever its line limit, with "…" or without; one that shrinks to fit is whole. A server
// text with no line limit that its frame cuts mid-line is named as cut by its frame, not as
// a text ended with "…"; within a limit its owner gave it is cut by design.
TEST_F(LayoutCheckTest, CutNumbersAndTextsCutByTheirFrameAreNamedAsThePlayerSeesThem) {
    auto window = makeWindow();
    const std::string rule =
        "每个礼包限购一次，活动期间每日零点刷新，奖励通过游戏内邮件发放，请在活动有效期内及时领取";
    const struct {
        const char* id;
        std::function<std::shared_ptr<ui::View>()> make;
        const char* finding;  // "" when whole or cut by design
    } cases[] = {
        {"count within a limit",
         [&] {
             auto l = label("999999999999999", {0, 0, 40, 14});
             l->setNumberOfLines(1);
             return l;
         },
         "is cut: its number does not fit"},
        {"count after a picture",
         [&] {
             auto l = ui::make<ui::Label>(ui::Rect{0, 0, 40, 16});
             ui::AttributedString text = ui::AttributedString::withAttachment(
                 {bundlePicture("Demo.bundle/token", ui::Color::rgb255(200, 160, 90), 32, 32),
                  {0, -3, 16, 16}});
             text.append(ui::AttributedString(" x 99999999999"));
             l->setAttributedText(text);
             return l;
         },
         "is cut: its number does not fit"},
        {"count shrunk to fit",
         [&] {
             auto l = label("x 99999", {0, 0, 40, 14});
             l->setAdjustsFontSizeToFitWidth(true);
             l->setMinimumScaleFactor(0.5);
             return l;
         },
         ""},
        {"price on a button",
         [&] {
             auto b = ui::make<ui::Button>(ui::Rect{0, 0, 50, 24});
             b->setTitle("12345678.50元购买");
             b->setTitleColor(ui::Color::black());
             return b;
         },
         "is cut: its number does not fit"},
        {"rule with no line limit",
         [&] {
             auto l = ui::make<ui::Label>(ui::Rect{0, 0, 200, 30});
             ui::TextAttributes style;
             style.font = ui::Font::systemFont(11);
             l->setAttributedText(ui::AttributedString(rule + rule, style));
             l->setNumberOfLines(0);
             return l;
         },
         "is cut by its frame: its text runs past its edge"},
        {"rule within its limit",
         [&] {
             auto l = label(rule + rule, {0, 0, 200, 30});
             l->setNumberOfLines(2);
             return l;
         },
         ""},
    };
    double y = 100;
    for (const auto& c : cases) {
        auto view = c.make();
        view->setAccessibilityIdentifier(c.id);
        view->setFrame({40, y, view->frame().size.width, view->frame().size.height});
        window->addSubview(view);
        y += 60;
    }
    const auto result = findings();
    for (const auto& c : cases) {
        const auto mine = containing(containing(result, std::string("#") + c.id + " "), " cut");
        if (*c.finding) {
            ASSERT_EQ(mine.size(), 1u) << c.id;
            EXPECT_NE(mine[0].find(c.finding), std::string::npos) << mine[0];
        } else {
            EXPECT_TRUE(mine.empty()) << c.id << ": " << (mine.empty() ? "" : mine[0]);
        }
    }
}

TEST_F(LayoutCheckTest, TitlesAndTextsThatRunPastTheirFrameAreNamedFromThePixels) {
    // Texts drawn whole, with no "…", whose letters reach the edge of what shows of them while
    // their lines go on: the player reads a part as if it were all. Their owners gave each a
    // line limit and a line that clips, so the letters on the screen tell, not the limit.
    auto window = makeWindow();
    window->setBackgroundColor(ui::Color::whiteColor());
    const ui::Font font = ui::Font::systemFont(9);
    ui::TextAttributes style;
    style.font = font;
    style.foregroundColor = ui::Color::black();
    // A view to place and the view the finding names.
    struct Made {
        std::shared_ptr<ui::View> placed, named;
    };
    auto button = [&](const std::string& title, double width) {
        auto b = ui::make<ui::Button>(ui::Rect{0, 0, width, 16});
        b->setAttributedTitle(ui::AttributedString(title, style));
        b->titleLabel()->setNumberOfLines(1);
        b->titleLabel()->setLineBreakMode(ui::LineBreakMode::Clip);
        return Made{b, b};
    };
    auto line = [&](const std::string& text, double width, ui::LineBreakMode mode) {
        auto l = label(text, {0, 0, width, 14});
        l->setFont(font);
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setNumberOfLines(1);
        l->setLineBreakMode(mode);
        return l;
    };
    // The line in a holder 50 points wide that clips it, or a list that scrolls.
    auto held = [&](std::shared_ptr<ui::View> holder) {
        holder->setClipsToBounds(true);
        auto inside = line("白银一档特权", 80, ui::LineBreakMode::Clip);
        inside->setTextAlignment(ui::TextAlignment::Left);
        holder->addSubview(inside);
        return Made{holder, inside};
    };
    const std::string longTitle = "白银一档·限时开放的超值特权礼包";
    const struct {
        const char* id;
        bool cut;
        std::function<Made()> make;
    } cases[] = {
        {"price cut at both ends", true, [&] { return button("12.34元激活", 44); }},
        {"price that fits", false, [&] { return button("12元激活", 44); }},
        {"clipped line", true, [&] { return Made{line(longTitle, 60, ui::LineBreakMode::Clip), nullptr}; }},
        {"line cut with an ellipsis", false,
         [&] { return Made{line(longTitle, 60, ui::LineBreakMode::TruncateTail), nullptr}; }},
        {"line a cell clips", true, [&] { return held(ui::make<ui::View>(ui::Rect{0, 0, 50, 14})); }},
        {"line a scrolling list cuts for now", false,
         [&] {
             auto list = ui::make<ui::ScrollView>(ui::Rect{0, 0, 50, 14});
             list->setContentSize({200, 14});
             return held(list);
         }},
        {"lines left out below", true,
         [&] {
             auto l = ui::make<ui::Label>(ui::Rect{0, 0, 40, 12});
             l->setAttributedText(ui::AttributedString("元宝 * 100\n铜钱 * 2000\n钻石 * 30", style));
             l->setNumberOfLines(3);
             return Made{l, nullptr};
         }},
    };
    double y = 100;
    for (const auto& c : cases) {
        Made made = c.make();
        (made.named ? made.named : made.placed)->setAccessibilityIdentifier(c.id);
        made.placed->setFrame({40, y, made.placed->frame().size.width, made.placed->frame().size.height});
        window->addSubview(made.placed);
        y += 60;
    }
    const auto result = containing(findings(), "is cut by its frame");
    for (const auto& c : cases)
        EXPECT_EQ(containing(result, std::string("#") + c.id + " ").size(), c.cut ? 1u : 0u) << c.id;
    EXPECT_EQ(result.size(), 4u);
    EXPECT_NE(std::find(result.begin(), result.end(),
                        "Button#price cut at both ends \"12.34元激活\" is cut by its frame: its title runs past its edge"),
              result.end());
}

TEST_F(LayoutCheckTest, TextsAreReadAgainstThePixelsAroundTheirLettersBySizeAndWeight) {
    struct Case {
        const char* id;
        ui::Color text, ground;
        double size;
        bool bold;
        const char* problem;  // "" when readable
    };
    const Case cases[] = {
        {"dark on white", ui::Color::white(0.2), ui::Color::whiteColor(), 14, false, ""},
        {"light grey on white", ui::Color::white(0.6), ui::Color::whiteColor(), 14, false, "is hard to read"},
        {"white on orange", ui::Color::whiteColor(), ui::Color::rgb255(230, 100, 30), 14, false, "is hard to read"},
        // Large bold text needs 3:1 only.
        {"large bold white on orange", ui::Color::whiteColor(), ui::Color::rgb255(230, 100, 30), 20, true, ""},
        {"eight points", ui::Color::black(), ui::Color::whiteColor(), 8, false, "is too small to read"},
    };
    auto window = makeWindow();
    double y = 60;
    for (const Case& c : cases) {
        auto ground = ui::make<ui::View>(ui::Rect{20, y, 335, 40});
        ground->setBackgroundColor(c.ground);
        auto l = label("测试文字 Text", {10, 5, 300, 30});
        l->setAccessibilityIdentifier(c.id);
        l->setTextColor(c.text);
        l->setFont(ui::Font::systemFont(c.size, c.bold ? ui::FontWeight::Bold : ui::FontWeight::Regular));
        ground->addSubview(l);
        window->addSubview(ground);
        y += 60;
    }
    const auto result = findings();
    for (const Case& c : cases) {
        const auto mine = containing(result, std::string("Label#") + c.id + " ");
        if (*c.problem) {
            ASSERT_EQ(mine.size(), 1u) << c.id;
            EXPECT_NE(mine[0].find(c.problem), std::string::npos) << mine[0];
        } else {
            EXPECT_TRUE(mine.empty()) << c.id << ": " << (mine.empty() ? "" : mine[0]);
        }
    }
}

// The letters are their own fill as the screen shows it, on the tour's phone (one pixel a
// point): a dark outline of the design's width that eats into white letters leaves them a
// blur on their plate, while the same price in bold letters without it reads; a wide dark
// outline that draws pale letters dark counts with them, and pale letters alone on a pale
// plate do not read.
TEST_F(LayoutCheckTest, ALabelIsReadByItsLettersOwnFillAndByAnOutlineOnlyWhereItCarriesThem) {
    auto profile = ui::Screen::main().profile();
    profile.scale = 1;
    ui::Screen::main().setProfile(profile);
    const ui::Color orange = ui::Color::rgb255(180, 80, 26), cream = ui::Color::rgb255(255, 248, 230);
    const ui::Color paleGold = ui::Color::rgb255(255, 228, 150);
    struct Case {
        const char* id;
        ui::Color ground, fill;
        double size;
        bool bold;
        double outline;  // its width, in hundredths of the size (0: none)
        bool readable;
    };
    const Case cases[] = {
        {"outline-drowned price", orange, ui::Color::whiteColor(), 9, false, 2, false},
        {"outline-drowned large price", orange, ui::Color::whiteColor(), 16, false, 2, false},
        {"bold price", orange, ui::Color::whiteColor(), 9, true, 0, true},
        {"pale letters outlined dark", cream, paleGold, 16, false, 6, true},
        {"pale letters alone", cream, paleGold, 16, false, 0, false},
    };
    auto window = makeWindow();
    double y = 60;
    for (const Case& c : cases) {
        auto plate = ui::make<ui::View>(ui::Rect{20.4, y + 0.3, 200, 30});
        plate->setBackgroundColor(c.ground);
        auto price = ui::make<ui::Label>(ui::Rect{10, 3, 180, 24});
        price->setAccessibilityIdentifier(c.id);
        ui::TextAttributes style;
        style.font = ui::Font::systemFont(c.size, c.bold ? ui::FontWeight::Bold : ui::FontWeight::Regular);
        style.foregroundColor = c.fill;
        if (c.outline > 0) {
            style.strokeWidth = -c.outline;
            style.strokeColor = ui::Color::rgb255(121, 94, 24);
        }
        price->setAttributedText(ui::AttributedString("1800.50元购买", style));
        plate->addSubview(price);
        window->addSubview(plate);
        y += 50;
    }
    const auto result = findings();
    for (const Case& c : cases) {
        const auto mine = containing(result, std::string("Label#") + c.id + " ");
        if (c.readable) {
            EXPECT_TRUE(mine.empty()) << c.id << ": " << (mine.empty() ? "" : mine[0]);
        } else {
            ASSERT_EQ(mine.size(), 1u) << c.id;
            EXPECT_NE(mine[0].find("is hard to read"), std::string::npos) << mine[0];
        }
    }
}

TEST_F(LayoutCheckTest, ACountOnItsOwnDarkVeilReadsOverALightPicture) {
    auto window = makeWindow();
    auto icon = ui::make<ui::ImageView>(ui::Rect{100, 100, 40, 40});
    icon->setImage(bundlePicture("Demo.bundle/light", ui::Color::rgb255(250, 230, 190), 80, 80));
    window->addSubview(icon);
    auto count = label("1000", {10, 27, 30, 12});
    count->setFont(ui::Font::systemFont(10));
    count->setTextColor(ui::Color::whiteColor());
    icon->addSubview(count);
    EXPECT_EQ(containing(findings(), "Label \"1000\"").size(), 1u) << "white straight on the light picture";
    count->setBackgroundColor(ui::Color::black().withAlpha(0.62));
    EXPECT_TRUE(containing(findings(), "Label \"1000\"").empty());
}

TEST_F(LayoutCheckTest, LettersUnderAVeilOrALaterLayerAreNotReadButCoveredLettersAreNamed) {
    auto window = makeWindow();
    // A faint text under a popup's dimming cover: the page behind is not read.
    auto faint = label("page behind", {20, 100, 200, 20});
    faint->setTextColor(ui::Color::white(0.8));
    window->addSubview(faint);
    auto cover = ui::make<ui::View>(window->bounds());
    cover->setBackgroundColor(ui::Color::black().withAlpha(0.4));
    window->addSubview(cover);
    // A toast over part of a row's text: what shows of the text reads.
    auto row = label("a row under a toast", {20, 400, 300, 20});
    row->setFont(ui::Font::systemFont(14));
    window->addSubview(row);
    auto toast = ui::make<ui::View>(ui::Rect{150, 380, 200, 60});
    toast->setBackgroundColor(ui::Color::black().withAlpha(0.85));
    window->addSubview(toast);
    // A picture inside the label itself hides its letters.
    auto hidden = label("hidden letters", {20, 600, 200, 20});
    hidden->setFont(ui::Font::systemFont(14));
    auto patch = ui::make<ui::ImageView>(ui::Rect{0, 0, 200, 20});
    patch->setImage(bundlePicture("patch.png", ui::Color::white(0.95), 20, 20));
    hidden->addSubview(patch);
    window->addSubview(hidden);

    EXPECT_EQ(findings(), std::vector<std::string>{
                              "Label \"hidden letters\" does not show its text: something lies over its letters"});
}

// A tip whose letters run under a floating gift button is covered there, whether the
// button lies in a window above (the screen's picture shows the button, not the letters)
// or later in the tip's own window; a tip drawn over the button's picture overlaps it; a
// tip that ends short of the button does neither.
TEST_F(LayoutCheckTest, ATipThatMeetsAFloatingButtonIsCoveredByItOrOverlapsIt) {
    auto window = makeWindow();
    auto panel = ui::make<DemoPanel>(ui::Rect{0, 100, 375, 600});
    window->addSubview(panel);
    auto gift = [&](ui::View& parent, double y) {
        auto button = ui::make<ui::Button>(ui::Rect{280, y, 60, 60});
        button->setBackgroundImage(bundlePicture("Demo.bundle/gift", ui::Color::rgb255(200, 40, 40), 60, 60, true));
        parent.addSubview(button);
    };
    const std::string rule = "活动期间每日零点刷新，奖励通过游戏邮件发放";
    auto tip = [&](const char* id, double y, const std::string& text) {
        auto l = label(text, {20, y, 330, 20});
        l->setAccessibilityIdentifier(id);
        l->setFont(ui::Font::systemFont(12));
        panel->addSubview(l);
    };
    tip("under the floating button", 20, rule + "，请查收");
    tip("under a later button", 170, rule + "，请查收");
    gift(*panel, 320);
    tip("over the button", 340, rule + "，请查收");
    tip("short of the button", 470, rule);
    // The floating button's window above, clear but for the button.
    auto above = makeWindow();
    above->setBackgroundColor(ui::Color::clear());
    gift(*above, 100);
    gift(*panel, 150);
    gift(*panel, 450);

    const std::string name = "\"" + rule + "，请查…\" in DemoPanel ";
    EXPECT_EQ(containing(findings(), "Demo.bundle/gift"),
              (std::vector<std::string>{
                  "Label#under the floating button " + name + "is covered: its letters lie under Button [Demo.bundle/gift]",
                  "Label#under a later button " + name + "is covered: its letters lie under Button [Demo.bundle/gift]",
                  "Label#over the button " + name + "overlaps Button [Demo.bundle/gift]"}));
}

// A band across the middle of a clear picture, as a corner ribbon's picture is drawn.
std::shared_ptr<ui::Image> bandPicture(const std::string& name, ui::Color colour, int side) {
    auto picture = bundlePicture(name, colour, side, side);
    std::vector<std::uint8_t> rgba = picture->pixels();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (y < side * 0.37 || y > side * 0.65) rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3] = 0;
    return std::make_shared<ui::Image>(side, side, 2, std::move(rgba), name);
}

// A ribbon turned across a card's corner hides the letters that its band lies over: they
// are covered. Letters within the turned picture's box where its band paints nothing are
// not, nor letters under a picture laid straight (a plate in the card, a tip's face on the
// window), which other rules judge.
TEST_F(LayoutCheckTest, LettersUnderARibbonsBandAreCoveredButNotBesideItNorUnderAStraightPicture) {
    auto window = makeWindow();
    auto card = ui::make<DemoPanel>(ui::Rect{0, 100, 375, 200});
    window->addSubview(card);
    const std::string comment = "新服开启庆典活动火热进行中，首充双倍返利，登录即送";
    auto text = label(comment, {12, 56, 351, 18});
    text->setFont(ui::Font::systemFont(14));
    card->addSubview(text);
    auto beside = label("AB", {300, 2, 24, 14});
    beside->setFont(ui::Font::systemFont(12));
    card->addSubview(beside);
    auto corner = ui::make<ui::View>(ui::Rect{305, 0, 70, 70});
    corner->setClipsToBounds(true);
    auto ribbon = ui::make<ui::ImageView>(ui::Rect{0, 0, 70, 70});
    ribbon->setImage(bandPicture("Demo.bundle/ribbon", ui::Color::rgb255(230, 160, 77), 70));
    ribbon->setTransform(ui::AffineTransform::rotation(-std::acos(-1.0) / 4));
    corner->addSubview(ribbon);
    card->addSubview(corner);
    // A plate laid straight in the card over the end of a text.
    auto plated = label("活动结束时间以公告为准", {12, 120, 200, 20});
    plated->setFont(ui::Font::systemFont(14));
    card->addSubview(plated);
    auto plate = ui::make<ui::ImageView>(ui::Rect{150, 115, 120, 20});
    plate->setImage(bundlePicture("Demo.bundle/plate-straight", ui::Color::rgb255(250, 240, 220), 20, 20, true));
    card->addSubview(plate);
    // A tip's face on the window over another text.
    auto under = label("活动期间每日零点刷新", {20, 400, 200, 20});
    under->setFont(ui::Font::systemFont(14));
    window->addSubview(under);
    auto tip = ui::make<ui::ImageView>(ui::Rect{60, 390, 120, 40});
    tip->setImage(bundlePicture("Demo.bundle/tip", ui::Color::rgb255(250, 240, 220), 20, 20, true));
    window->addSubview(tip);

    const auto all = findings();
    EXPECT_EQ(containing(all, "Demo.bundle/ribbon"),
              (std::vector<std::string>{"Label \"新服开启庆典活动火热进行中，首充双倍返利，登录即…\" in DemoPanel "
                                        "is covered: its letters lie under ImageView [Demo.bundle/ribbon]"}));
    EXPECT_TRUE(containing(all, "\"AB\"").empty());
    EXPECT_TRUE(containing(all, "Demo.bundle/tip").empty());
    EXPECT_TRUE(containing(all, "Demo.bundle/plate-straight").empty());

    // The ribbon cut where the text begins leaves it whole.
    corner->setFrame({305, 0, 70, 56});
    EXPECT_TRUE(containing(findings(), "Demo.bundle/ribbon").empty());
}

TEST_F(LayoutCheckTest, OverlappingControlsAndLabelsAreNamedUnlessOneHoldsTheOtherOrABadgeSitsOnItsIcon) {
    auto window = makeWindow();
    auto panel = ui::make<DemoPanel>(ui::Rect{0, 100, 375, 400});
    window->addSubview(panel);
    auto first = ui::make<ui::Button>(ui::Rect{20, 20, 100, 40});
    first->setTitle("first");
    first->setTitleColor(ui::Color::black());
    auto second = ui::make<ui::Button>(ui::Rect{90, 30, 100, 40});
    second->setTitle("second");
    second->setTitleColor(ui::Color::black());
    panel->addSubview(first);
    panel->addSubview(second);
    // A label inside a button, and a red dot badge on a button.
    auto holder = ui::make<ui::Button>(ui::Rect{20, 200, 120, 50});
    holder->setBackgroundImage(bundlePicture("Demo.bundle/holder", ui::Color::rgb255(240, 220, 180), 20, 20, true));
    holder->addSubview(label("inside", {10, 10, 60, 20}));
    panel->addSubview(holder);
    auto badge = ui::make<ui::Button>(ui::Rect{130, 195, 12, 12});
    badge->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/menu_hint"));
    panel->addSubview(badge);
    ASSERT_TRUE(badge->currentBackgroundImage()) << "the badge's picture is in the bundle";
    // A plate's picture under a later button's title overlaps it; a round close button
    // whose clear corner meets a button's corner shows nothing there.
    auto plate = ui::make<ui::Button>(ui::Rect{20, 300, 100, 30});
    plate->setBackgroundImage(bundlePicture("Demo.bundle/plate", ui::Color::rgb255(240, 220, 180), 20, 20));
    panel->addSubview(plate);
    auto onPlate = ui::make<ui::Button>(ui::Rect{100, 305, 80, 20});
    onPlate->setTitle("on the plate");
    onPlate->setTitleColor(ui::Color::black());
    panel->addSubview(onPlate);
    auto claim = ui::make<ui::Button>(ui::Rect{200, 330, 80, 26});
    claim->setTitle("claim");
    claim->setTitleColor(ui::Color::black());
    panel->addSubview(claim);
    auto close = ui::make<ui::Button>(ui::Rect{274, 276, 60, 60});
    close->setBackgroundImage(discPicture("Demo.bundle/close", ui::Color::rgb255(200, 40, 40), 60));
    panel->addSubview(close);

    EXPECT_EQ(containing(findings(), "overlaps"),
              (std::vector<std::string>{"Button \"second\" in DemoPanel overlaps Button \"first\"",
                                        "Button \"on the plate\" in DemoPanel overlaps Button [Demo.bundle/plate]"}));
}

// The items of a list and a button beside it lie side by side: a second line of props
// laid over the top of a claim button covers it, a price button widened over the last prop
// lies over it. A button at the end of a larger picture in a list (a count's pill), and a
// close button on the corner of a panel that no list holds, are not named.
TEST_F(LayoutCheckTest, AListsItemsAndAButtonBesideTheListThatMeetAreNamed) {
    auto window = makeWindow();
    auto prop = [](ui::View& parent, ui::Rect frame) {
        auto plate = ui::make<ui::ImageView>(frame);
        plate->setImage(bundlePicture("Demo.bundle/prop", ui::Color::rgb255(240, 200, 120), 40, 40, true));
        parent.addSubview(plate);
    };
    auto button = [](ui::View& parent, const std::string& title, ui::Rect frame) {
        auto b = ui::make<ui::Button>(frame);
        b->setTitle(title);
        b->setTitleColor(ui::Color::black());
        b->setBackgroundImage(bundlePicture("Demo.bundle/button", ui::Color::rgb255(250, 160, 60), 20, 20));
        parent.addSubview(b);
    };
    auto strip = [](ui::View& parent, ui::Rect frame) {
        auto list = ui::make<ui::ScrollView>(frame);
        list->setClipsToBounds(true);
        parent.addSubview(list);
        return list;
    };
    // A holiday column: its claim button, then a strip of props whose second line reaches
    // the button's top.
    auto column = ui::make<DemoPanel>(ui::Rect{20, 100, 160, 240});
    window->addSubview(column);
    button(*column, "领 取", {45, 180, 70, 25});
    auto props = strip(*column, {0, 90, 160, 100});
    for (double y : {0.0, 70.0})
        for (double x : {20.0, 80.0}) prop(*props, {x, y, 40, 40});
    // A limited-purchase row: its plate, a strip of five props, then a price button widened
    // over the last one, and a button on the plate below.
    auto row = ui::make<DemoPanel>(ui::Rect{20, 400, 335, 100});
    window->addSubview(row);
    auto plate = ui::make<ui::ImageView>(ui::Rect{0, 0, 335, 100});
    plate->setImage(bundlePicture("Demo.bundle/row", ui::Color::rgb255(255, 245, 225), 20, 20));
    row->addSubview(plate);
    auto rowProps = strip(*row, {5, 10, 255, 45});
    for (double x : {0.0, 50.0, 100.0, 150.0, 200.0}) prop(*rowProps, {x, 0, 40, 40});
    button(*row, "1800元", {190, 20, 80, 25});
    button(*row, "购买", {260, 60, 60, 25});
    // A count's pill in a list with its plus button at its end.
    auto pill = ui::make<ui::ImageView>(ui::Rect{0, 0, 80, 26});
    pill->setImage(bundlePicture("Demo.bundle/pill", ui::Color::rgb255(120, 70, 30), 40, 13));
    strip(*window, {200, 300, 80, 26})->addSubview(pill);
    button(*window, "+", {260, 300, 26, 26});
    // A popup outside any list: its close button on its panel's corner.
    auto popup = ui::make<DemoPanel>(ui::Rect{40, 600, 280, 150});
    window->addSubview(popup);
    prop(*popup, {0, 0, 260, 140});
    button(*popup, "×", {240, 0, 40, 40});

    const auto all = findings();
    EXPECT_EQ(containing(all, "Demo.bundle/prop"),
              (std::vector<std::string>{
                  "Button \"领 取\" in DemoPanel is covered: ImageView [Demo.bundle/prop] lies over it",
                  "Button \"1800元\" in DemoPanel lies over ImageView [Demo.bundle/prop]"}));
    EXPECT_TRUE(containing(all, "Demo.bundle/pill").empty());
}

TEST_F(LayoutCheckTest, ControlsInTheHomeIndicatorBandAreNamedUnlessAListScrollsThemUp) {
    ASSERT_GT(ui::Screen::main().safeAreaInsets().bottom, 0);
    auto window = makeWindow();
    auto low = ui::make<ui::Button>(ui::Rect{20, 790, 100, 20});
    low->setTitle("low");
    low->setTitleColor(ui::Color::black());
    window->addSubview(low);
    window->addSubview(label("a label may lie there", {140, 790, 200, 20}));
    auto list = ui::make<ui::ScrollView>(ui::Rect{0, 600, 375, 212});
    list->setContentSize({375, 600});
    auto row = ui::make<ui::Button>(ui::Rect{20, 190, 100, 20});
    row->setTitle("row");
    row->setTitleColor(ui::Color::black());
    list->addSubview(row);
    window->addSubview(list);

    EXPECT_EQ(containing(findings(), "home-indicator"),
              std::vector<std::string>{"Button \"low\" lies in the home-indicator band"});
}

TEST_F(LayoutCheckTest, PlainPicturesThatSayNothingAreNamedUnlessTheyCarryATitle) {
    auto window = makeWindow();
    auto plain = ui::make<ui::Button>(ui::Rect{20, 100, 80, 40});
    plain->setBackgroundImage(bundlePicture("Demo.bundle/plain", ui::Color::rgb255(150, 40, 30), 80, 40));
    window->addSubview(plain);
    auto titled = ui::make<ui::Button>(ui::Rect{20, 200, 80, 40});
    titled->setBackgroundImage(bundlePicture("Demo.bundle/plain", ui::Color::rgb255(150, 40, 30), 80, 40));
    titled->setTitle("领取");
    window->addSubview(titled);
    auto crossed = ui::make<ui::Button>(ui::Rect{20, 300, 60, 60});
    crossed->setBackgroundImage(bundlePicture("Demo.bundle/close", ui::Color::rgb255(150, 40, 30), 60, 60, true));
    window->addSubview(crossed);
    // Small marks and pictures from the network are not judged.
    auto dot = ui::make<ui::ImageView>(ui::Rect{200, 100, 10, 10});
    dot->setImage(bundlePicture("Demo.bundle/dot", ui::Color::rgb255(220, 40, 40), 20, 20));
    window->addSubview(dot);
    auto icon = ui::make<ui::ImageView>(ui::Rect{200, 200, 60, 60});
    icon->setImage(bundlePicture("http://127.0.0.1/icon.png", ui::Color::rgb255(220, 40, 40), 60, 60));
    window->addSubview(icon);

    EXPECT_EQ(containing(findings(), "plain picture"),
              std::vector<std::string>{"Button shows a plain picture that says nothing: \"Demo.bundle/plain\" has no "
                                       "word or mark"});
}

// Words drawn into a bundle picture are read at the size the view shows them (the bundles
// list them, scripts/make-pictures.py writes the list), and turned letters, whose colours
// are not read, by their size all the same.
TEST_F(LayoutCheckTest, WordsInPicturesAndTurnedLettersAreReadByTheSizeTheyShow) {
    foundation::Bundle::setMainBundlePath(NIMBO_SOURCE_DIR "/resources");
    auto window = makeWindow();
    auto picture = [&](const char* id, const char* name, ui::Rect frame) {
        auto view = ui::make<ui::ImageView>(frame);
        view->setImage(ui::Image::named(name));
        view->setAccessibilityIdentifier(id);
        window->addSubview(view);
    };
    // Drawn at 65 x 20 with words of 13 points: whole, and at half its size.
    picture("whole", "ZelFUNSDK.bundle/gifts/Infinite_status0", {20, 100, 65, 20});
    picture("half", "ZelFUNSDK.bundle/gifts/Infinite_status0", {20, 150, 32.5, 10});
    // A tab's picture as a button's face, at the size it is drawn.
    auto tab = ui::make<ui::Button>(ui::Rect{20, 200, 60, 15});
    tab->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_timeget_select"));
    window->addSubview(tab);
    for (const auto& [id, size] : {std::pair{"turned small", 8.0}, std::pair{"turned", 12.0}}) {
        auto turned = label("铜钱 * 10000", {200, size < 10 ? 100.0 : 200.0, 90, 16});
        turned->setAccessibilityIdentifier(id);
        turned->setFont(ui::Font::boldSystemFont(size));
        turned->setTransform(ui::AffineTransform::rotation(0.6));
        window->addSubview(turned);
    }

    EXPECT_EQ(
        containing(findings(), "too small"),
        (std::vector<std::string>{
            "Label#turned small \"铜钱 * 10000\" is too small to read: its text is 8 points (at least 9)",
            "ImageView#half is too small to read: the words \"未达成\" drawn into "
            "\"ZelFUNSDK.bundle/gifts/Infinite_status0\" are 6.5 points (at least 9)"}));
}

class DemoRows : public ui::TableViewDataSource {
public:
    long rows = 0;
    long numberOfRowsInSection(ui::TableView&, long) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& at) override {
        auto cell = table.dequeueReusableCell("row", at);
        cell->textLabel()->setText("row " + std::to_string(at.row));
        return cell;
    }
};

TEST_F(LayoutCheckTest, AListWithNoRowsAndNoTextInTheirPlaceIsNamed) {
    auto window = makeWindow();
    auto rows = std::make_shared<DemoRows>();
    auto table = ui::make<ui::TableView>(ui::Rect{0, 100, 375, 300});
    table->registerClass<ui::TableViewCell>("row");
    table->setDataSource(rows);
    window->addSubview(table);
    EXPECT_EQ(containing(findings(), "shows no rows"),
              std::vector<std::string>{"TableView shows no rows: the list is empty and says nothing"});
    // The list says it is empty.
    auto empty = label("暂无数据", {100, 200, 175, 20});
    empty->setFont(ui::Font::systemFont(14));
    window->addSubview(empty);
    EXPECT_TRUE(containing(findings(), "shows no rows").empty());
    // A notice of a picture and words, drawn by the list's holder over it.
    empty->removeFromSuperview();
    auto notice = ui::make<ui::Label>(ui::Rect{80, 220, 260, 46});
    notice->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", 12));
    notice->setTextColor(ui::Color::rgb255(136, 98, 69));
    ui::AttributedString text = ui::AttributedString::withAttachment(
        {bundlePicture("Demo.bundle/notice", ui::Color::rgb255(200, 160, 90), 92, 92, true),
         {0, -20, 46, 46}});
    text.append(ui::AttributedString("暂无礼包。"));
    notice->setAttributedText(text);
    window->addSubview(notice);
    EXPECT_TRUE(containing(findings(), "shows no rows").empty());
    // Or a header view that fills it, its rows below (a long comment above its replies).
    notice->removeFromSuperview();
    rows->rows = 3;
    auto header = label("一条很长的评论", {0, 0, 375, 900});
    header->setNumberOfLines(0);
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    table->setContentOffset({0, 500});
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_TRUE(containing(findings(), "shows no rows").empty());
    // Or it has its rows.
    table->setTableHeaderView(nullptr);
    table->reloadData();
    EXPECT_TRUE(containing(findings(), "shows no rows").empty());
}

// A loader whose pages never come, or fail as a server that does not answer.
class DemoPageLoader : public ui::WebPageLoader {
public:
    bool fails = false;
    std::function<void()> load(const net::URLRequest& request,
                               std::function<void(ui::WebLoadResult)> done) override {
        if (fails)
            foundation::dispatch::mainQueue()->async([done, url = request.url] {
                ui::WebLoadResult result;
                result.error = {-1001, "NSURLErrorDomain", "timed out", url};
                done(result);
            });
        return nullptr;
    }
};

// A web view whose page never came, or whose load failed, shows none: the shot that waited
// for it names it.
TEST_F(LayoutCheckTest, AWebViewThatShowsNoPageIsNamed) {
    auto loader = std::make_shared<DemoPageLoader>();
    ui::WebView::setPageLoader(loader);
    auto window = makeWindow();
    auto panel = ui::make<DemoPanel>(ui::Rect{0, 0, 375, 812});
    window->addSubview(panel);
    auto web = ui::make<ui::WebView>(ui::Rect{0, 100, 375, 600});
    panel->addSubview(web);
    web->loadURL("http://127.0.0.1:9/agreement");
    auto result = containing(findings(), "shows no page");
    loader->fails = true;
    web->loadURL("http://127.0.0.1:9/agreement");
    advance(0.1);
    const auto failed = containing(findings(), "shows no page");
    ui::WebView::setPageLoader(nullptr);
    EXPECT_EQ(result, std::vector<std::string>{"WebView in DemoPanel shows no page: it is still loading"});
    EXPECT_EQ(failed, std::vector<std::string>{"WebView in DemoPanel shows no page: its load failed"});
}

TEST_F(LayoutCheckTest, FindingsSayWhereTheyLieOnTheScreen) {
    auto window = makeWindow();
    window->addSubview(label("right", {340, 200, 60, 20}));
    const auto result = check->run();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].text(), "Label \"right\" lies outside the window");
    EXPECT_EQ(result[0].rect, (ui::Rect{340, 200, 60, 20}));
}

}  // namespace
