#pragma once
// The online-time welfare (menu 8), portrait: the player's cumulative recharge and online
// minutes, the heading "累充(元)" with up to five recharge-tier titles, and a table of
// online-time rows (ZelPorOWChildCell, 78 design units high). A row's claim-all sends
// "/getprop/online" with the row's tid as good id and remarks; success shows "领取成功"
// and reports a reload with the menu id. The daily gift is the base cell's.
//
// Every binding sets all five tier titles: shown up to the number of tiers, hidden
// beyond. A model without rows shows the ended notice instead of the titles, totals and
// table; a later binding with rows hides it again. Other menu ids leave the page as it is.
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"

namespace mall {

class ZelOWMenuView;

class ZelPorOnlineWelfareCell : public ZelPorContentGiftCell,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelPorOnlineWelfareCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    // The number of tier titles after the heading.
    static constexpr std::size_t kTitles = 5;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ZelOnlineTimeModel>& otmodel() const { return otmodel_; }
    const std::vector<std::shared_ptr<ZelOWMenuView>>& menuArray() const { return menuArray_; }
    const std::vector<std::shared_ptr<OTMenu_InfoList>>& listArray() const { return listArray_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::ImageView>& moneyBg() const { return moneyBg_; }
    const std::shared_ptr<ui::ImageView>& countBg() const { return countBg_; }
    const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    std::shared_ptr<ZelOnlineTimeModel> otmodel_;
    std::vector<std::shared_ptr<ZelOWMenuView>> menuArray_;
    std::vector<std::shared_ptr<OTMenu_InfoList>> listArray_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> moneyBg_, countBg_;
    std::shared_ptr<ui::Label> moneyLabel_, countLabel_;
    std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace mall
