/*
 * Builds the large-bill offer's package rows and the feature cell that lists them, in a landscape
 * and a portrait skin. The feature cell's drawIt makes the table and the empty-list notice once.
 * binDataWithEvent then takes its model from the cache by menu id, fills listArray_ and reloads,
 * and cellForRowAtIndexPath binds one package per row and forwards the row's buy event to the
 * feature cell's handler. Each row builds its views once and rebinds them in binData. Every skin's
 * frames and sizes come from a function-local static Layout.
 */
#include "sdk/mall/gifts/ZelJHLargeBillCell.h"

#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;
using publisher::ZelJHRectByScale;

namespace {

// The font size is scaled by the skin's function. An unbought package gets the shared plate style.
// A bought one gets brown text, stroked in the same brown.
ui::AttributedString buyTitle(bool bought, double (*scale)(double)) {
    const ui::Font font = ui::Font::named("YouSheBiaoTiHei", scale(16));
    if (!bought) return ui::AttributedString("购买", plateTitleStyle(font));
    ui::TextAttributes style;
    style.font = font;
    style.foregroundColor = ui::Color::rgb255(121, 94, 24);
    style.strokeWidth = -2;
    style.strokeColor = ui::Color::rgb255(121, 94, 24);
    return ui::AttributedString("已购买", style);
}

// The font size stays a fixed 16 here; no scale function is applied. The fill comes from a pattern
// image, with a brown shadow and stroke.
ui::AttributedString packageTitle(const std::string& title) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", 16);
    style.foregroundPatternImage = ui::Image::named("ZelFUNSDK.bundle/gifts/fontchange");
    style.shadow = ui::Shadow{ui::Color::rgb255(133, 94, 46), {0, 2}, 2};
    style.strokeWidth = -2;
    style.strokeColor = ui::Color::rgb255(160, 78, 24);
    return ui::AttributedString(title, style);
}

