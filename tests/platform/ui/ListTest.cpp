#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTest.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/DropdownMenuView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListViewControllers.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"

using namespace ui;

namespace {

class ListTest : public uitest::UiTest {};

// A cell with its own little picker: the entry picked stays with the cell object.
class PickerCell : public TableViewCell {
public:
    UI_VIEW_CLASS(PickerCell, TableViewCell)
    using TableViewCell::TableViewCell;
    long entry = 0;
    int made = 0;
};

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    long rows = 20;
    std::vector<IndexPath> selected, deselected;
    std::map<IndexPath, double> heights;
    std::vector<std::string> titles;
    int asked = 0;
    std::string identifier = "row";

    long numberOfSectionsInTableView(TableView&) override { return titles.empty() ? 1 : static_cast<long>(titles.size()); }
    long numberOfRowsInSection(TableView&, long) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, const IndexPath& ip) override {
        ++asked;
        auto cell = tv.dequeueReusableCell(identifier, ip);
        cell->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, long s) override {
        if (titles.empty()) return {};
        return titles[s];
    }
    std::map<long, ViewPtr> headerViews;
    ViewPtr viewForHeaderInSection(TableView&, long s) override {
        auto it = headerViews.find(s);
        return it == headerViews.end() ? nullptr : it->second;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        if (auto it = heights.find(ip); it != heights.end()) return it->second;
        return {};
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override { deselected.push_back(ip); }
};

struct TableFixture {
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TableFixture makeTable(std::shared_ptr<Window> window, double rowHeight = 100) {
    TableFixture f;
    f.window = std::move(window);
    f.table = make<TableView>(Rect{0, 0, 320, 300});
    f.table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    f.table->registerClass<PickerCell>("row");
    f.table->setRowHeight(rowHeight);
    f.table->setDataSource(f.rows);
    f.table->setTableDelegate(f.rows);
    f.window->addSubview(f.table);
    f.table->layoutIfNeeded();
    return f;
}

TEST_F(ListTest, OnlyRowsOnScreenHaveCellsAndAReusedCellKeepsItsState) {
    auto f = makeTable(makeWindow());
    EXPECT_EQ(f.table->contentSize().height, 2000);
    EXPECT_EQ(f.table->indexPathsForVisibleRows().size(), 3u);  // rows 0..2 in 300 points
    EXPECT_NE(driver.findByText("row 0.2"), nullptr);
    EXPECT_EQ(driver.findByText("row 0.5"), nullptr);

    auto first = std::dynamic_pointer_cast<PickerCell>(f.table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    first->entry = 2;  // the user picked the third entry in row 0's cell

    f.table->setContentOffset({0, 350});  // rows 3..6 on screen; rows 0..2 go to the pool
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(driver.findByText("row 0.0"), nullptr);
    EXPECT_NE(driver.findByText("row 0.5"), nullptr);

    // The pooled cell came back for another row as it was, picked entry included.
    bool reused = false;
    for (auto& c : f.table->visibleCells())
        if (c == first) {
            reused = true;
            EXPECT_EQ(std::dynamic_pointer_cast<PickerCell>(c)->entry, 2);
        }
    EXPECT_TRUE(reused);
}

TEST_F(ListTest, TreeDumpShowsOnlyOnScreenRowsAndTheSelection) {
    auto f = makeTable(makeWindow());
    f.table->selectRowAtIndexPath(IndexPath{0, 1}, false);
    std::string dump = driver.dump();
    EXPECT_NE(dump.find("TableView"), std::string::npos);
    EXPECT_NE(dump.find("{0, 1}"), std::string::npos);
    EXPECT_NE(dump.find("row 0.2"), std::string::npos);
    EXPECT_EQ(dump.find("row 0.3"), std::string::npos);
}

TEST_F(ListTest, SelectionByTapInCodeAndOnReload) {
    auto f = makeTable(makeWindow());
    // In code: no delegate callback.
    f.table->selectRowAtIndexPath(IndexPath{0, 1}, false);
    EXPECT_TRUE(f.rows->selected.empty());
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 1})->isSelected());

    // By tap: the old row is deselected and the delegate hears both.
    driver.tap(f.table->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(f.rows->selected, std::vector<IndexPath>{(IndexPath{0, 2})});
    EXPECT_EQ(f.rows->deselected, std::vector<IndexPath>{(IndexPath{0, 1})});
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 2})->isSelected());

    // A selected row that scrolls off and back keeps its selection.
    f.table->setContentOffset({0, 1000});
    f.table->setContentOffset({0, 0});
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 2})->isSelected());

    // reloadData clears the selection, from the table and its cells.
    f.table->reloadData();
    EXPECT_FALSE(f.table->indexPathForSelectedRow());
    for (auto& c : f.table->visibleCells()) EXPECT_FALSE(c->isSelected());

    // Reloading a row asks the data source again for that row only.
    int before = f.rows->asked;
    f.table->reloadRowsAtIndexPaths({{0, 1}});
    EXPECT_EQ(f.rows->asked, before + 1);
}

