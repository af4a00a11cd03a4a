#pragma once
// A row of the online-time welfare grid (menu 8) in the portrait skin: the row's
// online-time threshold, one reward button per recharge column with its claimed mark and
// a separator, and a one-tap claim button that takes touches exactly when at least one
// reached reward of the row is unclaimed. Buttons and separators beyond the row's rules
// are hidden; a row without rules shows no rewards and an inactive claim button.
//
// The claim goes to `eventHandlerBlock` as 3 with {"good_id": the row's tid}; the row
// sends no request itself. Tapping a reward shows its tip over the open portrait gift
// centre for 3 seconds.
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"

namespace mall {

class ZelPorOWChildCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelPorOWChildCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    // The number of reward columns a row shows.
    static constexpr std::size_t kColumns = 5;

    const std::shared_ptr<OTMenu_InfoList>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    const std::shared_ptr<ui::View>& contentBg();
    const std::shared_ptr<ui::View>& titleBg();
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Button>& getBtn();
    const std::vector<std::shared_ptr<ZelJHPropsButton>>& listArray() const { return listArray_; }
    const std::vector<std::shared_ptr<ui::View>>& marginArray() const { return marginArray_; }

    void binData(std::shared_ptr<OTMenu_InfoList> row);
    void getBtnClick();
    void clickFixedBtn(const ZelJHPropsButton& sender);

private:
    void didInit();
    void drawIt();
    void setClaimable(bool claimable);

    std::shared_ptr<OTMenu_InfoList> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::View> contentBg_, titleBg_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> getBtn_;
    std::vector<std::shared_ptr<ZelJHPropsButton>> listArray_;
    std::vector<std::shared_ptr<ui::View>> marginArray_;
};

}  // namespace mall
