// The view tree's drawing operations: what is recorded for which views, what is left out,
// and when the picture counts as changed.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlatformFont.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/ViewRenderer.h"
#include "tests/support/ManualTime.h"

using namespace ui;

namespace {

int count(const ViewRenderer& r, DrawOp::Kind kind) {
    int n = 0;
    for (const auto& op : r.ops()) n += op.kind == kind;
    return n;
}

// The colour of the first fill op with that colour's red value, if any.
const DrawOp* fillOf(const ViewRenderer& r, double red) {
    for (const auto& op : r.ops())
        if (op.kind == DrawOp::Kind::Fill && op.color.red == red) return &op;
    return nullptr;
}

TEST(ViewRendererOps, EmptyOrInvisibleTreesRecordNothing) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    auto clear = make<View>(Rect{0, 0, 50, 50});
    auto hidden = make<View>(Rect{0, 0, 50, 50});
    hidden->setBackgroundColor(Color::rgba(1, 0, 0));
    hidden->setHidden(true);
    auto faded = make<View>(Rect{0, 0, 50, 50});
    faded->setBackgroundColor(Color::rgba(1, 0, 0));
    faded->setAlpha(0.005);
    root->addSubview(clear);
    root->addSubview(hidden);
    root->addSubview(faded);
    ViewRenderer r;
    r.update({root.get()});
    EXPECT_TRUE(r.empty());
    EXPECT_FALSE(r.update({root.get()}));
    EXPECT_TRUE(r.update({}) == false && r.empty());
}

TEST(ViewRendererOps, AlphaMultipliesDownTheTreeAndShapesCarryLayerLooks) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    root->setAlpha(0.5);
    auto child = make<View>(Rect{10, 10, 40, 20});
    child->setBackgroundColor(Color::rgba(0.25, 0, 0, 0.8));
    child->layer().setCornerRadius(6);
    child->layer().setBorderWidth(2);
    child->layer().setBorderColor(Color::rgba(0, 0, 1));
    child->layer().setShadowOpacity(0.5);
    child->layer().setShadowOffset({0, 3});
    root->addSubview(child);
    ViewRenderer r;
    r.update({root.get()});
    const DrawOp* bg = fillOf(r, 0.25);
    ASSERT_NE(bg, nullptr);
    EXPECT_NEAR(bg->color.alpha, 0.4, 1e-9);
    EXPECT_EQ(bg->radius, 6);
    EXPECT_EQ(bg->rect, (Rect{0, 0, 40, 20}));
    ASSERT_EQ(count(r, DrawOp::Kind::Stroke), 1);
    // The shadow (black, offset) comes first, the border last.
    const DrawOp* shadow = fillOf(r, 0);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->rect, (Rect{0, 3, 40, 20}));
    EXPECT_NEAR(shadow->color.alpha, 0.5 * 0.5 * 0.8, 1e-9);
    EXPECT_LT(shadow, bg);
    EXPECT_EQ(r.ops()[r.ops().size() - 3].kind, DrawOp::Kind::Stroke);
}

TEST(ViewRendererOps, ScrolledClippingViewClipsAndOffsetsItsContent) {
    auto scroll = make<ScrollView>(Rect{0, 0, 100, 50});
    scroll->setClipsToBounds(true);
    scroll->setContentSize({100, 500});
    auto row = make<View>(Rect{0, 100, 100, 20});
    row->setBackgroundColor(Color::rgba(1, 0, 0));
    scroll->addSubview(row);
    scroll->setContentOffset({0, 90});
    ViewRenderer r;
    r.update({scroll.get()});
    ASSERT_EQ(count(r, DrawOp::Kind::Clip), 1);
    // The scroll view's own coordinates start at its offset: the clip is its bounds there,
    // and the transform into them moves content up by the offset.
    for (const auto& op : r.ops()) {
        if (op.kind == DrawOp::Kind::Clip) {
            EXPECT_EQ(op.rect, (Rect{0, 90, 100, 50}));
        }
    }
    EXPECT_EQ(r.ops()[1].transform.ty, -90);
}

