#pragma once
// The portrait privilege offer (menus 3, 4 and 5), with the rules of ZelPrivilegeOffer.h.
// Unlike the landscape cell it carries the level choice itself: on its framed panel the
// level list (ZelPorPrivilegeMenuController) at the left and the level content
// (ZelPorPrivilegeRightVc) beside it, whose one row, ZelPorPrivilegeRightCell, shows the
// level's rewards with the claim, buy and recharge buttons and sends the claims.
//
// The cell itself shows the offer's title, the money bar and subtitle (menus 3, 5), the
// countdown label and, for a level of menu 4 neither open nor bought, a switched-off
// "免费领取" at the top right. Menu 4's countdowns run for the cell: the label shows the time
// of the level shown when they were started, from the first tick on, and a bought level
// stops the last one started.
//
// A level picked in the list re-binds the row and the cell's texts without a request and
// tells the window the index through `selectBlock`. Every binding first hides the views of
// both rule sets; an offer without levels shows the ended notice in place of the panel.
#include <memory>

#include "platform/ui/ImageView.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeRightVc.h"
#include "sdk/mall/gifts/ZelPrivilegeChildCell.h"
#include "sdk/mall/gifts/ZelPrivilegeOffer.h"

namespace mall {

// The level row: the rewards of the level in a grid of the portrait reward cells and the
// buttons under it. The claim button stands at x 95, or at x 140 beside the recharge
// button when that shows; menu 4's waiting level shows only the buy button at x 95.
class ZelPorPrivilegeRightCell : public ZelPorLevelContentRow, public ZelPrivilegeOffer, public ZelPrivilegeRewardGrid {
public:
    UI_VIEW_CLASS(ZelPorPrivilegeRightCell, ZelPorLevelContentRow)
    using ZelPorLevelContentRow::ZelPorLevelContentRow;

    void bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) override;
    void VIPGiftLogic();
    void sponsorLogic();

    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
    const std::shared_ptr<ui::Button>& buyBtn() const { return buyBtn_; }
    const std::shared_ptr<ui::Button>& chargeBtn() const { return chargeBtn_; }

protected:
    void report(long type, const ZelPropsEventData& data) override { reportEvent(type, data); }
    ZelJHPropsGiftsViewModel& requests() override { return *viewModel(); }
    ZelPrivilegeOffer::Role claimRole() const override { return userInfo(); }
    std::weak_ptr<ZelPrivilegeOffer> weakOffer() override;

private:
    void didInit();
    void drawIt();
    void placeClaimButton(double x);

    std::shared_ptr<ui::Button> getBtn_, buyBtn_, chargeBtn_;
};

class ZelPorPrivilegeCell : public ZelPorContentGiftCell, public ZelPrivilegeOffer, public ZelPorLevelPanel {
public:
    UI_VIEW_CLASS(ZelPorPrivilegeCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;
    void VIPGiftLogic();
    void sponsorLogicWithListModel(const std::shared_ptr<List>& level);
    void setsubtitleLabelText(const std::string& amount);

    const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
    const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }
    const std::shared_ptr<ui::ImageView>& moneyBg() const { return moneyBg_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

protected:
    void countdownTick(const List& ticking, double remaining) override;
    void report(long type, const ZelPropsEventData& data) override;
    ZelJHPropsGiftsViewModel& requests() override { return *viewModel(); }
    ZelPrivilegeOffer::Role claimRole() const override { return userInfo(); }
    std::weak_ptr<ZelPrivilegeOffer> weakOffer() override;

private:
    // A level picked in the list.
    void levelPicked(long index);

    std::shared_ptr<ui::ImageView> moneyBg_;
    std::shared_ptr<ui::Label> subtitleLabel_, moneyLabel_, countLabel_;
    std::shared_ptr<ui::Button> getBtn_;
    // The level whose time the countdown label shows.
    std::shared_ptr<List> countdownLevel_;
};

}  // namespace mall
