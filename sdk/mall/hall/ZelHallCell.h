#pragma once
// What every feature cell of the resource hall shares, in both skins: the role and the
// request view models it works with, the event block through which it reports to the
// window, the daily-gift button with its claimed and unclaimed looks, and the notice that
// the activity has ended. The skins (ZelPropsRightBaseCell, ZelPorContentMallCell) add
// their own views and frames; each feature derives from its skin's cell and overrides the
// three hooks: drawIt, binDataWithEventData and dayGiftImageClick.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelEventHandleViewModel.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

class ZelHallCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelHallCell, ui::TableViewCell)
    using TableViewCell::TableViewCell;

    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using ModelCache = ZelJHPropsGiftsViewModel::ModelCache;
    // The report's code and data: the menu id as the value of a reload, the offer of an
    // order.
    using EventHandlerBlock = ZelPropsEventHandler;

    // The text of the notice that the activity has ended, after its icon.
    static constexpr const char* kActivityEndedText = "此活动为限时活动，活动时间已结束。";
    static constexpr const char* kDayGiftImage = "ZelFUNSDK.bundle/mall/img_float_gift";
    static constexpr const char* kDayGiftClaimedImage = "ZelFUNSDK.bundle/mall/img_float_giftgeted";

    // ---- the three hooks
    // Adds the cell's views to its content view; features call the base first. It runs
    // from the base cell's set-up, before a feature's own didInit, so features make their
    // views on first use of their accessors.
    virtual void drawIt();
    // Binds the menu's model from the window's map when the id is the feature's own;
    // the base cell shows nothing.
    virtual void binDataWithEventData(const std::string& menuId, const ModelCache& data);
    // The daily-gift button's action; the base does nothing.
    virtual void dayGiftImageClick() {}

    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const EventHandlerBlock& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(EventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }

    const std::shared_ptr<ui::Button>& dayGiftImage();
    const std::shared_ptr<ui::Label>& nosetLabel();
    // The notice's text in a light colour, for a cell whose notice lies on the window's dark
    // face (the portrait skin's cells, and a landscape cell that hides its light picture).
    void showNoticeOnDarkFace();
    // The cell's own request view models, made on first use and kept.
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();
    const std::shared_ptr<ZelEventHandleViewModel>& handleModel();
    // The cell's taps that send a claim send one request at a time
    // (ZelJHPropsGiftsViewModel::sendGuarded).
    ui::RequestGuard& tapGuard() { return tapGuard_; }

    // ---- for the features
    // A length of the skin's design canvas in points.
    virtual double scale(double x) const = 0;
    ui::Rect scaledRect(double x, double y, double width, double height) const;
    ui::Rect scaledRect(const ui::Rect& design) const {
        return scaledRect(design.origin.x, design.origin.y, design.size.width, design.size.height);
    }
    // The daily-gift button's frames in design units, unclaimed and claimed.
    virtual ui::Rect dayGiftFrame() const = 0;
    virtual ui::Rect dayGiftClaimedFrame() const = 0;
    // The claimed button's frame right after a claim from this cell; most features keep
    // the claimed frame.
    virtual ui::Rect dayGiftJustClaimedFrame() const { return dayGiftClaimedFrame(); }
    // The claimed (touches off, in front) or unclaimed (touchable) look, at once.
    void showDayGiftState(bool claimed);
    // The look of the model's day_gift_get, on the next turn of the main queue.
    void bindDayGift(const std::shared_ptr<ZelFeatureModel>& model);
    // Claims the model's daily gift: on success the claimed look, the reward popup and a
    // reload report with the menu id; a failure changes nothing.
    void claimDayGift(const std::shared_ptr<ZelFeatureModel>& model);
    // Calls the event block when it is set.
    void report(long code, const ZelPropsEventData& data);

private:
    void didInit();

    std::shared_ptr<ui::Button> dayGiftImage_;
    std::shared_ptr<ui::Label> nosetLabel_;
    ui::RequestGuard tapGuard_;
    EventHandlerBlock eventHandlerBlock_;
    Role userInfo_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<ZelEventHandleViewModel> handleModel_;
};

}  // namespace mall