class AutoCell : public TableViewCell {
public:
    UI_VIEW_CLASS(AutoCell, TableViewCell)
    using TableViewCell::TableViewCell;
    Size sizeThatFits(Size s) const override { return {s.width, 60}; }
};

TEST_F(ListTest, HeightsFixedFromTheDelegateEstimatedAndAutomatic) {
    auto f = makeTable(makeWindow(), 50);
    f.rows->rows = 4;
    f.rows->titles = {"A", "B"};
    f.rows->heights[{0, 1}] = 80;
    f.table->reloadData();
    // Two sections of a 28-point title header and rows 50, 80, 50, 50 (the second: 4 x 50).
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 1}), (Rect{0, 78, 320, 80}));
    EXPECT_EQ(f.table->rectForHeaderInSection(1), (Rect{0, 258, 320, 28}));
    EXPECT_EQ(f.table->contentSize().height, 28 + 230 + 28 + 200);
    auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(f.table->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textLabel()->text(), "A");

    // A header view without a height from the delegate keeps its own height.
    auto banner = make<View>(Rect{0, 0, 100, 40});
    f.rows->headerViews[1] = banner;
    f.table->reloadData();
    EXPECT_EQ(f.table->rectForHeaderInSection(1), (Rect{0, 258, 320, 40}));
    f.table->setContentOffset({0, 200});
    EXPECT_EQ(f.table->headerViewForSection(1), banner);
    EXPECT_EQ(banner->frame(), (Rect{0, 258, 320, 40}));
    f.rows->headerViews.clear();
    f.table->setContentOffset({0, 0});

    // Automatic: rows count with the estimate until their cell is made and measured.
    f.rows->titles.clear();
    f.rows->heights.clear();
    f.rows->rows = 20;
    f.table->registerClass<AutoCell>("auto");
    f.rows->identifier = "auto";
    f.table->setRowHeight(TableViewAutomaticDimension);
    f.table->setEstimatedRowHeight(30);
    f.table->reloadData();
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).size.height, 60);
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 19}).size.height, 30);
    std::size_t shown = f.table->visibleCells().size();
    EXPECT_EQ(shown, 5u);  // 300 / 60
}

TEST_F(ListTest, ScrollViewPagingAndEndOfScrollCallbacks) {
    struct Events : ScrollViewDelegate {
        std::vector<std::string> log;
        void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("beginDrag"); }
        void scrollViewDidEndDragging(ScrollView&, bool d) override { log.push_back(d ? "endDrag+" : "endDrag"); }
        void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("endDecel"); }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("endAnim"); }
        double maxAbsY = 0;
        std::vector<double> xs;
        void scrollViewDidScroll(ScrollView& sv) override {
            maxAbsY = std::max(maxAbsY, std::abs(sv.contentOffset().y));
            xs.push_back(sv.contentOffset().x);
        }
    };
    auto window = makeWindow();
    auto sv = make<ScrollView>(Rect{0, 100, 300, 200});
    sv->setContentSize({900, 200});
    sv->setPagingEnabled(true);
    auto events = std::make_shared<Events>();
    sv->setDelegate(events);
    window->addSubview(sv);

    driver.drag({250, 200}, {80, 200}, 10, 0.5);  // more than half a page to the left
    EXPECT_EQ(events->log, (std::vector<std::string>{"beginDrag", "endDrag+"}));
    EXPECT_TRUE(sv->isDecelerating());
    // The snap to the next page moves over time, the delegate hearing each step.
    double released = sv->contentOffset().x;
    events->xs.clear();
    advance(ScrollView::kScrollAnimationDuration / 2);
    EXPECT_GT(sv->contentOffset().x, released);
    EXPECT_LT(sv->contentOffset().x, 300);
    EXPECT_GE(events->xs.size(), 8u);
    EXPECT_TRUE(std::is_sorted(events->xs.begin(), events->xs.end()));
    EXPECT_TRUE(sv->isDecelerating());
    advance(ScrollView::kScrollAnimationDuration / 2 + 0.01);
    EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));
    EXPECT_FALSE(sv->isDecelerating());
    EXPECT_EQ(events->log.back(), "endDecel");

    driver.drag({150, 200}, {110, 200}, 10, 1.0);  // a slow short drag falls back
    advance(ScrollView::kScrollAnimationDuration + 0.01);
    EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));

    // Content as high as the view does not move up or down.
    driver.drag({150, 150}, {150, 280}, 10, 0.5);
    EXPECT_EQ(events->maxAbsY, 0);
    advance(ScrollView::kScrollAnimationDuration + 0.01);

    // An animated offset change moves over 0.3 s, then tells the delegate.
    events->log.clear();
    sv->setContentOffset({600, 0}, true);
    EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));
    advance(ScrollView::kScrollAnimationDuration / 2);
    EXPECT_NEAR(sv->contentOffset().x, 450, 1);  // half way, eased in and out
    EXPECT_TRUE(events->log.empty());
    advance(ScrollView::kScrollAnimationDuration / 2 + 0.01);
    EXPECT_EQ(sv->contentOffset(), (Point{600, 0}));
    EXPECT_EQ(events->log, (std::vector<std::string>{"endAnim"}));
    EXPECT_EQ(sv->maximumContentOffset(), (Point{600, 0}));
}

