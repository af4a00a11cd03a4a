/*
 * Builds and binds the portrait holiday welfare page. drawIt lays out two side pictures, three
 * labels and a content picture that holds a column grid, with this cell as the grid's data source.
 * binDataWithEvent takes menu "10"'s model from the cache, fills the base cell's title and bottom
 * tip, and hands the labels, grid and column list to holiday::showActivity. cellForItemAtIndexPath
 * then builds each column from the stored model and dataArrM_. drawIt must run before any binding,
 * because binding dereferences the labels and the grid.
 */
#include "sdk/mall/welfare/ZelPorHolidayWelfareCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/welfare/ZelHolidayChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {

// The only menu id this page binds, and the cache key its model is taken from.
const char* const kPorHolidayMenuId = "10";
// A deeper orange than the design's, so the theme reads on the light page.
const ui::Color kTheme = ui::Color::rgb255(0xA0, 0x4E, 0x18);

using publisher::ZelJHPortraitRect;
constexpr auto& porHolidayScale = ZelJHPortraitScale;

}  // namespace

// The base cell draws first, so the views added here go into its contentView after the base's own.
void ZelPorHolidayWelfareCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();
    leftBg_ = holiday::picture("holiday_leftbg", ZelJHPortraitRect(28, 90, 94, 78));
    rightBg_ = holiday::picture("holiday_rightbg", ZelJHPortraitRect(225, 95, 110, 70));
    themeLabel_ =
        makeLabel(ui::Font::named("YouSheBiaoTiHei", porHolidayScale(18)), kTheme, ui::TextAlignment::Left);
    themeLabel_->setFrame(ZelJHPortraitRect(40, 65, 290, 20));
    subtitleLabel_ =
        makeLabel(ui::Font::named("YouSheBiaoTiHei", porHolidayScale(18)), kTheme, ui::TextAlignment::Left);
    subtitleLabel_->setFrame(ZelJHPortraitRect(60, 85, 269, 20));
    timeLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", porHolidayScale(11)),
                           ui::Color::rgb255(0x7A, 0x5B, 0x40), ui::TextAlignment::Center);
    timeLabel_->setFrame(ZelJHPortraitRect(180, 28, 158, 30));
    timeLabel_->setNumberOfLines(0);
    contentBg_ = holiday::picture("holiday_bg", ZelJHPortraitRect(25, 160, 320, 305));

    // The grid is inset 5 design units at the left and is 10 units narrower than the content
    // picture, as tall as it; e.g. a picture 320 units wide gives a grid from 5 to 315.
    const ui::Size grid = contentBg_->frame().size;
    collectionView_ = holiday::columnGrid(
        {porHolidayScale(5), 0, grid.width - porHolidayScale(10), grid.height}, porHolidayScale);
    // A weak reference, so the grid does not keep this cell alive.
    collectionView_->setDataSource(weakSelf<ZelPorHolidayWelfareCell>());
    contentBg_->addSubview(collectionView_);

    // Added in this order, so each later view lies over the earlier ones where they meet.
    for (const ui::ViewPtr& view :
         {ui::ViewPtr(leftBg_), ui::ViewPtr(rightBg_), ui::ViewPtr(themeLabel_), ui::ViewPtr(subtitleLabel_),
          ui::ViewPtr(timeLabel_), ui::ViewPtr(contentBg_)})
        content->addSubview(view);
}

void ZelPorHolidayWelfareCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != kPorHolidayMenuId) return;
    hgmodel_ = holiday::takeModel(kPorHolidayMenuId, data);
    // Read through the pointer just stored; later calls to cellForItemAtIndexPath use the same
    // model.
    const ZelHolidayGiftModel& model = *hgmodel_;
    bindDayGiftInFront(model);
    titleLabel()->setText(model.title.value_or(""));
    showBottomTip(model.rule_1.value_or(""));

    // The right-hand picture stays.
    holiday::showActivity(model, *themeLabel_, *subtitleLabel_, *timeLabel_, dataArrM_, *collectionView_, *nosetLabel(),
                          {contentBg_, leftBg_});
}

std::shared_ptr<ui::CollectionViewCell> ZelPorHolidayWelfareCell::cellForItemAtIndexPath(
    ui::CollectionView& cv, const ui::IndexPath& ip) {
    // Before any binding the grid builds its columns from this empty model instead of a null one.
    static const ZelHolidayGiftModel kNone;
    return ZelHolidayChildCell::columnForPage(sharedSelf<ZelPorHolidayWelfareCell>(),
                                              hgmodel_ ? *hgmodel_ : kNone, dataArrM_, cv, ip);
}

}  // namespace mall
