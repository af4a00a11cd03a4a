#include "sdk/mall/welfare/ZelHolidayWelfareCell.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

namespace {

const char* const kColumnClass = "ZelHolidayChildCell";
const char* const kMenuId = "10";

constexpr auto& scaled = publisher::ZelJHLandscapeRect;

std::shared_ptr<ui::ImageView> decoration(const std::string& name, const ui::Rect& frame) {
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
    l->setFont(ui::Font::named(font, ZelJHLandscapeScale(size)));
    return l;
}

}  // namespace

// Feature cell

void ZelHolidayWelfareCell::drawIt() {
    ZelRightViewCell::drawIt();
    titleLeftLine()->setHidden(true);
    titleBottomLine()->setHidden(true);
    const ui::ViewPtr& content = contentView();
    topBg_ = decoration("holiday_topbg", scaled(10, 32, 479, 35));
    leftBg_ = decoration("holiday_leftbg", scaled(12, 70, 102, 88));
    rightBg_ = decoration("holiday_rightbg", scaled(346, 70, 128, 80));
    holidayLabel_ = ui::make<ui::Label>(scaled(0, 0, 479, 30));
    holidayLabel_->setTextAlignment(ui::TextAlignment::Center);
    const ui::Color theme = ui::Color::rgb255(191, 94, 29);
    themeLabel_ = label(scaled(94, 67, 407, 20), theme, ui::TextAlignment::Left, "YouSheBiaoTiHei", 20);
    subtitleLabel_ = label(scaled(124, 92, 444, 20), theme, ui::TextAlignment::Left, "YouSheBiaoTiHei", 20);
    timeLabel_ = label(scaled(0, 120, 479, 20), ui::Color::rgb255(122, 91, 64), ui::TextAlignment::Center,
                       "FZLanTingKanHei-R-GBK", 12);
    contentBg_ = decoration("holiday_bg", scaled(15, 140, 474, 227));

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {ZelJHLandscapeScale(155), ZelJHLandscapeScale(230)};
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    collectionView_ = ui::make<ui::CollectionView>(scaled(0, 0, 474, 227), layout);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->registerClass<ZelHolidayChildCell>(kColumnClass);
    auto self = weakSelf<ZelHolidayWelfareCell>();
    collectionView_->setDataSource(self);
    collectionView_->setCollectionDelegate(self);

    content->addSubview(topBg_);
    content->addSubview(leftBg_);
    content->addSubview(rightBg_);
    topBg_->addSubview(holidayLabel_);
    content->addSubview(themeLabel_);
    content->addSubview(subtitleLabel_);
    content->addSubview(timeLabel_);
    content->addSubview(contentBg_);
    contentBg_->addSubview(collectionView_);
}

void ZelHolidayWelfareCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (menuId != kMenuId) return;
    auto it = data.find(menuId);
    hgmodel_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelHolidayGiftModel>(it->second);
    // A menu without a model binds as an activity without columns.
    if (!hgmodel_) hgmodel_ = std::make_shared<ZelHolidayGiftModel>();
    const ZelHolidayGiftModel& model = *hgmodel_;
    bindDayGift(model);
    topTipLabel()->setText(model.rule_1.value_or(""));

    ui::TextAttributes banner;
    banner.font = ui::Font::named("YouSheBiaoTiHei", kBannerFontSize);
    banner.foregroundPatternImage = ui::Image::named("ZelFUNSDK.bundle/gifts/fontchange");
    banner.shadow = ui::Shadow{ui::Color::rgb255(147, 104, 51), {0, 2}, 2};
    banner.strokeWidth = -2;
    banner.strokeColor = ui::Color::rgb255(191, 94, 29);
    holidayLabel_->setAttributedText(ui::AttributedString(model.title.value_or(""), banner));

    static const HGList kNoActivity;
    const HGList& activity = model.menu_info && model.menu_info->list ? *model.menu_info->list : kNoActivity;
    themeLabel_->setText(activity.title.value_or(""));
    subtitleLabel_->setText(activity.contents.value_or(""));
    timeLabel_->setText("活动时间 " + activity.start_time.value_or("") + "-" + activity.end_time.value_or(""));
    dataArrM_ = activity.prop_list;

    const bool hasColumns = !dataArrM_.empty();
    nosetLabel()->setHidden(hasColumns);
    for (const ui::ViewPtr& view : {ui::ViewPtr(themeLabel_), ui::ViewPtr(subtitleLabel_), ui::ViewPtr(timeLabel_),
                                    ui::ViewPtr(contentBg_), ui::ViewPtr(leftBg_), ui::ViewPtr(topBg_)})
        view->setHidden(!hasColumns);
    if (hasColumns) collectionView_->reloadData();
}

long ZelHolidayWelfareCell::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(dataArrM_.size());
}

std::shared_ptr<ui::CollectionViewCell> ZelHolidayWelfareCell::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                                     const ui::IndexPath& ip) {
    static const ZelHolidayGiftModel kNone;
    return ZelHolidayChildCell::columnForPage(sharedSelf<ZelHolidayWelfareCell>(), hgmodel_ ? *hgmodel_ : kNone,
                                              dataArrM_, cv, ip);
}

}  // namespace mall
