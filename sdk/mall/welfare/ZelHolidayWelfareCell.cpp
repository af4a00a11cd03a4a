#include "sdk/mall/welfare/ZelHolidayWelfareCell.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

namespace {

const char* const kHolidayMenuId = "10";

using publisher::ZelJHLandscapeRect;
constexpr auto& holidayScale = ZelJHLandscapeScale;

}  // namespace

// Feature cell

void ZelHolidayWelfareCell::drawIt() {
    ZelRightViewCell::drawIt();
    // The tip stands above the banner's ribbon (which starts at 32), not under it, and ends
    // at the window's close button.
    topTipLabel()->setFrame(ZelJHLandscapeRect(12, 9, kCloseButtonLeft - 12, 22));
    titleLeftLine()->setHidden(true);
    titleBottomLine()->setHidden(true);
    const ui::ViewPtr& content = contentView();
    topBg_ = holiday::picture("holiday_topbg", ZelJHLandscapeRect(10, 32, 479, 35));
    leftBg_ = holiday::picture("holiday_leftbg", ZelJHLandscapeRect(12, 70, 102, 88));
    const double pictureLeft = 346;
    rightBg_ = holiday::picture("holiday_rightbg", ZelJHLandscapeRect(pictureLeft, 70, 128, 80));
    // The banner's title keeps the banner's middle, and ends 5 units short of the close
    // button over the banner's right end (the banner starts 10 units into the page): a long
    // title ends with "…" there.
    const double bannerEnd = kCloseButtonLeft - 10 - 5;
    holidayLabel_ = ui::make<ui::Label>(ZelJHLandscapeRect(479 - bannerEnd, 0, 2 * bannerEnd - 479, 30));
    holidayLabel_->setTextAlignment(ui::TextAlignment::Center);
    const ui::Color theme = ui::Color::rgb255(160, 78, 24);
    themeLabel_ =
        makeLabel(ui::Font::named("YouSheBiaoTiHei", holidayScale(20)), theme, ui::TextAlignment::Left);
    // The theme and the subtitle end where the picture at their right begins: a long one is
    // cut with "…" there rather than run over the picture and under the close button.
    themeLabel_->setFrame(ZelJHLandscapeRect(94, 67, pictureLeft - 94, 20));
    subtitleLabel_ =
        makeLabel(ui::Font::named("YouSheBiaoTiHei", holidayScale(20)), theme, ui::TextAlignment::Left);
    subtitleLabel_->setFrame(ZelJHLandscapeRect(124, 92, pictureLeft - 124, 20));
    timeLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", holidayScale(12)),
                           ui::Color::rgb255(122, 91, 64), ui::TextAlignment::Center);
    // The period keeps the page's middle between the pictures at its sides (the lantern
    // ends at 114, the gift begins at pictureLeft): a long one shrinks to a readable size,
    // then ends with "…" there rather than run under them.
    const double middle = 479.0 / 2, half = std::min(middle - (12 + 102), pictureLeft - middle);
    timeLabel_->setFrame(ZelJHLandscapeRect(middle - half, 120, 2 * half, 20));
    timeLabel_->setAdjustsFontSizeToFitWidth(true);
    timeLabel_->setMinimumScaleFactor(std::min(1.0, kZelReadableTextSize / holidayScale(12)));
    contentBg_ = holiday::picture("holiday_bg", ZelJHLandscapeRect(15, 140, 474, 227));

    collectionView_ = holiday::columnGrid(ZelJHLandscapeRect(0, 0, 474, 227), holidayScale);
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
    if (menuId != kHolidayMenuId) return;
    hgmodel_ = holiday::takeModel(menuId, data);
    const ZelHolidayGiftModel& model = *hgmodel_;
    bindDayGift(model);
    topTipLabel()->setText(model.rule_1.value_or(""));

    ui::TextAttributes banner;
    banner.font = ui::Font::named("YouSheBiaoTiHei", kBannerFontSize);
    banner.foregroundPatternImage = ui::Image::named("ZelFUNSDK.bundle/gifts/fontchange");
    banner.shadow = ui::Shadow{ui::Color::rgb255(133, 94, 46), {0, 2}, 2};
    banner.strokeWidth = -2;
    banner.strokeColor = ui::Color::rgb255(160, 78, 24);
    holidayLabel_->setAttributedText(ui::AttributedString(model.title.value_or(""), banner));

    // The right-hand decoration stays.
    holiday::showActivity(model, *themeLabel_, *subtitleLabel_, *timeLabel_, dataArrM_, *collectionView_, *nosetLabel(),
                          {contentBg_, leftBg_, topBg_});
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
