#pragma once
// The holiday welfare (menu 10), landscape: one holiday activity with its banner title,
// theme, subtitle and period ("活动时间 start-end", as received), and its reward columns
// (tiers of recharge during the activity) side by side, three to a line. A column's claim
// sends "/getprop/holiday" with the activity's id as good id and the column's id as
// remarks; success shows "领取成功" and reloads the menu with event 1.
//
// An activity without columns shows the ended notice instead of the activity; the
// right-hand decoration stays. The menu's daily gift is the base cell's.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelHolidayChildCell.h"

namespace mall {

class ZelHolidayWelfareCell : public ZelRightViewCell,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate {
public:
    UI_VIEW_CLASS(ZelHolidayWelfareCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    static constexpr const char* kClaimed = "领取成功";
    // The banner title's size in points, the same on every screen.
    static constexpr double kBannerFontSize = 20;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ZelHolidayGiftModel>& hgmodel() const { return hgmodel_; }
    const std::vector<std::shared_ptr<HGProp_List>>& dataArrM() const { return dataArrM_; }
    const std::shared_ptr<ui::ImageView>& topBg() const { return topBg_; }
    const std::shared_ptr<ui::ImageView>& leftBg() const { return leftBg_; }
    const std::shared_ptr<ui::ImageView>& rightBg() const { return rightBg_; }
    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::Label>& holidayLabel() const { return holidayLabel_; }
    const std::shared_ptr<ui::Label>& themeLabel() const { return themeLabel_; }
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

    long numberOfItemsInSection(ui::CollectionView&, long) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override;

private:
    std::shared_ptr<ZelHolidayGiftModel> hgmodel_;
    std::vector<std::shared_ptr<HGProp_List>> dataArrM_;
    std::shared_ptr<ui::ImageView> topBg_, leftBg_, rightBg_, contentBg_;
    std::shared_ptr<ui::Label> holidayLabel_, themeLabel_, subtitleLabel_, timeLabel_;
    std::shared_ptr<ui::CollectionView> collectionView_;
};

}  // namespace mall
