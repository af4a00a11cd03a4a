#pragma once
// A collection: items in sections placed by a flow layout, which fills lines (rows when
// scrolling vertically, columns when scrolling horizontally) with items in order. A line
// of several items spreads them over the full line (the first at the start, the last at
// the end, equal gaps of at least the minimum spacing); a line of one item centres it.
// Lines follow each other at the minimum line spacing. Cells come from a reuse pool by
// identifier and exist only while on screen, as in tables.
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

class CollectionView;

enum class ScrollDirection { Vertical, Horizontal };

enum CollectionViewScrollPosition : unsigned {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1u << 0,
    CollectionViewScrollPositionCenteredVertically = 1u << 1,
    CollectionViewScrollPositionBottom = 1u << 2,
    CollectionViewScrollPositionLeft = 1u << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1u << 4,
    CollectionViewScrollPositionRight = 1u << 5,
};

class CollectionViewCell : public View {
public:
    UI_VIEW_CLASS(CollectionViewCell, View)
    explicit CollectionViewCell(const Rect& frame = {}, std::string reuseIdentifier = {});
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    const ViewPtr& contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    virtual void prepareForReuse() {}
    void layoutSubviews() override;
    void dumpProperties(DumpProperties& out) const override;

private:
    void didInit();
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& cv) { return 1; }
    virtual long numberOfItemsInSection(CollectionView& cv, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) = 0;
};

// Optional answers of the flow layout's delegate and the selection callbacks.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) { return {}; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView& cv, long section) { return {}; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView& cv, long section) { return {}; }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView& cv, long section) {
        return {};
    }
    virtual bool shouldSelectItemAtIndexPath(CollectionView& cv, const IndexPath& ip) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView& cv, const IndexPath& ip) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& cv, const IndexPath& ip) {}
    virtual void willDisplayCell(CollectionView& cv, CollectionViewCell& cell, const IndexPath& ip) {}
};

class CollectionViewFlowLayout {
public:
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size headerReferenceSize;
    Size footerReferenceSize;
};

class CollectionView : public ScrollView {
public:
    UI_VIEW_CLASS(CollectionView, ScrollView)
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);

    std::shared_ptr<CollectionViewFlowLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setCollectionDelegate(std::weak_ptr<CollectionViewDelegate> d);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }

    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string& identifier)>;
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class Cell>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [](const std::string& id) { return make<Cell>(Rect{}, id); });
    }
    // Cells of the identifier come from the nib (its first top-level cell).
    void registerNib(const std::string& nibName, const std::string& identifier);
    // A pooled cell of the identifier, else a new one of the registered class; null
    // (logged) when nothing is registered for it.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    long numberOfSections();
    long numberOfItemsInSection(long section);

    // The item's frame in content coordinates (the null rectangle for a bad index path).
    Rect layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated);

    // Selects without telling the delegate; scrolls when a position is given.
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, unsigned position);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // A user's tap on the item: should-select, deselect the old item, select, did-select.
    void userSelectItem(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void dumpProperties(DumpProperties& out) const override;

protected:
    void didChangeContentOffset() override;

private:
    void ensureLayout();
    void computeLayout();
    void updateVisibleCells();
    bool placeVisibleCells();
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell);
    void clearVisible();

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    bool allowsSelection_ = true;
    ReusePool<CollectionViewCell> pool_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::set<IndexPath> selected_;
    std::vector<std::vector<Rect>> frames_;
    bool layoutValid_ = false;
    Size layoutBounds_;
    // Measuring or placing the items: a reload asked for meanwhile waits until that is over.
    ListPasses passes_;
    std::optional<IndexPath> touchItem_;
};

}  // namespace ui