TEST(ViewRendererOps, SurfaceViewAndWhatLiesBehindItAreNotDrawn) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    root->setBackgroundColor(Color::rgba(0.1, 0, 0));
    auto below = make<View>(Rect{0, 0, 10, 10});
    below->setBackgroundColor(Color::rgba(0.2, 0, 0));
    auto surface = make<View>(Rect{0, 0, 100, 100});
    surface->setBackgroundColor(Color::rgba(0.3, 0, 0));
    auto above = make<View>(Rect{0, 0, 10, 10});
    above->setBackgroundColor(Color::rgba(0.4, 0, 0));
    root->addSubview(below);
    root->addSubview(surface);
    ViewRenderer r;
    r.setSurfaceView(surface);
    r.update({root.get()});
    EXPECT_TRUE(r.empty());
    root->addSubview(above);
    EXPECT_TRUE(r.update({root.get()}));
    EXPECT_EQ(count(r, DrawOp::Kind::Fill), 1);
    EXPECT_NE(fillOf(r, 0.4), nullptr);
}

// The picture goes over the surface's own picture, so it is recorded in the surface's
// coordinates: a view over a game view inset in its window (the safe area beside a cutout)
// or moved up with its container (for the keyboard) covers the part of the game it lies
// over, and an empty picture stays empty.
TEST(ViewRendererOps, PictureIsRecordedWhereItLiesOverTheSurface) {
    struct Case {
        const char* name;
        Rect container;
        bool shown;
        std::vector<Rect> covered;
    } cases[] = {
        {"game view at the window's origin", {0, 0, 300, 200}, true, {{100, 10, 20, 20}}},
        {"inset beside the cutout", {44, 0, 256, 200}, true, {{56, 10, 20, 20}}},
        {"inset under the cutout", {0, 44, 300, 156}, true, {{100, -34, 20, 20}}},
        {"moved up for the keyboard", {44, -100, 256, 200}, true, {{56, 110, 20, 20}}},
        {"inset, nothing in front", {44, 0, 256, 200}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = make<View>(Rect{0, 0, 300, 200});
        window->setBackgroundColor(Color::rgba(0.1, 0, 0));
        auto container = make<View>(c.container);
        auto surface = make<View>(Rect{0, 0, c.container.size.width, c.container.size.height});
        container->addSubview(surface);
        window->addSubview(container);
        auto front = make<View>(Rect{100, 10, 20, 20});
        front->setBackgroundColor(Color::rgba(0.4, 0, 0));
        front->setHidden(!c.shown);
        window->addSubview(front);
        ViewRenderer r;
        r.setSurfaceView(surface);
        r.update({window.get()});
        EXPECT_EQ(r.empty(), !c.shown);
        EXPECT_EQ(r.covered(), c.covered);
        // Without a surface the same tree is recorded in the window's points.
        ViewRenderer plain;
        plain.update({window.get()});
        EXPECT_EQ(plain.covered(), (std::vector<Rect>{{0, 0, 300, 200}}));
    }
}

// What a picture covers: each painted shape's bounds in the roots' points, strokes out by
// half their width, within clips, through transforms; overlapping parts merged, and many
// parts merged down to the limit.
TEST(ViewRendererOps, CoveredRectanglesFollowShapesClipsAndTransforms) {
    auto fill = [](Rect r) {
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.rect = r;
        return op;
    };
    auto op = [](DrawOp::Kind kind) {
        DrawOp o;
        o.kind = kind;
        return o;
    };
    DrawOp stroke = fill({10, 10, 20, 20});
    stroke.kind = DrawOp::Kind::Stroke;
    stroke.width = 4;
    DrawOp clip = fill({0, 0, 15, 100});
    clip.kind = DrawOp::Kind::Clip;
    DrawOp shift = op(DrawOp::Kind::Concat);
    shift.transform = AffineTransform::translation(100, 50);
    struct Case {
        std::string name;
        std::vector<DrawOp> ops;
        std::vector<Rect> covered;
    } cases[] = {
        {"one fill", {fill({5, 6, 7, 8})}, {{5, 6, 7, 8}}},
        {"a stroke's width", {stroke}, {{8, 8, 24, 24}}},
        {"clipped, then the clip restored",
         {op(DrawOp::Kind::Save), clip, fill({10, 10, 20, 20}), op(DrawOp::Kind::Restore), fill({200, 0, 1, 1})},
         {{10, 10, 5, 20}, {200, 0, 1, 1}}},
        {"translated", {op(DrawOp::Kind::Save), shift, fill({0, 0, 10, 10}), op(DrawOp::Kind::Restore)},
         {{100, 50, 10, 10}}},
        {"overlapping merged", {fill({0, 0, 10, 10}), fill({5, 5, 10, 10})}, {{0, 0, 15, 15}}},
        {"outside its clip", {op(DrawOp::Kind::Save), clip, fill({50, 0, 10, 10}), op(DrawOp::Kind::Restore)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(coveredRects(c.ops), c.covered) << c.name;

    // A hundred apart go down to the limit, still covering every one of them.
    std::vector<DrawOp> many;
    for (int i = 0; i < 100; ++i) many.push_back(fill({i * 20.0, (i % 7) * 30.0, 5, 5}));
    std::vector<Rect> merged = coveredRects(many, 8);
    EXPECT_LE(merged.size(), 8u);
    for (const DrawOp& f : many) {
        bool inside = false;
        for (const Rect& r : merged) inside |= r.contains(f.rect);
        EXPECT_TRUE(inside) << f.rect.x() << "," << f.rect.y();
    }
}

TEST(ViewRendererOps, TextImagesAreMadeOnceWhileTheLabelIsUnchanged) {
    auto label = make<Label>(Rect{0, 0, 120, 30});
    label->setText("你好 Nimbo");
    ViewRenderer r(2);
    EXPECT_TRUE(r.update({label.get()}));
    ASSERT_EQ(count(r, DrawOp::Kind::Image), 1);
    auto image = r.ops()[2].image;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 240);
    EXPECT_EQ(image->pixelHeight(), 60);
    EXPECT_FALSE(r.update({label.get()}));
    EXPECT_EQ(r.textImagesMade(), 1u);
    label->setTextColor(Color::rgba(1, 0, 0));
    EXPECT_TRUE(r.update({label.get()}));
    EXPECT_EQ(r.textImagesMade(), 2u);
}

class ViewRendererAnimation : public testsupport::ManualTimeTest {};

TEST_F(ViewRendererAnimation, AnimationsDrawPresentationValuesUntilTheyEnd) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    auto v = make<View>(Rect{0, 0, 10, 10});
    v->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(v);
    ViewRenderer r;
    r.update({root.get()});
    View::animate(1.0, [&] { v->setAlpha(0); });
    // The model value is already 0, the picture still shows the view at the start.
    EXPECT_FALSE(r.update({root.get()}));
    ASSERT_NE(fillOf(r, 1), nullptr);
    advance(0.5);
    EXPECT_TRUE(r.update({root.get()}));
    ASSERT_NE(fillOf(r, 1), nullptr);
    EXPECT_GT(fillOf(r, 1)->color.alpha, 0.05);
    EXPECT_LT(fillOf(r, 1)->color.alpha, 0.95);
    advance(0.6);
    EXPECT_TRUE(r.update({root.get()}));
    EXPECT_TRUE(r.empty());
}

}  // namespace

namespace {

// The text image of a one-character label.
std::shared_ptr<const Image> glyphImage(const std::string& text) {
    auto label = make<Label>(Rect{0, 0, 40, 40});
    label->setFont(Font::systemFont(30));
    label->setText(text);
    ViewRenderer r(1);
    r.update({label.get()});
    for (const auto& op : r.ops())
        if (op.kind == DrawOp::Kind::Image) return op.image;
    return nullptr;
}

int inkedPixels(const Image& image) {
    int n = 0;
    for (std::size_t i = 3; i < image.pixels().size(); i += 4) n += image.pixels()[i] > 128;
    return n;
}

TEST(ViewRendererText, ChineseTextDrawsItsGlyphsNotMissingGlyphBoxes) {
    // Two characters drawn as the missing-glyph box would give the same picture, and the
    // box of a character no font has is the reference for that picture.
    auto ni = glyphImage("你"), hao = glyphImage("好"), missing = glyphImage("\xF3\xB0\x80\x80");  // U+F0000
    ASSERT_TRUE(ni && hao && missing);
    EXPECT_GT(inkedPixels(*ni), 40);
    EXPECT_GT(inkedPixels(*hao), 40);
    EXPECT_NE(ni->pixels(), hao->pixels());
    EXPECT_NE(ni->pixels(), missing->pixels());
    EXPECT_NE(hao->pixels(), missing->pixels());
}

}  // namespace

namespace {

std::shared_ptr<const Image> firstImage(const ViewRenderer& r) {
    for (const auto& op : r.ops())
        if (op.kind == DrawOp::Kind::Image) return op.image;
    return nullptr;
}

// Pixels (alpha over half) whose colour is mostly the given channel (0 red, 1 green, 2 blue).
int pixelsOf(const Image& image, int channel) {
    int n = 0;
    const auto& p = image.pixels();
    for (std::size_t i = 0; i < p.size(); i += 4) {
        if (p[i + 3] < 128) continue;
        int c = p[i + channel], o1 = p[i + (channel + 1) % 3], o2 = p[i + (channel + 2) % 3];
        n += c > 200 && o1 < 60 && o2 < 60;
    }
    return n;
}

std::shared_ptr<const Image> attributedImage(const AttributedString& s) {
    auto label = make<Label>(Rect{0, 0, 80, 40});
    label->setFont(Font::boldSystemFont(28));
    label->setAttributedText(s);
    ViewRenderer r(1);
    r.update({label.get()});
    return firstImage(r);
}

TEST(ViewRendererText, AttributedRunsDrawInTheirColoursStrokeAndShadow) {
    TextAttributes red, blue;
    red.foregroundColor = Color::rgba(1, 0, 0);
    blue.foregroundColor = Color::rgba(0, 0, 1);
    AttributedString two("AB", red);
    two.addAttributes(1, 1, blue);
    auto image = attributedImage(two);
    ASSERT_TRUE(image);
    EXPECT_GT(pixelsOf(*image, 0), 20);
    EXPECT_GT(pixelsOf(*image, 2), 20);

    AttributedString filled("H", red);
    TextAttributes outline = red;
    outline.strokeWidth = 3;  // stroke only, 3% of the size
    TextAttributes shadowed = red;
    shadowed.shadow = Shadow{Color::rgba(0, 1, 0), {3, 3}, 0};
    int fill = inkedPixels(*attributedImage(filled));
    int stroke = inkedPixels(*attributedImage(AttributedString("H", outline)));
    auto withShadow = attributedImage(AttributedString("H", shadowed));
    EXPECT_GT(stroke, 10);
    EXPECT_LT(stroke, fill);
    EXPECT_GT(pixelsOf(*withShadow, 1), 10);  // the shadow shows beside the glyph
    EXPECT_GT(pixelsOf(*withShadow, 0), 10);
}

TEST(ViewRendererText, AttachmentsDrawTheirPictureAtTheirBoundsAndPushTheTextOn) {
    // A green 12 x 12 picture standing on the baseline, then red text.
    TextAttributes red;
    red.foregroundColor = Color::rgba(1, 0, 0);
    auto green = Image::withColor(Color::rgba(0, 1, 0), {12, 12});
    AttributedString text = AttributedString::withAttachment({green, {0, 0, 12, 12}});
    text.append(AttributedString("H", red));
    auto image = attributedImage(text);
    ASSERT_TRUE(image);
    // All of the picture is drawn (on whole pixels it may reach one more row and column).
    EXPECT_GE(pixelsOf(*image, 1), 144);
    EXPECT_LE(pixelsOf(*image, 1), 169);
    int leftmostRed = image->pixelWidth(), rightmostGreen = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Color c = image->pixelAt(x, y);
            if (c.alpha < 0.5) continue;
            if (c.green > 0.8 && c.red < 0.2) rightmostGreen = std::max(rightmostGreen, x);
            if (c.red > 0.8 && c.green < 0.2) leftmostRed = std::min(leftmostRed, x);
        }
    EXPECT_LT(rightmostGreen, leftmostRed);
    // Alone it is all that is drawn: no missing-glyph box beside it.
    auto alone = attributedImage(AttributedString::withAttachment({green, {0, 0, 12, 12}}));
    ASSERT_TRUE(alone);
    EXPECT_GE(pixelsOf(*alone, 1), 144);
    EXPECT_EQ(inkedPixels(*alone), pixelsOf(*alone, 1));
}

// The first row of the picture holding a pixel mostly of the channel, or -1.
int firstRowOf(const Image& image, int channel) {
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const Color c = image.pixelAt(x, y);
            const double v[3] = {c.red, c.green, c.blue};
            if (c.alpha > 0.5 && v[channel] > 0.8 && v[(channel + 1) % 3] < 0.2 && v[(channel + 2) % 3] < 0.2)
                return y;
        }
    return -1;
}

