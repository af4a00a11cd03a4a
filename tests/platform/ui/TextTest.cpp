// Labels and fonts: styled text measured and drawn run by run, weights and italics, the
// three places an ellipsis can go, and long or cut texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "UiTest.h"
#include "platform/foundation/Utf16.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlatformFont.h"
#include "platform/ui/render/Snapshot.h"

using namespace ui;

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

class TextTest : public uitest::UiTest {};

// The platform's text layout instead of the fixed-width model.
class RealTextTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        TextMeasurer::install(nullptr);
    }
};

double realWidth(const std::string& s, const Font& f) {
    return text::measureText(platformFont(f), s, 0, text::LineBreakMode::NoWrap).width;
}

// A price: the currency sign alone in a large font, the digits in the label's font.
TEST_F(RealTextTest, APartialRangeFontMeasuresEachRunInItsOwnFont) {
    auto label = make<Label>();
    label->setFont(Font::systemFont(12));
    TextAttributes sign;
    sign.font = Font::boldSystemFont(24);
    AttributedString price("¥128");
    price.addAttributes(0, 1, sign);
    label->setAttributedText(price);
    double expected = std::ceil(realWidth("¥", Font::boldSystemFont(24)) + realWidth("128", Font::systemFont(12)));
    EXPECT_NEAR(label->sizeThatFits({0, 0}).width, expected, 1);
    EXPECT_LT(label->sizeThatFits({0, 0}).width, realWidth("¥128", Font::boldSystemFont(24)) - 5);

    // A colour over the whole text does not take the sign's font away.
    TextAttributes red;
    red.foregroundColor = Color::rgb255(255, 0, 0);
    price.addAttributes(0, price.length(), red);
    label->setAttributedText(price);
    EXPECT_NEAR(label->sizeThatFits({0, 0}).width, expected, 1);
}

// The ink's height in the picture's first columns (the sign) and in the rest (the digits).
std::pair<int, int> inkHeights(const Image& picture, int signColumns) {
    auto height = [&](int x0, int x1) {
        int top = picture.pixelHeight(), bottom = -1;
        for (int y = 0; y < picture.pixelHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (picture.pixelAt(x, y).alpha > 0.5) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom < top ? 0 : bottom - top + 1;
    };
    return {height(0, signColumns), height(signColumns, picture.pixelWidth())};
}

TEST_F(RealTextTest, APartialRangeFontIsDrawnInItsFontUnderAColourOverEverything) {
    auto label = make<Label>(Rect{0, 0, 120, 40});
    label->setFont(Font::systemFont(12));
    AttributedString price("H128");
    TextAttributes big;
    big.font = Font::systemFont(30);
    price.addAttributes(0, 1, big);
    TextAttributes red;
    red.foregroundColor = Color::rgb255(200, 0, 0);
    price.addAttributes(0, price.length(), red);
    label->setAttributedText(price);
    auto picture = snapshotView(*label, 1);
    ASSERT_NE(picture, nullptr);
    int signColumns = static_cast<int>(std::ceil(realWidth("H", Font::systemFont(30))));
    auto [sign, digits] = inkHeights(*picture, signColumns);
    EXPECT_GT(sign, 18);  // a 30-point capital
    EXPECT_LT(digits, 12);  // 12-point digits
    EXPECT_GT(digits, 5);
}

TEST_F(RealTextTest, SystemAndNamedFontsTakeEveryWeightAndItalic) {
    for (const Font& base : {Font::systemFont(16), Font::named("FZLanTingHeiS-H-GB", 16)}) {
        double previous = 0;
        for (FontWeight w : {FontWeight::Regular, FontWeight::Medium, FontWeight::Semibold, FontWeight::Bold}) {
            text::Font f = platformFont(base.withWeight(w));
            EXPECT_EQ(static_cast<int>(f.weight()), static_cast<int>(w)) << base.description();
            // Heavier never measures narrower.
            double width = realWidth("Weight 12345", base.withWeight(w));
            EXPECT_GE(width, previous - 0.01) << base.withWeight(w).description();
            previous = width;
        }
        EXPECT_GT(realWidth("Weight 12345", base.withWeight(FontWeight::Bold)),
                  realWidth("Weight 12345", base) + 0.5);
        EXPECT_TRUE(platformFont(base.withItalic(true)).isItalic());
        EXPECT_FALSE(platformFont(base).isItalic());
    }
    EXPECT_EQ(Font::systemFont(17, FontWeight::Medium).description(), "system-medium 17");
    EXPECT_EQ(Font::named("YouSheBiaoTiHei", 12, FontWeight::Bold, true).description(), "YouSheBiaoTiHei-bold-italic 12");
    EXPECT_EQ(Font::boldSystemFont(20), Font::systemFont(20, FontWeight::Bold));
}

// Fixed-width model: ASCII 5 points at size 10, others 10; the ellipsis is 10.
TEST_F(TextTest, TruncationCutsAtTheEndTheStartOrTheMiddleBetweenCharacters) {
    const std::string e = "e\xCC\x81";  // e and a combining acute accent: one character, 15 points
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman: one character
    struct Case {
        std::string text;
        double width;
        LineBreakMode mode;
        std::string shown;
    } cases[] = {
        {"abcdefghij", 30, LineBreakMode::TruncateTail, "abcd" + kEllipsis},
        {"abcdefghij", 30, LineBreakMode::TruncateHead, kEllipsis + "ghij"},
        {"abcdefghij", 30, LineBreakMode::TruncateMiddle, "ab" + kEllipsis + "ij"},
        {"abcdefghij", 50, LineBreakMode::TruncateMiddle, "abcdefghij"},  // fits
        {"ab cdef", 25, LineBreakMode::TruncateTail, "ab" + kEllipsis},   // no space before the ellipsis
        {e + e + e + e, 45, LineBreakMode::TruncateTail, e + e + kEllipsis},
        {e + e + e + e, 45, LineBreakMode::TruncateHead, kEllipsis + e + e},
        {"ab" + family + "cd", 40, LineBreakMode::TruncateTail, "ab" + kEllipsis},
    };
    for (const auto& c : cases) {
        auto label = make<Label>(Rect{0, 0, c.width, 12});
        label->setFont(Font::systemFont(10));
        label->setLineBreakMode(c.mode);
        label->setText(c.text);
        EXPECT_EQ(label->displayedLines(), std::vector<std::string>{c.shown}) << c.text << " at " << c.width;
    }
}

TEST_F(TextTest, TheLastLineOfACutLabelMakesUpNoSpaces) {
    auto label = make<Label>(Rect{0, 0, 100, 24});
    label->setFont(Font::systemFont(10));
    label->setNumberOfLines(2);
    // Paragraphs: the second line ends its paragraph; what follows does not show.
    label->setText("第一行\n第二行\n第三行");
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"第一行", "第二行" + kEllipsis}));
    // Wrapped Chinese text: the last line goes on with the text as it stands.
    label->setFrame({0, 0, 45, 24});
    label->setText("一二三四五六七八九十");
    auto lines = label->displayedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "一二三四");
    EXPECT_EQ(lines[1], "五六七" + kEllipsis);
    for (const auto& l : lines) EXPECT_EQ(l.find(' '), std::string::npos) << l;
}