// A flick glides on, slowing at the deceleration rate: the offset at a time t after the
// release is start + v (1 - e^(-k t)) / k, with k = -ln(rate) per millisecond.
TEST_F(ListTest, AFlickDeceleratesOnTheClockAndTheTableFollowsWithCells) {
    struct Glide : TableViewDataSource, ScrollViewDelegate {
        Point released;
        Point velocity;  // points per millisecond
        int scrolls = 0;
        bool ended = false;
        long numberOfRowsInSection(TableView&, long) override { return 200; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, const IndexPath& ip) override {
            auto cell = tv.dequeueReusableCell("row", ip);
            cell->textLabel()->setText("row " + std::to_string(ip.row));
            return cell;
        }
        void scrollViewWillEndDragging(ScrollView& sv, Point v, Point&) override {
            released = sv.contentOffset();
            velocity = v;
        }
        void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
        void scrollViewDidEndDecelerating(ScrollView&) override { ended = true; }
    };
    auto window = makeWindow();
    auto glide = std::make_shared<Glide>();
    auto table = make<TableView>(Rect{0, 0, 320, 400});
    table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    table->registerClass<TableViewCell>("row");
    table->setRowHeight(50);
    table->setDataSource(glide);
    table->setDelegate(glide);
    window->addSubview(table);
    driver.layout();

    driver.drag({160, 350}, {160, 150}, 10, 0.2);
    ASSERT_GT(glide->velocity.y, 0.5);  // upwards flick: the offset grows
    const double k = -std::log(ScrollView::kDecelerationRateNormal) * 1000;
    const double v = glide->velocity.y * 1000;
    auto expected = [&](double t) { return glide->released.y + v * (1 - std::exp(-k * t)) / k; };
    EXPECT_TRUE(table->isDecelerating());
    for (double t : {0.1, 0.5, 1.0}) {
        advance(t - (t == 0.1 ? 0 : t == 0.5 ? 0.1 : 0.5));
        EXPECT_NEAR(table->contentOffset().y, expected(t), 1e-6) << "at " << t << " s";
        // The rows on screen are the ones at the offset.
        long firstRow = static_cast<long>(table->contentOffset().y / 50);
        EXPECT_NE(driver.findByText("row " + std::to_string(firstRow + 1)), nullptr) << "at " << t << " s";
    }
    EXPECT_GT(glide->scrolls, 50);
    EXPECT_FALSE(glide->ended);
    // It ends once slower than the stopping speed.
    double end = std::log(v / ScrollView::kMinimumGlideSpeed) / k;
    advance(end - 1.0 + 0.02);
    EXPECT_TRUE(glide->ended);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_NEAR(table->contentOffset().y, expected(end), 1e-6);

    // A drag on gliding content stops the glide: only the slow drag's 30 points (and its
    // short glide) follow, not the rest of the flick.
    driver.drag({160, 350}, {160, 150}, 10, 0.2);
    advance(0.2);
    double y = table->contentOffset().y;
    driver.drag({160, 200}, {160, 170}, 10, 1.0);
    advance(5);
    EXPECT_GT(table->contentOffset().y, y + 25);
    EXPECT_LT(table->contentOffset().y, y + 60);
}

