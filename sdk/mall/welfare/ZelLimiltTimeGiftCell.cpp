#include "sdk/mall/welfare/ZelLimiltTimeGiftCell.h"

#include <cfloat>

#include "platform/foundation/Value.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelTimeLimitChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

const char* const kTimeLimitRowClass = "ZelTimeLimitChildCell";

}  // namespace

std::string ZelTimeLimitGiftList::countdownText(double seconds) {
    const long long s = ZelJHCountdown::wholeSeconds(seconds);
    std::string text = "倒计时：";
    auto part = [&text](long long value, const char* unit) {
        if (value != 0) text += std::to_string(value) + unit;
    };
    part(s / 86400, "天");
    part(s % 86400 / 3600, "时");
    part(s % 3600 / 60, "分");
    part(s % 60, "秒");
    return text;
}

void ZelTimeLimitGiftList::makeListViews(double (*scale)(double), const std::weak_ptr<ZelTimeLimitGiftList>& self) {
    scale_ = scale;
    countLabel_ = ui::make<ui::Label>();
    countLabel_->setTextColor(ui::Color::rgb255(0xBA, 0x32, 0x32));
    countLabel_->setTextAlignment(ui::TextAlignment::Right);
    countLabel_->setFont(ui::Font::named("FZCuYuan-M03S", scale(12)));

    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(scale(100));
    tableView_->registerCell(kTimeLimitRowClass, [](const std::string& id) {
        return ui::make<ZelTimeLimitChildCell>(ui::TableViewCellStyle::Default, id);
    });
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);
}

long ZelTimeLimitGiftList::numberOfRowsInSection(ui::TableView&, long) {
    return timeLimitModel_ && timeLimitModel_->menu_info ? static_cast<long>(timeLimitModel_->menu_info->list.size())
                                                         : 0;
}

std::optional<double> ZelTimeLimitGiftList::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return scale_ ? scale_(100) : 100;
}

std::shared_ptr<ui::TableViewCell> ZelTimeLimitGiftList::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kTimeLimitRowClass, indexPath);
    auto row = std::dynamic_pointer_cast<ZelTimeLimitChildCell>(cell);
    if (!row || indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(tableView, 0)) return cell;
    auto package = timeLimitModel_->menu_info->list[indexPath.row];
    auto weak = weakList();
    row->setSelectBlock([weak, package](const ZelTimeLimitChildCell::Choices& choices) {
        auto self = weak.lock();
        if (!self || !package) return;
        package->temporaryDic = choices;
        if (self->tableView_) self->tableView_->reloadData();
    });
    row->binData(package);
    row->setEventHandlerBlock([weak](long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (self && self->featureCell().eventHandlerBlock()) self->featureCell().eventHandlerBlock()(type, data);
    });
    return row;
}

bool ZelTimeLimitGiftList::bindTimeLimit(const std::string& menuId, const ZelFeatureCell::ModelCache& data) {
    if (menuId != "2") return false;
    auto it = data.find(menuId);
    auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelTimeLimitGiftModel>(it->second);
    if (!model) return false;
    timeLimitModel_ = model;
    const bool hasPackages = numberOfRowsInSection(*tableView_, 0) > 0;
    featureCell().nosetLabel()->setHidden(hasPackages);
    tableView_->setHidden(!hasPackages);
    if (hasPackages) {
        tableView_->reloadData();
        startCountdown();
    }
    return true;
}

void ZelTimeLimitGiftList::startCountdown() {
    const double seconds = ZelJHCountdown::secondsFromText(timeLimitModel_->menu_info->refresh_time.value_or(""));
    if (!(seconds > 1)) return;
    const std::string menuId = timeLimitModel_->menu_id.value_or("");
    auto weak = weakList();
    ZelJHCountdown::shareInstance().countdown(
        seconds,
        [weak](double remaining) {
            if (auto self = weak.lock()) self->countLabel_->setText(countdownText(remaining));
        },
        [weak, menuId](const std::string&) {
            auto self = weak.lock();
            if (self && self->featureCell().eventHandlerBlock())
                self->featureCell().eventHandlerBlock()(ZelPropsEventReload, {foundation::Value(menuId), {}, {}});
        },
        menuId + kCountdownSuffix);
}

// Landscape

void ZelLimiltTimeGiftCell::drawIt() {
    ZelRightViewCell::drawIt();
    auto L = &ZelJHLandscapeScale;
    makeListViews(L, weakList());
    countLabel()->setFrame(publisher::ZelJHLandscapeRect(280, 65, 200, 25));
    contentView()->addSubview(countLabel());
    const double x = titleLeftLine()->frame().origin.x;
    const ui::Rect rule = ruleLabel()->frame();
    const double y = rule.origin.y + rule.size.height;
    tableView()->setFrame({x, y, L(545) - x - L(65), L(367) - y});
    contentView()->addSubview(tableView());
}

void ZelLimiltTimeGiftCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (!bindTimeLimit(menuId, data)) return;
    const ZelTimeLimitGiftModel& model = *timeLimitModel();
    bindDayGift(model);
    topTipLabel()->setText(model.rule_1.value_or(""));
    titleLabel()->setText(model.title.value_or(""));
    placeMeasuredTitle(PUXGeneral::pux_sizeForFont(titleLabel()->text(), titleLabel()->font(), {DBL_MAX, DBL_MAX}, 0));
    ruleLabel()->setText(model.rule_2.value_or(""));
}

// Portrait

void ZelPorLimiltTimeGiftCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    auto P = &ZelJHPortraitScale;
    makeListViews(P, weakList());
    bottomTipLabel()->setFrame(publisher::ZelJHPortraitRect(22, 482, 320, 22));
    ruleLabel()->setFrame(publisher::ZelJHPortraitRect(30, 57, 320, 40));
    countLabel()->setFrame(publisher::ZelJHPortraitRect(190, 28, 158, 30));
    contentView()->addSubview(countLabel());
    tableView()->setFrame(publisher::ZelJHPortraitRect(22, 95, 325, 382));
    contentView()->addSubview(tableView());
}

void ZelPorLimiltTimeGiftCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (!bindTimeLimit(menuId, data)) return;
    const ZelTimeLimitGiftModel& model = *timeLimitModel();
    bindDayGift(model);
    ui::TextAttributes tip;
    tip.font = ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHPortraitScale(10));
    tip.foregroundColor = ui::Color::rgb255(0x72, 0x44, 0x0B);
    tip.shadow = ui::Shadow{ui::Color::rgb255(0xF4, 0xF1, 0xE9), {0, 1}, 0};
    bottomTipLabel()->setAttributedText(ui::AttributedString(model.rule_1.value_or(""), tip));
    titleLabel()->setText(model.title.value_or(""));
    ruleLabel()->setAttributedText(publisher::ZelJHFunDataFormat::attContentText(model.rule_2.value_or("")));
}

}  // namespace mall
