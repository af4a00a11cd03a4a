/*
 * A scrolling table of sectioned rows. A data source supplies counts, titles and cells; a delegate
 * supplies heights, header and footer views, and display and selection callbacks. computeGeometry
 * turns their answers into per-section tops and heights for the header, each row and the footer,
 * and sets the content size; ensureGeometry reruns it when the geometry is invalidated or the
 * width changes. Layout and scrolling run placeVisibleCells, which sends cells outside the shown
 * band to the reuse pool and asks the data source for cells entering it. It measures
 * automatic-height rows as they arrive and asks for another pass when a measured height differs.
 * passes_ ties these passes to reloads requested from inside the data source or delegate,
 * deferring them until the pass ends. Selection is a set of index paths kept apart from the cells,
 * so it outlives cell reuse.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace ui {

// ---- cell

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
}

void TableViewCell::didInit() {
    // The labels and image view made lazily below are added to this content view.
    contentView_ = make<View>(bounds());
    addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    // Made on first request, with a relayout; a cell that never asks has no label, and
    // layoutSubviews skips it.
    if (!textLabel_) {
        textLabel_ = make<Label>();
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = make<Label>();
        detailTextLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
        detailTextLabel_->setTextColor(Color::white(0.5));
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = make<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setSelected(bool selected, bool animated) { selected_ = selected; }

void TableViewCell::setHighlighted(bool highlighted, bool animated) { highlighted_ = highlighted; }

void TableViewCell::layoutSubviews() {
    Size s = bounds().size;
    contentView_->setFrame({0, 0, s.width, s.height});
    // With a 320×44 cell and a 30×30 image: the image goes at x 15, y 7, and the labels start at x
    // 60 with width 320 - 60 - 15 = 245.
    double x = 15;
    if (imageView_ && imageView_->image()) {
        Size is = imageView_->image()->size();
        imageView_->setFrame({x, (s.height - is.height) / 2, is.width, is.height});
        x += is.width + 15;
    }
    // Clamped so a very narrow cell gives zero-width labels, not negative ones.
    double w = std::max(0.0, s.width - x - 15);
    if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_) {
        // At height 44 the title spans y 2 to 24 and the detail y 24 to 40, stacked around the
        // middle.
        if (textLabel_) textLabel_->setFrame({x, s.height / 2 - 20, w, 22});
        detailTextLabel_->setFrame({x, s.height / 2 + 2, w, 16});
    } else {
        if (textLabel_) textLabel_->setFrame({x, 0, w, s.height});
        // Both labels cover the whole row; the right-aligned detail sits opposite the left-aligned
        // title in the same frame.
        if (detailTextLabel_) {
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            detailTextLabel_->setFrame({x, 0, w, s.height});
        }
    }
}

void TableViewCell::dumpProperties(DumpProperties& out) const {
    if (!reuseIdentifier_.empty()) out.add("reuseIdentifier", reuseIdentifier_);
    if (selected_) out.add("selected", "true");
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 28}), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white(0.97));
}

void TableViewHeaderFooterView::didInit() {
    textLabel_ = make<Label>();
    textLabel_->setFont(Font::systemFont(14));
    addSubview(textLabel_);
}

void TableViewHeaderFooterView::layoutSubviews() {
    Size s = bounds().size;
    textLabel_->setFrame({15, 0, std::max(0.0, s.width - 30), s.height});
}

// ---- table

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(Color::whiteColor());
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
    dataSource_ = std::move(d);
    // Each setter that can change heights invalidates the geometry and asks for layout, so the
    // next layoutSubviews recomputes it.
    geometryValid_ = false;
    setNeedsLayout();
}

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> d) {
    tableDelegate_ = d;
    // The table delegate is also installed as the scroll view's delegate.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
    geometryValid_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    geometryValid_ = false;
    setNeedsLayout();
}

void TableView::setTableHeaderView(ViewPtr v) {
    // The header view's height becomes the starting y of the first section in computeGeometry.
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(v);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    geometryValid_ = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(v);
    if (tableFooterView_) addSubview(tableFooterView_);
    geometryValid_ = false;
    setNeedsLayout();
}

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier) {
    pool_.registerNib(nibName, identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto cell = pool_.dequeue(identifier);
    // A pooled cell not in the tree is widened to the table's current width and keeps its height.
    if (cell && !cell->superview()) cell->setFrame({0, 0, bounds().size.width, cell->frame().size.height});
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    auto cell = dequeueReusableCell(identifier);
    // Still returns null after logging; the caller must handle it.
    if (!cell)
        foundation::logf(foundation::LogLevel::Error, "TableView",
                         "unable to dequeue a cell with identifier %s - must register a nib or a class for the identifier",
                         identifier.c_str());
    return cell;
}

long TableView::numberOfSections() {
    // Recomputes first, so the counts reflect the data source's latest answers rather than stale
    // geometry.
    ensureGeometry();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return static_cast<long>(sections_[section].rowHeights.size());
}

bool TableView::isValid(const IndexPath& ip) {
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section);
}

double TableView::heightForRow(const IndexPath& ip) {
    auto d = tableDelegate();
    if (d) {
        if (auto h = d->heightForRowAtIndexPath(*this, ip)) {
            // Order of precedence: a delegate height other than automatic; if the delegate gives
            // none, a fixed rowHeight_. A delegate answering automatic skips rowHeight_: with
            // rowHeight_ 60 the row then takes its measured height or estimate.
            if (*h != TableViewAutomaticDimension) return *h;
        } else if (rowHeight_ != TableViewAutomaticDimension) {
            return rowHeight_;
        }
    } else if (rowHeight_ != TableViewAutomaticDimension) {
        return rowHeight_;
    }
    // Automatic: the measured height once the cell was made, the estimate before.
    if (auto it = measured_.find(ip); it != measured_.end()) return it->second;
    if (d)
        if (auto e = d->estimatedHeightForRowAtIndexPath(*this, ip)) return *e;
    // Before a row is measured: the delegate's estimate, then estimatedRowHeight_, then 44.
    return estimatedRowHeight_ > 0 ? estimatedRowHeight_ : 44;
}

void TableView::ensureGeometry() {
    // Automatic heights measured at another width no longer hold.
    if (geometryValid_ && geometryWidth_ != bounds().size.width) {
        // Automatic heights depend on width, so a width change drops every measured height.
        measured_.clear();
        geometryValid_ = false;
    }
    // While the rows are measured or placed, the geometry they read stays as it is: what the
    // data source or the delegate changes meanwhile is measured when that is over.
    const auto measureRows = [this] {
        // A reload deferred during an earlier pass is applied before measuring, so the
        // recomputation reads the new data.
        if (passes_.takeReload()) {
            measured_.clear();
            clearVisible();
            setNeedsLayout();
        }
        computeGeometry();
    };
    if (!passes_.measure([this] { return !geometryValid_; }, measureRows))
        foundation::log(
            foundation::LogLevel::Error, "TableView",
            "the data source changed the table each time it was measured; it keeps its last rows");
}

void TableView::computeGeometry() {
    // Marked valid before any data source call, so a data source asking the table for counts
    // meanwhile reads the old sections_ rather than recomputing; anything invalidating meanwhile
    // sets it false again.
    geometryValid_ = true;
    // Header views made while measuring are kept here, so placement can use them without asking
    // the delegate a second time.
    madeHeaders_.clear();
    geometryWidth_ = bounds().size.width;
    // Built apart and put in place whole: a data source that asks the table for its rows
    // meanwhile reads the rows as they were.
    std::vector<SectionGeometry> sections;
    auto ds = dataSource();
    auto d = tableDelegate();
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    long count = ds ? std::max(0L, ds->numberOfSectionsInTableView(*this)) : 0;
    // Stops at the first deferred reload, leaving later sections out until the reload is applied.
    for (long s = 0; s < count && !passes_.reloadPending(); ++s) {
        SectionGeometry g;
        // Header height: the delegate's, else a positive sectionHeaderHeight_, else the delegate's
        // header view's height, else 28 when there is a title, else 0.
        double hh = sectionHeaderHeight_;
        std::optional<double> dh = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
        if (dh) {
            hh = *dh;
        } else if (hh <= 0) {
            // Without a height: the header view's own height, else the title row's.
            if (ViewPtr v = d ? d->viewForHeaderInSection(*this, s) : nullptr) {
                hh = v->frame().size.height;
                madeHeaders_[s] = v;
            } else if (ds->titleForHeaderInSection(*this, s)) {
                hh = 28;
            }
        }
        g.headerTop = y;
        g.headerHeight = std::max(0.0, hh);
        y += g.headerHeight;
        long rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
        for (long r = 0; r < rows && !passes_.reloadPending(); ++r) {
            double h = std::max(0.0, heightForRow({s, r}));
            g.rowTops.push_back(y);
            g.rowHeights.push_back(h);
            y += h;
        }
        // Footer height: the delegate's, else sectionFooterHeight_, raised to 28 only when a title
        // exists and the set height is 0 or less; no footer view is measured.
        double fh = sectionFooterHeight_;
        std::optional<double> df = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
        if (df) fh = *df;
        else if (ds->titleForFooterInSection(*this, s) && fh <= 0) fh = 28;
        g.footerTop = y;
        g.footerHeight = std::max(0.0, fh);
        y += g.footerHeight;
        sections.push_back(std::move(g));
    }
    sections_ = std::move(sections);
    // The footer view follows the last section; both table views take the table's width and keep
    // their own heights.
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({0, y, bounds().size.width, f.size.height});
        y += f.size.height;
    }
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, bounds().size.width, f.size.height});
    }
    // The content height is the whole sum: header view, every section, footer view.
    setContentSize({bounds().size.width, y});
}

void TableView::clearVisible() {
    auto d = tableDelegate();
    // Moved out and cleared before any callback, so a delegate calling back into the table during
    // didEndDisplayingCell sees no visible rows.
    auto copy = std::move(visible_);
    visible_.clear();
    auto headers = std::move(headers_), footers = std::move(footers_);
    headers_.clear();
    footers_.clear();
    for (auto& [s, v] : headers) v->removeFromSuperview();
    for (auto& [s, v] : footers) v->removeFromSuperview();
    // Last row first: the pool hands out its newest cell first, so rows asked for again
    // in order get back the cells they showed. All are in the pool before the delegate
    // hears of any.
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) enqueue(it->second);
    if (d)
        for (auto it = copy.rbegin(); it != copy.rend(); ++it) d->didEndDisplayingCell(*this, *it->second, it->first);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    // Reused cells must not come back still showing a highlight.
    cell->setHighlighted(false, false);
    pool_.enqueue(cell);
}

void TableView::reloadData() {
    // Selection is dropped even when the reload itself is deferred.
    selected_.clear();
    // Asked by the data source or the delegate while the table asks them for its rows
    // (a page that loads more as its last row shows, and has it at once): the table stops
    // asking for the rows as they were and reloads when it is done.
    if (passes_.deferReload()) return;
    measured_.clear();
    clearVisible();
    geometryValid_ = false;
    setNeedsLayout();
    // Lays out at once, so the new cells are in place when reloadData returns.
    layoutIfNeeded();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    // During a pass over the rows, every row is asked again when it is over.
    if (passes_.deferReload()) return;
    auto d = tableDelegate();
    for (auto& ip : indexPaths) {
        // Its measured height is dropped so it is measured again; a visible row also returns its
        // cell to the pool and gets a fresh one.
        measured_.erase(ip);
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        auto cell = it->second;
        visible_.erase(it);
        enqueue(cell);
        if (d) d->didEndDisplayingCell(*this, *cell, ip);
    }
    geometryValid_ = false;
    setNeedsLayout();
    layoutIfNeeded();
}

void TableView::reloadSections(const std::vector<long>& sections) {
    if (passes_.deferReload()) return;
    std::vector<IndexPath> rows;
    // Rows are counted from the current geometry; an out-of-range section counts 0 rows.
    for (long s : sections)
        for (long r = 0; r < numberOfRowsInSection(s); ++r) rows.push_back({s, r});
    for (long s : sections) {
        // Removed header and footer views are asked for again when the section next shows.
        if (auto it = headers_.find(s); it != headers_.end()) {
            it->second->removeFromSuperview();
            headers_.erase(it);
        }
        if (auto it = footers_.find(s); it != footers_.end()) {
            it->second->removeFromSuperview();
            footers_.erase(it);
        }
    }
    reloadRowsAtIndexPaths(rows);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureGeometry();
    if (!isValid(ip)) return Rect::null();
    auto& g = sections_[ip.section];
    return {0, g.rowTops[ip.row], bounds().size.width, g.rowHeights[ip.row]};
}

Rect TableView::rectForHeaderInSection(long section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect::null();
    return {0, sections_[section].headerTop, bounds().size.width, sections_[section].headerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureGeometry();
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        auto& g = sections_[s];
        // The last row starting at or above the point, or a row of no height before it.
        const auto after = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), p.y);
        for (auto r = static_cast<std::size_t>(after - g.rowTops.begin()); r-- > 0;) {
            if (p.y >= g.rowTops[r] + g.rowHeights[r]) break;
            if (g.rowHeights[r] > 0) return IndexPath{s, static_cast<long>(r)};
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    // A linear scan, and only cells currently shown are found.
    for (auto& [ip, c] : visible_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

ViewPtr TableView::headerViewForSection(long section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void TableView::layoutSubviews() {
    ensureGeometry();
    updateVisibleCells();
}

void TableView::didChangeContentOffset() {
    // Scrolling re-places cells only over valid geometry; invalid geometry waits for
    // layoutSubviews.
    if (geometryValid_) updateVisibleCells();
}

void TableView::enclosingScrollViewDidChange() {
    if (geometryValid_) updateVisibleCells();
}

Rect TableView::shownBounds() const {
    Rect shown = bounds();
    // Each clipping scroll view above narrows the band, so a table nested in a clipping scroller
    // makes cells only for the part that scroller shows.
    for (const View* v = superview(); v; v = v->superview()) {
        const auto* scroller = dynamic_cast<const ScrollView*>(v);
        if (!scroller || !scroller->clipsToBounds()) continue;
        shown = shown.intersection(convertRectFromView(scroller->bounds(), scroller));
        if (shown.isNull() || shown.size.width <= 0) return Rect::null();
    }
    return shown;
}

// Brings the rows inside the visible band into the tree and sends the others to the pool,
// again while a pass ends with rows measured at another height than counted, or with the
// rows changed under it.
void TableView::updateVisibleCells() {
    if (!passes_.place([this] { ensureGeometry(); }, [this] { return placeVisibleCells(); }))
        foundation::log(
            foundation::LogLevel::Error, "TableView",
            "the data source changed the table each time its rows were placed; some rows may not show");
}

// One pass over the rows; true when it must run again. The data source and the delegate
// may reload or change the table from any call: the geometry stays as it was until the
// pass ends (it reads it throughout), and the pass stops asking them at the first change,
// so that no row of the old data is asked for after a reload.
bool TableView::placeVisibleCells() {
    auto ds = dataSource();
    auto d = tableDelegate();
    // True once a reload is deferred or anything invalidated the geometry; checked after every
    // outside call.
    const auto changed = [this] { return passes_.reloadPending() || !geometryValid_; };
    const Rect shown = shownBounds();
    const bool showsAny = !shown.isNull();
    const double top = showsAny ? shown.minY() : 0, bottom = showsAny ? shown.maxY() : 0;
    double width = bounds().size.width;
    // A zero-height row never shows. With a band of 100 to 500, a row at 480 with height 44 shows,
    // but a row starting at 500 does not.
    auto onScreen = [&](double y, double h) { return showsAny && h > 0 && y < bottom && y + h > top; };
    bool remeasured = false;
    bool stopped = false;

    // Leaving cells: all taken off before the delegate hears of any.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Rows that no longer exist, for example after the data shrank, leave as well as those out
        // of the band.
        Rect r = isValid(it->first) ? rectForRowAtIndexPath(it->first) : Rect::null();
        if (r.isNull() || !onScreen(r.origin.y, r.size.height)) {
            leaving.emplace_back(*it);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [ip, cell] : leaving) enqueue(cell);
    if (d)
        for (auto& [ip, cell] : leaving) d->didEndDisplayingCell(*this, *cell, ip);
    // If the end-display callbacks changed the table, no new views or cells are asked for in this
    // pass.
    stopped = changed();
    for (long s = 0; ds && !stopped && s < static_cast<long>(sections_.size()); ++s) {
        const SectionGeometry& g = sections_[s];
        // Section header and footer views.
        auto place = [&](std::map<long, ViewPtr>& views, double y, double h, bool header) {
            bool show = onScreen(y, h);
            auto it = views.find(s);
            if (!show) {
                if (it != views.end()) {
                    it->second->removeFromSuperview();
                    views.erase(it);
                }
                return;
            }
            if (it == views.end()) {
                ViewPtr v;
                // A header view made while measuring is used once and then dropped from
                // madeHeaders_.
                if (auto made = madeHeaders_.find(s); header && made != madeHeaders_.end()) {
                    v = made->second;
                    madeHeaders_.erase(made);
                } else if (d) {
                    v = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
                }
                if (!v && !changed()) {
                    auto title = header ? ds->titleForHeaderInSection(*this, s) : ds->titleForFooterInSection(*this, s);
                    // A section with neither a view nor a title gets nothing, and the slot stays
                    // empty.
                    if (!title) return;
                    auto hv = make<TableViewHeaderFooterView>();
                    hv->textLabel()->setText(*title);
                    v = hv;
                }
                // A view obtained under the old data is dropped, not shown.
                if (changed()) {
                    stopped = true;
                    return;
                }
                it = views.emplace(s, v).first;
                addSubview(v);
            }
            it->second->setFrame({0, y, width, h});
        };
        place(headers_, g.headerTop, g.headerHeight, true);
        if (!stopped) place(footers_, g.footerTop, g.footerHeight, false);
        // The rows run down in order: from the last one starting at or above the band's top
        // to the first one starting below its bottom.
        const auto from = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), top);
        // With tops 0, 44, 88 and a band top of 50, upper_bound points at 88, so the first row is
        // 1, the one covering 50. A band top above the section's first row gives row 0.
        std::size_t first = from == g.rowTops.begin() ? 0 : static_cast<std::size_t>(from - g.rowTops.begin()) - 1;
        for (std::size_t r = first; showsAny && !stopped && r < g.rowTops.size() && g.rowTops[r] < bottom; ++r) {
            IndexPath ip{s, static_cast<long>(r)};
            if (!onScreen(g.rowTops[r], g.rowHeights[r])) continue;
            auto it = visible_.find(ip);
            std::shared_ptr<TableViewCell> cell;
            if (it != visible_.end()) {
                cell = it->second;
                // A cell taken on in a pass that stopped before it went into the tree.
                if (cell->superview() != this) insertSubview(cell, 0);
            } else {
                cell = ds->cellForRowAtIndexPath(*this, ip);
                if (changed()) {
                    // A cell of the rows as they were: back to the pool.
                    if (cell) enqueue(cell);
                    stopped = true;
                    break;
                }
                if (!cell) {
                    foundation::logf(foundation::LogLevel::Error, "TableView",
                                     "the data source returned no cell for row %ld in section %ld", ip.row, ip.section);
                    continue;
                }
                visible_[ip] = cell;
                cell->setSelected(selected_.count(ip) > 0, false);
                // Measured once per row until measurements are cleared, and only when neither the
                // table nor the delegate fixes a height. Fitting to the width at zero height gives
                // the size; a gap over 0.001 from the counted height asks for another pass.
                if (rowHeight_ == TableViewAutomaticDimension && !measured_.count(ip)) {
                    bool delegateHeight = d && d->heightForRowAtIndexPath(*this, ip) &&
                                          *d->heightForRowAtIndexPath(*this, ip) != TableViewAutomaticDimension;
                    if (!delegateHeight) {
                        double h = cell->sizeThatFits({width, 0}).height;
                        measured_[ip] = h;
                        if (std::fabs(h - g.rowHeights[r]) > 0.001) remeasured = true;
                    }
                }
                if (d) d->willDisplayCell(*this, *cell, ip);
                insertSubview(cell, 0);
            }
            // Framed from the counted geometry even just after measuring; the corrected height
            // arrives with the next pass.
            cell->setFrame({0, g.rowTops[r], width, g.rowHeights[r]});
            stopped = changed();
        }
    }
    // Header and footer views stay above the rows.
    for (auto& [s, v] : headers_) bringSubviewToFront(v.get());
    // Invalidating makes the next pass recompute, with the measured heights now in place.
    if (remeasured) geometryValid_ = false;
    return stopped || remeasured;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    Rect r = rectForRowAtIndexPath(ip);
    if (r.isNull()) return;
    Point o = contentOffset();
    double h = bounds().size.height;
    // With a 400-high view and a row from 1000 to 1044: Top gives 1000, Middle 822, Bottom 644.
    // None moves only as far as needed to show the row. The result is then clamped to the
    // scrollable range.
    switch (position) {
        case TableViewScrollPosition::Top: o.y = r.minY(); break;
        case TableViewScrollPosition::Middle: o.y = r.midY() - h / 2; break;
        case TableViewScrollPosition::Bottom: o.y = r.maxY() - h; break;
        case TableViewScrollPosition::None:
            if (r.minY() < o.y) o.y = r.minY();
            else if (r.maxY() > o.y + h) o.y = r.maxY() - h;
            break;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    o.y = std::clamp(o.y, lo.y, hi.y);
    setContentOffset(o, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                     TableViewScrollPosition position) {
    if (!ip) {
        // Iterates over a copy, because deselecting erases from selected_.
        for (auto& s : std::set<IndexPath>(selected_)) deselectRowAtIndexPath(s, animated);
        return;
    }
    // Programmatic selection informs no delegate; an off-screen row gets its selected look when
    // its cell is placed.
    if (!isValid(*ip)) return;
    if (!allowsMultipleSelection_)
        for (auto& s : std::set<IndexPath>(selected_))
            if (s != *ip) deselectRowAtIndexPath(s, animated);
    selected_.insert(*ip);
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    selected_.erase(ip);
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // The first path in the set's order, not the most recently selected one.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

void TableView::userSelectRow(const IndexPath& tapped) {
    if (!allowsSelection_ || !isValid(tapped)) return;
    auto d = tableDelegate();
    // The delegate may redirect the selection to another row or refuse it with nullopt; a
    // redirected row must also be valid.
    std::optional<IndexPath> ip = d ? d->willSelectRowAtIndexPath(*this, tapped) : tapped;
    if (!ip || !isValid(*ip)) return;
    // With multiple selection, tapping a selected row toggles it off.
    if (allowsMultipleSelection_ && selected_.count(*ip)) {
        deselectRowAtIndexPath(*ip, false);
        if (d) d->didDeselectRowAtIndexPath(*this, *ip);
        return;
    }
    if (!allowsMultipleSelection_) {
        // Each other selected row is deselected and reported. A tapped row that was already
        // selected is selected and reported again.
        for (auto& s : std::set<IndexPath>(selected_)) {
            if (s == *ip) continue;
            deselectRowAtIndexPath(s, false);
            if (d) d->didDeselectRowAtIndexPath(*this, s);
        }
    }
    selected_.insert(*ip);
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setSelected(true, false);
    if (d) d->didSelectRowAtIndexPath(*this, *ip);
}

// Taps that no subview took: the row under the finger is selected when the finger lifts
// where it went down.
void TableView::touchesBegan(const TouchSet& touches, const Event& event) {
    touchRow_.reset();
    if (touches.empty()) return;
    // Only the first touch counts.
    touchStart_ = touches.front()->locationInView(this);
    touchRow_ = indexPathForRowAtPoint(touchStart_);
    if (touchRow_) {
        auto d = tableDelegate();
        // A row that may not highlight cannot be tapped into selection either, since touchRow_ is
        // cleared.
        if (!allowsSelection_ || (d && !d->shouldHighlightRowAtIndexPath(*this, *touchRow_))) {
            touchRow_.reset();
            return;
        }
        if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(true, false);
    }
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
    auto row = touchRow_;
    touchRow_.reset();
    if (!row || touches.empty()) return;
    if (auto cell = cellForRowAtIndexPath(*row)) cell->setHighlighted(false, false);
    Point p = touches.front()->locationInView(this);
    // Selects only when the finger lifts over the same row; lifting over another row or no row
    // selects nothing.
    if (indexPathForRowAtPoint(p) == row) userSelectRow(*row);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (touchRow_)
        if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(false, false);
    touchRow_.reset();
}

void TableView::dumpProperties(DumpProperties& out) const {
    ScrollView::dumpProperties(out);
    if (!selected_.empty()) out.add("selected", describeIndexPaths(selected_));
}

}  // namespace ui
