/*
 * Checks the basic controls against the fixed text measurer and the fixture's clock. It covers how
 * a label sizes, wraps, shrinks and cuts its text, and how a button picks a value for each state
 * and lays out its image and title. It also covers how images load by name and through the
 * web-image hook, and how image animations and the countdown button run as time moves on. Timed
 * behaviour is driven by advance, so nothing waits in real time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/CountdownButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <stb_image_write.h>

using namespace ui;

namespace {

class ControlsTest : public uitest::UiTest {};

// The built-in measurer: ASCII characters are half the point size wide, others the full
// size; lines are 1.2 times the size high.
TEST_F(ControlsTest, LabelSizesWrapsAndTruncates) {
    auto l = make<Label>();
    l->setFont(Font::systemFont(10));
    l->setText("hello world");  // 11 characters of 5 points
    // At size 10 each of the 11 ASCII characters is 5 points wide, so one line is 55 by 12 (1.2 ×
    // 10).
    EXPECT_EQ(l->sizeThatFits({0, 0}), (Size{55, 12}));
    l->setNumberOfLines(0);
    // With no line limit and 30 points of room, the 55-point text breaks at the space into two
    // 25-point words on two 12-point lines.
    EXPECT_EQ(l->sizeThatFits({30, 0}), (Size{25, 24}));  // "hello" / "world"
    l->setText("中文");
    // Two non-ASCII characters at the full size give 2 × 10 = 20.
    EXPECT_EQ(l->sizeThatFits({0, 0}), (Size{20, 12}));

    l->setNumberOfLines(1);
    l->setText("hello world");
    l->setFrame({0, 0, 30, 12});
    // One line of 30 points cannot hold 55, so the text is cut and the shown part ends in the
    // truncation mark.
    EXPECT_EQ(l->displayedLines(), std::vector<std::string>{"hell\xE2\x80\xA6"});
    EXPECT_TRUE(l->isTruncated());
    l->setNumberOfLines(2);
    l->setFrame({0, 0, 30, 24});
    EXPECT_EQ(l->displayedLines(), (std::vector<std::string>{"hello", "world"}));
    EXPECT_FALSE(l->isTruncated());
    l->setText("one two three");
    // "one" and "two" each fit in 30 points, but "three" would need a third line, so the second
    // line carries the mark.
    EXPECT_EQ(l->displayedLines(), (std::vector<std::string>{"one", "two\xE2\x80\xA6"}));
}

TEST_F(ControlsTest, AOneLineLabelThatFitsItsWidthShrinksItsFontBeforeItIsCut) {
    struct Case {
        const char* text;
        bool adjusts;
        double minimumScale;
        bool cut;
    } cases[] = {
        {"hello world", true, 0.5, false},  // 55 points at 10 fit 40 at 7.3
        {"hello world", true, 0.8, true},   // 44 points at the smallest size: still cut
        {"hello world", false, 0.5, true},
        {"中文", true, 0.5, false},          // fits at its own size
    };
    // Each case uses a fresh 40-point label at size 10. The 55-point text needs a scale of 40/55,
    // about 0.73, so a minimum of 0.8 still leaves it too wide.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.adjusts ? " shrinking to " + std::to_string(c.minimumScale) : ""));
        auto l = make<Label>(Rect{0, 0, 40, 12});
        l->setFont(Font::systemFont(10));
        l->setAdjustsFontSizeToFitWidth(c.adjusts);
        l->setMinimumScaleFactor(c.minimumScale);
        l->setText(c.text);
        EXPECT_EQ(l->isTruncated(), c.cut);
        if (!c.cut) EXPECT_EQ(l->displayedLines(), std::vector<std::string>{c.text});
        if (c.cut) EXPECT_NE(l->displayedLines().front().find("\xE2\x80\xA6"), std::string::npos);
    }
}

TEST_F(ControlsTest, PlatformTextMeasuringWrapsRealFaces) {
    // Sizes here come from real fonts, so the checks are bounds and rounding, not exact numbers.
    TextMeasurer::install(nullptr);
    auto l = make<Label>();
    l->setFont(Font::systemFont(16));
    l->setText("hello world");
    Size one = l->sizeThatFits({0, 0});
    EXPECT_GT(one.width, 40);
    EXPECT_GT(one.height, 14);
    EXPECT_EQ(one.width, std::ceil(one.width));  // rounded up to whole points
    l->setNumberOfLines(0);
    // Seventy percent of the single-line width forces at least one break. The height check allows
    // one point of rounding for two lines.
    Size wrapped = l->sizeThatFits({one.width * 0.7, 0});
    EXPECT_LT(wrapped.width, one.width);
    EXPECT_GE(wrapped.height, one.height * 2 - 1);
    l->setText("中文");
    EXPECT_GT(l->sizeThatFits({0, 0}).width, 16);  // a CJK face stands behind the system font
}

TEST_F(ControlsTest, AttributedTextReplacesAndIsReplacedByPlainText) {
    auto l = make<Label>();
    TextAttributes big;
    big.font = Font::boldSystemFont(20);
    // Two CJK characters at the bold size 20 and a space at half that measure 20 + 10 + 20 = 50
    // wide and 1.2 × 20 = 24 high.
    AttributedString s("确 定", big);
    // Only character 0 gets the colour; the empty font keeps the bold font, as the measured size
    // shows.
    s.addAttributes(0, 1, TextAttributes{std::nullopt, Color::rgb255(143, 62, 13)});
    l->setAttributedText(s);
    EXPECT_EQ(l->text(), "确 定");
    // The length counts characters, not the bytes of the UTF-8 text.
    EXPECT_EQ(l->attributedText()->length(), 3u);
    EXPECT_EQ(l->attributedText()->attributesAt(0).foregroundColor, Color::rgb255(143, 62, 13));
    EXPECT_EQ(l->sizeThatFits({0, 0}), (Size{50, 24}));  // measured in the attributed font
    l->setText("plain");
    EXPECT_FALSE(l->attributedText().has_value());
}

TEST_F(ControlsTest, ButtonStateValuesFallBackToNormal) {
    auto b = Button::create();
    auto red = Image::withColor(Color::rgb255(255, 0, 0));
    auto blue = Image::withColor(Color::rgb255(0, 0, 255));
    b->setTitle("normal");
    b->setTitle("selected", ControlStateSelected);
    b->setTitleColor(Color::black());
    b->setBackgroundImage(red);
    b->setBackgroundImage(blue, ControlStateHighlighted);
    EXPECT_EQ(b->currentTitle(), "normal");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "selected");
    EXPECT_EQ(b->titleLabel()->text(), "selected");
    b->setHighlighted(true);  // highlighted and selected: no own value, the selected one
    EXPECT_EQ(b->currentTitle(), "selected");
    // No background is set for selected, so it falls back to normal's red even though highlighted
    // has blue.
    EXPECT_EQ(b->currentBackgroundImage(), red);
    b->setSelected(false);
    EXPECT_EQ(b->currentBackgroundImage(), blue);
    b->setEnabled(false);  // disabling ends the highlight
    EXPECT_EQ(b->state(), ControlStateDisabled);
    EXPECT_EQ(b->currentTitle(), "normal");
    // Disabled has no colour of its own and reads normal's black.
    EXPECT_EQ(b->titleColorForState(ControlStateDisabled), Color::black());
}

TEST_F(ControlsTest, ButtonLaysOutImageAndTitleWithInsets) {
    auto b = Button::create();
    b->setFrame({0, 0, 200, 60});
    b->setImage(Image::withColor(Color::black(), {20, 20}));
    b->setTitle("abcd");  // system font 15: 30 x 18
    b->layoutIfNeeded();
    // Image 20 plus title 30 make 50 points, centred in 200 at x 75. The image sits at (60 − 20)/2
    // = 20 and the 18-high title at 21.
    EXPECT_EQ(b->imageView()->frame(), (Rect{75, 20, 20, 20}));
    EXPECT_EQ(b->titleLabel()->frame(), (Rect{95, 21, 30, 18}));
    b->setTitleEdgeInsets({0, 10, 0, 0});
    b->setContentEdgeInsets({0, 0, 20, 0});
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView()->frame(), (Rect{75, 10, 20, 20}));
    // The title moves right by 5, half its 10-point left inset. The 20-point bottom content inset
    // leaves 40 points, so the image sits at 10 and the title at 11.
    EXPECT_EQ(b->titleLabel()->frame(), (Rect{100, 11, 30, 18}));
    // The width is the 50-point content and the height is 20 of image plus the 20-point bottom
    // inset. The title inset adds nothing.
    EXPECT_EQ(b->sizeThatFits({0, 0}), (Size{50, 40}));
}

TEST_F(ControlsTest, ImagesByNameFromSearchPathsAndTheWebImageSlot) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(NIMBO_BINARY_DIR) / "ui-test-images";
    fs::create_directories(dir / "gifts");
    unsigned char px[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        px[i * 4] = 255;
        px[i * 4 + 1] = 0;
        px[i * 4 + 2] = 0;
        px[i * 4 + 3] = 255;
    }
    stbi_write_png((dir / "gifts/close@2x.png").string().c_str(), 4, 4, 4, px, 16);
    Image::clearSearchPaths();
    Image::addSearchPath(dir.string());
    // The @2x file is found without naming its scale, and its 4 pixels become 2 points.
    auto img = Image::named("gifts/close");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), (Size{2, 2}));
    EXPECT_EQ(img->pixelAt(1, 1), Color::rgb255(255, 0, 0));
    EXPECT_EQ(Image::named("gifts/close"), img);  // cached
    EXPECT_EQ(Image::named("missing"), nullptr);
    Image::clearSearchPaths();

    auto iv = make<ImageView>();
    iv->setImageWithURL("http://x/a.png", img);  // no loader: the placeholder shows
    EXPECT_EQ(iv->image(), img);
    std::string requested;
    // The loader sets a white 8 × 8 image at once, so the fitting size shows that it ran.
    ImageView::setWebImageLoader([&](const std::shared_ptr<ImageView>& view, const std::string& url, const ImagePtr&) {
        requested = url;
        view->setImage(Image::withColor(Color::whiteColor(), {8, 8}));
    });
    iv->setImageWithURL("http://x/b.png");
    EXPECT_EQ(requested, "http://x/b.png");
    EXPECT_EQ(iv->imageURL(), "http://x/b.png");
    EXPECT_EQ(iv->sizeThatFits({}), (Size{8, 8}));
    ImageView::setWebImageLoader(nullptr);
}

TEST_F(ControlsTest, ImageViewAnimatesFramesOnTheClock) {
    auto iv = make<ImageView>();
    auto a = Image::withColor(Color::black()), b = Image::withColor(Color::whiteColor());
    iv->setImage(a);
    iv->setAnimationImages({a, b});
    // Two frames over one second give 0.5 seconds each. At 0.6 the second frame shows, at 1.2 the
    // first frame of the second pass, and by 2.2 both passes are over.
    iv->setAnimationDuration(1.0);
    iv->setAnimationRepeatCount(2);
    iv->startAnimating();
    advance(0.6);
    EXPECT_EQ(iv->displayedImage(), b);
    advance(0.6);
    EXPECT_EQ(iv->displayedImage(), a);
    advance(1.0);
    EXPECT_FALSE(iv->isAnimating());
    EXPECT_EQ(iv->displayedImage(), a);
}

TEST_F(ControlsTest, CountdownButtonCountsDownAndComesBack) {
    auto b = make<CountdownButton>();
    b->setTitle("获取验证码");
    b->setCountdownFormat("剩余%d秒");
    b->setFinishedTitle("重新获取");
    // Started without a count, the button shows 30 seconds and stays disabled until the count
    // ends.
    b->startCountdown();
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->currentTitle(), "剩余30秒");
    advance(1);
    EXPECT_EQ(b->currentTitle(), "剩余29秒");
    advance(28);
    EXPECT_EQ(b->currentTitle(), "剩余1秒");
    advance(1);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(b->currentTitle(), "重新获取");
    EXPECT_FALSE(b->isCounting());
    // A countdown of a button that goes away stops with it.
    b->startCountdown(5);
    // The clock then runs past the 5 seconds with the button gone; the test only needs this to run
    // through.
    b.reset();
    advance(10);
}

}  // namespace
