// The mall's strip of a server list's tiles: only the tiles in view (and a step either
// side) exist, scrolling builds those that come into view and lets go of those that leave,
// and a tile's place is its index's place on the grid.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Make.h"
#include "sdk/mall/core/views/ZelItemStrip.h"

namespace {

using mall::ZelItemStrip;

std::vector<std::size_t> built(const ZelItemStrip& strip) {
    std::vector<std::size_t> out;
    for (const auto& [index, tile] : strip.builtTiles()) {
        EXPECT_EQ(tile->superview(), &strip);
        EXPECT_EQ(tile->frame(), strip.frameOfTile(index));
        out.push_back(index);
    }
    return out;
}

std::vector<std::size_t> range(std::size_t from, std::size_t to) {
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < to; ++i) out.push_back(i);
    return out;
}

TEST(ItemStripTest, ARowOfAHundredThousandBuildsWhatItShowsAsItScrolls) {
    auto strip = ui::make<ZelItemStrip>(ui::Rect{0, 0, 330, 65});
    std::size_t made = 0;
    strip->setTiles(100000, {{0, 0, 50, 65}, 56, 0, 0, nullptr}, [&made](std::size_t) {
        ++made;
        return ui::make<ui::View>();
    });
    strip->setContentSize({56 * 100000.0, 65});
    // 330 points show tiles 0 to 5; one more step of room on the right.
    EXPECT_EQ(built(*strip), range(0, 7));
    EXPECT_EQ(strip->frameOfTile(6), (ui::Rect{336, 0, 50, 65}));

    strip->setContentOffset({56 * 50000.0, 0});
    EXPECT_EQ(built(*strip), range(49999, 50007));
    // Ten points on, tile 50007 comes within the step of room.
    const std::size_t sofar = made;
    strip->setContentOffset({56 * 50000.0 + 10, 0});
    EXPECT_EQ(built(*strip), range(49999, 50008));
    EXPECT_EQ(made, sofar + 1);
    strip->setContentOffset({56 * 99990.0, 0});
    EXPECT_EQ(built(*strip), range(99989, 99997));
    EXPECT_EQ(strip->subviews().size(), 8u);

    // New tiles replace the old ones; none at all empties the strip.
    strip->setContentOffset({0, 0});
    strip->setTiles(3, {{0, 0, 50, 65}, 56, 0, 0, nullptr}, [](std::size_t) { return ui::make<ui::View>(); });
    EXPECT_EQ(built(*strip), range(0, 3));
    strip->clearTiles();
    EXPECT_TRUE(strip->subviews().empty());
}

TEST(ItemStripTest, AGridBuildsTheRowsInViewAndScalesItsPlaces) {
    auto strip = ui::make<ZelItemStrip>(ui::Rect{0, 0, 160, 135});
    strip->setTiles(100000, {{20, 0, 50, 65}, 56, 70, 2, [](double x) { return 2 * x; }},
                    [](std::size_t) { return ui::make<ui::View>(); });
    // Rows 140 points apart (scaled): row 0 shows, row 1 starts in the room below.
    EXPECT_EQ(built(*strip), range(0, 4));
    EXPECT_EQ(strip->frameOfTile(3), (ui::Rect{152, 140, 100, 130}));

    strip->setContentOffset({0, 140 * 1000.0});
    EXPECT_EQ(built(*strip), range(1998, 2004));
}

TEST(ItemStripTest, ATileThatIsNotMadeLeavesItsPlaceEmpty) {
    auto strip = ui::make<ZelItemStrip>(ui::Rect{0, 0, 330, 65});
    strip->setTiles(4, {{0, 0, 50, 65}, 56, 0, 0, nullptr},
                    [](std::size_t i) { return i == 1 ? nullptr : ui::make<ui::View>(); });
    EXPECT_EQ(built(*strip), (std::vector<std::size_t>{0, 2, 3}));
}

}  // namespace