// A page that scrolls (320 x 300) holding, `top` points down, a table as tall as all its
// rows of 44 points, not scrolling itself: a card of the page.
struct TableInPage {
    std::shared_ptr<ScrollView> page;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TableInPage tableInPage(View& parent, long rows, double top) {
    TableInPage t;
    t.page = make<ScrollView>(Rect{0, 0, 320, 300});
    t.page->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    parent.addSubview(t.page);
    t.rows->rows = rows;
    t.table = make<TableView>(Rect{0, top, 320, 44.0 * static_cast<double>(rows)});
    t.table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    t.table->setScrollEnabled(false);
    t.table->setRowHeight(44);
    t.table->registerClass<PickerCell>("row");
    t.table->setDataSource(t.rows);
    t.page->addSubview(t.table);
    t.page->setContentSize({320, top + 44.0 * static_cast<double>(rows)});
    return t;
}

// A table as tall as all its rows, not scrolling itself, inside a page that scrolls (a card
// of the page) builds only the rows the page shows, follows the page as it moves, and
// builds none while its page lies outside a pager's view.
TEST_F(ListTest, ATableInsideAScrollingPageBuildsOnlyTheRowsThePageShows) {
    auto window = makeWindow();
    auto pager = make<ScrollView>(Rect{0, 0, 320, 300});
    pager->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    pager->setPagingEnabled(true);
    pager->setContentSize({640, 300});
    window->addSubview(pager);
    const TableInPage card = tableInPage(*pager, 20000, 100);
    const auto& page = card.page;
    const auto& table = card.table;
    const auto& rows = card.rows;
    driver.layout();

    auto shownRows = [&] {
        auto ips = table->indexPathsForVisibleRows();
        return ips.empty() ? std::pair<long, long>{-1, -1} : std::pair<long, long>{ips.front().row, ips.back().row};
    };
    // The page shows the table's first 200 points: rows 0 to 4.
    EXPECT_EQ(shownRows(), (std::pair<long, long>{0, 4}));
    EXPECT_EQ(rows->asked, 5);
    EXPECT_EQ(table->subviews().size(), 5u);

    page->setContentOffset({0, 100 + 44 * 1000});
    EXPECT_EQ(shownRows(), (std::pair<long, long>{1000, 1006}));
    EXPECT_NE(driver.findByText("row 0.1003"), nullptr);
    EXPECT_EQ(driver.findByText("row 0.4"), nullptr);

    // A flick of the page: the rows follow it, a screenful at a time.
    driver.drag({160, 280}, {160, 40}, 10, 0.1);
    advance(5);
    const double top = page->contentOffset().y - 100;
    ASSERT_GT(top, 44 * 1010);
    EXPECT_EQ(shownRows().first, static_cast<long>(top / 44));
    EXPECT_LE(table->visibleCells().size(), 8u);
    EXPECT_LE(table->subviews().size(), 8u);

    // The pager turned to its second page: the table's page is out of view.
    pager->setContentOffset({320, 0});
    EXPECT_TRUE(table->visibleCells().empty());
    pager->setContentOffset({0, 0});
    EXPECT_EQ(shownRows().first, static_cast<long>(top / 44));
}

TEST_F(ListTest, PullToRefreshHeaderAndAutoLoadingFooter) {
    auto f = makeTable(makeWindow());
    int headerRuns = 0, footerRuns = 0;
    f.table->setRefreshHeader(RefreshHeader::create([&] { ++headerRuns; }));
    auto footer = RefreshFooter::create([&] { ++footerRuns; });
    footer->setTitle("已全部加载完毕", RefreshState::NoMoreData);
    f.table->setRefreshFooter(footer);

    // Pull down past the header's height and let go.
    driver.drag({160, 50}, {160, 250}, 10, 0.5);
    EXPECT_EQ(headerRuns, 1);
    EXPECT_TRUE(f.table->refreshHeader()->isRefreshing());
    EXPECT_EQ(f.table->contentInset().top, RefreshHeader::kHeight);
    f.table->refreshHeader()->endRefreshing();
    EXPECT_EQ(f.table->contentInset().top, 0);
    EXPECT_EQ(f.table->refreshHeader()->state(), RefreshState::Idle);

    // Scrolling to the end loads the next page once.
    f.table->setContentOffset({0, 1600});
    driver.drag({160, 250}, {160, 50}, 10, 0.5);
    EXPECT_EQ(footerRuns, 1);
    EXPECT_TRUE(footer->isRefreshing());
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->stateLabel()->text(), "已全部加载完毕");
    driver.drag({160, 250}, {160, 50}, 10, 0.5);
    advance(1);  // the content springs back from beyond the end
    EXPECT_EQ(footerRuns, 1);  // nothing loads in the no-more-data state
    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), RefreshState::Idle);

    // Code that only changes the offset does not load.
    f.table->setContentOffset({0, 0});
    f.table->setContentOffset({0, 1754});
    EXPECT_EQ(footerRuns, 1);
}