// A long comment in Chinese, which a Latin system font draws from a taller fallback face:
// its label, sized by its measure, is as high as its lines are drawn, and it shows its first
// line at its top (centred in a box its lines overflowed, the first lines fell off the top).
// A box too low for the text shows it from its first line too.
TEST(ViewRendererText, ALongLabelIsMeasuredAsDrawnAndShowsItsFirstLineAtTheTop) {
    TextAttributes red, blue;
    red.foregroundColor = Color::rgba(1, 0, 0);
    blue.foregroundColor = Color::rgba(0, 0, 1);
    std::string rest;
    while (rest.size() < 15000 * 3) rest += "画面精致，玩法丰富，福利多多。";
    const double scale = 2;
    for (const char* first : {"第一行\n", "First line\n"}) {
        SCOPED_TRACE(first);
        AttributedString text(first, red);
        text.append(AttributedString(rest, blue));
        auto label = make<Label>(Rect{0, 0, 351, 10});
        label->setFont(Font::systemFont(13));
        label->setNumberOfLines(0);
        label->setAttributedText(text);
        const Size fits = label->sizeThatFits({351, 0});
        label->setFrame({0, 0, 351, fits.height});
        std::string shown;
        for (const std::string& line : label->displayedLines()) shown += (shown.empty() ? "" : "\n") + line;
        const double drawn =
            text::layoutText(platformFont(label->font()), shown, 0, text::LineBreakMode::NoWrap).height;
        EXPECT_GE(fits.height, drawn);
        EXPECT_LT(fits.height, drawn + 1);
        for (const double height : {fits.height, fits.height / 3}) {
            label->setFrame({0, 0, 351, height});
            ViewRenderer r(scale);
            r.update({label.get()});
            auto image = firstImage(r);
            ASSERT_TRUE(image);
            const int firstRed = firstRowOf(*image, 0);
            EXPECT_GE(firstRed, 0) << "the first line shows";
            EXPECT_LT(firstRed, 15 * scale) << "at the top";
            EXPECT_GT(firstRowOf(*image, 2), firstRed);
        }
    }
}

