/*
 * Builds one reward column of the holiday page and the helpers that page uses to lay out and fill
 * its grid of columns. columnForPage dequeues a column, binds it to one entry with binData and
 * gives it a handler that holds the page weakly. A tap on the claim button calls getBtnClick,
 * which reports through that handler; a tap on a prop calls clickFixedBtn. setupChilds runs again
 * on every bind, so the frames follow the orientation at bind time. The holiday namespace
 * functions take the page's menu model, fill its labels and column list, and reload the grid.
 */
#include "sdk/mall/welfare/ZelHolidayChildCell.h"

#include <algorithm>

#include "platform/foundation/MoneyText.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHIsLandscape;
using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {

// The brown of both the title and the rule label.
const ui::Color kHolidayBrown = ui::Color::rgb255(0x7F, 0x5F, 0x45);
// A portrait prop's tip sits 40 units up and left of the prop.
constexpr double kHolidayTipOffset = 40;

// Unlike holiday::picture below, it leaves the frame for setupChilds to set.
std::shared_ptr<ui::ImageView> holidayPicture(const char* name) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(std::string("ZelFUNSDK.bundle/gifts/") + name));
    view->setUserInteractionEnabled(true);
    return view;
}

}  // namespace

// Inserts a break only before a byte that starts a code point. For example "AB" becomes "A\nB",
// and a two-character string of three-byte characters gets one break, before its fourth byte,
// because continuation bytes (10xxxxxx) never get one. An empty string gives an empty string.
std::string ZelHolidayChildCell::setVerticalText(const std::string& text) {
    std::string out;
    // Room for one break per byte at most.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a UTF-8 sequence starts the next code point.
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && i > 0) out += '\n';
        out += text[i];
    }
    return out;
}

// Builds the hierarchy once: the background is the only child of the content view, and everything
// else sits inside it, with each label inside its own picture. Frames and fonts are left to
// setupChilds.
void ZelHolidayChildCell::didInit() {
    const ui::ViewPtr& content = contentView();
    contentBg_ = holidayPicture("holiday_childbg");
    content->addSubview(contentBg_);
    iconBg_ = holidayPicture("bg_luckybag");
    contentBg_->addSubview(iconBg_);
    titleBg_ = holidayPicture("holiday_child_title");
    contentBg_->addSubview(titleBg_);
    titleLabel_ = makeLabel(kHolidayBrown, ui::TextAlignment::Center, 0);
    titleBg_->addSubview(titleLabel_);
    ruleBg_ = holidayPicture("holiday_rule_bg");
    contentBg_->addSubview(ruleBg_);
    ruleLabel_ = makeLabel(kHolidayBrown, ui::TextAlignment::Center);
    ruleBg_->addSubview(ruleLabel_);
    getBtn_ = ui::make<ui::Button>();
    getBtn_->addTarget(
        [weak = weakSelf<ZelHolidayChildCell>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    contentBg_->addSubview(getBtn_);
    scrollView_ = ui::make<ZelItemStrip>();
    contentBg_->addSubview(scrollView_);
    // Gives the views their first frames before any bind.
    setupChilds();
}

void ZelHolidayChildCell::setupChilds() {
    contentBg_->setFrame(ZelJHScaledRect(0, 0, 155, 230));
    iconBg_->setFrame(ZelJHScaledRect(32, 5, 82, 82));
    titleBg_->setFrame(ZelJHScaledRect(25, 10, 15, 55));
    titleLabel_->setFrame(ZelJHScaledRect(0, 0, 15, 55));
    titleLabel_->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHScale(9)));
    ruleBg_->setFrame(ZelJHScaledRect(24, 66, 105, 20));
    ruleLabel_->setFrame(ZelJHScaledRect(0, 0, 105, 20));
    ruleLabel_->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHScale(13)));
    // The amount is never cut: a long one shrinks the line, not below a readable size.
    ruleLabel_->setAdjustsFontSizeToFitWidth(true);
    // If the scaled 13 is already at or below the readable size, the factor is 1 and the text
    // never shrinks.
    ruleLabel_->setMinimumScaleFactor(std::min(1.0, kZelReadableTextSize / ZelJHScale(13)));
    // In landscape above the design's place (200): clear of the home indicator.
    const double buttonTop = ZelJHIsLandscape() ? 180 : 195;
    getBtn_->setFrame(ZelJHScaledRect(42, buttonTop, 70, 25));
    getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", publisher::ZelJHLandscapeScale(12)));
    // The props end above the claim button (their second line scrolls into view): in
    // landscape, where the button stands higher, they would lie over its top.
    scrollView_->setFrame(ZelJHScaledRect(0, 90, 155, std::min(100.0, buttonTop - 2 - 90)));
}

