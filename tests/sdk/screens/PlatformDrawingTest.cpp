// What the platform draws for the SDK screens, read back from pixels: a popup's blur cover
// dims what lies behind it, a navigation controller leaves the game visible around its page,
// and text shows its underline, its strikethrough and a heavy weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/render/Snapshot.h"

namespace {

int red(const ui::Image& image, int x, int y) { return static_cast<int>(std::lround(image.pixelAt(x, y).red * 255)); }
int green(const ui::Image& image, int x, int y) {
    return static_cast<int>(std::lround(image.pixelAt(x, y).green * 255));
}

TEST(PlatformDrawing, BlurCoversDimWhatLiesBehindByTheirStyleAndAlpha) {
    struct Case {
        ui::BlurEffectStyle style;
        double alpha;
        int low, high;  // the white behind, as it shows through
    };
    const Case cases[] = {
        {ui::BlurEffectStyle::Dark, 1, 70, 110},     // a dark sheet
        {ui::BlurEffectStyle::Dark, 0.5, 140, 180},  // a popup's cover: dimmed, still seen
        {ui::BlurEffectStyle::Light, 1, 255, 255},   // white over white
    };
    for (const Case& c : cases) {
        auto root = ui::make<ui::View>(ui::Rect{0, 0, 20, 20});
        root->setBackgroundColor(ui::Color::whiteColor());
        auto cover = ui::make<ui::VisualEffectView>(c.style, ui::Rect{0, 0, 20, 10});
        cover->setAlpha(c.alpha);
        root->addSubview(cover);
        auto image = ui::snapshotView(*root, 1);
        ASSERT_TRUE(image);
        EXPECT_GE(red(*image, 5, 5), c.low) << static_cast<int>(c.style) << " at " << c.alpha;
        EXPECT_LE(red(*image, 5, 5), c.high) << static_cast<int>(c.style) << " at " << c.alpha;
        EXPECT_EQ(red(*image, 5, 15), 255) << "below the cover";
    }
}

TEST(PlatformDrawing, NavigationControllerLeavesWhatIsBehindItsPageVisible) {
    auto game = ui::make<ui::View>(ui::Rect{0, 0, 200, 300});
    game->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    auto page = ui::make<ui::ViewController>();
    auto nav = ui::make<ui::NavigationController>(page);
    nav->setNavigationBarHidden(true);
    page->view()->setBackgroundColor(ui::Color::clear());
    auto panel = ui::make<ui::View>(ui::Rect{50, 100, 100, 100});
    panel->setBackgroundColor(ui::Color::whiteColor());
    page->view()->addSubview(panel);
    nav->view()->setFrame(game->bounds());
    game->addSubview(nav->view());
    nav->view()->layoutIfNeeded();
    auto image = ui::snapshotView(*game, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(green(*image, 10, 250), 255);
    EXPECT_EQ(red(*image, 10, 250), 0) << "the navigation controller painted over the game";
    EXPECT_EQ(red(*image, 100, 150), 255) << "the page's own panel";
}

// The rows of the picture whose ink runs along nearly the whole width the text takes: only a
// line drawn under or through the text does (the letters leave gaps).
struct Ink {
    int top = -1, bottom = -1;  // rows of the letters' ink
    std::vector<int> lines;     // rows of lines across the text
    long total = 0;             // the sum of the ink's darkness
};

Ink inkOf(const std::shared_ptr<ui::Label>& label) {
    auto root = ui::make<ui::View>(label->frame());
    root->setBackgroundColor(ui::Color::whiteColor());
    label->setFrame({{0, 0}, label->frame().size});
    root->addSubview(label);
    auto image = ui::snapshotView(*root, 2);
    Ink ink;
    if (!image) return ink;
    int left = image->pixelWidth(), right = -1;
    auto dark = [&](int x, int y) { return red(*image, x, y) < 128; };
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            ink.total += 255 - red(*image, x, y);
            if (!dark(x, y)) continue;
            left = std::min(left, x), right = std::max(right, x);
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    for (int y = 0; y < image->pixelHeight() && right > left; ++y) {
        int n = 0;
        for (int x = left; x <= right; ++x) n += dark(x, y);
        if (n >= (right - left + 1) * 95 / 100) ink.lines.push_back(y);
    }
    return ink;
}

std::shared_ptr<ui::Label> label(const std::string& text, ui::TextAttributes extra, ui::Font font) {
    auto l = ui::make<ui::Label>(ui::Rect{0, 0, 260, 40});
    ui::TextAttributes attributes = extra;
    attributes.font = font;
    attributes.foregroundColor = ui::Color::black();
    l->setAttributedText(ui::AttributedString(text, attributes));
    return l;
}

TEST(PlatformDrawing, UnderlineLiesUnderTheTextAndStrikethroughThroughIt) {
    const ui::Font font = ui::Font::systemFont(20);
    ui::TextAttributes under, through;
    under.underline = true;
    through.strikethrough = true;
    const Ink plain = inkOf(label("ii ii ii", {}, font));
    const Ink underlined = inkOf(label("ii ii ii", under, font));
    const Ink struck = inkOf(label("ii ii ii", through, font));
    ASSERT_GE(plain.top, 0);
    EXPECT_TRUE(plain.lines.empty());
    ASSERT_FALSE(underlined.lines.empty());
    EXPECT_GT(underlined.lines.front(), plain.bottom) << "the underline lies below the letters";
    ASSERT_FALSE(struck.lines.empty());
    EXPECT_GT(struck.lines.front(), plain.top);
    EXPECT_LT(struck.lines.back(), plain.bottom) << "the strikethrough crosses the letters";
}

TEST(PlatformDrawing, HeavyTextIsDarkerThanBoldAndBoldThanRegular) {
    const std::string title = "用户协议与隐私政策";
    const long regular = inkOf(label(title, {}, ui::Font::systemFont(17))).total;
    const long bold = inkOf(label(title, {}, ui::Font::systemFont(17, ui::FontWeight::Bold))).total;
    const long heavy = inkOf(label(title, {}, ui::Font::systemFont(17, ui::FontWeight::Heavy))).total;
    EXPECT_GT(bold, regular * 11 / 10);
    EXPECT_GT(heavy, bold * 11 / 10);
}

}  // namespace