// A label taller than the largest picture (8,600 points of comment at scale 3, where a
// picture holds 2,730): wherever its page is scrolled, the part that shows is drawn.
TEST(ViewRendererText, ALabelTallerThanTheLargestPictureDrawsThePartThatShows) {
    std::string text;
    while (text.size() < 15000 * 3) text += "画面精致，玩法丰富，福利多多。";
    auto root = make<View>(Rect{0, 0, 375, 1600});
    auto page = make<ScrollView>(Rect{0, 0, 375, 700});
    root->addSubview(page);
    auto label = make<Label>(Rect{12, 0, 351, 10});
    label->setFont(Font::systemFont(13));
    label->setNumberOfLines(0);
    label->setText(text);
    const double height = label->sizeThatFits({351, 0}).height;
    label->setFrame({12, 0, 351, height});
    page->addSubview(label);
    page->setContentSize({375, height});
    const double scale = 3;
    ViewRenderer r(scale);
    struct Case {
        double view, at;
    };
    // The page's view, and where it is scrolled to; the last, a view taller than half the
    // largest picture.
    for (const Case c : {Case{700, 0}, Case{700, 3000}, Case{700, height - 700}, Case{1600, 2000}}) {
        SCOPED_TRACE(c.at);
        page->setFrame({0, 0, 375, c.view});
        page->setContentOffset({0, c.at});
        r.update({root.get()});
        const DrawOp* drawn = nullptr;
        for (const auto& op : r.ops())
            if (op.kind == DrawOp::Kind::Image) drawn = &op;
        ASSERT_TRUE(drawn);
        EXPECT_LE(drawn->rect.minY(), c.at);
        EXPECT_GE(drawn->rect.maxY(), c.at + c.view);
        // The rows that show hold text: most of them are inked (the gaps between lines are not).
        const Image& picture = *drawn->image;
        const int first = static_cast<int>((c.at - drawn->rect.minY()) * scale);
        int inked = 0;
        for (int y = first; y < first + c.view * scale; ++y)
            for (int x = 0; x < picture.pixelWidth(); ++x)
                if (picture.pixelAt(x, y).alpha > 0.5) {
                    ++inked;
                    break;
                }
        EXPECT_GT(inked, c.view * scale / 2);
    }
}

