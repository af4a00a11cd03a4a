#pragma once
// A scroll view of the tiles of a server list (a package's props, a tier's rewards, a
// column's items). The tiles stand on a grid, `columns` to a row (0: all on one row), and
// only those in the part the scroll view shows, with one more step of room on each side,
// are built: scrolling builds the tiles that come into view and lets go of those that
// leave. Binding a list thus costs the same with 10 items or 100,000. The content size is
// the caller's, so the list still scrolls from its first tile to its last.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/ScrollView.h"

namespace mall {

class ZelItemStrip : public ui::ScrollView {
public:
    UI_VIEW_CLASS(ZelItemStrip, ui::ScrollView)
    using ui::ScrollView::ScrollView;

    // The tiles' places in design units, turned into points by the scale (none: points).
    struct Grid {
        ui::Rect first;               // the frame of tile 0
        double stepX = 0, stepY = 0;  // from a tile to the next one in its row, and row to row
        std::size_t columns = 0;      // tiles a row; 0: one row
        double (*scale)(double) = nullptr;
        // One row only: the tiles from `gapAt` on stand `gap` further along, leaving room
        // between two groups of tiles (for a sign the caller puts there). 0: no gap.
        std::size_t gapAt = 0;
        double gap = 0;
    };
    // Makes tile `index`; the strip sets its frame and adds it. Null leaves the place empty.
    using MakeTile = std::function<ui::ViewPtr(std::size_t index)>;

    // Shows `count` tiles in place of the earlier ones; those in view are built at once.
    void setTiles(std::size_t count, const Grid& grid, MakeTile make);
    // Removes every tile.
    void clearTiles() { setTiles(0, {}, nullptr); }

    std::size_t tileCount() const { return count_; }
    ui::Rect frameOfTile(std::size_t index) const;
    // The tiles built now, by index.
    const std::map<std::size_t, ui::ViewPtr>& builtTiles() const { return built_; }

    void layoutSubviews() override;

protected:
    void didChangeContentOffset() override { fill(); }

private:
    // The indices [first, last) of the tiles in view.
    std::pair<std::size_t, std::size_t> tilesInView() const;
    double points(double units) const { return grid_.scale ? grid_.scale(units) : units; }
    bool hasGap() const { return grid_.columns == 0 && grid_.gapAt > 0 && grid_.gapAt < count_ && grid_.gap != 0; }
    void fill();

    std::size_t count_ = 0;
    Grid grid_;
    MakeTile make_;
    std::map<std::size_t, ui::ViewPtr> built_;
};

}  // namespace mall