TEST_F(RealTextTest, ALongOneLineLabelShowsThePrefixThatFits) {
    std::string text;
    while (foundation::utf16::length(text) < 2000) text += "恭喜获得 reward 钻石x10，";
    auto label = make<Label>(Rect{0, 0, 300, 20});
    label->setFont(Font::systemFont(15));
    label->setText(text);
    auto lines = label->displayedLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& shown = lines.front();
    ASSERT_GT(shown.size(), kEllipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - kEllipsis.size()), kEllipsis);
    std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
    EXPECT_LE(realWidth(shown, Font::systemFont(15)), 300 + 0.5);
    // One character more would not fit (spaces dropped before the ellipsis count as kept).
    std::size_t at = kept.size();
    while (at < text.size() && text[at] == ' ') ++at;
    auto bounds = foundation::utf16::graphemeBoundaries(text);
    auto next = std::upper_bound(bounds.begin(), bounds.end(), at);
    ASSERT_NE(next, bounds.end());
    EXPECT_GT(realWidth(text.substr(0, *next) + kEllipsis, Font::systemFont(15)), 300 - 0.5);
}

TEST_F(RealTextTest, AnAttributedLineCutAtItsTailIsDrawnAsItsBeginningAndAnEllipsis) {
    // A centred title of one line: drawn whole, its ends would fall off both sides and the
    // player would read a middle part ("2.34元激活" for "12.34元激活").
    TextAttributes red;
    red.font = Font::systemFont(12);
    red.foregroundColor = Color::rgb255(200, 0, 0);
    TextAttributes blue = red;
    blue.foregroundColor = Color::rgb255(0, 0, 200);
    AttributedString title("白银一档", red);
    title.append(AttributedString("·限时开放的超值特权礼包", blue));
    auto label = make<Label>(Rect{0, 0, 90, 20});
    label->setTextAlignment(TextAlignment::Center);
    label->setAttributedText(title);
    auto shown = label->displayedAttributedText();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->string(), label->displayedLines().front());
    EXPECT_EQ(shown->string().rfind("白银一档·", 0), 0u) << shown->string();
    EXPECT_EQ(shown->string().substr(shown->string().size() - kEllipsis.size()), kEllipsis);
    // Each kept character keeps its colour; the ellipsis takes the last one's.
    EXPECT_EQ(shown->attributesAt(0).foregroundColor, red.foregroundColor);
    EXPECT_EQ(shown->attributesAt(4).foregroundColor, blue.foregroundColor);
    EXPECT_EQ(shown->attributesAt(shown->length() - 1).foregroundColor, blue.foregroundColor);
    // The picture: its first letter starts at the label's left edge, its last ends inside.
    auto picture = snapshotView(*label, 1);
    ASSERT_TRUE(picture);
    int first = -1, last = -1;
    for (int x = 0; x < picture->pixelWidth(); ++x)
        for (int y = 0; y < picture->pixelHeight(); ++y)
            if (picture->pixelAt(x, y).red > 0.5 || picture->pixelAt(x, y).blue > 0.5) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 3);
    EXPECT_LT(last, picture->pixelWidth() - 1);
    // One that fits, or one of more lines, or one that clips, is drawn as it is.
    for (auto change : std::initializer_list<std::function<void(Label&)>>{
             [](Label& l) { l.setFrame({0, 0, 400, 20}); }, [](Label& l) { l.setNumberOfLines(2); },
             [](Label& l) { l.setLineBreakMode(LineBreakMode::Clip); }}) {
        auto other = make<Label>(Rect{0, 0, 90, 20});
        other->setAttributedText(title);
        change(*other);
        EXPECT_EQ(other->displayedAttributedText(), title);
    }
}

}  // namespace
