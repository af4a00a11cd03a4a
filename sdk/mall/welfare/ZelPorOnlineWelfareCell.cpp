/*
 * Builds and binds the portrait online-time welfare page. drawIt lays out a scrolling title strip
 * (heading plus five hidden tier titles), two total strips, a white line and a table whose data
 * source and delegate are this cell. binDataWithEvent takes menu "8"'s model, fills the base
 * cell's texts, shows or hides the page's parts by whether rows exist, then sets the totals and
 * titles and reloads the table from listArray_. Each table row gets a claim handler that posts the
 * bound row's tid through welfare::claimReward. drawIt must run before binding.
 */
#include "sdk/mall/welfare/ZelPorOnlineWelfareCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelOnlineWelfareCell.h"
#include "sdk/mall/welfare/ZelPorOWChildCell.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {

constexpr const char* kPorOnlineMenuId = "8";
// The same id registers the row class and dequeues rows; the two must match.
constexpr const char* kPorOnlineRowId = "ZelPorOWChildCell";

using publisher::ZelJHPortraitRect;

// A total's background strip with its right-aligned label.
std::shared_ptr<ui::ImageView> totalStrip(const ui::Rect& frame, std::shared_ptr<ui::Label>& label) {
    // The strip accepts touches so they reach the label laid over it.
    auto strip = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
    strip->setUserInteractionEnabled(true);
    strip->setFrame(frame);
    label = makeLabel(ui::Font::named("FZCuYuan-M03S", ZelJHPortraitScale(12)),
                      ui::Color::rgb255(186, 50, 50), ui::TextAlignment::Right);
    // The label sits at the strip's origin, 2 design units narrower than the 159-unit strips it is
    // given.
    label->setFrame(ZelJHPortraitRect(0, 0, 157, 16));
    strip->addSubview(label);
    return strip;
}

}  // namespace

void ZelPorOnlineWelfareCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();

    scrollView_ = ui::make<ui::ScrollView>(ZelJHPortraitRect(22, 95, 325, 20));
    scrollView_->setBackgroundColor(ui::Color::rgb255(246, 222, 157));
    auto heading = ui::make<ZelOWMenuView>(ZelJHPortraitRect(0, 0, 38, 20));
    heading->menuLabel()->setText("累充(元)");
    heading->marginBg()->setBackgroundColor(ui::Color::clear());
    scrollView_->addSubview(heading);
    // Titles sit at 38 + 50k design units: k = 0 starts at 38, k = 4 at 238, ending at 288; all
    // stay hidden until a binding names them.
    for (std::size_t k = 0; k < kTitles; ++k) {
        auto title =
            ui::make<ZelOWMenuView>(ZelJHPortraitRect(38 + 50.0 * static_cast<double>(k), 0, 50, 20));
        title->setHidden(true);
        scrollView_->addSubview(title);
        menuArray_.push_back(title);
    }
    scrollView_->setContentSize({320, 25});
    content->addSubview(scrollView_);

    moneyBg_ = totalStrip(ZelJHPortraitRect(185, 30, 159, 16), moneyLabel_);
    countBg_ = totalStrip(ZelJHPortraitRect(185, 48, 159, 16), countLabel_);
    content->addSubview(moneyBg_);
    content->addSubview(countBg_);

    // The line lies right under the title strip and the table starts 2 scaled units below it, as
    // wide as the line.
    const ui::Rect titles = scrollView_->frame();
    auto line = ui::make<ui::View>(
        ui::Rect{titles.origin.x, titles.maxY(), ZelJHPortraitScale(325), ZelJHPortraitScale(2)});
    line->setBackgroundColor(ui::Color::whiteColor());
    content->addSubview(line);

    tableView_ = ui::make<ui::TableView>(ui::Rect{titles.origin.x, titles.maxY() + ZelJHPortraitScale(2),
                                                  line->frame().size.width, ZelJHPortraitScale(348)},
                                         ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(ZelJHPortraitScale(78));
    tableView_->registerClass<ZelPorOWChildCell>(kPorOnlineRowId);
    auto self = sharedSelf<ZelPorOnlineWelfareCell>();
    // Both are weak, so the table does not keep this cell alive.
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    content->addSubview(tableView_);
}

void ZelPorOnlineWelfareCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != kPorOnlineMenuId) return;
    auto it = data.find(kPorOnlineMenuId);
    // A missing entry or one of another type both leave otmodel_ null here.
    otmodel_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelOnlineTimeModel>(it->second);
    // A menu without a model binds as one without rows.
    if (!otmodel_) otmodel_ = std::make_shared<ZelOnlineTimeModel>();
    const ZelOnlineTimeModel& model = *otmodel_;
    bindDayGiftInFront(model);
    showBottomTip(model.rule_1.value_or(""));
    titleLabel()->setText(model.title.value_or(""));
    showRuleText(model.rule_2.value_or(""));

    // Stands in for a model without menu_info, so it takes the no-rows path.
    static const OTMenu_Info kNoRows;
    const OTMenu_Info& info = model.menu_info ? *model.menu_info : kNoRows;
    const bool hasRows = !info.list.empty();
    nosetLabel()->setHidden(hasRows);
    for (const ui::ViewPtr& view :
         {ui::ViewPtr(scrollView_), ui::ViewPtr(moneyBg_), ui::ViewPtr(countBg_), ui::ViewPtr(tableView_)})
        view->setHidden(!hasRows);
    // Without rows the totals, titles and listArray_ keep the previous binding's values; only
    // their views are hidden.
    if (!hasRows) return;

    moneyLabel_->setAttributedText(welfare::rechargeTotal(
        info.total_money.value_or(""), ui::Font::named("FZCuYuan-M03S", ZelJHPortraitScale(11))));
    countLabel_->setAttributedText(welfare::onlineTotal(
        info.online_times.value_or(""), ui::Font::named("FZCuYuan-M03S", ZelJHPortraitScale(12))));
    // With three tiers, titles 0 to 2 show their text and titles 3 and 4 are hidden with empty
    // text; a null tier entry shows as empty text.
    for (std::size_t k = 0; k < menuArray_.size(); ++k) {
        const bool shown = k < info.horizontal_title.size();
        menuArray_[k]->setHidden(!shown);
        const auto& tier = shown ? info.horizontal_title[k] : nullptr;
        menuArray_[k]->menuLabel()->setText(tier ? tier->title.value_or("") : "");
    }
    // The rows are kept so numberOfRowsInSection and cellForRowAtIndexPath read them after the
    // reload.
    listArray_ = info.list;
    tableView_->reloadData();
}

std::optional<double> ZelPorOnlineWelfareCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row is 78 design units, the same as the estimated height set in drawIt.
    return ZelJHPortraitScale(78);
}

std::shared_ptr<ui::TableViewCell> ZelPorOnlineWelfareCell::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelOWRow>(tableView.dequeueReusableCell(kPorOnlineRowId, indexPath));
    // A row that is not a ZelOWRow, or an index outside listArray_, is returned as dequeued,
    // without data or handler.
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    auto entry = listArray_[static_cast<std::size_t>(indexPath.row)];
    row->binData(entry);
    // The row bound now is claimed, whatever the row shows later.
    row->setEventHandlerBlock(
        [weak = weakSelf<ZelPorOnlineWelfareCell>(), entry](long, const ZelPropsEventData&) {
            auto self = weak.lock();
            // The page may be gone, or not yet bound, by the time a row is claimed.
            if (!self || !self->otmodel_) return;
            const std::string tid = entry->tid.value_or("");
            // The row's tid is sent as both good id and remarks, under the bound model's menu id.
            welfare::claimReward(self, self->otmodel_->menu_id.value_or(""), tid, tid, "/getprop/online");
        });
    return row;
}

}  // namespace mall