// The footer loads once a drag that brings the end of the list into view, whatever the
// load brings: a load that ends at once with nothing new (the content as long as before)
// does not start again while the content glides or springs back, only at the next drag.
TEST_F(ListTest, TheFooterLoadsOncePerDragWhenALoadBringsNothing) {
    auto f = makeTable(makeWindow());
    int loads = 0;
    std::shared_ptr<RefreshFooter> footer;
    footer = RefreshFooter::create([&] {
        ++loads;
        foundation::dispatch::mainQueue()->async([&] { footer->endRefreshing(); });
    });
    f.table->setRefreshFooter(footer);
    f.table->setContentOffset({0, 1600});
    for (int drag = 1; drag <= 3; ++drag) {
        SCOPED_TRACE(drag);
        driver.drag({160, 250}, {160, 50}, 10, 0.2);
        advance(3);  // the load ends; the content springs back from beyond the end
        EXPECT_EQ(loads, drag);
        EXPECT_EQ(footer->state(), RefreshState::Idle);
    }
    // A drag that stays away from the end loads nothing.
    f.table->setContentOffset({0, 0});
    driver.drag({160, 250}, {160, 200}, 10, 0.5);
    advance(3);
    EXPECT_EQ(loads, 3);
}

class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    long count = 10;
    std::vector<IndexPath> selected;
    long numberOfItemsInSection(CollectionView&, long) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) override {
        return cv.dequeueReusableCell("item", ip);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
};

TEST_F(ListTest, FlowLayoutPlacesItemsInLines) {
    auto window = makeWindow();
    auto items = std::make_shared<Items>();
    struct Case {
        double width;
        Size item;
        double interitem, line;
        EdgeInsets inset;
        long count;
        std::vector<Rect> expected;  // the first frames
        double contentHeight;
    };
    std::vector<Case> cases = {
        // Three 100-wide items fit a 320 line: spread with 10-point gaps.
        {320, {100, 50}, 0, 5, {}, 4, {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {110, 55, 100, 50}}, 105},
        // Insets shrink the line; the minimum spacing makes two fit, not three.
        {320, {90, 40}, 20, 2, {10, 15, 10, 15}, 3, {{15, 10, 90, 40}, {215, 10, 90, 40}, {115, 52, 90, 40}}, 102},
    };
    for (auto& c : cases) {
        auto layout = std::make_shared<CollectionViewFlowLayout>();
        layout->itemSize = c.item;
        layout->minimumInteritemSpacing = c.interitem;
        layout->minimumLineSpacing = c.line;
        layout->sectionInset = c.inset;
        auto cv = make<CollectionView>(Rect{0, 0, c.width, 400}, layout);
        cv->registerClass<CollectionViewCell>("item");
        items->count = c.count;
        cv->setDataSource(items);
        window->addSubview(cv);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({0, static_cast<long>(i)}), c.expected[i])
                << "width " << c.width << " item " << i;
        EXPECT_EQ(cv->contentSize().height, c.contentHeight);
        cv->removeFromSuperview();
    }
}

TEST_F(ListTest, HorizontalStripSelectsAndCentresAnItem) {
    auto window = makeWindow();
    auto items = std::make_shared<Items>();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->itemSize = {96, 41};
    layout->minimumLineSpacing = 2;
    layout->minimumInteritemSpacing = 0;
    layout->scrollDirection = ScrollDirection::Horizontal;
    auto cv = make<CollectionView>(Rect{0, 100, 300, 41}, layout);
    cv->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    cv->registerClass<CollectionViewCell>("item");
    cv->setDataSource(items);
    cv->setCollectionDelegate(items);
    window->addSubview(cv);
    cv->layoutIfNeeded();

    EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({0, 3}), (Rect{294, 0, 96, 41}));
    EXPECT_EQ(cv->contentSize().width, 10 * 96 + 9 * 2);
    EXPECT_EQ(cv->visibleCells().size(), 4u);

    cv->selectItemAtIndexPath(IndexPath{0, 5}, false, CollectionViewScrollPositionCenteredHorizontally);
    EXPECT_TRUE(items->selected.empty());
    Rect r = cv->layoutAttributesForItemAtIndexPath({0, 5});
    EXPECT_DOUBLE_EQ(cv->contentOffset().x, r.midX() - 150);
    ASSERT_NE(cv->cellForItemAtIndexPath({0, 5}), nullptr);
    EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 5})->isSelected());

    // The last item cannot be centred past the end.
    cv->scrollToItemAtIndexPath({0, 9}, CollectionViewScrollPositionCenteredHorizontally, false);
    EXPECT_EQ(cv->contentOffset().x, cv->contentSize().width - 300);

    driver.tap(cv->cellForItemAtIndexPath({0, 8}));
    EXPECT_EQ(items->selected, std::vector<IndexPath>{(IndexPath{0, 8})});
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{(IndexPath{0, 8})});
    cv->reloadData();
    EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());
}

