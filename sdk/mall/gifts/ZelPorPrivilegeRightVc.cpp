/*
 * Implements the portrait level content and the level panel template. The content table picks its
 * row class from the menu type. A binding stores the model of that kind and reloads. Each dequeued
 * row gets the user info, the model and the current index, and its events pass up through this
 * controller's block and then the panel's, each captured weakly. `makeLevelPanel` builds the
 * framed background, the masked level list and this table inside a feature cell.
 */
#include "sdk/mall/gifts/ZelPorPrivilegeRightVc.h"

#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/mall/gifts/ZelPorTotalChargeCell.h"
#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

void ZelPorLevelContentRow::didInit() {
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelPorLevelContentRow::viewModel() {
    // The view model is created on first access and kept for later calls.
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

const char* ZelPorPrivilegeRightVc::rowClassFor(long type) {
    // These names are also the reuse identifiers registered in `viewDidLoad`, so the two must stay
    // equal.
    return isPrivilegeMenu(type) ? "ZelPorPrivilegeRightCell" : "ZelPorTotalChargeRightCell";
}

void ZelPorPrivilegeRightVc::bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long type,
                                                    long index) {
    // Only the model of the matching kind is replaced; the other keeps its last value.
    if (isPrivilegeMenu(type)) propsmodel_ = std::dynamic_pointer_cast<ZelJHPropsModel>(model);
    else tcmodel_ = std::dynamic_pointer_cast<ZelTotalChargeModel>(model);
    type_ = type;
    currentindex_ = index;
    tableView()->reloadData();
}

void ZelPorPrivilegeRightVc::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    // The estimate equals the fixed 378-unit row height, which is also the panel's height.
    setUpLevelTable(*table, ZelJHPortraitScale(378));
    setAutomaticallyAdjustsScrollViewInsets(false);
    table->registerClass<ZelPorPrivilegeRightCell>("ZelPorPrivilegeRightCell");
    table->registerClass<ZelPorTotalChargeRightCell>("ZelPorTotalChargeRightCell");
}

std::optional<double> ZelPorPrivilegeRightVc::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHPortraitScale(378);
}

std::shared_ptr<ui::TableViewCell> ZelPorPrivilegeRightVc::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelPorLevelContentRow>(
        tableView.dequeueReusableCell(rowClassFor(type_), indexPath));
    if (!row) return nullptr;
    row->setUserInfo(userInfo_);
    // Chooses the model by the type stored at binding, the same type that chose the row class.
    std::shared_ptr<ZelFeatureModel> model = isPrivilegeMenu(type_) ? std::shared_ptr<ZelFeatureModel>(propsmodel_)
                                                                     : std::shared_ptr<ZelFeatureModel>(tcmodel_);
    row->bindViewWithPropsModel(model, currentindex_);
    // The row's block holds this controller weakly, and an event is dropped when the controller is
    // gone or has no block.
    row->setEventHandlerBlock([weak = weakSelf<ZelPorPrivilegeRightVc>()](long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock_) self->eventHandlerBlock_(type, data);
    });
    return row;
}

template <class Cell>
void ZelPorLevelPanel<Cell>::makeLevelPanel(double contentX, double contentWidth) {
    // Every design number below passes through this scale.
    auto s = [](double v) { return ZelJHPortraitScale(v); };
    contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_privilegift"));
    contentBg_->setUserInteractionEnabled(true);
    // The framed background sits at design {25, 95} and is 320 by 378.
    contentBg_->setFrame({s(25), s(95), s(320), s(378)});
    this->contentView()->addSubview(contentBg_);

    listHolder_ = ui::make<ui::View>(ui::Rect{s(3), s(3), s(43), s(378)});
    // The 22-unit rounding applies to the left corners only, over 372 of the holder's 378 height.
    listHolder_->layer().setMask(
        ui::CornerMask{{0, 0, s(43), s(372)}, ui::CornerTopLeft | ui::CornerBottomLeft, s(22)});
    contentBg_->addSubview(listHolder_);

    propsMenuVC_ = ui::make<ZelPorPrivilegeMenuController>();
    // A picked row goes to the owning cell's `levelPicked`, through a weak pointer.
    propsMenuVC_->setSelectBlock([weak = this->template weakSelf<ZelPorLevelPanel>()](long row) {
        if (auto self = weak.lock()) self->levelPicked(row);
    });
    propsMenuVC_->tableView()->setFrame({0, 0, s(43), s(378)});
    listHolder_->addSubview(propsMenuVC_->tableView());

    rightDataVC_ = ui::make<ZelPorPrivilegeRightVc>();
    rightDataVC_->setEventHandlerBlock(
        [weak = this->template weakSelf<ZelPorLevelPanel>()](long type, const ZelPropsEventData& data) {
            auto self = weak.lock();
            if (self && self->eventHandlerBlock()) self->eventHandlerBlock()(type, data);
        });
    // The content table starts at `contentX`; with 50 and 270 it covers 50 to 320 of the 320-wide
    // background.
    rightDataVC_->tableView()->setFrame({s(contentX), 0, s(contentWidth), s(378)});
    contentBg_->addSubview(rightDataVC_->tableView());
}

// Explicitly instantiated for `ZelPorContentGiftCell` because the template's member is defined in
// this source file.
template class ZelPorLevelPanel<ZelPorContentGiftCell>;

}  // namespace mall
