/*
 * Builds only the tiles that lie in or next to the part of the scroll view on screen.
 * `placesMeeting` turns a row of evenly stepped tiles and a span into a range of indices.
 * `tilesInView` applies it either to one row, split in two at the gap, or to whole grid rows.
 * `fill` drops built tiles outside that range and asks `make_` for the missing ones inside it. It
 * runs after `setTiles` resets the state and on every layout pass.
 */
#include "sdk/mall/core/views/ZelItemStrip.h"

#include <algorithm>
#include <cmath>

namespace mall {

namespace {

// The places [first, last) of the tiles, `step` apart from `start` and `length` long, that
// meet the span [from, to); at most `count`.
std::pair<std::size_t, std::size_t> placesMeeting(double start, double length, double step, double from,
                                                  double to, std::size_t count) {
    // No tiles give an empty range.
    if (count == 0) return {0, 0};
    // A zero, negative or NaN step puts every tile at one place, so only tile 0 is taken.
    if (!(step > 0)) return {0, 1};
    // Tile i meets the span when start + i*step + length > from and start + i*step < to. E.g.
    // start 10, length 40, step 50, span [-50, 400) and 100 tiles: first = ceil(-100/50) = -2,
    // clamped to 0; last = floor(390/50) + 1 = 8; so the range is [0, 8).
    const double first = std::ceil((from - start - length) / step);
    const double last = std::floor((to - start) / step) + 1;
    const double n = static_cast<double>(count);
    const double lo = std::clamp(std::isnan(first) ? 0.0 : first, 0.0, n);
    // NaN bounds fall to 0, and hi is clamped to at least lo, so the range is never reversed.
    const double hi = std::clamp(std::isnan(last) ? 0.0 : last, lo, n);
    return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi)};
}

}  // namespace

void ZelItemStrip::setTiles(std::size_t count, const Grid& grid, MakeTile make) {
    for (auto& [index, tile] : built_) tile->removeFromSuperview();
    built_.clear();
    // Without a maker the count is 0, so `tileCount` reports no tiles.
    count_ = make ? count : 0;
    grid_ = grid;
    make_ = std::move(make);
    fill();
}

ui::Rect ZelItemStrip::frameOfTile(std::size_t index) const {
    const std::size_t column = grid_.columns ? index % grid_.columns : index;
    const std::size_t row = grid_.columns ? index / grid_.columns : 0;
    const ui::Rect& f = grid_.first;
    // The gap moves only the tiles from `gapAt` on. E.g. origin x 10, stepX 60, gapAt 3 and gap 20
    // put tile 4 at 10 + 240 + 20 = 270 units before scaling.
    const double gap = hasGap() && index >= grid_.gapAt ? grid_.gap : 0;
    return {points(f.origin.x + grid_.stepX * static_cast<double>(column) + gap),
            points(f.origin.y + grid_.stepY * static_cast<double>(row)), points(f.size.width),
            points(f.size.height)};
}

std::pair<std::size_t, std::size_t> ZelItemStrip::tilesInView() const {
    const ui::Rect shown = bounds();
    const ui::Rect first = frameOfTile(0);
    if (grid_.columns == 0) {
        const double step = points(grid_.stepX);
        // One step of room on each side builds the next tile before it scrolls into view.
        const double from = shown.origin.x - step, to = shown.origin.x + shown.size.width + step;
        if (!hasGap()) return placesMeeting(first.origin.x, first.size.width, step, from, to, count_);
        // The tiles before the gap and those after it, each a row of even steps; those in
        // view are one run across both.
        const auto before = placesMeeting(first.origin.x, first.size.width, step, from, to, grid_.gapAt);
        // This is the start the tiles after the gap would have if their even steps went back to
        // index 0, so their row can be treated like one without a gap.
        auto after = placesMeeting(frameOfTile(grid_.gapAt).origin.x - step * static_cast<double>(grid_.gapAt),
                                   first.size.width, step, from, to, count_);
        after.first = std::max(after.first, grid_.gapAt);
        after.second = std::max(after.second, after.first);
        if (before.first == before.second) return after;
        if (after.first == after.second) return before;
        return {before.first, after.second};
    }
    // Rows are rounded up: 10 tiles in 4 columns make 3 rows, and rows [1, 3) give tiles [4,
    // min(10, 12)) = [4, 10).
    const std::size_t rows = count_ / grid_.columns + (count_ % grid_.columns ? 1 : 0);
    const double step = points(grid_.stepY);
    auto [top, bottom] = placesMeeting(first.origin.y, first.size.height, step, shown.origin.y - step,
                                       shown.origin.y + shown.size.height + step, rows);
    return {top * grid_.columns, std::min(count_, bottom * grid_.columns)};
}

void ZelItemStrip::fill() {
    if (!make_) return;
    const auto [first, last] = tilesInView();
    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first >= first && it->first < last) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        it = built_.erase(it);
    }
    for (std::size_t index = first; index < last; ++index) {
        // Tiles already built are kept, not made again.
        if (built_.count(index)) continue;
        ui::ViewPtr tile = make_(index);
        // A null tile is not recorded, so `make_` is asked for it again on the next fill.
        if (!tile) continue;
        tile->setFrame(frameOfTile(index));
        addSubview(tile);
        built_[index] = std::move(tile);
    }
}

void ZelItemStrip::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    // A new size can change which tiles are in view.
    fill();
}

}  // namespace mall
