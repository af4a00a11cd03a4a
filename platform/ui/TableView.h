#pragma once
// A table: rows in sections, asked of a data source, laid out top to bottom with header
// and footer views, a table header and footer view. Rows have a fixed height, a height
// from the delegate, or an automatic height measured from the cell (rows not yet shown
// count with the estimate). Only the rows on screen have cells in the view tree: the rows
// in the table's bounds that the scroll views it lies in show (a table as tall as all its
// rows inside a scrolling page builds the rows the page shows, as the page moves); a cell
// that scrolls off goes into a reuse pool by its identifier and comes back, as it was,
// from dequeueReusableCell. Tapping a row selects it and tells the delegate; selecting
// in code does not. reloadData clears the selection and gives the rows on screen back the
// cells they showed when their identifiers stay the same.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ListPasses.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class Label;
class ImageView;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewStyle { Plain, Grouped };
enum class TableViewSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// Row height that asks the cell (sizeThatFits at the table's width).
constexpr double TableViewAutomaticDimension = -1;

class TableViewCell : public View {
public:
    UI_VIEW_CLASS(TableViewCell, View)
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    TableViewCellStyle style() const { return style_; }
    // Where the cell's own views go.
    const ViewPtr& contentView() const { return contentView_; }
    // The standard labels and image view (made on first use).
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType a) { accessoryType_ = a; }

    // Called when the cell comes out of the reuse pool; the default keeps everything.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void dumpProperties(DumpProperties& out) const override;

private:
    void didInit();
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    bool selected_ = false;
    bool highlighted_ = false;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
};

// A section header or footer with a text.
class TableViewHeaderFooterView : public View {
public:
    UI_VIEW_CLASS(TableViewHeaderFooterView, View)
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<Label> textLabel() const { return textLabel_; }
    void layoutSubviews() override;

private:
    void didInit();
    std::string reuseIdentifier_;
    std::shared_ptr<Label> textLabel_;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual long numberOfRowsInSection(TableView& tableView, long section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, long section) { return {}; }
    virtual std::optional<std::string> titleForFooterInSection(TableView& tableView, long section) { return {}; }
};

// Every method is optional: an empty optional (or null view) means "not answered".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return {}; }
    virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return {};
    }
    virtual std::optional<double> heightForHeaderInSection(TableView& tableView, long section) { return {}; }
    virtual std::optional<double> heightForFooterInSection(TableView& tableView, long section) { return {}; }
    virtual ViewPtr viewForHeaderInSection(TableView& tableView, long section) { return nullptr; }
    virtual ViewPtr viewForFooterInSection(TableView& tableView, long section) { return nullptr; }
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return true; }
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

class TableView : public ScrollView {
public:
    UI_VIEW_CLASS(TableView, ScrollView)
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> d);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setTableDelegate(std::weak_ptr<TableViewDelegate> d);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(ViewPtr v);
    const ViewPtr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(ViewPtr v);
    TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewSeparatorStyle s) { separatorStyle_ = s; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }

    // ---- cells
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& identifier)>;
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class Cell>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [](const std::string& id) {
            return make<Cell>(TableViewCellStyle::Default, id);
        });
    }
    // Cells of the identifier come from the nib (its first top-level cell).
    void registerNib(const std::string& nibName, const std::string& identifier);
    // A pooled cell of the identifier, else a new one of the registered class, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // The same, for a row: null (logged) when nothing is registered for the identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    // ---- data
    void reloadData();
    // Asks the data source again for these rows (their heights too).
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void reloadSections(const std::vector<long>& sections);
    long numberOfSections();
    long numberOfRowsInSection(long section);

    // ---- geometry and visible cells
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(long section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // The cell of a row on screen, else null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    // On-screen cells in row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    ViewPtr headerViewForSection(long section) const;
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // ---- selection
    // Selects without telling the delegate (and scrolls the row into view if asked).
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // A user's tap on the row: highlight, will-select, deselect the old row, select, did-select.
    void userSelectRow(const IndexPath& indexPath);

    void layoutSubviews() override;
    void didMoveToWindow() override { setNeedsLayout(); }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void dumpProperties(DumpProperties& out) const override;

protected:
    void didChangeContentOffset() override;
    void enclosingScrollViewDidChange() override;

private:
    struct SectionGeometry {
        double headerTop = 0, headerHeight = 0;
        double footerTop = 0, footerHeight = 0;
        std::vector<double> rowTops, rowHeights;
    };
    void ensureGeometry();
    void computeGeometry();
    double heightForRow(const IndexPath& ip);
    // The part of the bounds that shows through the scroll views the table lies in; the
    // null rectangle when none does.
    Rect shownBounds() const;
    void updateVisibleCells();
    bool placeVisibleCells();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void clearVisible();
    bool isValid(const IndexPath& ip);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_ = 0;
    double sectionFooterHeight_ = 0;
    ViewPtr tableHeaderView_, tableFooterView_;
    TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;

    ReusePool<TableViewCell> pool_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<long, ViewPtr> headers_, footers_;
    // Header views asked for while measuring, used when they come on screen.
    std::map<long, ViewPtr> madeHeaders_;
    std::map<IndexPath, double> measured_;
    std::set<IndexPath> selected_;
    std::vector<SectionGeometry> sections_;
    bool geometryValid_ = false;
    double geometryWidth_ = -1;
    // Measuring or placing the rows: a reload asked for meanwhile waits until that is over.
    ListPasses passes_;
    std::optional<IndexPath> touchRow_;
    Point touchStart_;
};

}  // namespace ui
