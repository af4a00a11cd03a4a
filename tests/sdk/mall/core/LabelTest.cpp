// The label builder sets what it is given and leaves the rest as a new label has it: an
// alignment or a line count never given stays natural and without a line limit, and a
// label made without a font keeps the label's own until its owner sets one. A count fits
// its room by shrinking to a readable size, then by its units, never read larger than it is.
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/Make.h"
#include "platform/foundation/Utf16.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {
namespace {

TEST(LabelBuilderTest, SetsOnlyWhatItIsGiven) {
    const ui::Font font = ui::Font::named("FZCuYuan-M03S", 12);
    const ui::Color brown = ui::Color::rgb255(101, 80, 46);
    const auto made = ui::make<ui::Label>();
    const ui::Label& fresh = *made;
    struct Case {
        const char* name;
        std::shared_ptr<ui::Label> label;
        ui::Font font;
        ui::TextAlignment alignment;
        bool lineLimit;
        int lines;
    };
    const Case cases[] = {
        {"font and colour", makeLabel(font, brown), font, fresh.textAlignment(), false,
         fresh.numberOfLines()},
        {"aligned", makeLabel(font, brown, ui::TextAlignment::Center), font, ui::TextAlignment::Center, false,
         fresh.numberOfLines()},
        {"two lines", makeLabel(font, brown, ui::TextAlignment::Left, 2), font, ui::TextAlignment::Left, true,
         2},
        {"unlimited", makeLabel(font, brown, ui::TextAlignment::Right, 0), font, ui::TextAlignment::Right,
         false, 0},
        {"colour only", makeLabel(brown), fresh.font(), fresh.textAlignment(), false, fresh.numberOfLines()},
        {"colour, three lines", makeLabel(brown, ui::TextAlignment::Center, 3), fresh.font(),
         ui::TextAlignment::Center, true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label->textColor(), brown) << c.name;
        EXPECT_EQ(c.label->font(), c.font) << c.name;
        EXPECT_EQ(c.label->textAlignment(), c.alignment) << c.name;
        EXPECT_EQ(c.label->hasLineLimit(), c.lineLimit) << c.name;
        EXPECT_EQ(c.label->numberOfLines(), c.lines) << c.name;
    }
}

// A room that takes a text of n characters at a size when n times the size is at most its
// width: the choices read plainly.
TEST(FittedCountTest, ShrinksToAReadableSizeThenShortensByUnitsNeverRoundingUp) {
    struct Case {
        long long count;
        double size, room;
        const char* text;
        double shownSize;
    } cases[] = {
        {12345, 12, 60, "12345", 12},
        {12345, 12, 50, "12345", 10},                     // shrunk
        {12345, 12, 40, "1.2万", 10},                     // 5 characters need 45 at 9
        {99999, 12, 36, "9.9万", 9},                      // cut, not 10万
        {123456789, 12, 45, "1.2亿", 11},
        {100000000, 12, 18, "1亿", 9},                    // no ".0"
        {99999999999, 12, 36, "999亿", 9},                // the lucky card's tokens
        {999999999999999, 9, 36, "999万亿", 9},           // a reward's amount
        {-123456, 12, 40, "-12万", 10},
        {LLONG_MIN, 12, 1, "-922亿亿", 9},                // nothing fits: the shortest, readable
        {12345, 8, 40, "12345", 8},                       // a design size under the readable one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.room));
        const FittedCount fitted = fitCount(c.count, c.size, [&c](const std::string& text, double size) {
            return static_cast<double>(foundation::utf16::length(text)) * size <= c.room;
        });
        EXPECT_EQ(fitted.text, c.text);
        EXPECT_DOUBLE_EQ(fitted.size, c.shownSize);
    }
}

}  // namespace
}  // namespace mall