// A tab in a server's text shows as a space, as the web's canvas draws it, in the label's
// picture and in its measure: not as the missing-glyph box of a control character.
TEST(ViewRendererText, ATabInALabelIsASpace) {
    auto picture = [](const std::string& text, bool attributed) {
        auto label = make<Label>(Rect{0, 0, 200, 24});
        label->setFont(Font::systemFont(15));
        if (attributed) label->setAttributedText(AttributedString(text));
        else label->setText(text);
        ViewRenderer r(2);
        r.update({label.get()});
        auto image = firstImage(r);
        return std::make_pair(label->intrinsicContentSize(), image ? image->pixels() : std::vector<std::uint8_t>{});
    };
    for (const bool attributed : {false, true}) {
        const auto tab = picture("账单2993\t空白", attributed), space = picture("账单2993 空白", attributed);
        EXPECT_EQ(tab.first, space.first) << attributed;
        EXPECT_FALSE(space.second.empty());
        EXPECT_TRUE(tab.second == space.second) << attributed;
    }
    // A text view draws it as a space too, and its caret after it stands where it would
    // after a space.
    auto textView = [](const std::string& text) {
        auto tv = make<TextView>(Rect{0, 0, 200, 60});
        tv->setText(text);
        ViewRenderer r(2);
        r.update({tv.get()});
        auto image = firstImage(r);
        return std::make_pair(tv->caretRectForPosition(7), image ? image->pixels() : std::vector<std::uint8_t>{});
    };
    const auto tab = textView("账单2993\t空白"), space = textView("账单2993 空白");
    EXPECT_EQ(tab.first, space.first);
    EXPECT_FALSE(space.second.empty());
    EXPECT_TRUE(tab.second == space.second);
}

