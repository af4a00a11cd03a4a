#pragma once
// The landscape privilege offer (menus 3, 4 and 5): the shown level's rewards in a grid on
// a framed panel, its title and subtitle, the money bar (menus 3 and 5), the claim, buy and
// recharge buttons and the countdown label of menu 4, with the rules of ZelPrivilegeOffer.h.
// The window's level drop-down picks the level and binds the cell again with its index.
//
// Every binding first hides the views of both rule sets (claim, buy and recharge buttons,
// countdown label, money bar) and then applies the rules of its menu, so a cell reused
// from menu 4 for menu 3 shows no buy button or countdown. An offer without levels shows
// its title and the ended notice in place of the panel.
#include <memory>
#include <optional>

#include "platform/ui/ImageView.h"
#include "sdk/mall/gifts/ZelPrivilegeChildCell.h"
#include "sdk/mall/gifts/ZelPrivilegeOffer.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

using ZelLandscapePrivilegeOffer = ZelPrivilegeOffer<ZelRightViewCell>;

class ZelJHPrivilegeCell : public ZelLandscapePrivilegeOffer, public ZelPrivilegeRewardGrid {
public:
    UI_VIEW_CLASS(ZelJHPrivilegeCell, ZelLandscapePrivilegeOffer)
    using ZelLandscapePrivilegeOffer::ZelLandscapePrivilegeOffer;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;
    void VIPGiftLogic();
    void sponsorLogic();

    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
    const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }
    const std::shared_ptr<ui::ImageView>& moneyBg() const { return moneyBg_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return buttons_.claim; }
    const std::shared_ptr<ui::Button>& chargeBtn() const { return buttons_.recharge; }
    const std::shared_ptr<ui::Button>& buyBtn() const { return buttons_.buy; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

protected:
    ui::Label* countdownLabel() override { return countLabel_.get(); }

private:
    void resetRuleViews();
    void layoutTitles();

    std::shared_ptr<ui::ImageView> contentBg_, moneyBg_;
    std::shared_ptr<ui::Label> subtitleLabel_, moneyLabel_, countLabel_;
    LevelButtons buttons_;
    // The title's own font, which a long title leaves for a smaller one.
    std::optional<ui::Font> titleFont_;
};

}  // namespace mall