// A controller whose table lists five rows of its own.
class FiveRows : public TableViewController {
public:
    UI_CONTROLLER_CLASS(FiveRows, TableViewController)
    long numberOfRowsInSection(TableView&, long) override { return 5; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, const IndexPath& ip) override {
        return tv.dequeueReusableCell("row", ip);
    }
};

TEST_F(ListTest, ReloadGivesEachRowOnScreenTheCellItShowed) {
    auto window = makeWindow();
    auto controller = make<FiveRows>();
    auto table = controller->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(controller->view(), table);
    EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(controller.get()));
    table->setFrame({0, 0, 320, 300});
    table->registerClass<PickerCell>("row");
    table->setRowHeight(60);
    window->addSubview(table);
    table->layoutIfNeeded();
    EXPECT_EQ(table->visibleCells().size(), 5u);

    // Cells keep state the rows do not rebind (a picked entry, a shown mark): after a
    // reload each row has its own cell again.
    auto before = table->visibleCells();
    table->reloadData();
    EXPECT_EQ(table->visibleCells(), before);

    auto items = std::make_shared<Items>();
    auto cv = make<CollectionView>(Rect{0, 0, 300, 100}, std::make_shared<CollectionViewFlowLayout>());
    cv->registerClass<CollectionViewCell>("item");
    cv->setDataSource(items);
    window->addSubview(cv);
    cv->layoutIfNeeded();
    auto shown = cv->visibleCells();
    ASSERT_GT(shown.size(), 2u);
    cv->reloadData();
    EXPECT_EQ(cv->visibleCells(), shown);
}

// A data source that changes its rows and reloads the table from inside the table's own
// calls: a page that loads more as its last row shows and has the next page at once, or a
// list that empties when a row is asked for. Asking for a row the data no longer holds is
// counted, as the fault it would be in a real page.
class Reloader : public TableViewDataSource, public TableViewDelegate {
public:
    enum class From { CellForRow, WillDisplay, DidEndDisplaying, RowHeight, ReloadRows, Always };
    From from = From::CellForRow;
    long trigger = -1;  // the row whose call changes the data, once
    std::vector<std::string> data, next;
    int staleAsks = 0;
    TableView* table = nullptr;

    long numberOfRowsInSection(TableView&, long) override { return static_cast<long>(data.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("row", ip);
        if (!known(ip)) return cell;
        cell->textLabel()->setText(data[static_cast<std::size_t>(ip.row)]);
        if (from == From::CellForRow || from == From::Always) change(ip, false);
        if (from == From::ReloadRows) change(ip, true);
        return cell;
    }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& ip) override {
        if (from == From::WillDisplay) change(ip, false);
    }
    void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath& ip) override {
        if (from == From::DidEndDisplaying) change(ip, false);
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        known(ip);
        if (from == From::RowHeight) change(ip, false);
        return 100;
    }

private:
    bool known(const IndexPath& ip) {
        const bool ok = ip.row >= 0 && ip.row < static_cast<long>(data.size());
        staleAsks += !ok;
        return ok;
    }
    void change(const IndexPath& ip, bool rowsOnly) {
        if (from != From::Always && ip.row != trigger) return;
        if (from != From::Always) trigger = -1;
        if (!rowsOnly) data = next;
        if (rowsOnly) table->reloadRowsAtIndexPaths({ip});
        else table->reloadData();
    }
};

