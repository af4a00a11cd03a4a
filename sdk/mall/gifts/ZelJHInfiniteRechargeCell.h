#pragma once
// The infinite-recharge offer, the feature cell of menu 20, and its timed round.
//
// The player holds a number of chances (`nums`); the server preselects one tier by its
// amount (`select_money`). A tap on that tier asks for confirmation, starts the round on
// the mall server, counts down 6 s (key "InfiniteRecharge"), then counts every tap on the
// tier for 5 s and sends the count; an accepted end shows the success popup with
// select_money x the server's factor. With no chances left a tap opens the rules popup,
// where chances are claimed.
//
// Round state (`step`, `isStart`, `process`) belongs to the cell object: binding again
// rebuilds the tiers and the pointer but leaves a running round as it is. A refused or
// failed start or end resets the round (tier enabled, step 1, not started, no taps).
//
// ZelInfiniteRecharge over the skin's base cell holds the offer; ZelInfiniteRound, the
// round's state and views both skins show. Landscape: ZelJHInfiniteRechargeCell, where the
// preselected tier button takes the taps. Portrait: ZelJHPorInfiniteRechargeCell, where a
// clear view over the tier takes them and `selectedBtn` is the tier's highlight; it shows
// at most six tiers. Each skin gives its frames and pictures and shows the texts its way.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

// The round's state and views, the same in both skins: what the window and its tests
// read of either cell.
class ZelInfiniteRound {
public:
    virtual ~ZelInfiniteRound() = default;

    const std::shared_ptr<ZelJHInfiniteRechargeModel>& model() const { return model_; }
    long step() const { return step_; }
    bool isStart() const { return isStart_; }
    long process() const { return process_; }
    // The tier that takes the round's taps (landscape: its button; portrait: its highlight).
    const ui::ViewPtr& selectedBtn() const { return selectedBtn_; }

    const std::shared_ptr<ui::ImageView>& countsBgView() const { return countsBgView_; }
    const std::shared_ptr<ui::ImageView>& countsIcon() const { return countsIcon_; }
    const std::shared_ptr<ui::Button>& buyButton() const { return buyButton_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::ImageView>& progressBg() const { return progressBg_; }
    const std::shared_ptr<ui::ImageView>& progressImg() const { return progressImg_; }
    const std::shared_ptr<ui::Button>& ruleBtn() const { return ruleBtn_; }
    const ui::ViewPtr& propView() const { return propView_; }
    const std::shared_ptr<ui::ImageView>& startImg() const { return startImg_; }
    const std::shared_ptr<ui::ImageView>& tipsImg() const { return tipsImg_; }
    const std::shared_ptr<ui::ImageView>& pointImg() const { return pointImg_; }

    // A tap on the preselected tier.
    virtual void tierTap() = 0;

protected:
    std::shared_ptr<ZelJHInfiniteRechargeModel> model_;
    long step_ = 1;
    bool isStart_ = false;
    long process_ = 0;
    ui::ViewPtr selectedBtn_;
    std::shared_ptr<ui::ImageView> countsBgView_, countsIcon_, progressBg_, progressImg_, startImg_, tipsImg_,
        pointImg_;
    std::shared_ptr<ui::Button> buyButton_, ruleBtn_;
    std::shared_ptr<ui::Label> countLabel_;
    ui::ViewPtr propView_;
};

// The offer over the skin's base cell: its views, its binding and the round.
template <class Skin>
class ZelInfiniteRecharge : public Skin, public ZelInfiniteRound {
public:
    using Skin::Skin;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data, long index) override;

    void tierTap() override;
    // Shows the confirm popup.
    void delayMethod();
    // Ends the tap phase 5 s from now and sends the count.
    void startPlay();
    // Shows the rules popup; a claim there reloads the menu.
    void buyButtonClick();
    // Shows the rules text.
    void rulebuttonClick();

protected:
    // A skin's scale, frames (design units) and pictures.
    struct Look {
        double (*scale)(double);
        ui::Rect (*rect)(double x, double y, double width, double height);
        ui::Rect countsBgView, countsIcon, buyButton, progressBg, ruleBtn, propView, startImg, tipsImg;
        const char* ruleImage;
        double progressWidth;
        bool portrait;
    };
    virtual const Look& look() const = 0;
    // The model's texts in the skin's own labels.
    virtual void showTexts(const ZelJHInfiniteRechargeModel& model) = 0;

private:
    std::weak_ptr<ZelInfiniteRecharge> weak() { return this->template weakSelf<ZelInfiniteRecharge>(); }
    // The chances badge and the tiers of the bound model.
    void bindTiers();
    std::shared_ptr<ui::Button> makeTier(long index, const foundation::Value& amount);
    ui::Rect tierFrame(long index) const;
    void pointAt(long index);
    void layoutProgress();
    // The confirmed round: the start request.
    void startRound();
    void startAccepted();
    void countdownOver();
    void endReplied(const foundation::Value& reply);
    void reset();
    void enableTier(bool enabled);
};

extern template class ZelInfiniteRecharge<ZelRightViewCell>;
extern template class ZelInfiniteRecharge<ZelPorContentGiftCell>;

using ZelLandscapeInfiniteRecharge = ZelInfiniteRecharge<ZelRightViewCell>;
using ZelPortraitInfiniteRecharge = ZelInfiniteRecharge<ZelPorContentGiftCell>;

class ZelJHInfiniteRechargeCell : public ZelLandscapeInfiniteRecharge {
public:
    UI_VIEW_CLASS(ZelJHInfiniteRechargeCell, ZelLandscapeInfiniteRecharge)
    using ZelLandscapeInfiniteRecharge::ZelLandscapeInfiniteRecharge;

    // The preselected tier button's action.
    void buttonClick() { tierTap(); }

protected:
    const Look& look() const override;
    void showTexts(const ZelJHInfiniteRechargeModel& model) override;
};

class ZelJHPorInfiniteRechargeCell : public ZelPortraitInfiniteRecharge {
public:
    UI_VIEW_CLASS(ZelJHPorInfiniteRechargeCell, ZelPortraitInfiniteRecharge)
    using ZelPortraitInfiniteRecharge::ZelPortraitInfiniteRecharge;
    using ZelPorContentGiftCell::addGestureRecognizer;

    // The action of the tap recogniser over the preselected tier.
    void addGestureRecognizer() { tierTap(); }

protected:
    const Look& look() const override;
    void showTexts(const ZelJHInfiniteRechargeModel& model) override;
};

// Registers both feature cells with the content tables.
void registerInfiniteRechargeCells();

}  // namespace mall