// The icon is 46 design units square. Its bounds' y of -20 units sets it against the text's line,
// and the words follow it in the same string.
ui::AttributedString noPackageText(double (*scale)(double)) {
    ui::AttributedString text = ui::AttributedString::withAttachment(
        {ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_icon"), {0, scale(-20), scale(46), scale(46)}});
    text.append(ui::AttributedString("暂无礼包。"));
    return text;
}

}  // namespace

// Package row

void ZelLargeBillRow::didInit() {
    // Views are built once per cell here; binData only changes their contents, so a reused row
    // keeps its subviews.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    drawIt();
}

void ZelLargeBillRow::drawIt() {
    const Layout& l = layout();
    contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/limitbuy_cellbg"));
    contentBg_->setUserInteractionEnabled(true);
    // Each frame is in design units and becomes points through the skin's scale function, so one
    // Layout serves both sizes of screen.
    contentBg_->setFrame(ZelJHRectByScale(l.scale, l.contentBg));
    addSubview(contentBg_);
    titleBg_ = ui::make<ui::ImageView>(ui::Image::named(l.titleBgImage));
    titleBg_->setUserInteractionEnabled(true);
    titleBg_->setFrame(ZelJHRectByScale(l.scale, l.titleBg));
    addSubview(titleBg_);
    titleLabel_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", l.scale(12)), ui::Color::rgb255(85, 53, 61),
                            ui::TextAlignment::Center);
    titleLabel_->setFrame(ZelJHRectByScale(l.scale, l.titleLabel));
    addSubview(titleLabel_);
    scrollView_ = ui::make<ZelItemStrip>();
    scrollView_->setFrame(ZelJHRectByScale(l.scale, l.scrollView));
    scrollView_->setContentSize({l.scale(l.initialContent.width), l.scale(l.initialContent.height)});
    addSubview(scrollView_);
    getBtn_ = ui::make<ui::Button>();
    getBtn_->setFrame(ZelJHRectByScale(l.scale, l.getBtn));
    // The target holds the row weakly. The row owns the button, so a strong capture would keep
    // both alive through each other.
    getBtn_->addTarget(
        [weak = weakSelf<ZelLargeBillRow>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    addSubview(getBtn_);
}

// Storing the entry before the null check means a null entry still replaces the previous package,
// while the views keep what they last showed.
void ZelLargeBillRow::binData(std::shared_ptr<List> entry) {
    listmodel_ = std::move(entry);
    if (!listmodel_) return;
    const Layout& l = layout();
    // The title keeps to the ribbon's plate, between its folded ends, and ends with "…"
    // when longer: a price at its start is never hidden under a fold.
    showFittedText(*titleLabel_, listmodel_->title.value_or(""), packageTitle);

    // Only is_buy equal to 1 counts as bought.
    const bool bought = listmodel_->is_buy == 1;
    // A package whose price no order may carry cannot be bought: its button stays off.
    const bool buyable =
        !bought && ZelJHPropsGiftsViewModel::orderPriceText(listmodel_->pay_money, "pay_money").has_value();
    // Besides the picture, touches are switched off, so a disabled button cannot reach
    // getBtnClick.
    getBtn_->setUserInteractionEnabled(buyable);
    getBtn_->setBackgroundImage(ui::Image::named(buyable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                         : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    getBtn_->setAttributedTitle(buyTitle(bought, l.scale));

    // The count is converted once, for the content width below.
    const double count = static_cast<double>(listmodel_->items.size());
    // The factory captures the entry's shared_ptr, so it reads this package's items even if
    // listmodel_ is replaced later. Prop buttons take no touches, and a nameWidth of 0 leaves each
    // button's own name width.
    scrollView_->setTiles(listmodel_->items.size(), {{0, 0, l.itemWidth, 65}, l.itemStep, 0, 0, l.scale},
                          [entry = listmodel_, nameWidth = l.scale(l.nameWidth)](std::size_t i) {
                              auto button = ZelJHPropsButton::create();
                              button->setUserInteractionEnabled(false);
                              button->setModel(entry->items[i]);
                              if (nameWidth > 0) button->setNameWidth(nameWidth);
                              return button;
                          });
    // Width is the scaled step times the count, plus padding in points. For example, portrait with
    // 5 items gives scale(48 × 5) = scale(240) plus 5 points; landscape with 5 gives scale(300).
    // Height is scale(65).
    scrollView_->setContentSize({l.scale(l.itemStep * count) + l.contentPadding, l.scale(65)});
}

void ZelLargeBillRow::getBtnClick() {
    // Nothing is reported without a package, without a handler, or when pay_money is not an
    // amount. An absent pay_money is tested as "".
    if (!listmodel_ || !eventHandlerBlock_ || !foundation::money::isAmount(listmodel_->pay_money.value_or("")))
        return;
    // The package ID fills both "remarks" and "good_id"; an absent ID becomes "".
    const std::string id = listmodel_->ID.value_or("");
    foundation::Value data = foundation::Value::dictionary({{"remarks", id},
                                                            {"good_id", id},
                                                            {"money", listmodel_->pay_money.value_or("")},
                                                            {"title", listmodel_->title.value_or("")}});
    ZelPropsEventData event{data, {}};
    // The sender is the buy button itself, set after the data so the handler can place things
    // relative to it.
    event.sender = getBtn_;
    eventHandlerBlock_(ZelPropsEventBuy, event);
}

// The static is built on first use and shared by every landscape row.
const ZelLargeBillRow::Layout& ZelJHLargeBillChildCell::layout() const {
    static const Layout kLandscapeRow{
        .scale = &ZelJHLandscapeScale,
        .contentBg = {0, 14, 465, 105},
        .titleBg = {12, 0, 440, 35},
        .titleLabel = {26, 0, 412, 28},
        .scrollView = {30, 40, 330, 65},
        .getBtn = {375, 54, 75, 30},
        .initialContent = {330, 64},
        .titleBgImage = "ZelFUNSDK.bundle/gifts/largebill_titlebg",
        .itemStep = 60,
        .itemWidth = 56,
        .contentPadding = 0,
        .nameWidth = 0,
    };
    return kLandscapeRow;
}

const ZelLargeBillRow::Layout& ZelJHPorLargeBillChildCell::layout() const {
    static const Layout kPortraitRow{
        .scale = &ZelJHPortraitScale,
        .contentBg = {0, 14, 330, 105},
        .titleBg = {12, 0, 306, 35},
        .titleLabel = {26, 0, 278, 28},
        .scrollView = {5, 40, 255, 65},
        .getBtn = {260, 50, 60, 25},
        .initialContent = {252, 70},
        .titleBgImage = "ZelFUNSDK.bundle/portrait/largebill_titlebg",
        .itemStep = 48,
        .itemWidth = 45,
        .contentPadding = 5,
        .nameWidth = 44,
    };
    return kPortraitRow;
}

// Feature cells

template <class Skin, class Row>
void ZelLargeBillList<Skin, Row>::drawIt() {
    // The base cell draws first, so its views exist before placeTexts moves them and before
    // tableFrame reads titleLeftLine's frame.
    Skin::drawIt();
    const Layout& l = layout();
    placeTexts();

    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(l.scale(l.rowHeight));
    // This class id must match the one dequeued in cellForRowAtIndexPath, which reads the same
    // layout().rowClass.
    tableView_->template registerClass<Row>(l.rowClass);
    // The table gets this cell only as weak pointers, so it does not keep its own feature cell
    // alive.
    auto self = this->template sharedSelf<ZelLargeBillList>();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    nolistLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", l.scale(12)),
                             ui::Color::rgb255(136, 98, 69), ui::TextAlignment::Left);
    // The notice's text is built once here; binDataWithEvent only shows or hides it.
    nolistLabel_->setAttributedText(noPackageText(l.scale));

    tableView_->setFrame(tableFrame());
    this->contentView()->addSubview(tableView_);
    nolistLabel_->setFrame(ZelJHRectByScale(l.scale, l.notice));
    this->contentView()->addSubview(nolistLabel_);
}

template <class Skin, class Row>
std::shared_ptr<ui::TableViewCell> ZelLargeBillList<Skin, Row>::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A dequeued cell that is not a ZelLargeBillRow is returned as it is, unbound and without a
    // handler.
    auto cell = tableView.dequeueReusableCell(layout().rowClass, indexPath);
    auto row = std::dynamic_pointer_cast<ZelLargeBillRow>(cell);
    if (!row) return cell;
    // A row outside listArray_ leaves binData uncalled.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(listArray_.size()))
        row->binData(listArray_[indexPath.row]);
    row->setEventHandlerBlock(
        [weak = this->template weakSelf<ZelLargeBillList>()](long type, const ZelPropsEventData& data) {
            auto cell = weak.lock();
            if (cell && cell->eventHandlerBlock()) cell->eventHandlerBlock()(type, data);
        });
    return row;
}

template <class Skin, class Row>
void ZelLargeBillList<Skin, Row>::binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data,
                                                   long) {
    auto it = data.find(menuId);
    // A missing key or a model of another type both give nullptr, which empties the list and shows
    // the notice below.
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    listArray_.clear();
    if (model_ && model_->menu_info && !model_->menu_info->list.empty()) {
        nolistLabel_->setHidden(true);
        listArray_ = model_->menu_info->list;
    } else {
        nolistLabel_->setHidden(false);
    }
    // Reloading before the early return clears rows from an earlier model even when the new one is
    // null. The day gift and texts are left as they were in that case.
    tableView_->reloadData();
    if (!model_) return;
    this->bindDayGift(*model_);
    showTexts(*model_);
}

// These are the only two Skin and Row pairs instantiated. They match the extern declarations,
// since the member definitions exist only here.
template class ZelLargeBillList<ZelRightViewCell, ZelJHLargeBillChildCell>;
template class ZelLargeBillList<ZelPorContentGiftCell, ZelJHPorLargeBillChildCell>;

// Skins

const ZelJHLargeBillCell::Layout& ZelJHLargeBillCell::layout() const {
    static const Layout kLandscape{
        .scale = &ZelJHLandscapeScale,
        .rowClass = "ZelJHLargeBillChildCell",
        .rowHeight = 130,
        .notice = {150, 180, 480, 46},
    };
    return kLandscape;
}

ui::Rect ZelJHLargeBillCell::tableFrame() {
    // The table's left edge follows the base cell's title line. The other values are landscape
    // design units scaled to points.
    return {titleLeftLine()->frame().origin.x, ZelJHLandscapeScale(130), ZelJHLandscapeScale(465),
            ZelJHLandscapeScale(237)};
}

void ZelJHLargeBillCell::showTexts(const ZelJHPropsModel& model) {
    topTipLabel()->setText(model.rule_1.value_or(""));
    titleLabel()->setText(model.title.value_or(""));
    ruleLabel()->setText(model.rule_2.value_or(""));
}

const ZelJHPorLargeBillCell::Layout& ZelJHPorLargeBillCell::layout() const {
    static const Layout kPortrait{
        .scale = &ZelJHPortraitScale,
        .rowClass = "ZelJHPorLargeBillChildCell",
        .rowHeight = 128,
        .notice = {80, 220, 260, 46},
    };
    return kPortrait;
}

void ZelJHPorLargeBillCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    // Any other menu id leaves the portrait cell as it was last bound, model and rows included.
    if (menuId == "18") ZelPortraitLargeBillList::binDataWithEvent(menuId, data, index);
}

void ZelJHPorLargeBillCell::placeTexts() {
    // Portrait frames for the base cell's labels, placed before the list adds its table.
    bottomTipLabel()->setFrame(publisher::ZelJHPortraitRect(22, 482, 320, 22));
    ruleLabel()->setFrame(publisher::ZelJHPortraitRect(30, 57, 320, 40));
}

ui::Rect ZelJHPorLargeBillCell::tableFrame() { return publisher::ZelJHPortraitRect(25, 95, 335, 370); }

void ZelJHPorLargeBillCell::showTexts(const ZelJHPropsModel& model) {
    showBottomTip(model.rule_1.value_or(""));
    titleLabel()->setText(model.title.value_or(""));
    showRuleText(model.rule_2.value_or(""));
}

void registerLargeBillCells() {
    // These strings are the names the content tables look the cells up by.
    ZelFeatureCellClasses::registerCell<ZelJHLargeBillCell>("ZelJHLargeBillCell");
    ZelFeatureCellClasses::registerCell<ZelJHPorLargeBillCell>("ZelJHPorLargeBillCell");
}

}  // namespace mall
