#include "platform/ui/ListViewControllers.h"

namespace ui {

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView() {
    auto table = make<TableView>(Screen::main().bounds(), style_);
    auto self = std::dynamic_pointer_cast<TableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setTableDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    setView(table);
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAtIndexPath(TableView&, const IndexPath&) {
    return make<TableViewCell>();
}

CollectionViewController::CollectionViewController(std::shared_ptr<CollectionViewFlowLayout> layout)
    : layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

std::shared_ptr<CollectionView> CollectionViewController::collectionView() {
    return std::dynamic_pointer_cast<CollectionView>(view());
}

void CollectionViewController::loadView() {
    auto collection = make<CollectionView>(Screen::main().bounds(), layout_);
    auto self = std::dynamic_pointer_cast<CollectionViewController>(shared_from_this());
    collection->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    collection->setCollectionDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
    setView(collection);
}

std::shared_ptr<CollectionViewCell> CollectionViewController::cellForItemAtIndexPath(CollectionView&,
                                                                                     const IndexPath&) {
    return make<CollectionViewCell>();
}

}  // namespace ui