// Re-lays out first, so a column bound after a rotation takes the new skin. A null column binds as
// the empty default entry: empty title, amount from its default total, and its item count.
void ZelHolidayChildCell::binData(std::shared_ptr<HGProp_List> column) {
    model_ = std::move(column);
    setupChilds();
    // Shared empty entry, so a null model_ needs no branches below.
    static const HGProp_List kNone;
    const HGProp_List& entry = model_ ? *model_ : kNone;
    titleLabel_->setText(setVerticalText(entry.title.value_or("")));
    ruleLabel_->setText("累计充值" + foundation::money::figure(entry.total_money, "total_money") + "元");

    // Captures the shared column by value, so the tiles read the items the column had at bind time
    // even if model_ is later replaced.
    auto make = [weak = weakSelf<ZelHolidayChildCell>(), column = model_](std::size_t i) {
        auto prop = ZelJHPropsButton::create();
        prop->setModel(column->items[i]);
        prop->addTarget(
            [weak](ui::Control& sender) {
                auto self = weak.lock();
                // Only a ZelJHPropsButton sender reaches clickFixedBtn, and only while the cell
                // lives.
                if (auto button = dynamic_cast<ZelJHPropsButton*>(&sender); self && button)
                    self->clickFixedBtn(*button);
            },
            ui::ControlEventTouchUpInside);
        return prop;
    };
    scrollView_->setTiles(entry.items.size(),
                          {{20, 0, 50, 65}, 56, 70, 2, ZelJHIsLandscape() ? publisher::ZelJHLandscapeScale
                                                                          : publisher::ZelJHPortraitScale},
                          make);
    // Content height is 70 per line at n/2 + 1 lines. For example, 3 props give 2 lines (140) and
    // 4 props give 3 lines (210).
    scrollView_->setContentSize(
        {ZelJHScale(155), ZelJHScale(70.0 * static_cast<double>(entry.items.size() / 2 + 1))});

    // is_open other than 1 makes both false: a grey button with the unclaimed title that ignores
    // taps.
    const bool claimed = entry.is_open == 1 && entry.is_get == 1;
    const bool claimable = entry.is_open == 1 && entry.is_get != 1;
    getBtn_->setUserInteractionEnabled(claimable);
    getBtn_->setBackgroundImage(ui::Image::named(claimable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                           : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    getBtn_->setAttributedTitle(welfare::claimButtonTitle(
        claimed ? "已领取" : "领 取", ZelJHScale(ZelJHIsLandscape() ? 14 : 13), claimable));
}

std::shared_ptr<ui::CollectionViewCell> ZelHolidayChildCell::columnForPage(
    const std::shared_ptr<ZelFeatureCell>& page, const ZelHolidayGiftModel& model,
    const std::vector<std::shared_ptr<HGProp_List>>& columns, ui::CollectionView& collectionView,
    const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCell("ZelHolidayChildCell", indexPath);
    auto column = std::dynamic_pointer_cast<ZelHolidayChildCell>(cell);
    // A cell of another class, or a row outside `columns`, is returned unbound and gets no
    // handler.
    if (!column || indexPath.row < 0 || indexPath.row >= static_cast<long>(columns.size())) return cell;
    auto entry = columns[static_cast<std::size_t>(indexPath.row)];
    column->binData(entry);
    // The ids are copied now, so a later change to the model does not reach this column's claim.
    const std::string menuId = model.menu_id.value_or("");
    const auto& info = model.menu_info;
    const std::string activity = info && info->list ? info->list->ID.value_or("") : "";
    const std::string remark = entry ? entry->ID.value_or("") : "";
    column->setEventHandlerBlock([weak = std::weak_ptr<ZelFeatureCell>(page), menuId, activity, remark](
                                     long, const ZelPropsEventData&) {
        if (auto self = weak.lock()) welfare::claimReward(self, menuId, activity, remark, "/getprop/holiday");
    });
    return column;
}

void ZelHolidayChildCell::getBtnClick() {
    // With no handler set (before columnForPage), a tap does nothing.
    if (eventHandlerBlock_) eventHandlerBlock_(kClaimEvent, {foundation::Value("1"), {}});
}

void ZelHolidayChildCell::clickFixedBtn(const ZelJHPropsButton& sender) {
    // Orientation is read at tap time.
    if (ZelJHIsLandscape())
        welfare::showLandscapeTip(sender);
    else
        welfare::showPortraitTip(sender, kHolidayTipOffset);
}

namespace holiday {

std::shared_ptr<ui::ImageView> picture(const std::string& name, const ui::Rect& frame) {
    auto view = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/" + name));
    view->setUserInteractionEnabled(true);
    view->setFrame(frame);
    return view;
}

// `scale` picks the skin; the page passes the landscape scale.
std::shared_ptr<ui::CollectionView> columnGrid(const ui::Rect& frame, double (*scale)(double)) {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {scale(155), scale(230)};
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    auto grid = ui::make<ui::CollectionView>(frame, layout);
    grid->setShowsVerticalScrollIndicator(false);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setBackgroundColor(ui::Color::clear());
    grid->registerClass<ZelHolidayChildCell>("ZelHolidayChildCell");
    return grid;
}

std::shared_ptr<ZelHolidayGiftModel> takeModel(const std::string& menuId,
                                               const std::map<std::string, std::shared_ptr<ZelFeatureModel>>& data) {
    auto it = data.find(menuId);
    auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelHolidayGiftModel>(it->second);
    // Never null: a missing menu or a model of another type gives an empty default model.
    return model ? model : std::make_shared<ZelHolidayGiftModel>();
}

void showActivity(const ZelHolidayGiftModel& model, ui::Label& theme, ui::Label& subtitle, ui::Label& period,
                  std::vector<std::shared_ptr<HGProp_List>>& columns, ui::CollectionView& grid, ui::View& notice,
                  std::initializer_list<ui::ViewPtr> activityViews) {
    static const HGList kNoActivity;
    // Falls back to an empty activity, so every label gets empty text and `columns` is emptied.
    const HGList& activity = model.menu_info && model.menu_info->list ? *model.menu_info->list : kNoActivity;
    theme.setText(activity.title.value_or(""));
    subtitle.setText(activity.contents.value_or(""));
    period.setText("活动时间 " + activity.start_time.value_or("") + "-" + activity.end_time.value_or(""));
    // Copies the pointer list; the columns themselves stay shared with the model.
    columns = activity.prop_list;

    const bool hasColumns = !columns.empty();
    notice.setHidden(hasColumns);
    theme.setHidden(!hasColumns);
    subtitle.setHidden(!hasColumns);
    period.setHidden(!hasColumns);
    for (const ui::ViewPtr& view : activityViews) view->setHidden(!hasColumns);
    // No reload without columns; the page passes the grid's container among activityViews, so it
    // is hidden instead.
    if (hasColumns) grid.reloadData();
}

}  // namespace holiday
}  // namespace mall
