#include "sdk/mall/gifts/ZelJHLargeBillCell.h"

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

ui::AttributedString buyTitle(bool bought, double (*scale)(double)) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", scale(16));
    style.foregroundColor = bought ? ui::Color::rgb255(121, 94, 24) : ui::Color::whiteColor();
    style.strokeWidth = -2;
    style.strokeColor = ui::Color::rgb255(121, 94, 24);
    return ui::AttributedString(bought ? "已购买" : "购买", style);
}

ui::AttributedString packageTitle(const std::string& title) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", 16);
    style.foregroundPatternImage = ui::Image::named("ZelFUNSDK.bundle/gifts/fontchange");
    style.shadow = ui::Shadow{ui::Color::rgb255(133, 94, 46), {0, 2}, 2};
    style.strokeWidth = -2;
    style.strokeColor = ui::Color::rgb255(160, 78, 24);
    return ui::AttributedString(title, style);
}

ui::AttributedString noPackageText(double (*scale)(double)) {
    ui::AttributedString text = ui::AttributedString::withAttachment(
        {ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_icon"), {0, scale(-20), scale(46), scale(46)}});
    text.append(ui::AttributedString("暂无礼包。"));
    return text;
}

}  // namespace

// Package row

void ZelLargeBillRow::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    drawIt();
}

void ZelLargeBillRow::drawIt() {
    const Layout& l = layout();
    contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/limitbuy_cellbg"));
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setFrame(l.contentBg);
    addSubview(contentBg_);
    titleBg_ = ui::make<ui::ImageView>(ui::Image::named(l.titleBgImage));
    titleBg_->setUserInteractionEnabled(true);
    titleBg_->setFrame(l.titleBg);
    addSubview(titleBg_);
    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setTextColor(ui::Color::rgb255(85, 53, 61));
    titleLabel_->setFont(ui::Font::named("YouSheBiaoTiHei", l.scale(12)));
    titleLabel_->setFrame(l.titleLabel);
    addSubview(titleLabel_);
    scrollView_ = ui::make<ZelItemStrip>();
    scrollView_->setFrame(l.scrollView);
    scrollView_->setContentSize(l.initialContent);
    addSubview(scrollView_);
    getBtn_ = ui::make<ui::Button>();
    getBtn_->setFrame(l.getBtn);
    getBtn_->addTarget(
        [weak = weakSelf<ZelLargeBillRow>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    addSubview(getBtn_);
}

void ZelLargeBillRow::binData(std::shared_ptr<List> entry) {
    listmodel_ = std::move(entry);
    if (!listmodel_) return;
    const Layout& l = layout();
    titleLabel_->setAttributedText(packageTitle(listmodel_->title.value_or("")));

    bool bought = listmodel_->is_buy == 1;
    getBtn_->setUserInteractionEnabled(!bought);
    getBtn_->setBackgroundImage(ui::Image::named(bought ? "ZelFUNSDK.bundle/gifts/time_btn_disabled"
                                                        : "ZelFUNSDK.bundle/gifts/time_btn_normal"));
    getBtn_->setAttributedTitle(buyTitle(bought, l.scale));

    const double count = static_cast<double>(listmodel_->items.size());
    scrollView_->setTiles(listmodel_->items.size(), {{0, 0, l.itemWidth, 65}, l.itemStep, 0, 0, l.scale},
                          [entry = listmodel_](std::size_t i) {
                              auto button = ZelJHPropsButton::create();
                              button->setUserInteractionEnabled(false);
                              button->setModel(entry->items[i]);
                              return button;
                          });
    scrollView_->setContentSize({l.scale(l.itemStep * count) + l.contentPadding, l.scale(65)});
}

void ZelLargeBillRow::getBtnClick() {
    if (!listmodel_ || !eventHandlerBlock_) return;
    const std::string id = listmodel_->ID.value_or("");
    foundation::Value data = foundation::Value::dictionary({{"remarks", id},
                                                            {"good_id", id},
                                                            {"money", listmodel_->pay_money.value_or("")},
                                                            {"title", listmodel_->title.value_or("")}});
    ZelPropsEventData event{data, {}};
    event.sender = getBtn_;
    eventHandlerBlock_(ZelPropsEventBuy, event);
}

const ZelLargeBillRow::Layout& ZelJHLargeBillChildCell::layout() const {
    static const Layout l = [] {
        auto s = &ZelJHLandscapeScale;
        auto r = &publisher::ZelJHLandscapeRect;
        return Layout{s,
                      r(0, 14, 465, 105),
                      r(12, 0, 440, 35),
                      r(12, 0, 440, 28),
                      r(30, 40, 330, 65),
                      r(375, 54, 75, 30),
                      {s(330), s(64)},
                      "ZelFUNSDK.bundle/gifts/largebill_titlebg",
                      60,
                      56,
                      0};
    }();
    return l;
}

const ZelLargeBillRow::Layout& ZelJHPorLargeBillChildCell::layout() const {
    static const Layout l = [] {
        auto s = &ZelJHPortraitScale;
        auto r = &publisher::ZelJHPortraitRect;
        return Layout{s,
                      r(0, 14, 330, 105),
                      r(12, 0, 306, 35),
                      r(12, 0, 306, 28),
                      r(5, 40, 255, 65),
                      r(260, 50, 60, 25),
                      {s(252), s(70)},
                      "ZelFUNSDK.bundle/portrait/largebill_titlebg",
                      48,
                      45,
                      5};
    }();
    return l;
}

// Feature cells

void ZelLargeBillList::makeListViews(double (*scale)(double), const std::string& rowClass,
                                     ui::TableView::CellFactory factory, const std::weak_ptr<ZelLargeBillList>& self) {
    rowClass_ = rowClass;
    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(rowHeight());
    tableView_->registerCell(rowClass, std::move(factory));
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);

    nolistLabel_ = ui::make<ui::Label>();
    nolistLabel_->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", scale(12)));
    nolistLabel_->setTextColor(ui::Color::rgb255(136, 98, 69));
    nolistLabel_->setTextAlignment(ui::TextAlignment::Left);
    nolistLabel_->setAttributedText(noPackageText(scale));
}

std::shared_ptr<ui::TableViewCell> ZelLargeBillList::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(rowClass_, indexPath);
    auto row = std::dynamic_pointer_cast<ZelLargeBillRow>(cell);
    if (!row) return cell;
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(listArray_.size()))
        row->binData(listArray_[indexPath.row]);
    row->setEventHandlerBlock([weak = weakFeatureCell()](long type, const ZelPropsEventData& data) {
        auto cell = weak.lock();
        if (cell && cell->eventHandlerBlock()) cell->eventHandlerBlock()(type, data);
    });
    return row;
}

