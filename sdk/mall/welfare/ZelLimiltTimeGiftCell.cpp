/*
 * Implements the shared time-limit list once and instantiates it for both skin bases. drawIt
 * builds the count label and the table on top of the base cell. binDataWithEvent feeds the table
 * and the countdown from menu 2's model. Each skin supplies its scale, count frame, table frame
 * and text placement. Rows reach their package by index, and a row's choices are written back into
 * that package before the whole table reloads.
 */
#include "sdk/mall/welfare/ZelLimiltTimeGiftCell.h"

#include <cfloat>

#include "platform/foundation/Value.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelTimeLimitChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// Both the registration in drawIt and the dequeue in cellForRowAtIndexPath use this string, so
// they must stay equal.
const char* const kTimeLimitRowClass = "ZelTimeLimitChildCell";

}  // namespace

// The count uses whole seconds from wholeSeconds. 93784 s gives "倒计时：1天2时3分4秒", and 3600 s gives
// "倒计时：1时", since the zero parts are dropped.
template <class Skin>
std::string ZelTimeLimitGiftList<Skin>::countdownText(double seconds) {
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

template <class Skin>
void ZelTimeLimitGiftList<Skin>::drawIt() {
    // The base cell is built first, so the views that placeTexts and tableFrame read already
    // exist.
    Skin::drawIt();
    const Layout& l = layout();
    const ui::ViewPtr& content = this->contentView();
    placeTexts();
    countLabel_ = makeLabel(ui::Font::named("FZCuYuan-M03S", l.scale(12)),
                            ui::Color::rgb255(0xBA, 0x32, 0x32), ui::TextAlignment::Right);

    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(l.scale(100));
    tableView_->registerCell(kTimeLimitRowClass, [](const std::string& id) {
        return ui::make<ZelTimeLimitChildCell>(ui::TableViewCellStyle::Default, id);
    });
    auto self = this->template sharedSelf<ZelTimeLimitGiftList>();
    // The table is given weak pointers to this cell as its data source and delegate.
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    countLabel_->setFrame(publisher::ZelJHRectByScale(l.scale, l.countLabel));
    content->addSubview(countLabel_);
    // Must follow placeTexts: the landscape tableFrame reads the rule label's frame.
    tableView_->setFrame(tableFrame());
    content->addSubview(tableView_);
}

template <class Skin>
long ZelTimeLimitGiftList<Skin>::numberOfRowsInSection(ui::TableView&, long) {
    // Zero rows without a model or without menu_info, so the table is empty until a bind.
    return timeLimitModel_ && timeLimitModel_->menu_info ? static_cast<long>(timeLimitModel_->menu_info->list.size())
                                                         : 0;
}

template <class Skin>
std::optional<double> ZelTimeLimitGiftList<Skin>::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    // A fixed height, the same value given as the estimate in drawIt.
    return layout().scale(100);
}

template <class Skin>
std::shared_ptr<ui::TableViewCell> ZelTimeLimitGiftList<Skin>::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kTimeLimitRowClass, indexPath);
    auto row = std::dynamic_pointer_cast<ZelTimeLimitChildCell>(cell);
    // The bounds check protects the list index; a cell of another class or a row out of range
    // comes back unbound.
    if (!row || indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(tableView, 0)) return cell;
    auto package = timeLimitModel_->menu_info->list[indexPath.row];
    auto weak = this->template weakSelf<ZelTimeLimitGiftList>();
    // The choices are stored in the package itself, so a reload or a reused row shows them again.
    row->setSelectBlock([weak, package](const ZelTimeLimitChildCell::Choices& choices) {
        auto self = weak.lock();
        if (!self || !package) return;
        package->temporaryDic = choices;
        if (self->tableView_) self->tableView_->reloadData();
    });
    row->binData(package);
    row->setEventHandlerBlock([weak](long type, const ZelPropsEventData& data) {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock()) self->eventHandlerBlock()(type, data);
    });
    return row;
}

template <class Skin>
void ZelTimeLimitGiftList<Skin>::binDataWithEvent(const std::string& menuId,
                                                  const ZelFeatureCell::ModelCache& data, long) {
    // Another menu id, or a model that is not a ZelTimeLimitGiftModel, leaves the previous model
    // in place.
    if (menuId != "2") return;
    auto it = data.find(menuId);
    auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelTimeLimitGiftModel>(it->second);
    if (!model) return;
    timeLimitModel_ = model;
    // Dereferences tableView_, so drawIt must have run before any bind.
    const bool hasPackages = numberOfRowsInSection(*tableView_, 0) > 0;
    this->nosetLabel()->setHidden(hasPackages);
    tableView_->setHidden(!hasPackages);
    if (hasPackages) {
        tableView_->reloadData();
        startCountdown();
    }
    this->bindDayGift(*model);
    showTexts(*model);
}

