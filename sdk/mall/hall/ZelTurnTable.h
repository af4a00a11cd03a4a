#pragma once
// The prize wheels of the welfare turntable (menu 12) and the super turntable (menu 13),
// in both skins. ZelTurnTable holds one cell's wheel: eight slots in a ring around a
// centre prize, the draw-chance badge, the rule box, the single and five-fold draw
// buttons, the spin and, on the super turntable, the progress bar towards the centre
// gift and its claim. The two turntables differ only by their ZelTurnTableConfig; the
// skins' cells (ZelTurnTableCell over the skin's base cell) hand their hooks to it.
//
// A draw turns both draw buttons off and asks the server; the won prizes start a spin of
// 16 (single draw) or 24 (five draws) steps of 0.06 s that walks the highlight clockwise
// from slot 0 back to slot 0, then the buttons come back, the window is asked to reload
// the menu and the prize popup lists the prizes. A refusal turns the buttons back on and
// shows the server's message; a reply with no prizes turns them back on at once.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/ZelHallCell.h"
#include "sdk/mall/hall/ZelPieceTurnView.h"
#include "sdk/mall/hall/ZelPorContentMallCell.h"
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"
#include "sdk/mall/hall/ZelTurnWheel.h"

namespace mall {

struct ZelTurnTableConfig {
    const char* menuId;            // the hall menu the wheel binds
    const char* drawUrl;           // the draw request's path
    long popupKind;                // the prize popup's kind
    const char* wheelImage;        // the wheel picture
    const char* centerPropsImage;  // the frame of the centre prize
    ui::Point centerMaskingOrigin;
    double welfareBgRightInset;    // landscape: the rule box's x left of the wheel's right edge
    ui::Size giftContentSize;      // landscape: the rule text's box after binding
    bool hasAdvert;                // landscape banner over the content picture
    bool hasCentreGift;            // progress bar and claimable centre gift
};

extern const ZelTurnTableConfig kZelWelfareTurnTable;
extern const ZelTurnTableConfig kZelSuperTurnTable;

// How far the super turntable's bar is filled (design units, 0 to 146) and its caption.
struct ZelTurnTableProgress {
    double fill;
    std::string text;
};

class ZelTurnTable {
public:
    static constexpr int kSlotCount = ZelTurnWheel::kSlotCount;
    static constexpr double kStepInterval = 0.06;
    static constexpr int kSingleStopTime = 15;
    static constexpr int kFiveStopTime = 23;
    static constexpr double kProgressLength = 146;

    ZelTurnTable(ZelHallCell& cell, const ZelTurnTableConfig& config);
    ZelTurnTable(const ZelTurnTable&) = delete;
    ZelTurnTable& operator=(const ZelTurnTable&) = delete;

    // Builds the view tree; the slots and their rotations never change afterwards.
    void drawIt();
    // Binds the model of the config's menu id; other ids change nothing.
    void bind(const std::string& menuId, const ZelHallCell::ModelCache& data);
    // A draw of 1 or 5 prizes.
    void lottery(int draws);
    // Starts the spin that ends on the first step after which the step count exceeds
    // stopTime.
    void lotteryActionWithStopTime(int stopTime);
    // One spin step.
    void startAnimation();
    // The centre prize's tip beside the tapped view, in the cell.
    void tapCenterImg(const ui::View& tapped);
    // The super turntable's centre-gift claim; the server decides.
    void tapCenterGift();
    void dayGiftImageClick();

    static ZelTurnTableProgress progressFor(long used, long needed);

    bool isPortrait() const { return portrait_; }
    const std::vector<std::shared_ptr<ZelPieceTurnView>>& welfarecellArray() const { return wheel_.slots(); }
    const std::vector<std::shared_ptr<Items>>& tempGiftArray() const { return tempGiftArray_; }
    const std::shared_ptr<foundation::Timer>& startTimer() const { return wheel_.timer(); }
    int currentTime() const { return wheel_.currentTime(); }
    int stopTime() const { return wheel_.stopTime(); }
    const std::shared_ptr<ZelFeatureModel>& model() const { return model_; }

