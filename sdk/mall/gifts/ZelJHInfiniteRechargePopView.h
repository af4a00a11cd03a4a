#pragma once
// The infinite-recharge rules popup (menu 20): how chances are earned, on two tabs (online
// time and recharge), each rule a row with its state picture, and one button that claims
// everything claimable on the shown tab. A successful claim reloads the rows from a fresh
// menu query and tells the opener at once (its `getBlock`), without waiting for the
// reload; the popup stays open until its close button.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"

namespace mall {

// One rule row: its text and its state picture by `is_get` (2, 1, else 0).
class ZelJHZelJHInfiniteSubCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHZelJHInfiniteSubCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    void binTimeRuleData(std::shared_ptr<IRTime_rules> rule);
    void binPayRuleData(std::shared_ptr<IRPay_rules> rule);

    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::ImageView>& statusImage() const { return statusImage_; }
    const std::shared_ptr<IRTime_rules>& timemodel() const { return timemodel_; }
    const std::shared_ptr<IRPay_rules>& paymodel() const { return paymodel_; }

private:
    void didInit();
    void showStatus(long isGet);

    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::ImageView> statusImage_;
    std::shared_ptr<IRTime_rules> timemodel_;
    std::shared_ptr<IRPay_rules> paymodel_;
};

class ZelJHInfiniteRechargePopView : public ZelCenteredPopup,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelJHInfiniteRechargePopView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;
    using Role = ZelJHPropsGiftsViewModel::Role;

    static std::shared_ptr<ZelJHInfiniteRechargePopView> create();

    // Takes the model's rules for both tabs.
    void bindModel(std::shared_ptr<ZelJHInfiniteRechargeModel> model);
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    void setViewModel(std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel) { viewModel_ = std::move(viewModel); }
    void setGetBlock(std::function<void()> block) { getBlock_ = std::move(block); }

    // Shows the tab of the sender (`timeGetBtn` or else the recharge tab).
    void turnButtonClick(const ui::Control& sender);
    // "一键领取": claims the shown tab's chances.
    void getButtonClick();
    // Whether the online-time tab is shown.
    bool timeTabSelected() const { return timeGetBtn_->isSelected(); }

    const std::shared_ptr<ZelJHInfiniteRechargeModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<IRTime_rules>>& timeruleArray() const { return timeruleArray_; }
    const std::vector<std::shared_ptr<IRPay_rules>>& payruleArray() const { return payruleArray_; }
    const std::shared_ptr<ui::Button>& timeGetBtn() const { return timeGetBtn_; }
    const std::shared_ptr<ui::Button>& payGetBtn() const { return payGetBtn_; }
    const std::shared_ptr<ui::ImageView>& timeline() const { return timeline_; }
    const std::shared_ptr<ui::ImageView>& payline() const { return payline_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }

    long numberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    ui::Color coverColor() const override { return ui::Color::black().withAlpha(0.3); }
    ui::Size designSize() const override { return {380, 286}; }

private:
    void drawIt();
    void takeRules(const ZelJHInfiniteRechargeModel& model);

    std::shared_ptr<ZelJHInfiniteRechargeModel> model_;
    Role userInfo_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    ui::RequestGuard claimGuard_;
    std::function<void()> getBlock_;
    std::vector<std::shared_ptr<IRTime_rules>> timeruleArray_;
    std::vector<std::shared_ptr<IRPay_rules>> payruleArray_;
    std::shared_ptr<ui::ImageView> backBg_, timeline_, payline_;
    std::shared_ptr<ui::Button> timeGetBtn_, payGetBtn_, getBtn_;
    std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace mall
