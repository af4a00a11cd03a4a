#pragma once
// What the landscape and portrait base cells of the gift-centre and super-discount
// windows share: the contract of every feature cell toward its content table and window,
// and the daily gift.
//
// Contract: the content table gives the cell the role (`userInfo`), binds it with the
// selected menu id, the window's menu data (menu id to feature model) and the selected
// level index, and takes its events through `eventHandlerBlock` (the codes of
// ZelPropsEventType). The cell sends its own claims through its own view model, made on
// first use, and reports a reload after a successful claim.
//
// Set-up builds the skin's shared views through `drawIt`, which every feature overrides:
// it calls its base's drawIt first and then adds its own views.
//
// Daily gift: a feature that offers it calls `bindDayGift` on every binding; a tap on
// `dayGiftImage` then claims it, and a successful claim shows the claimed look, the reward
// popup with the rewards in order and reports a reload with the menu id. Without a bound
// daily gift the button does nothing.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"

namespace mall {

class ZelFeatureCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelFeatureCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using ModelCache = ZelJHPropsGiftsViewModel::ModelCache;

    // The notice's text after its icon.
    static constexpr const char* kEndedNotice = "此活动为限时活动，活动时间已结束。";

    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    // The cell's own request object, made on first use.
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();
    // The cell's taps that send a claim, a draw or an exchange send one request at a time
    // (ZelJHPropsGiftsViewModel::sendGuarded).
    ui::RequestGuard& tapGuard() { return tapGuard_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    // Builds and places the skin's shared views; features add theirs after calling it.
    virtual void drawIt() = 0;
    // Binds the menu's data; the base shows nothing.
    virtual void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {}
    // The daily-gift button's tap: claims a bound daily gift, else nothing.
    virtual void dayGiftImageClick();

    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Label>& ruleLabel();
    const std::shared_ptr<ui::Button>& dayGiftImage();
    const std::shared_ptr<ui::Label>& nosetLabel();

protected:
    // The daily gift of a feature's model: claimable while `day_gift_get` is 0, else
    // claimed. The look is applied on the next turn of the main queue; the claim uses the
    // model's menu id.
    void bindDayGift(const ZelFeatureModel& model);
    void showDayGiftClaimable();
    void showDayGiftClaimed();
    // The button's frames in the skin.
    virtual ui::Rect dayGiftClaimableFrame() const = 0;
    virtual ui::Rect dayGiftClaimedFrame() const = 0;
    // The button took its look and frame: a skin keeps its texts clear of it.
    virtual void dayGiftPlaced() {}
    // The ended notice: its icon then its text, at the skin's scale.
    static ui::AttributedString endedNoticeText(double (*scale)(double));

private:
    void didInit();

    Role userInfo_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    ui::RequestGuard tapGuard_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::Label> titleLabel_, ruleLabel_, nosetLabel_;
    std::shared_ptr<ui::Button> dayGiftImage_;
    // The menu of the daily gift a feature bound; none while no daily gift is offered.
    std::optional<std::string> dayGiftMenuId_;
};

}  // namespace mall