bool ZelLargeBillList::bindList(const std::string& menuId, const ZelFeatureCell::ModelCache& data) {
    auto it = data.find(menuId);
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    listArray_.clear();
    if (model_ && model_->menu_info && !model_->menu_info->list.empty()) {
        nolistLabel_->setHidden(true);
        listArray_ = model_->menu_info->list;
    } else {
        nolistLabel_->setHidden(false);
    }
    tableView_->reloadData();
    return model_ != nullptr;
}

void ZelJHLargeBillCell::drawIt() {
    ZelRightViewCell::drawIt();
    makeListViews(
        &ZelJHLandscapeScale, "ZelJHLargeBillChildCell",
        [](const std::string& id) { return ui::make<ZelJHLargeBillChildCell>(ui::TableViewCellStyle::Default, id); },
        std::weak_ptr<ZelLargeBillList>(sharedSelf<ZelJHLargeBillCell>()));
    tableView()->setFrame({titleLeftLine()->frame().origin.x, ZelJHLandscapeScale(130), ZelJHLandscapeScale(465),
                           ZelJHLandscapeScale(237)});
    contentView()->addSubview(tableView());
    nolistLabel()->setFrame(publisher::ZelJHLandscapeRect(150, 180, 480, 46));
    contentView()->addSubview(nolistLabel());
}

double ZelJHLargeBillCell::rowHeight() const { return ZelJHLandscapeScale(130); }

void ZelJHLargeBillCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (!bindList(menuId, data)) return;
    bindDayGift(*model());
    topTipLabel()->setText(model()->rule_1.value_or(""));
    titleLabel()->setText(model()->title.value_or(""));
    ruleLabel()->setText(model()->rule_2.value_or(""));
}

void ZelJHPorLargeBillCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    bottomTipLabel()->setFrame(publisher::ZelJHPortraitRect(22, 482, 320, 22));
    ruleLabel()->setFrame(publisher::ZelJHPortraitRect(30, 57, 320, 40));
    makeListViews(
        &ZelJHPortraitScale, "ZelJHPorLargeBillChildCell",
        [](const std::string& id) { return ui::make<ZelJHPorLargeBillChildCell>(ui::TableViewCellStyle::Default, id); },
        std::weak_ptr<ZelLargeBillList>(sharedSelf<ZelJHPorLargeBillCell>()));
    tableView()->setFrame(publisher::ZelJHPortraitRect(25, 95, 335, 370));
    contentView()->addSubview(tableView());
    nolistLabel()->setFrame(publisher::ZelJHPortraitRect(80, 220, 260, 46));
    contentView()->addSubview(nolistLabel());
}

double ZelJHPorLargeBillCell::rowHeight() const { return ZelJHPortraitScale(128); }

void ZelJHPorLargeBillCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != "18") return;
    if (!bindList(menuId, data)) return;
    bindDayGift(*model());
    showBottomTip(model()->rule_1.value_or(""));
    titleLabel()->setText(model()->title.value_or(""));
    ruleLabel()->setAttributedText(publisher::ZelJHFunDataFormat::attContentText(model()->rule_2.value_or("")));
}

void registerLargeBillCells() {
    ZelFeatureCellClasses::registerCell<ZelJHLargeBillCell>("ZelJHLargeBillCell");
    ZelFeatureCellClasses::registerCell<ZelJHPorLargeBillCell>("ZelJHPorLargeBillCell");
}

}  // namespace mall
