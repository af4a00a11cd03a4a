#pragma once
// The buy-gift turntable, the hall's menu 15: eight prize slots around a centre prize,
// the draws left, the count-reward panel (ZelBugDescView rows that grant draws), the tip
// that the server claims one reward every 15 seconds and sends the rewards by mail, and
// one draw button.
//
// A draw turns the draw button (and the last prize popup's "再抽一次") off and asks
// "/getprop/bug". The won items expand into one entry of amount 1 per unit; then the
// highlight walks 32 steps of 0.01 s round the wheel back to slot 0, the window is asked
// to reload the menu, and the prize popup (kind 15) lists the entries. Closing the popup
// gives the draw button back and fills the mail bar three times (0.5 s each); "再抽一次"
// draws again at once. A refusal gives the buttons back and shows the server's message;
// a reply with nothing won gives them back without a spin. The daily gift of this menu
// always shows as claimed.
//
// ZelBugTurnTableCell (landscape) and ZelPorBugTurnTableCell (portrait) share
// ZelBugTurnTable over their skin's base cell; they differ only in layout, and the
// portrait draw button also draws on a touch released outside it.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/hall/ZelPieceTurnView.h"
#include "sdk/mall/hall/ZelPorContentMallCell.h"
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/hall/ZelTurnWheel.h"

namespace mall {

template <class Skin>
class ZelBugTurnTable : public Skin {
public:
    using Skin::Skin;

    static constexpr int kSlotCount = ZelTurnWheel::kSlotCount;
    static constexpr double kStepInterval = 0.01;
    static constexpr int kStopTime = 31;
    static constexpr int kMailRuns = 3;
    static constexpr double kMailRunDuration = 0.5;
    // Won items expand into entries of amount 1 while the list stays within this size.
    static constexpr std::size_t kMaxPrizeEntries = 100;

    void drawIt() override;
    void binDataWithEventData(const std::string& menuId, const ZelHallCell::ModelCache& data) override;

    // The draw button's action, on the next turn of the main queue.
    void lotteryBtnClick();
    // Turns the buttons off and asks for a draw.
    void loadlotteryActionData();
    // Starts the spin.
    void lotteryAction();
    // One spin step.
    void startAnimation();
    // Fills the mail bar `count` times, then hides it.
    void animationMail(int count);
    // The centre prize's tip beside the tapped view, in the cell.
    void tapCenterImg(const ui::View& tapped);

    // The popup's entries for the won items: one of amount 1 per unit, in reply order,
    // while the list stays within kMaxPrizeEntries, else the item once with its amount;
    // items of no amount are left out.
    static std::vector<std::shared_ptr<Items>> expandPrizes(const std::vector<std::shared_ptr<Items>>& won);

    // The second top tip line (landscape): the model's rule_2.
    const std::shared_ptr<ui::Label>& topTipRuleLabel();
    // The count-reward rows, one a rule; only the rows in view are built, so a menu with any
    // number of rules binds and draws at the cost of a few.
    const std::shared_ptr<ZelItemStrip>& scrollView();
    const std::shared_ptr<ui::ImageView>& turnableBg();
    const std::shared_ptr<ui::ImageView>& buggiftBg();
    const std::shared_ptr<ui::ImageView>& welfare_numsBg();
    const std::shared_ptr<ui::Label>& welfare_nums();
    const std::shared_ptr<ui::Button>& lotteryBtn();
    const std::shared_ptr<ui::Label>& bugGiftTitle();
    const std::shared_ptr<ui::Label>& bugGiftTips();
    const std::shared_ptr<ui::Label>& mailTips();
    const std::shared_ptr<ui::ImageView>& mailBg();
    const std::shared_ptr<ui::ImageView>& progressBg();
    const std::shared_ptr<ui::ImageView>& centerPropsBg();
    const std::shared_ptr<ui::ImageView>& centerImg();
    const std::shared_ptr<ui::ImageView>& centerMasking();
    const std::vector<std::shared_ptr<Items>>& tempGiftArray() const { return tempGiftArray_; }
    const std::vector<std::shared_ptr<ZelPieceTurnView>>& welfarecellArray() const { return wheel_.slots(); }
    const std::shared_ptr<foundation::Timer>& startTimer() const { return wheel_.timer(); }
    int currentTime() const { return wheel_.currentTime(); }
    const std::shared_ptr<ZelBugTurnTableModel>& model() const { return model_; }
    const std::shared_ptr<ZelTurnTableGiftView>& popView() const { return popView_; }

protected:
    static constexpr bool kPortrait = std::is_same_v<Skin, ZelPorContentMallCell>;
    // The skin's own views and frames, before the wheel is built.
    virtual void layoutViews() = 0;
    std::shared_ptr<ui::ImageView> image(const char* name, bool interactive = false) const;
    const BTList* list() const;

private:
    void buildWheel();
    void setDrawButtonsEnabled(bool enabled);
    void endSpin();

    std::shared_ptr<ui::Label> topTipRuleLabel_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::ImageView> turnableBg_, buggiftBg_, welfare_numsBg_, mailBg_, progressBg_;
    std::shared_ptr<ui::Label> welfare_nums_, bugGiftTitle_, bugGiftTips_, mailTips_;
    std::shared_ptr<ui::Button> lotteryBtn_;
    std::shared_ptr<ui::ImageView> centerPropsBg_, centerImg_, centerMasking_;
    std::vector<std::shared_ptr<Items>> tempGiftArray_;
    ZelTurnWheel wheel_;
    std::shared_ptr<ZelBugTurnTableModel> model_;
    std::shared_ptr<ZelTurnTableGiftView> popView_;
    ui::RequestGuard drawGuard_;
};

extern template class ZelBugTurnTable<ZelPropsRightBaseCell>;
extern template class ZelBugTurnTable<ZelPorContentMallCell>;

class ZelBugTurnTableCell : public ZelBugTurnTable<ZelPropsRightBaseCell> {
public:
    UI_VIEW_CLASS(ZelBugTurnTableCell, ZelBugTurnTable<ZelPropsRightBaseCell>)
    using ZelBugTurnTable::ZelBugTurnTable;

protected:
    void layoutViews() override;
};

class ZelPorBugTurnTableCell : public ZelBugTurnTable<ZelPorContentMallCell> {
public:
    UI_VIEW_CLASS(ZelPorBugTurnTableCell, ZelBugTurnTable<ZelPorContentMallCell>)
    using ZelBugTurnTable::ZelBugTurnTable;

protected:
    void layoutViews() override;
};

// Registers both cells with the hall's content tables (menu 15).
void registerBugTurnTable();

}  // namespace mall
