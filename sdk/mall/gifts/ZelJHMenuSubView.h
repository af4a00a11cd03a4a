#pragma once
// The level drop-down of the landscape gift-centre and super-discount windows: a small
// table of a privilege menu's levels (rows 30 design units high, in server order) laid
// under the tapped menu row. A locked level reads as a lock followed by its title. The
// window binds it when the menu changes and hears of every tapped level through
// `selectBlock`, which it answers by showing that level from the data it already holds.
//
// Menus 2, 4 and 7 use the blue pictures and colours, all others the brown ones.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ZelJHBootModels.h"

namespace mall {

class ZelJHMenuSubViewCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHMenuSubViewCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    using ui::TableViewCell::setSelected;

    const std::shared_ptr<ui::Label>& label();
    const std::shared_ptr<ui::ImageView>& bgImage();
    const std::string& menu_id() const { return menu_id_; }

    // Shows a level's title, behind a lock when the level is not open yet.
    void binData(const std::shared_ptr<List>& level, const std::string& menuId);
    // Applies the selected or unselected look.
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

    // Menus whose levels use the blue pictures and colours.
    static bool isBlueMenu(const std::string& menuId);

private:
    void didInit();
    void applyLook(bool selected);
    // The title on the row's line, cut with "…" when longer, a closed level's lock in front.
    void fitTitle();

    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> bgImage_;
    std::string menu_id_;
    std::string title_;
    bool locked_ = false;
};

class ZelJHMenuSubView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelJHMenuSubView, ui::TableView)
    using SelectBlock = std::function<void(long index)>;
    using ui::TableView::TableView;
    // The table's own, beside the data source's of the same names.
    using ui::TableView::cellForRowAtIndexPath;
    using ui::TableView::numberOfRowsInSection;

    const std::shared_ptr<Menu_Info>& menuInfo() const { return menuInfo_; }
    const std::shared_ptr<ZelJHMenuItem>& item() const { return item_; }
    const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }
    const SelectBlock& selectBlock() const { return selectBlock_; }
    void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

    // Stores the levels and the entry; when there are levels, the rows are reloaded and
    // the row at the index selected on the next turn of the main queue (without telling
    // `selectBlock`).
    void setMenuInfoModel(std::shared_ptr<Menu_Info> menuInfo, std::shared_ptr<ZelJHMenuItem> item, long index);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void didInit();
    std::shared_ptr<List> levelAt(long row) const;

    std::shared_ptr<Menu_Info> menuInfo_;
    std::shared_ptr<ZelJHMenuItem> item_;
    std::optional<ui::IndexPath> selectedIndexPath_;
    SelectBlock selectBlock_;
};

}  // namespace mall
