#pragma once
// One reward column of the holiday welfare (menu 10), in both skins' grids: the column's
// name written top to bottom, its recharge target ("累计充值%@元"), its props two to a line
// in a scrolling grid, and the claim button: "领 取" and tappable while the target is
// reached (is_open 1) and the column unclaimed, "已领取" once claimed, a grey "领 取"
// before the target. A tap on the button reports 5 with "1" to the page, which sends the
// claim; the column never changes its own flags. A tap on a prop shows its tip.
//
// The skin (frames, scale, button font, where tips go) follows the status-bar orientation
// when the column is built, bound and tapped.
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {

class ZelFeatureCell;
class ZelJHPropsButton;

class ZelHolidayChildCell : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(ZelHolidayChildCell, ui::CollectionViewCell)
    using ui::CollectionViewCell::CollectionViewCell;
    static constexpr long kClaimEvent = 5;

    // The text with a line break between every two neighbouring characters (code points,
    // so a character outside the basic plane is never cut).
    static std::string setVerticalText(const std::string& text);

    // The column at the index path of a page's grid, dequeued under the class name and
    // bound with that entry of `columns`; its claim sends "/getprop/holiday" through the
    // page (held weakly) with the model's menu id, the activity's id as good id and the
    // column's id as remarks, as they were when the column was bound.
    static std::shared_ptr<ui::CollectionViewCell> columnForPage(
        const std::shared_ptr<ZelFeatureCell>& page, const ZelHolidayGiftModel& model,
        const std::vector<std::shared_ptr<HGProp_List>>& columns, ui::CollectionView& collectionView,
        const ui::IndexPath& indexPath);

    void binData(std::shared_ptr<HGProp_List> column);
    const std::shared_ptr<HGProp_List>& model() const { return model_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    void getBtnClick();
    void clickFixedBtn(const ZelJHPropsButton& sender);

    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::ImageView>& iconBg() const { return iconBg_; }
    const std::shared_ptr<ui::ImageView>& titleBg() const { return titleBg_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& ruleBg() const { return ruleBg_; }
    const std::shared_ptr<ui::Label>& ruleLabel() const { return ruleLabel_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
    // The column's props, two to a line, built where the grid shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView() const { return scrollView_; }

private:
    void didInit();
    // Places the views in the skin of the moment.
    void setupChilds();

    std::shared_ptr<HGProp_List> model_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> contentBg_, iconBg_, titleBg_, ruleBg_;
    std::shared_ptr<ui::Label> titleLabel_, ruleLabel_;
    std::shared_ptr<ui::Button> getBtn_;
    std::shared_ptr<ZelItemStrip> scrollView_;
};

namespace holiday {

// A picture of the gifts bundle that takes touches, at the frame.
std::shared_ptr<ui::ImageView> picture(const std::string& name, const ui::Rect& frame);
// The grid of a page's reward columns at the frame: columns of 155 × 230 design units in
// the skin's scale side by side without spacing, no scroll indicators, a clear background,
// ZelHolidayChildCell registered under its class name.
std::shared_ptr<ui::CollectionView> columnGrid(const ui::Rect& frame, double (*scale)(double));
// The holiday menu's model in the window's data; a model without an activity (so without
// columns) when the menu sends none.
std::shared_ptr<ZelHolidayGiftModel> takeModel(const std::string& menuId,
                                               const std::map<std::string, std::shared_ptr<ZelFeatureModel>>& data);
// Shows the model's activity: its theme and subtitle, its period ("活动时间 start-end", as
// received) and its columns, which `columns` takes and the grid reloads. An activity without
// columns shows the ended notice instead and hides the three labels and the page's other
// activity views.
void showActivity(const ZelHolidayGiftModel& model, ui::Label& theme, ui::Label& subtitle, ui::Label& period,
                  std::vector<std::shared_ptr<HGProp_List>>& columns, ui::CollectionView& grid, ui::View& notice,
                  std::initializer_list<ui::ViewPtr> activityViews);

}  // namespace holiday
}  // namespace mall
