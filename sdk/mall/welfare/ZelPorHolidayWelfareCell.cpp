#include "sdk/mall/welfare/ZelPorHolidayWelfareCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/welfare/ZelHolidayChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {

const char* const kMenuId = "10";
const ui::Color kTheme = ui::Color::rgb255(0xBF, 0x5E, 0x1D);

constexpr auto& scaled = publisher::ZelJHPortraitRect;

std::shared_ptr<ui::ImageView> picture(const std::string& name, const ui::Rect& frame) {
    auto view = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/" + name));
    view->setUserInteractionEnabled(true);
    view->setFrame(frame);
    return view;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, ui::Color color, ui::TextAlignment alignment,
                                 const char* font, double size) {
    auto l = ui::make<ui::Label>(frame);
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setFont(ui::Font::named(font, ZelJHPortraitScale(size)));
    return l;
}

}  // namespace

void ZelPorHolidayWelfareCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();
    leftBg_ = picture("holiday_leftbg", scaled(28, 90, 94, 78));
    rightBg_ = picture("holiday_rightbg", scaled(225, 95, 110, 70));
    themeLabel_ = label(scaled(40, 65, 290, 20), kTheme, ui::TextAlignment::Left, "YouSheBiaoTiHei", 18);
    subtitleLabel_ = label(scaled(60, 85, 269, 20), kTheme, ui::TextAlignment::Left, "YouSheBiaoTiHei", 18);
    timeLabel_ = label(scaled(180, 28, 158, 30), ui::Color::rgb255(0x7A, 0x5B, 0x40),
                       ui::TextAlignment::Center, "FZLanTingKanHei-R-GBK", 11);
    timeLabel_->setNumberOfLines(0);
    contentBg_ = picture("holiday_bg", scaled(25, 160, 320, 305));

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {ZelJHPortraitScale(155), ZelJHPortraitScale(230)};
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    const ui::Size grid = contentBg_->frame().size;
    collectionView_ = ui::make<ui::CollectionView>(
        ui::Rect{ZelJHPortraitScale(5), 0, grid.width - ZelJHPortraitScale(10), grid.height}, layout);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->registerClass<ZelHolidayChildCell>("ZelHolidayChildCell");
    collectionView_->setDataSource(weakSelf<ZelPorHolidayWelfareCell>());
    contentBg_->addSubview(collectionView_);

    for (const ui::ViewPtr& view :
         {ui::ViewPtr(leftBg_), ui::ViewPtr(rightBg_), ui::ViewPtr(themeLabel_), ui::ViewPtr(subtitleLabel_),
          ui::ViewPtr(timeLabel_), ui::ViewPtr(contentBg_)})
        content->addSubview(view);
}

void ZelPorHolidayWelfareCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != kMenuId) return;
    auto it = data.find(kMenuId);
    hgmodel_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelHolidayGiftModel>(it->second);
    // A menu without a model binds as an activity without columns.
    if (!hgmodel_) hgmodel_ = std::make_shared<ZelHolidayGiftModel>();
    const ZelHolidayGiftModel& model = *hgmodel_;
    bindDayGiftInFront(model);
    titleLabel()->setText(model.title.value_or(""));
    showBottomTip(model.rule_1.value_or(""));

    static const HGList kNoActivity;
    const HGList& activity = model.menu_info && model.menu_info->list ? *model.menu_info->list : kNoActivity;
    themeLabel_->setText(activity.title.value_or(""));
    subtitleLabel_->setText(activity.contents.value_or(""));
    timeLabel_->setText("活动时间 " + activity.start_time.value_or("") + "-" +
                        activity.end_time.value_or(""));
    dataArrM_ = activity.prop_list;

    const bool hasColumns = !dataArrM_.empty();
    nosetLabel()->setHidden(hasColumns);
    for (const ui::ViewPtr& view : {ui::ViewPtr(themeLabel_), ui::ViewPtr(subtitleLabel_),
                                    ui::ViewPtr(timeLabel_), ui::ViewPtr(contentBg_), ui::ViewPtr(leftBg_)})
        view->setHidden(!hasColumns);
    if (hasColumns) collectionView_->reloadData();
}

std::shared_ptr<ui::CollectionViewCell> ZelPorHolidayWelfareCell::cellForItemAtIndexPath(
    ui::CollectionView& cv, const ui::IndexPath& ip) {
    static const ZelHolidayGiftModel kNone;
    return ZelHolidayChildCell::columnForPage(sharedSelf<ZelPorHolidayWelfareCell>(),
                                              hgmodel_ ? *hgmodel_ : kNone, dataArrM_, cv, ip);
}

}  // namespace mall
