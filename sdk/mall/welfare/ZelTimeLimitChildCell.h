#pragma once
// One package of the time-limited gift: its name, a strip of prop tiles and a buy button.
// A complete package shows its fixed and optional props; a choosing package
// (`is_all_fixed` 1) shows its fixed props, a plus sign and `optional_num` slots tagged
// 100, 101, ... that the player fills through the optional-gift chooser. A choice is kept
// in the package's `temporaryDic` (slot tag as text to prop), so it survives rebinding
// until the menu's data is loaded again, and is handed to `selectBlock`.
//
// The strip scrolls sideways when the package has more tiles than it shows (a ZelItemStrip:
// only the tiles in view are built), so that every prop and every slot the buy needs can
// be reached; it ends before the buy button, which no tile covers.
//
// A tap on a prop the package gives shows its tip for 3 s; a tap on a slot opens the
// chooser with the props no slot holds; with every optional prop chosen, any tap shows
// "暂无多余的自选道具可选". The buy reports event 0 with remarks "good_id|mid|mid…" (the
// chosen mids in slot order); a choosing package with a slot still open shows
// "请先选择自选道具" instead.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/welfare/ZelJHFixButton.h"

namespace mall {

class ZelJHOptionalGiftView;

class ZelTimeLimitChildCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelTimeLimitChildCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    using Choices = std::map<std::string, std::shared_ptr<Optional_Gift>>;
    using SelectBlock = std::function<void(const Choices& temporaryDic)>;

    static constexpr long kFirstSlotTag = 100;
    static constexpr const char* kChooseFirst = "请先选择自选道具";

    // Shows the package and rebuilds its strip.
    void binData(std::shared_ptr<TLList> package);
    const std::shared_ptr<TLList>& listModel() const { return listModel_; }

    const SelectBlock& selectBlock() const { return selectBlock_; }
    void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    // A tile's tap: the tip, the chooser or the "nothing left" message.
    void clickFixedBtn(const std::shared_ptr<ZelJHFixButton>& button);
    void buyBtnClick();

    const std::shared_ptr<ui::ImageView>& bgPorView() const { return bgPorView_; }
    const std::shared_ptr<ui::Label>& giftNameLabel() const { return giftNameLabel_; }
    const std::shared_ptr<ui::Button>& buyBtn() const { return buyBtn_; }
    // The strip of the package's tiles, and the plus sign between its fixed props and the
    // rest (none without fixed props).
    const std::shared_ptr<ZelItemStrip>& fixView() const { return fixView_; }
    const std::shared_ptr<ui::ImageView>& plusSign() const { return plusSign_; }
    // The row's chooser, made on first use.
    const std::shared_ptr<ZelJHOptionalGiftView>& propsView();

private:
    void didInit();
    void showTip(const ZelJHFixButton& button);
    // Tile `index` of the bound package: a fixed prop, a slot or an optional prop.
    ui::ViewPtr makeTile(std::size_t index);

    std::shared_ptr<TLList> listModel_;
    SelectBlock selectBlock_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> bgPorView_, titleBgImage_;
    std::shared_ptr<ui::Label> giftNameLabel_;
    std::shared_ptr<ui::Button> buyBtn_;
    std::shared_ptr<ZelItemStrip> fixView_;
    std::shared_ptr<ui::ImageView> plusSign_;
    std::shared_ptr<ZelJHOptionalGiftView> propsView_;
};

}  // namespace mall