std::vector<std::string> numbered(const std::string& prefix, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

TEST_F(ListTest, ADataSourceMayReloadTheTableFromInsideItsCalls) {
    using From = Reloader::From;
    struct Case {
        const char* what;
        From from;
        long trigger;
        int before, after;
        double offset;      // scrolled to after the first layout (rows are 100 high, 300 show)
        long firstShown;    // the first row on screen at the end
        std::size_t shown;  // rows on screen at the end
    };
    const Case cases[] = {
        {"the last row loads the next page", From::CellForRow, 4, 5, 25, 200, 2, 3},
        {"a row empties the list but one", From::CellForRow, 1, 5, 1, 0, 0, 1},
        {"the list empties as a row shows", From::WillDisplay, 2, 5, 0, 0, -1, 0},
        {"a row scrolled off empties the list", From::DidEndDisplaying, 0, 8, 2, 300, 0, 2},
        {"a row's height empties the list", From::RowHeight, 3, 6, 2, 0, 0, 2},
        {"a row reloads itself", From::ReloadRows, 1, 5, 5, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = makeWindow();
        auto rows = std::make_shared<Reloader>();
        rows->from = c.from;
        rows->data = numbered("old ", c.before);
        rows->next = numbered("new ", c.after);
        auto table = make<TableView>(Rect{0, 0, 320, 300});
        table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
        table->registerClass<TableViewCell>("row");
        table->setRowHeight(100);
        rows->table = table.get();
        rows->trigger = c.trigger;
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        window->addSubview(table);
        table->layoutIfNeeded();
        table->setContentOffset({0, c.offset});

        EXPECT_EQ(rows->staleAsks, 0) << "no row the data does not hold is asked for";
        EXPECT_EQ(rows->trigger, -1) << "the change ran";
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<long>(rows->data.size()));
        auto ips = table->indexPathsForVisibleRows();
        EXPECT_EQ(ips.size(), c.shown);
        if (!ips.empty()) EXPECT_EQ(ips.front().row, c.firstShown);
        // Each cell on screen shows its row of the data as it is now, and only those are in
        // the table.
        for (const IndexPath& ip : ips) {
            auto cell = table->cellForRowAtIndexPath(ip);
            const bool held = cell && ip.row < static_cast<long>(rows->data.size());
            EXPECT_TRUE(held) << ip.row;
            if (!held) continue;
            EXPECT_EQ(cell->superview(), table.get());
            EXPECT_EQ(cell->textLabel()->text(), rows->data[static_cast<std::size_t>(ip.row)]) << ip.row;
        }
        std::size_t cellsInTree = 0;
        for (const auto& v : table->subviews()) cellsInTree += dynamic_cast<TableViewCell*>(v.get()) != nullptr;
        EXPECT_EQ(cellsInTree, ips.size());
    }
}

// A data source that reloads on every call it gets: the table stops asking after a bound,
// and the layout ends.
TEST_F(ListTest, ADataSourceThatReloadsOnEveryRowDoesNotHoldTheLayoutForever) {
    auto window = makeWindow();
    auto rows = std::make_shared<Reloader>();
    rows->from = Reloader::From::Always;
    rows->data = rows->next = numbered("row ", 10);
    auto table = make<TableView>(Rect{0, 0, 320, 300});
    table->registerClass<TableViewCell>("row");
    table->setRowHeight(100);
    rows->table = table.get();
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    window->addSubview(table);
    table->layoutIfNeeded();
    EXPECT_EQ(rows->staleAsks, 0);
    EXPECT_LE(table->visibleCells().size(), 3u);
}

TEST_F(ListTest, ACollectionMayBeReloadedFromInsideItsDataSource) {
    struct Shrinking : CollectionViewDataSource {
        long count = 12;
        int staleAsks = 0;
        CollectionView* view = nullptr;
        long numberOfItemsInSection(CollectionView&, long) override { return count; }
        std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) override {
            staleAsks += ip.item() >= count;
            if (ip.item() == 1 && count > 2) {
                count = 2;
                view->reloadData();
            }
            return cv.dequeueReusableCell("item", ip);
        }
    };
    auto window = makeWindow();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->itemSize = {50, 50};
    auto cv = make<CollectionView>(Rect{0, 0, 320, 300}, layout);
    cv->registerClass<CollectionViewCell>("item");
    auto items = std::make_shared<Shrinking>();
    items->view = cv.get();
    cv->setDataSource(items);
    window->addSubview(cv);
    cv->layoutIfNeeded();
    EXPECT_EQ(items->staleAsks, 0);
    EXPECT_EQ(cv->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    std::size_t cellsInTree = 0;
    for (const auto& v : cv->subviews()) cellsInTree += dynamic_cast<CollectionViewCell*>(v.get()) != nullptr;
    EXPECT_EQ(cellsInTree, 2u);
}

// Content that shrinks under the offset shows its last screen (a page whose list folds at its
// end showed nothing until it was dragged); a finger holding the content past its end keeps
// it there until it lets go.
TEST_F(ListTest, AScrollViewWhoseContentShrinksUnderItsOffsetShowsItsLastScreen) {
    auto window = makeWindow();
    auto sv = make<ScrollView>(Rect{0, 100, 320, 400});
    sv->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    sv->setContentSize({320, 2000});
    window->addSubview(sv);
    struct Case {
        double offset, content, expected;
    };
    for (const Case& c : {Case{1600, 1200, 800}, Case{760, 575, 175}, Case{760, 350, 0}, Case{300, 1000, 300},
                         Case{600, 1000, 600}}) {
        sv->setContentSize({320, 2000});
        sv->setContentOffset({0, c.offset});
        sv->setContentSize({320, c.content});
        EXPECT_EQ(sv->contentOffset().y, c.expected) << c.offset << " over " << c.content;
    }
    // A view that grows past its content's end shows the content's last screen too.
    sv->setContentSize({320, 1000});
    sv->setContentOffset({0, 600});
    sv->setFrame({0, 0, 320, 600});
    EXPECT_EQ(sv->contentOffset().y, 400);

    // While the finger moves the content, it follows the finger, past the new end too; let
    // go, it springs back to the end.
    struct Shrinks : ScrollViewDelegate {
        std::vector<double> dragged;
        void scrollViewDidScroll(ScrollView& v) override {
            if (!v.isDragging()) return;
            if (dragged.empty()) v.setContentSize({320, 650});
            dragged.push_back(v.contentOffset().y);
        }
    };
    auto shrinks = std::make_shared<Shrinks>();
    sv->setFrame({0, 100, 320, 400});
    sv->setContentSize({320, 1000});
    sv->setContentOffset({0, 500});
    sv->setDelegate(shrinks);
    driver.drag({160, 450}, {160, 250}, 10, 1.0);
    ASSERT_GE(shrinks->dragged.size(), 5u);
    for (double y : shrinks->dragged) EXPECT_GT(y, 250);
    advance(ScrollView::kScrollAnimationDuration + 0.05);
    EXPECT_EQ(sv->contentOffset().y, 250);
    sv->setDelegate({});

    // An animation heading past the new end ends at it.
    sv->setContentSize({320, 2000});
    sv->setContentOffset({0, 0});
    sv->setContentOffset({0, 1400}, true);
    advance(ScrollView::kScrollAnimationDuration / 2);
    sv->setContentSize({320, 900});
    EXPECT_LE(sv->contentOffset().y, 500);
    advance(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(sv->contentOffset().y, 500);
}

TEST_F(ListTest, AnOffsetOrSizeThatIsNoFiniteNumberIsRefused) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    auto window = makeWindow();
    const TableInPage card = tableInPage(*window, 3000, 0);
    const auto& page = card.page;
    const auto& table = card.table;
    const auto& rows = card.rows;
    page->setContentOffset({0, 440});
    driver.layout();
    const int asked = rows->asked;

    for (Point bad : {Point{0, nan}, Point{nan, 0}, Point{0, inf}, Point{-inf, 0}}) {
        page->setContentOffset(bad);
        page->setContentOffset(bad, true);
        advance(1);
        EXPECT_EQ(page->contentOffset(), (Point{0, 440}));
    }
    page->setBounds({{0, nan}, {320, 300}});
    page->setContentSize({320, nan});
    page->setContentSize({inf, 100});
    page->setFrame({0, 0, nan, 300});
    page->setContentInset({nan, 0, 0, 0});
    EXPECT_EQ(page->contentOffset(), (Point{0, 440}));
    EXPECT_EQ(page->contentSize(), (Size{320, 44.0 * 3000}));
    EXPECT_EQ(page->frame(), (Rect{0, 0, 320, 300}));
    EXPECT_EQ(page->contentInset(), EdgeInsets{});
    EXPECT_LE(table->visibleCells().size(), 8u) << "only the rows the page shows";
    EXPECT_EQ(rows->asked, asked);
}

}  // namespace

