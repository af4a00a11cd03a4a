#pragma once
// Controllers whose view is a list: a table (TableViewController) or a collection
// (CollectionViewController), made when the view loads, with the controller as its data
// source and delegate. Subclasses answer the data source and delegate calls; by default a
// list has no rows.
#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(TableViewController, ViewController)
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}

    // The table, which is the controller's view (loaded on first use).
    std::shared_ptr<TableView> tableView();
    void loadView() override;

    long numberOfRowsInSection(TableView& tableView, long section) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

private:
    TableViewStyle style_;
};

class CollectionViewController : public ViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegate {
public:
    UI_CONTROLLER_CLASS(CollectionViewController, ViewController)
    explicit CollectionViewController(std::shared_ptr<CollectionViewFlowLayout> layout = nullptr);

    // The collection, which is the controller's view (loaded on first use).
    std::shared_ptr<CollectionView> collectionView();
    void loadView() override;

    long numberOfItemsInSection(CollectionView& collectionView, long section) override { return 0; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                               const IndexPath& indexPath) override;

private:
    std::shared_ptr<CollectionViewFlowLayout> layout_;
};

}  // namespace ui
