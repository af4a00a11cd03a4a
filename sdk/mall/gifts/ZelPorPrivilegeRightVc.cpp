#include "sdk/mall/gifts/ZelPorPrivilegeRightVc.h"

#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {
bool isPrivilegeMenu(long type) { return type == 3 || type == 4 || type == 5; }
}  // namespace

void ZelPorLevelContentRow::didInit() {
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelPorLevelContentRow::viewModel() {
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

const char* ZelPorPrivilegeRightVc::rowClassFor(long type) {
    return isPrivilegeMenu(type) ? "ZelPorPrivilegeRightCell" : "ZelPorTotalChargeRightCell";
}

void ZelPorPrivilegeRightVc::bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long type,
                                                    long index) {
    if (isPrivilegeMenu(type)) propsmodel_ = std::dynamic_pointer_cast<ZelJHPropsModel>(model);
    else tcmodel_ = std::dynamic_pointer_cast<ZelTotalChargeModel>(model);
    type_ = type;
    currentindex_ = index;
    tableView()->reloadData();
}

void ZelPorPrivilegeRightVc::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    setUpLevelTable(*table, ZelJHPortraitScale(378));
    setAutomaticallyAdjustsScrollViewInsets(false);
    table->registerClass<ZelPorPrivilegeRightCell>("ZelPorPrivilegeRightCell");
}

std::optional<double> ZelPorPrivilegeRightVc::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHPortraitScale(378);
}

std::shared_ptr<ui::TableViewCell> ZelPorPrivilegeRightVc::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelPorLevelContentRow>(
        tableView.dequeueReusableCell(rowClassFor(type_), indexPath));
    if (!row) return ui::make<ui::TableViewCell>();
    row->setUserInfo(userInfo_);
    std::shared_ptr<ZelFeatureModel> model = isPrivilegeMenu(type_) ? std::shared_ptr<ZelFeatureModel>(propsmodel_)
                                                                     : std::shared_ptr<ZelFeatureModel>(tcmodel_);
    row->bindViewWithPropsModel(model, currentindex_);
    row->setEventHandlerBlock([weak = weakSelf<ZelPorPrivilegeRightVc>()](long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock_) self->eventHandlerBlock_(type, data);
    });
    return row;
}

}  // namespace mall