namespace {

class Filter : public DropdownMenuDataSource, public DropdownMenuDelegate {
public:
    std::vector<std::string> options{"后台代充", "充值", "消费"};
    std::vector<long> chosen;
    long numberOfOptionsInDropdownMenu(DropdownMenuView&) override { return static_cast<long>(options.size()); }
    std::string titleForOptionAtIndex(DropdownMenuView&, long i) override { return options[i]; }
    void dropdownMenuDidSelectOptionAtIndex(DropdownMenuView&, long i) override { chosen.push_back(i); }
};

TEST_F(ListTest, DropdownMenuOpensChoosesAndClosesOnAnOutsideTap) {
    auto window = makeWindow();
    auto band = make<View>(Rect{0, 100, 375, 30});
    window->addSubview(band);
    auto menu = make<DropdownMenuView>(Rect{0, 0, 100, 30});
    auto filter = std::make_shared<Filter>();
    menu->setDataSource(filter);
    menu->setDelegate(filter);
    menu->setTitle("后台代充");
    menu->setTitleLeftInset(15);
    band->addSubview(menu);

    driver.tap(menu);
    ASSERT_TRUE(menu->isOpen());
    auto table = menu->optionsTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->frame(), (Rect{0, 130, 100, 90}));  // three 30-point options under the bar
    EXPECT_NE(driver.findByText("消费"), nullptr);

    EXPECT_TRUE(driver.tapText("消费"));
    EXPECT_EQ(filter->chosen, std::vector<long>{2});
    EXPECT_EQ(menu->title(), "消费");
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(driver.findByText("充值"), nullptr);

    driver.tap(menu);
    ASSERT_TRUE(menu->isOpen());
    driver.tapAt({300, 500});  // outside: closes, nothing chosen
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(filter->chosen.size(), 1u);
}

}  // namespace
