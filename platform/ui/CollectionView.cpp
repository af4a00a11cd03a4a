#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Touch.h"

namespace ui {

// ---- cell

CollectionViewCell::CollectionViewCell(const Rect& frame, std::string reuseIdentifier)
    : View(frame), reuseIdentifier_(std::move(reuseIdentifier)) {}

void CollectionViewCell::didInit() {
    contentView_ = make<View>(bounds());
    addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews() { contentView_->setFrame(bounds()); }

void CollectionViewCell::dumpProperties(DumpProperties& out) const {
    if (!reuseIdentifier_.empty()) out.add("reuseIdentifier", reuseIdentifier_);
    if (selected_) out.add("selected", "true");
}

// ---- collection

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout) {
    if (!layout) return;
    layout_ = std::move(layout);
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
    dataSource_ = std::move(d);
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::setCollectionDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    collectionDelegate_ = d;
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerNib(const std::string& nibName, const std::string& identifier) {
    pool_.registerNib(nibName, identifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath&) {
    auto cell = pool_.dequeue(identifier);
    if (!cell)
        foundation::logf(foundation::LogLevel::Error, "CollectionView",
                         "could not dequeue a view with identifier %s - must register a nib or a class for the identifier",
                         identifier.c_str());
    return cell;
}

long CollectionView::numberOfSections() {
    ensureLayout();
    return static_cast<long>(frames_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<long>(frames_.size())) return 0;
    return static_cast<long>(frames_[section].size());
}

void CollectionView::ensureLayout() {
    // While the items are laid out or placed, the frames they read stay as they are; a
    // reload asked for meanwhile runs when that is over.
    const auto stale = [this] { return !layoutValid_ || !(layoutBounds_ == bounds().size); };
    const auto layOut = [this] {
        if (passes_.takeReload()) {
            clearVisible();
            setNeedsLayout();
        }
        computeLayout();
    };
    if (!passes_.measure(stale, layOut))
        foundation::log(
            foundation::LogLevel::Error, "CollectionView",
            "the data source changed the collection each time it was laid out; it keeps its last items");
}

// The flow layout. Written for the vertical direction; the horizontal one runs the same
// arithmetic with the axes swapped.
void CollectionView::computeLayout() {
    layoutValid_ = true;
    layoutBounds_ = bounds().size;
    // Built apart and put in place whole: a data source that asks for the items meanwhile
    // reads them as they were.
    std::vector<std::vector<Rect>> built;
    auto ds = dataSource();
    auto d = collectionDelegate();
    const CollectionViewFlowLayout& fl = *layout_;
    bool horizontal = fl.scrollDirection == ScrollDirection::Horizontal;
    auto swap = [&](Size s) { return horizontal ? Size{s.height, s.width} : s; };
    // Along: the scrolling axis; across: the line axis.
    double across = horizontal ? bounds().size.height : bounds().size.width;
    double along = 0;
    long sections = ds ? std::max(0L, ds->numberOfSectionsInCollectionView(*this)) : 0;
    for (long s = 0; s < sections && !passes_.reloadPending(); ++s) {
        EdgeInsets in = fl.sectionInset;
        if (d)
            if (auto v = d->insetForSectionAtIndex(*this, s)) in = *v;
        double lineSpacing = fl.minimumLineSpacing, itemSpacing = fl.minimumInteritemSpacing;
        if (d) {
            if (auto v = d->minimumLineSpacingForSectionAtIndex(*this, s)) lineSpacing = *v;
            if (auto v = d->minimumInteritemSpacingForSectionAtIndex(*this, s)) itemSpacing = *v;
        }
        // Insets in (along-start, across-start, along-end, across-end) order.
        double inAlong0 = horizontal ? in.left : in.top, inAlong1 = horizontal ? in.right : in.bottom;
        double inAcross0 = horizontal ? in.top : in.left, inAcross1 = horizontal ? in.bottom : in.right;
        along += horizontal ? fl.headerReferenceSize.width : fl.headerReferenceSize.height;
        along += inAlong0;
        double avail = std::max(0.0, across - inAcross0 - inAcross1);
        long count = std::max(0L, ds->numberOfItemsInSection(*this, s));
        std::vector<Rect> frames(static_cast<std::size_t>(count));
        long i = 0;
        bool firstLine = true;
        while (i < count) {
            // Fill one line.
            std::vector<std::pair<long, Size>> line;  // (index, size with width across, height along)
            double used = 0;
            while (i < count) {
                Size sz = fl.itemSize;
                if (d)
                    if (auto v = d->sizeForItemAtIndexPath(*this, {s, i})) sz = *v;
                Size ls = swap(sz);
                double need = line.empty() ? ls.width : used + itemSpacing + ls.width;
                if (!line.empty() && need > avail + 1e-9) break;
                used = need;
                line.emplace_back(i, ls);
                ++i;
            }
            if (!firstLine) along += lineSpacing;
            firstLine = false;
            double lineExtent = 0;
            for (auto& [idx, ls] : line) lineExtent = std::max(lineExtent, ls.height);
            double gap = 0, pos = inAcross0;
            if (line.size() == 1) {
                pos = inAcross0 + (avail - line[0].second.width) / 2;
            } else {
                double widths = 0;
                for (auto& [idx, ls] : line) widths += ls.width;
                gap = (avail - widths) / static_cast<double>(line.size() - 1);
            }
            for (auto& [idx, ls] : line) {
                double a = along + (lineExtent - ls.height) / 2;
                Rect r = horizontal ? Rect{a, pos, ls.height, ls.width} : Rect{pos, a, ls.width, ls.height};
                frames[static_cast<std::size_t>(idx)] = r;
                pos += ls.width + gap;
            }
            along += lineExtent;
        }
        along += inAlong1;
        along += horizontal ? fl.footerReferenceSize.width : fl.footerReferenceSize.height;
        built.push_back(std::move(frames));
    }
    frames_ = std::move(built);
    setContentSize(horizontal ? Size{along, bounds().size.height} : Size{bounds().size.width, along});
}

Rect CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& ip) {
    ensureLayout();
    if (ip.section < 0 || ip.section >= static_cast<long>(frames_.size())) return Rect::null();
    auto& f = frames_[ip.section];
    if (ip.row < 0 || ip.row >= static_cast<long>(f.size())) return Rect::null();
    return f[ip.row];
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLayout();
    for (long s = 0; s < static_cast<long>(frames_.size()); ++s)
        for (long i = 0; i < static_cast<long>(frames_[s].size()); ++i)
            if (frames_[s][i].contains(p)) return IndexPath{s, i};
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->setHighlighted(false);
    pool_.enqueue(cell);
}

void CollectionView::clearVisible() {
    // Last item first, so items asked for again in order get back the cells they showed.
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) enqueue(it->second);
    visible_.clear();
}

void CollectionView::reloadData() {
    selected_.clear();
    // Asked from a data source's or delegate's call while the items are laid out or placed:
    // the pass stops asking for the items as they were, and the reload runs after it.
    if (passes_.deferReload()) return;
    clearVisible();
    layoutValid_ = false;
    setNeedsLayout();
    layoutIfNeeded();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    if (passes_.deferReload()) return;
    for (auto& ip : indexPaths) {
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    layoutValid_ = false;
    setNeedsLayout();
    layoutIfNeeded();
}

void CollectionView::layoutSubviews() {
    ensureLayout();
    updateVisibleCells();
}

void CollectionView::didChangeContentOffset() {
    if (layoutValid_) updateVisibleCells();
}

void CollectionView::updateVisibleCells() {
    if (!passes_.place([this] { ensureLayout(); }, [this] { return placeVisibleCells(); }))
        foundation::log(foundation::LogLevel::Error, "CollectionView",
                        "the data source changed the collection each time its items were placed; some items "
                        "may not show");
}

// One pass over the items; true when the data source or the delegate changed the collection
// during it (it then stops asking them, and runs again).
bool CollectionView::placeVisibleCells() {
    auto ds = dataSource();
    auto d = collectionDelegate();
    const auto changed = [this] {
        return passes_.reloadPending() || !layoutValid_ || !(layoutBounds_ == bounds().size);
    };
    Rect visibleRect{contentOffset(), bounds().size};
    auto onScreen = [&](const Rect& r) { return !r.isNull() && !r.intersection(visibleRect).isEmpty(); };
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!onScreen(layoutAttributesForItemAtIndexPath(it->first))) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    bool stopped = false;
    for (long s = 0; ds && !stopped && s < static_cast<long>(frames_.size()); ++s) {
        for (long i = 0; !stopped && i < static_cast<long>(frames_[s].size()); ++i) {
            IndexPath ip{s, i};
            const Rect r = frames_[s][i];
            if (!onScreen(r)) continue;
            auto it = visible_.find(ip);
            std::shared_ptr<CollectionViewCell> cell;
            if (it != visible_.end()) {
                cell = it->second;
                if (cell->superview() != this) insertSubview(cell, 0);
            } else {
                cell = ds->cellForItemAtIndexPath(*this, ip);
                if (changed()) {
                    if (cell) enqueue(cell);
                    stopped = true;
                    break;
                }
                if (!cell) continue;
                visible_[ip] = cell;
                cell->setSelected(selected_.count(ip) > 0);
                if (d) d->willDisplayCell(*this, *cell, ip);
                insertSubview(cell, 0);
            }
            cell->setFrame(r);
            stopped = changed();
        }
    }
    return stopped;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, unsigned position, bool animated) {
    Rect r = layoutAttributesForItemAtIndexPath(ip);
    if (r.isNull()) return;
    Point o = contentOffset();
    Size b = bounds().size;
    if (position & CollectionViewScrollPositionCenteredHorizontally) o.x = r.midX() - b.width / 2;
    else if (position & CollectionViewScrollPositionLeft) o.x = r.minX();
    else if (position & CollectionViewScrollPositionRight) o.x = r.maxX() - b.width;
    if (position & CollectionViewScrollPositionCenteredVertically) o.y = r.midY() - b.height / 2;
    else if (position & CollectionViewScrollPositionTop) o.y = r.minY();
    else if (position & CollectionViewScrollPositionBottom) o.y = r.maxY() - b.height;
    if (position == CollectionViewScrollPositionNone) {
        scrollRectToVisible(r, animated);
        return;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    o = {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    setContentOffset(o, animated);
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& ip, bool animated, unsigned position) {
    for (auto& s : std::set<IndexPath>(selected_))
        if (!ip || s != *ip) deselectItemAtIndexPath(s, animated);
    if (!ip || layoutAttributesForItemAtIndexPath(*ip).isNull()) return;
    selected_.insert(*ip);
    if (auto cell = cellForItemAtIndexPath(*ip)) cell->setSelected(true);
    if (position != CollectionViewScrollPositionNone) scrollToItemAtIndexPath(*ip, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool) {
    selected_.erase(ip);
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(false);
}

void CollectionView::userSelectItem(const IndexPath& ip) {
    if (!allowsSelection_ || layoutAttributesForItemAtIndexPath(ip).isNull()) return;
    auto d = collectionDelegate();
    if (d && !d->shouldSelectItemAtIndexPath(*this, ip)) return;
    for (auto& s : std::set<IndexPath>(selected_)) {
        if (s == ip) continue;
        deselectItemAtIndexPath(s, false);
        if (d) d->didDeselectItemAtIndexPath(*this, s);
    }
    selected_.insert(ip);
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(true);
    if (d) d->didSelectItemAtIndexPath(*this, ip);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
    touchItem_.reset();
    if (touches.empty() || !allowsSelection_) return;
    touchItem_ = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (touchItem_)
        if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(true);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
    auto item = touchItem_;
    touchItem_.reset();
    if (!item || touches.empty()) return;
    if (auto cell = cellForItemAtIndexPath(*item)) cell->setHighlighted(false);
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) == item) userSelectItem(*item);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) {
    if (touchItem_)
        if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(false);
    touchItem_.reset();
}

void CollectionView::dumpProperties(DumpProperties& out) const {
    ScrollView::dumpProperties(out);
    if (!selected_.empty()) out.add("selected", describeIndexPaths(selected_));
}

}  // namespace ui