template <class Skin>
void ZelTimeLimitGiftList<Skin>::startCountdown() {
    const double seconds = ZelJHCountdown::secondsFromText(timeLimitModel_->menu_info->refresh_time.value_or(""));
    // Written as !(seconds > 1) so that NaN also stops here; with no countdown, the label keeps
    // its earlier text.
    if (!(seconds > 1)) return;
    const std::string menuId = timeLimitModel_->menu_id.value_or("");
    auto weak = this->template weakSelf<ZelTimeLimitGiftList>();
    // The key is the menu id plus "-timeLimit". At the end, a reload event carrying the menu id
    // goes to the cell's event handler.
    ZelJHCountdown::shareInstance().countdown(
        seconds,
        [weak](double remaining) {
            if (auto self = weak.lock()) self->countLabel_->setText(countdownText(remaining));
        },
        [weak, menuId](const std::string&) {
            auto self = weak.lock();
            if (self && self->eventHandlerBlock())
                self->eventHandlerBlock()(ZelPropsEventReload, {foundation::Value(menuId), {}, {}});
        },
        menuId + kCountdownSuffix);
}

// These explicit instantiations match the extern declarations in the header.
template class ZelTimeLimitGiftList<ZelRightViewCell>;
template class ZelTimeLimitGiftList<ZelPorContentGiftCell>;

// Landscape

const ZelLimiltTimeGiftCell::Layout& ZelLimiltTimeGiftCell::layout() const {
    // The count label's frame is in landscape design units.
    static const Layout kLayout{.scale = &ZelJHLandscapeScale, .countLabel = {280, 65, 200, 25}};
    return kLayout;
}

ui::Rect ZelLimiltTimeGiftCell::tableFrame() {
    // Lined up with the title's bar, from under the rules to the page's bottom.
    auto L = &ZelJHLandscapeScale;
    const double x = titleLeftLine()->frame().origin.x;
    const ui::Rect rule = ruleLabel()->frame();
    const double y = rule.origin.y + rule.size.height;
    // The table runs from the rule label's bottom down to L(367), and ends L(65) short of L(545)
    // on the right.
    return {x, y, L(545) - x - L(65), L(367) - y};
}

void ZelLimiltTimeGiftCell::showTexts(const ZelTimeLimitGiftModel& model) {
    topTipLabel()->setText(model.rule_1.value_or(""));
    titleLabel()->setText(model.title.value_or(""));
    // The title ends short of the countdown's line at its right: a long one is cut with "…"
    // rather than run over the countdown's letters.
    placeMeasuredTitle(
        PUXGeneral::pux_sizeForFont(titleLabel()->text(), titleLabel()->font(), {DBL_MAX, DBL_MAX}, 0),
        layout().countLabel.origin.x - 5);
    ruleLabel()->setText(model.rule_2.value_or(""));
}

// Portrait

const ZelPorLimiltTimeGiftCell::Layout& ZelPorLimiltTimeGiftCell::layout() const {
    // The count label's frame is in portrait design units.
    static const Layout kLayout{.scale = &ZelJHPortraitScale, .countLabel = {190, 28, 158, 30}};
    return kLayout;
}

// Runs before the table is added, which uses its own fixed frame.
void ZelPorLimiltTimeGiftCell::placeTexts() {
    bottomTipLabel()->setFrame(publisher::ZelJHPortraitRect(22, 482, 320, 22));
    ruleLabel()->setFrame(publisher::ZelJHPortraitRect(30, 57, 320, 40));
}

// A fixed portrait frame, not derived from the texts.
ui::Rect ZelPorLimiltTimeGiftCell::tableFrame() {
    return publisher::ZelJHPortraitRect(22, 95, 325, 382);
}

// The first rule goes to the bottom tip, and the second to the rule text.
void ZelPorLimiltTimeGiftCell::showTexts(const ZelTimeLimitGiftModel& model) {
    showBottomTip(model.rule_1.value_or(""));
    titleLabel()->setText(model.title.value_or(""));
    showRuleText(model.rule_2.value_or(""));
}

}  // namespace mall