    const std::shared_ptr<ui::ImageView>& turnableBg();
    const std::shared_ptr<ui::ImageView>& advertBg();
    const std::shared_ptr<ui::ImageView>& welfareBg();
    const std::shared_ptr<ui::ImageView>& welfare_numsBg();
    const std::shared_ptr<ui::Label>& welfare_nums();
    const std::shared_ptr<ui::Button>& lotteryBtnOne();
    const std::shared_ptr<ui::Button>& lotteryBtnfive();
    const std::shared_ptr<ui::ImageView>& centerPropsBg();
    const std::shared_ptr<ui::ImageView>& centerImg();
    const std::shared_ptr<ui::ImageView>& centerMasking();
    const std::shared_ptr<ui::ImageView>& floatImg();
    const std::shared_ptr<ui::Label>& giftTitle();
    const std::shared_ptr<ui::TextView>& giftContent();
    const std::shared_ptr<ui::ImageView>& centerGift();
    const std::shared_ptr<ui::ImageView>& progressBg();
    const std::shared_ptr<ui::ImageView>& progress();
    const std::shared_ptr<ui::Label>& progressLabel();

private:
    // The wheel's prizes and texts, whichever turntable's model is bound.
    struct Info {
        const std::vector<std::shared_ptr<Items>>* items = nullptr;
        long count = 0;
        Text title, ruleContent;
        std::shared_ptr<Items> centre;
        long used = 0, needed = 0;
    };
    Info info() const;
    double s(double x) const { return cell_.scale(x); }
    ui::Rect sr(double x, double y, double w, double h) const { return cell_.scaledRect(x, y, w, h); }
    std::shared_ptr<ui::ImageView> image(const char* name, bool interactive = false) const;
    std::shared_ptr<ui::Button> drawButton(const char* title, int draws);
    void setDrawButtonsEnabled(bool enabled);
    // The views the no-offers state hides.
    std::vector<std::shared_ptr<ui::View>> wheelViews();
    void bindProgress(long used, long needed);
    void bindTexts(const Info& info);
    void endSpin();

    ZelHallCell& cell_;
    const ZelTurnTableConfig& config_;
    bool portrait_;

    std::shared_ptr<ui::ImageView> turnableBg_, advertBg_, welfareBg_, welfare_numsBg_;
    std::shared_ptr<ui::Label> welfare_nums_;
    std::shared_ptr<ui::Button> lotteryBtnOne_, lotteryBtnfive_;
    std::shared_ptr<ui::ImageView> centerPropsBg_, centerImg_, centerMasking_, floatImg_;
    std::shared_ptr<ui::Label> giftTitle_;
    std::shared_ptr<ui::TextView> giftContent_;
    std::shared_ptr<ui::ImageView> centerGift_, progressBg_, progress_;
    std::shared_ptr<ui::Label> progressLabel_;

    ZelTurnWheel wheel_;
    std::vector<std::shared_ptr<Items>> tempGiftArray_;
    // A draw is asked for or spinning: the buttons stay off until it ends.
    bool drawing_ = false;
    std::shared_ptr<ZelFeatureModel> model_;
};

// A turntable's feature cell over a skin's base cell.
template <class Skin>
class ZelTurnTableCell : public Skin {
public:
    using Skin::Skin;

    void drawIt() override {
        Skin::drawIt();
        turnTable().drawIt();
    }
    void binDataWithEventData(const std::string& menuId, const ZelHallCell::ModelCache& data) override {
        turnTable().bind(menuId, data);
    }
    void dayGiftImageClick() override { turnTable().dayGiftImageClick(); }

    ZelTurnTable& turnTable() {
        if (!turnTable_) turnTable_ = std::make_unique<ZelTurnTable>(*this, config());
        return *turnTable_;
    }

protected:
    virtual const ZelTurnTableConfig& config() const = 0;

private:
    std::unique_ptr<ZelTurnTable> turnTable_;
};

using ZelLandscapeTurnTableCell = ZelTurnTableCell<ZelPropsRightBaseCell>;
using ZelPortraitTurnTableCell = ZelTurnTableCell<ZelPorContentMallCell>;

class ZelWelfareTurnTableCell : public ZelLandscapeTurnTableCell {
public:
    UI_VIEW_CLASS(ZelWelfareTurnTableCell, ZelLandscapeTurnTableCell)
    using ZelLandscapeTurnTableCell::ZelLandscapeTurnTableCell;

protected:
    const ZelTurnTableConfig& config() const override { return kZelWelfareTurnTable; }
};

class ZelPorWelfareTurnTableCell : public ZelPortraitTurnTableCell {
public:
    UI_VIEW_CLASS(ZelPorWelfareTurnTableCell, ZelPortraitTurnTableCell)
    using ZelPortraitTurnTableCell::ZelPortraitTurnTableCell;

protected:
    const ZelTurnTableConfig& config() const override { return kZelWelfareTurnTable; }
};

class ZelSuperTurnTableCell : public ZelLandscapeTurnTableCell {
public:
    UI_VIEW_CLASS(ZelSuperTurnTableCell, ZelLandscapeTurnTableCell)
    using ZelLandscapeTurnTableCell::ZelLandscapeTurnTableCell;

protected:
    const ZelTurnTableConfig& config() const override { return kZelSuperTurnTable; }
};

class ZelPorSuperTurnTableCell : public ZelPortraitTurnTableCell {
public:
    UI_VIEW_CLASS(ZelPorSuperTurnTableCell, ZelPortraitTurnTableCell)
    using ZelPortraitTurnTableCell::ZelPortraitTurnTableCell;

    ui::Rect dayGiftJustClaimedFrame() const override { return {313, 385, 62, 60}; }

protected:
    const ZelTurnTableConfig& config() const override { return kZelSuperTurnTable; }
};

// Registers the four cells with the hall's content tables (menus 12 and 13).
void registerTurnTables();

}  // namespace mall
