#pragma once
// The limited purchase (menu 7), landscape: the packages the role's level unlocked, one
// ZelLimitBuyChildCell row each (105 design units high) whose buys and countdown ends go
// to the window unchanged, the menu's daily gift, and, when the menu sends no package, the
// notice that the level is still too low. Other menu ids leave the cell as it is.
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/welfare/ZelLimitBuyList.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

class ZelJHLimitBuyCell : public ZelRightViewCell, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelJHLimitBuyCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    static constexpr const char* kLevelNotice = limitbuy::kLevelNotice;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ZelJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<List>>& listArray() const { return listArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ImageView>& bottomTipBg() const { return bottomTipBg_; }
    const std::shared_ptr<ui::Label>& nolistLabel() const { return nolistLabel_; }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    std::shared_ptr<ZelJHPropsModel> model_;
    std::vector<std::shared_ptr<List>> listArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> bottomTipBg_;
    std::shared_ptr<ui::Label> nolistLabel_;
};

}  // namespace mall