TEST(ViewRendererText, LabelsThatAdjustShrinkTheirTextToTheWidth) {
    auto label = make<Label>(Rect{0, 0, 60, 30});
    label->setFont(Font::systemFont(20));
    label->setText("a rather long title");
    ViewRenderer r(1);
    r.update({label.get()});
    auto truncated = firstImage(r);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.1);
    r.update({label.get()});
    auto shrunk = firstImage(r);
    ASSERT_TRUE(truncated && shrunk);
    // Shrunk, the whole text is in the width: ink reaches the right end, and the glyphs
    // are smaller (fewer inked pixels than the truncated large text).
    auto rightmostInk = [](const Image& image) {
        int right = -1;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if (image.pixelAt(x, y).alpha > 0.5) right = std::max(right, x);
        return right;
    };
    EXPECT_GE(rightmostInk(*shrunk), 54);
    EXPECT_LT(inkedPixels(*shrunk), inkedPixels(*truncated));
}

TEST(ViewRendererText, ButtonsDrawTheTitleAndBackgroundOfTheirState) {
    auto button = make<Button>(Rect{0, 0, 100, 40});
    button->setTitle("确定");
    button->setTitleColor(Color::rgba(0, 0, 1));
    button->setTitleColor(Color::rgba(1, 0, 0), ControlStateHighlighted);
    button->setBackgroundImage(Image::withColor(Color::rgba(0, 1, 0), {4, 4}), ControlStateHighlighted);
    button->layoutIfNeeded();
    ViewRenderer r(1);
    r.update({button.get()});
    ASSERT_EQ(count(r, DrawOp::Kind::Image), 1);  // the title only
    EXPECT_GT(pixelsOf(*firstImage(r), 2), 5);
    button->setHighlighted(true);
    button->layoutIfNeeded();
    EXPECT_TRUE(r.update({button.get()}));
    ASSERT_EQ(count(r, DrawOp::Kind::Image), 2);  // background image, then the title over it
    std::vector<std::shared_ptr<const Image>> images;
    for (const auto& op : r.ops())
        if (op.kind == DrawOp::Kind::Image) images.push_back(op.image);
    EXPECT_EQ(images[0]->pixelAt(0, 0), Color::rgba(0, 1, 0));
    EXPECT_GT(pixelsOf(*images[1], 0), 5);
    EXPECT_EQ(pixelsOf(*images[1], 2), 0);
}

