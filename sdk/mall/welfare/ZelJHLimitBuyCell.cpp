#include "sdk/mall/welfare/ZelJHLimitBuyCell.h"

#include <cfloat>

#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"
#include "sdk/mall/welfare/ZelLimitBuyList.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

namespace {

constexpr const char* kRowClass = "ZelLimitBuyChildCell";

constexpr auto& scaled = publisher::ZelJHLandscapeRect;

}  // namespace

void ZelJHLimitBuyCell::drawIt() {
    ZelRightViewCell::drawIt();
    const ui::ViewPtr& content = contentView();

    tableView_ = ui::make<ui::TableView>(
        ui::Rect{titleLeftLine()->frame().origin.x, ZelJHLandscapeScale(130), ZelJHLandscapeScale(465),
                 ZelJHLandscapeScale(207)},
        ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(ZelJHLandscapeScale(105));
    tableView_->registerClass<ZelLimitBuyChildCell>(kRowClass);
    auto self = sharedSelf<ZelJHLimitBuyCell>();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    content->addSubview(tableView_);

    bottomTipBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/limitbuy_bottombg"));
    bottomTipBg_->setUserInteractionEnabled(true);
    bottomTipBg_->setFrame(scaled(150, 341, 217, 8));
    content->addSubview(bottomTipBg_);

    nolistLabel_ = limitbuy::makeNotice(&ZelJHLandscapeScale, scaled(150, 180, 480, 46));
    content->addSubview(nolistLabel_);
}

void ZelJHLimitBuyCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != "7") return;
    auto it = data.find(menuId);
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    if (model_) bindDayGift(*model_);
    topTipLabel()->setText(model_ ? model_->rule_1.value_or("") : "");
    titleLabel()->setText(model_ ? model_->title.value_or("") : "");
    placeMeasuredTitle(PUXGeneral::pux_sizeForFont(titleLabel()->text(), titleLabel()->font(), {DBL_MAX, DBL_MAX}, 0));
    ruleLabel()->setText(model_ ? model_->rule_2.value_or("") : "");

    limitbuy::bindPackages(model_.get(), listArray_, *nolistLabel_, *tableView_);
}

std::optional<double> ZelJHLimitBuyCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHLandscapeScale(105);
}

std::shared_ptr<ui::TableViewCell> ZelJHLimitBuyCell::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelLimitBuyRow>(tableView.dequeueReusableCell(kRowClass, indexPath));
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    row->binData(listArray_[indexPath.row]);
    row->setEventHandlerBlock([weak = weakSelf<ZelJHLimitBuyCell>()](long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock()) self->eventHandlerBlock()(type, data);
    });
    return row;
}

}  // namespace mall
