#pragma once
// The lucky card's token popup: four buttons that buy one or ten platinum or supreme
// tokens, and the online-time token rules. A buy button only reports its code to the
// opener (0 platinum "买1个", 1 platinum "买10个", 2 supreme "买1个", 3 supreme "买10个"),
// which orders; the popup stays open. Each rule row reads "在线<n>分钟，可获得<m>个白金令牌。"
// with its button: "已领取" (claimed), "领 取" (claimable) or "未达成". A claim posts
// "/luckflop/get" for menu "19" with the rule's minutes as good id and remarks "1"; a
// success marks the rule claimed (so the row shows "已领取", and so does any row bound to
// it later) and runs the opener's get block. Claims that fail change nothing. Only the
// close button ends the popup.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"

namespace mall {

// One rule row: the rule's text and its claim button, which reports code 12 with
// {"good_id": minutes}.
class ZelJHLuckFlopSubViewCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHLuckFlopSubViewCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    static constexpr long kClaimEvent = 12;

    const std::shared_ptr<LFTime_rules>& model() const { return model_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }

    void binRuleData(std::shared_ptr<LFTime_rules> rule);
    void getBtnClick();
    // The claimed look: "已领取" on the disabled artwork, without touches.
    void showClaimed();

private:
    void didInit();

    std::shared_ptr<LFTime_rules> model_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::Button> getBtn_;
};

class ZelJHBuyLuckFlopView : public ZelCenteredPopup,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelJHBuyLuckFlopView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using Rules = std::vector<std::shared_ptr<LFTime_rules>>;

    const std::function<void(long code)>& buyBlock() const { return buyBlock_; }
    void setBuyBlock(std::function<void(long code)> block) { buyBlock_ = std::move(block); }
    const std::function<void()>& getBlock() const { return getBlock_; }
    void setGetBlock(std::function<void()> block) { getBlock_ = std::move(block); }
    const Rules& ruleArray() const { return ruleArray_; }
    // The rules the table lists from now on (the openers set them before `show`).
    void setRuleArray(Rules rules);
    const Rules& listArray() const { return listArray_; }
    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel() const { return viewModel_; }
    void setViewModel(std::shared_ptr<ZelJHPropsGiftsViewModel> model) { viewModel_ = std::move(model); }

    // A buy button's tap: reports its code.
    void buyButtonClick(long code);

    const std::shared_ptr<ui::ImageView>& backBg() const { return backBg_; }
    // The buy buttons by code.
    const std::shared_ptr<ui::Button>& buyButton(long code) const { return buyButtons_.at(code); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    ui::Color coverColor() const override { return ui::Color::black().withAlpha(0.3); }
    ui::Size designSize() const override;

private:
    void didInit();
    // Claims the row's rule; a success shows the row claimed and runs the get block.
    void claim(const std::shared_ptr<ZelJHLuckFlopSubViewCell>& row, const std::shared_ptr<LFTime_rules>& rule);

    std::function<void(long)> buyBlock_;
    std::function<void()> getBlock_;
    Rules ruleArray_, listArray_;
    Role userInfo_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    ui::RequestGuard claimGuard_;
    std::shared_ptr<ui::ImageView> backBg_;
    std::vector<std::shared_ptr<ui::Button>> buyButtons_;
    std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace mall