class ViewRendererEditing : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        Application::reset();
        window = make<Window>(Rect{0, 0, 200, 200});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        View::forgetFirstResponder();
        window.reset();
        Application::reset();
        ManualTimeTest::TearDown();
    }
    std::shared_ptr<Window> window;
};

TEST_F(ViewRendererEditing, TextFieldShowsPlaceholderThenTextAndACaretWhileEditing) {
    auto field = make<TextField>(Rect{10, 10, 150, 30});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入账号");
    window->addSubview(field);
    ViewRenderer r(1);
    r.update({window.get()});
    auto placeholder = firstImage(r);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(count(r, DrawOp::Kind::Stroke), 1);  // the rounded border
    const int fillsBefore = count(r, DrawOp::Kind::Fill);

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(r.update({window.get()}));
    EXPECT_EQ(count(r, DrawOp::Kind::Fill), fillsBefore + 1);  // the caret
    const DrawOp* caret = fillOf(r, 0);
    ASSERT_NE(caret, nullptr);
    EXPECT_NEAR(caret->rect.origin.x, 7, 0.01);  // at the start while only the placeholder shows

    field->setText("abc");
    r.update({window.get()});
    auto typed = firstImage(r);
    ASSERT_TRUE(typed);
    EXPECT_NE(typed->pixels(), placeholder->pixels());
    caret = fillOf(r, 0);
    ASSERT_NE(caret, nullptr);
    EXPECT_GT(caret->rect.origin.x, 12);  // after the text

    field->resignFirstResponder();
    r.update({window.get()});
    EXPECT_EQ(count(r, DrawOp::Kind::Fill), fillsBefore);
}

