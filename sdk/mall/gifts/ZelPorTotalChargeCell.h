#pragma once
// The cumulative recharge (menu 6), portrait: the tabs are the levels of the level list
// and the shown tab's tiers the level content (ZelPorTotalChargeRightCell, the tier list of
// ZelTotalChargeCell.h over the level content row, which also sends the claims). The shown
// tab is the window's level index (0 when the list is shorter), and a level picked in the
// list goes back to the window through `selectBlock`.
//
// Every change of the shown tab starts all tab countdowns again, toward the ends the
// offer's reply gave them, under "<menu id>-<tab title><tab id>"; the label shows the shown tab's time, and a countdown
// that ends reloads the menu (event 1 with the shown tab's id).
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeRightVc.h"
#include "sdk/mall/gifts/ZelTotalChargeCell.h"

namespace mall {

// The tiers of one tab, in the level content beside the level list.
class ZelPorTotalChargeRightCell : public ZelTCTierList<ZelPorLevelContentRow> {
public:
    UI_VIEW_CLASS(ZelPorTotalChargeRightCell, ZelTCTierList<ZelPorLevelContentRow>)
    using ZelTCTierList::ZelTCTierList;

    void bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) override;

    const std::shared_ptr<TCList>& listobj() const { return shownTab(); }

private:
    void didInit();
};

class ZelPorTotalChargeCell : public ZelPorLevelPanel<ZelPorContentGiftCell> {
public:
    UI_VIEW_CLASS(ZelPorTotalChargeCell, ZelPorContentGiftCell)
    using ZelPorLevelPanel::ZelPorLevelPanel;

    void drawIt() override;
    // Binds menu "6" only.
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;
    // Shows a tab.
    void switchingData(const std::shared_ptr<TCList>& tab);

    const std::shared_ptr<ZelTotalChargeModel>& tcmodel() const { return tcmodel_; }
    const std::shared_ptr<TCList>& listModel() const { return listModel_; }
    // The shown tab's position in the list.
    long currentindex() const { return currentindex_; }
    const std::shared_ptr<ui::ImageView>& moneyBg() const { return moneyBg_; }
    const std::shared_ptr<ui::ImageView>& countBg() const { return countBg_; }
    const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

protected:
    void levelPicked(long index) override;

private:
    const std::vector<std::shared_ptr<TCList>>& tabs() const;
    void report(long type, const ZelPropsEventData& data);

    std::shared_ptr<ZelTotalChargeModel> tcmodel_;
    std::shared_ptr<TCList> listModel_;
    long currentindex_ = 0;
    // When the offer was bound: its tabs' times are counted from then.
    double boundAt_ = 0;
    std::shared_ptr<ui::ImageView> moneyBg_, countBg_;
    std::shared_ptr<ui::Label> moneyLabel_, countLabel_;
};

}  // namespace mall
