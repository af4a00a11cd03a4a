#include "sdk/mall/welfare/ZelPorJHLimitBuyCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelLimitBuyList.h"
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {
constexpr auto& scaled = publisher::ZelJHPortraitRect;
}  // namespace

void ZelPorJHLimitBuyCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();
    bottomTipLabel()->setFrame(scaled(22, 482, 320, 22));
    ruleLabel()->setFrame(scaled(30, 57, 320, 40));

    tableView_ = ui::make<ui::TableView>(scaled(25, 95, 335, 360), ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(ZelJHPortraitScale(96));
    tableView_->registerClass<ZelPorLimitBuyChildCell>("ZelPorLimitBuyChildCell");
    auto self = sharedSelf<ZelPorJHLimitBuyCell>();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    content->addSubview(tableView_);

    bottomTipBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/limitbuy_bottombg"));
    bottomTipBg_->setUserInteractionEnabled(true);
    bottomTipBg_->setFrame(scaled(75, 460, 217, 8));
    content->addSubview(bottomTipBg_);

    nolistLabel_ = limitbuy::makeNotice(&ZelJHPortraitScale, scaled(80, 220, 260, 46));
    content->addSubview(nolistLabel_);
}

void ZelPorJHLimitBuyCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != "7") return;
    auto it = data.find(menuId);
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    if (model_) bindDayGiftInFront(*model_);
    showBottomTip(model_ ? model_->rule_1.value_or("") : "");
    titleLabel()->setText(model_ ? model_->title.value_or("") : "");
    ruleLabel()->setAttributedText(
        publisher::ZelJHFunDataFormat::attContentText(model_ ? model_->rule_2.value_or("") : ""));

    limitbuy::bindPackages(model_.get(), listArray_, *nolistLabel_, *tableView_);
}

std::optional<double> ZelPorJHLimitBuyCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHPortraitScale(96);
}

std::shared_ptr<ui::TableViewCell> ZelPorJHLimitBuyCell::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelPorLimitBuyChildCell>(
        tableView.dequeueReusableCell("ZelPorLimitBuyChildCell", indexPath));
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    row->binData(listArray_[indexPath.row]);
    row->setEventHandlerBlock([weak = weakSelf<ZelPorJHLimitBuyCell>()](long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock()) self->eventHandlerBlock()(type, data);
    });
    return row;
}

}  // namespace mall