// Whatever the alignment, the caret stands right after the last glyph drawn.
TEST_F(ViewRendererEditing, CaretStandsAfterTheTextWhateverItsAlignment) {
    for (TextAlignment alignment : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        auto field = make<TextField>(Rect{10, 10, 150, 30});
        field->setTextAlignment(alignment);
        field->setText("abc");
        window->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        ViewRenderer r(1);
        r.update({window.get()});
        const DrawOp* caret = fillOf(r, 0);
        const DrawOp* text = nullptr;
        for (const auto& op : r.ops())
            if (op.kind == DrawOp::Kind::Image) text = &op;
        ASSERT_TRUE(caret && text && text->image);
        int inkRight = -1;
        for (int x = 0; x < text->image->pixelWidth(); ++x)
            for (int y = 0; y < text->image->pixelHeight(); ++y)
                if (text->image->pixelAt(x, y).alpha > 0.5) inkRight = x + 1;
        ASSERT_GT(inkRight, 0);
        EXPECT_NEAR(caret->rect.origin.x, text->rect.origin.x + inkRight, 2.5) << static_cast<int>(alignment);
        field->resignFirstResponder();
        field->removeFromSuperview();
    }
}

TEST_F(ViewRendererEditing, TextViewWrapsFromTheTopAndMaskedCornersClip) {
    auto tv = make<TextView>(Rect{0, 0, 120, 100});
    tv->setText("a long line of text that wraps over several lines");
    tv->layer().setMask(CornerMask{Rect{0, 0, 120, 100}, CornerTopLeft | CornerTopRight, 10});
    window->addSubview(tv);
    ViewRenderer r(1);
    r.update({window.get()});
    auto image = firstImage(r);
    ASSERT_TRUE(image);
    // Ink in the top rows (the text starts at the top) and several lines of it.
    int topInk = 0, bands = 0;
    bool previous = false;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        bool any = false;
        for (int x = 0; x < image->pixelWidth(); ++x) any |= image->pixelAt(x, y).alpha > 0.5;
        bands += any && !previous;
        previous = any;
        if (any && y < 20) ++topInk;
    }
    EXPECT_GT(topInk, 3);
    EXPECT_GE(bands, 3);  // wrapped into lines
    bool maskClip = false;
    for (const auto& op : r.ops())
        maskClip |= op.kind == DrawOp::Kind::Clip && op.corners == unsigned(CornerTopLeft | CornerTopRight) && op.radius == 10;
    EXPECT_TRUE(maskClip);
}

TEST_F(ViewRendererEditing, TextViewLinksDrawInTheLinkColour) {
    auto tv = make<TextView>(Rect{0, 0, 200, 60});
    tv->setEditable(false);
    TextAttributes grey, link;
    grey.foregroundColor = Color::rgba(0.5, 0.5, 0.5);
    link.link = "privacy://";
    AttributedString s("read POLICY", grey);
    s.addAttributes(5, 6, link);
    tv->setAttributedText(s);
    tv->setLinkColor(Color::rgba(0, 0, 1));
    window->addSubview(tv);
    ViewRenderer r(1);
    r.update({window.get()});
    auto image = firstImage(r);
    ASSERT_TRUE(image);
    int blue = 0, greyInk = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Color c = image->pixelAt(x, y);
            if (c.alpha < 0.5) continue;
            if (c.blue > 0.8 && c.red < 0.2) ++blue;
            else if (std::abs(c.red - c.blue) < 0.1) ++greyInk;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(greyInk, 10);
}

}  // namespace
