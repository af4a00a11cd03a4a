#pragma once
// A row of the online-time welfare grid (menu 8): the row's online-time target
// ("累计在线\n%@分钟", the minutes in red), up to five reward columns (one per recharge
// tier, each a prop button with a white line before it and the claimed mark over it) and
// the claim-all button, which takes touches exactly when some reached reward of the row is
// still unclaimed. Its tap reports 3 with {"good_id": the row's tid} through
// `eventHandlerBlock`; the row sends no request itself.
//
// Every binding sets all five columns: shown up to the number of rewards, hidden beyond,
// so a reused row never keeps a stale reward. A rule without items supplies no column, so
// the rewards of the later rules move one column left; each claimed mark follows the rule
// that supplied its reward. A row without rules shows no column and an inactive button.
// Tapping a reward shows its tip for 3 seconds.
//
// `ZelOWRow` holds the behaviour; the landscape row `ZelOWChildCell` and the portrait twin
// `ZelPorOWChildCell` differ only in their frames, scale, artwork and button title (`Skin`).
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"

namespace mall {

class ZelOWRow : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelOWRow, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    // The number of reward columns a row has.
    static constexpr std::size_t kColumns = 5;
    static constexpr long kClaimEvent = 3;

    const std::shared_ptr<OTMenu_InfoList>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    const std::shared_ptr<ui::View>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::View>& titleBg() const { return titleBg_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
    // The five reward buttons and the five column lines, left to right.
    const std::vector<std::shared_ptr<ZelJHPropsButton>>& listArray() const { return listArray_; }
    const std::vector<std::shared_ptr<ui::View>>& marginArray() const { return marginArray_; }

    void binData(std::shared_ptr<OTMenu_InfoList> row);
    void getBtnClick();
    void clickFixedBtn(const ZelJHPropsButton& sender);

protected:
    struct Skin {
        double (*scale)(double);
        ui::Rect contentBg, titleBg, getBtn, bottomLine;
        double columnX, columnPitch;  // reward k at columnX + columnPitch * k
        ui::Size reward;
        double rewardY, lineOffset;  // the line of column k stands lineOffset left of its reward
        const char* getTitle;
        const char* normalImage;
        const char* disabledImage;
        bool landscape;  // rewards in the orientation's layout and tips beside them
    };
    // Builds the row's views in the skin; the skins call it from their set-up.
    void build(const Skin& skin);

private:
    void setClaimable(bool claimable);

    const Skin* skin_ = nullptr;
    std::shared_ptr<OTMenu_InfoList> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::View> contentBg_, titleBg_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> getBtn_;
    std::vector<std::shared_ptr<ZelJHPropsButton>> listArray_;
    std::vector<std::shared_ptr<ui::View>> marginArray_;
};

// The landscape row: 458 × 78 design units, on the landscape online-time page.
class ZelOWChildCell : public ZelOWRow {
public:
    UI_VIEW_CLASS(ZelOWChildCell, ZelOWRow)
    using ZelOWRow::ZelOWRow;

private:
    void didInit();
};

}  // namespace mall
