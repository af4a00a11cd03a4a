#pragma once
// A row of the day welfare's coin shop (menu 9), in the skin of the moment it is made:
// the gift's title, its props in a strip 56 units apart, and the exchange button. An
// exchanged gift (status 1) shows "已兑换" on the disabled picture and ignores taps;
// any other shows "兑 换" and reports 4 with {"good_id": the gift's ID} through
// `eventHandlerBlock` (the row sends no request itself).
//
// Tapping a prop shows its tip: in portrait over the open portrait gift centre, 20 units
// up and left of the prop and kept inside the canvas; in landscape in the day-welfare
// cell that holds the row, 55 units right of the prop and kept above the content's
// lower edge. Without a host no tip shows.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"

namespace mall {

class ZelJHShopGiftCoinCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHShopGiftCoinCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    const std::shared_ptr<ZelJHShopGiftModel>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    const std::shared_ptr<ui::ImageView>& contentBg();
    const std::shared_ptr<ui::Label>& titleLabel();
    // The gift's props, built where the strip shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView();
    const std::shared_ptr<ui::Button>& getBtn();
    // Whether the row was made in the portrait skin.
    bool isPortraitSkin() const { return portrait_; }

    void binShopData(std::shared_ptr<ZelJHShopGiftModel> gift);
    void getBtnClick();
    void clickFixedBtn(const ZelJHPropsButton& sender);

private:
    void didInit();
    void drawIt();

    std::shared_ptr<ZelJHShopGiftModel> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> contentBg_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::Button> getBtn_;
    bool portrait_ = false;
};

}  // namespace mall
