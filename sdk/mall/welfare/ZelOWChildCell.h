#pragma once
// A row of the online-time welfare grid (menu 8) in the landscape skin, as the online
// cell needs it: the threshold "累计在线\n%@分钟", one prop button per reward with its
// claimed mark, and the claim button "一键领取", which takes touches exactly when at
// least one reached reward of the row is unclaimed and reports 3 with
// {"good_id": the row's tid} through `eventHandlerBlock`.
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"

namespace mall {

class ZelOWChildCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelOWChildCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    const std::shared_ptr<OTMenu_InfoList>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Button>& getBtn();
    // The reward buttons of the bound row, left to right.
    const std::vector<std::shared_ptr<ZelJHPropsButton>>& listArray() const { return listArray_; }

    void binData(std::shared_ptr<OTMenu_InfoList> row);
    void getBtnClick();

private:
    void didInit();

    std::shared_ptr<OTMenu_InfoList> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> getBtn_;
    std::vector<std::shared_ptr<ZelJHPropsButton>> listArray_;
};

}  // namespace mall
