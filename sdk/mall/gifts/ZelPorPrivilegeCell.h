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

using ZelPorPrivilegeRowOffer = ZelPrivilegeOffer<ZelPorLevelContentRow>;

// The level row: the rewards of the level in a grid of the portrait reward cells and the
// buttons under it. The claim button stands at x 95, or at x 140 beside the recharge
// button when that shows; menu 4's waiting level shows only the buy button at x 95.
class ZelPorPrivilegeRightCell : public ZelPorPrivilegeRowOffer, public ZelPrivilegeRewardGrid {
public:
    UI_VIEW_CLASS(ZelPorPrivilegeRightCell, ZelPorPrivilegeRowOffer)
    using ZelPorPrivilegeRowOffer::ZelPorPrivilegeRowOffer;

    void bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) override;
    void VIPGiftLogic();
    void sponsorLogic();

    const std::shared_ptr<ui::Button>& getBtn() const { return buttons_.claim; }
    const std::shared_ptr<ui::Button>& buyBtn() const { return buttons_.buy; }
    const std::shared_ptr<ui::Button>& chargeBtn() const { return buttons_.recharge; }

private:
    void didInit();
    void drawIt();
    void placeClaimButton(double x);

    LevelButtons buttons_;
};

using ZelPortraitPrivilegeOffer = ZelPrivilegeOffer<ZelPorLevelPanel<ZelPorContentGiftCell>>;

class ZelPorPrivilegeCell : public ZelPortraitPrivilegeOffer {
public:
    UI_VIEW_CLASS(ZelPorPrivilegeCell, ZelPortraitPrivilegeOffer)
    using ZelPortraitPrivilegeOffer::ZelPortraitPrivilegeOffer;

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
    // A level picked in the list.
    void levelPicked(long index) override;
    ui::Label* countdownLabel() override { return countLabel_.get(); }
    const List* countdownLevel() const override { return countdownLevel_.get(); }

private:
    std::shared_ptr<ui::ImageView> moneyBg_;
    std::shared_ptr<ui::Label> subtitleLabel_, moneyLabel_, countLabel_;
    std::shared_ptr<ui::Button> getBtn_;
    // The level whose time the countdown label shows.
    std::shared_ptr<List> countdownLevel_;
};

}  // namespace mall
