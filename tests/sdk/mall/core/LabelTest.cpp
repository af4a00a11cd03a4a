// The label builder sets what it is given and leaves the rest as a new label has it: an
// alignment or a line count never given stays natural and without a line limit, and a
// label made without a font keeps the label's own until its owner sets one.
#include <gtest/gtest.h>

#include "platform/ui/Make.h"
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

}  // namespace
}  // namespace mall
