#pragma once
// The cumulative recharge (menu 6), landscape: the offer's tabs (periods of accumulation)
// as up to six tab buttons, the shown tab's amount, its "活动结束" countdown and its tiers
// as rows with the tier's props and a claim button. A claim sends "/getprop/cumulative" for
// the tier (good id `full_id`) and the tab shown at the tap (remarks its `ID`); success
// shows "领取成功" and makes the window reload (event 1 with the menu id).
//
// Every tab with time left counts down under "<menu id>-<tab id><tab title>", started at
// each binding; the label shows the time of the selected tab, and a countdown that ends
// reloads the menu (event 1 with the tab id of its button). The selected tab button keeps
// its place across reloads; a list shorter than it shows tab 0, and buttons beyond the
// list are hidden and forget their tab.
//
// The tiers and their claims are ZelTCTierList, a template over the skin's base: this
// cell over ZelRightViewCell, the portrait level content (ZelPorTotalChargeCell.h) over
// ZelPorLevelContentRow. The tier row ZelTCChildCell serves both skins: it lays itself out
// by the status-bar orientation. A tap on a prop shows its tip for 3 s: in landscape beside
// the prop over the feature cell, in portrait above it over the portrait gift-centre window
// (none without one).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/gifts/ZelPorPrivilegeRightVc.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

class ZelJHPropsButton;

namespace ZelTotalChargeText {
// "活动结束：1天2时3分" (days, hours and minutes, each left out when 0), or "活动结束：59秒"
// under a minute ("活动结束：" alone at 0).
std::string endText(double seconds);
// The text in "FZCuYuan-M03S" at the size: "活动结束：" dark, the time red.
ui::AttributedString endAttributedText(double seconds, double fontSize);
}  // namespace ZelTotalChargeText

// One tab button.
class ZelTCMenuBtn : public ui::Button {
public:
    UI_VIEW_CLASS(ZelTCMenuBtn, ui::Button)
    using ui::Button::Button;

    const std::shared_ptr<TCList>& model() const { return model_; }
    // The tab (none: the button stands for no tab); its title is the button's.
    void setModel(std::shared_ptr<TCList> tab);

private:
    void didInit();
    std::shared_ptr<TCList> model_;
};

// One tier: its title, its props in a strip and the claim button, which reports 2 with
// {"good_id": full_id} to the row's owner.
class ZelTCChildCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelTCChildCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    const std::shared_ptr<TCSBList>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // The tier's rewards, built where the strip shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }

    void binData(std::shared_ptr<TCSBList> tier);
    void getBtnClick();
    void clickFixedBtn(const ZelJHPropsButton& button);

private:
    void didInit();
    void layoutForOrientation(bool landscape);

    std::shared_ptr<TCSBList> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> contentBg_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::Button> getBtn_;
};

// What both skins' tier lists do: the offer's model, the tiers of one tab in a table of
// ZelTCChildCell rows, and the claim of a row's tier for that tab. The landscape feature
// cell and the portrait level content (ZelPorTotalChargeRightCell) derive from it over
// their base.
template <class Skin>
class ZelTCTierList : public Skin, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    using Skin::Skin;

    const std::shared_ptr<ZelTotalChargeModel>& tcmodel() const { return tcmodel_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<TCSBList>>& listArray() const { return listArray_; }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return rowHeight_;
    }

protected:
    // Takes the offer's model (none unless it is a cumulative recharge).
    void takeOffer(const std::shared_ptr<ZelFeatureModel>& model);
    void makeTierTable(const ui::Rect& frame, double rowHeight);
    // Lists the tab's tiers, each marked with the tab's title; a claim goes to this tab.
    void showTiers(const std::shared_ptr<TCList>& tab);
    const std::shared_ptr<TCList>& shownTab() const { return shownTab_; }
    // The offer's menu id; "" without a model.
    std::string offerMenuId() const;
    // Passes an event to the owner's event block (dropped while none is set).
    void report(long type, const ZelPropsEventData& data);

private:
    // Claims the tier for the tab shown now.
    void claimTier(const std::shared_ptr<TCSBList>& tier, const std::shared_ptr<ui::Control>& sender);

    std::shared_ptr<ZelTotalChargeModel> tcmodel_;
    std::shared_ptr<TCList> shownTab_;
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::shared_ptr<TCSBList>> listArray_;
    double rowHeight_ = 0;
    ui::RequestGuard claimGuard_;
};

extern template class ZelTCTierList<ZelRightViewCell>;
extern template class ZelTCTierList<ZelPorLevelContentRow>;

class ZelTotalChargeCell : public ZelTCTierList<ZelRightViewCell> {
public:
    UI_VIEW_CLASS(ZelTotalChargeCell, ZelTCTierList<ZelRightViewCell>)
    using ZelTCTierList::ZelTCTierList;
    static constexpr int kTabButtons = 6;

    void drawIt() override;
    // Binds menu "6" only.
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;
    // Shows the tab of the button.
    void tapTCPropsView(ZelTCMenuBtn& button);

    const std::shared_ptr<TCList>& selectList() const { return shownTab(); }
    const std::vector<std::shared_ptr<ZelTCMenuBtn>>& menuArray() const { return menuArray_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::ImageView>& moneyBg() const { return moneyBg_; }
    const std::shared_ptr<ui::ImageView>& countBg() const { return countBg_; }
    const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

private:
    void startTabCountdown(long button, const std::shared_ptr<TCList>& tab);

    std::vector<std::shared_ptr<ZelTCMenuBtn>> menuArray_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> moneyBg_, countBg_;
    std::shared_ptr<ui::Label> moneyLabel_, countLabel_;
};

// Registers the cumulative-recharge cells of both skins with the content tables.
void registerTotalChargeCells();

}  // namespace mall
