#pragma once
// The holiday welfare (menu 10), portrait: the activity's theme, subtitle and period
// ("活动时间 start-end", as received), and its reward columns (ZelHolidayChildCell) two to
// a line. A column's claim sends "/getprop/holiday" with the activity's id as good id and
// the column's id as remarks; success shows "领取成功" and reports a reload with the menu
// id. The daily gift is the base cell's.
//
// An activity without columns shows the ended notice instead of the theme, subtitle,
// period, grid and left picture (the right picture stays); a later binding with columns
// hides the notice again. Other menu ids leave the page as it is.
#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"

namespace mall {

class ZelPorHolidayWelfareCell : public ZelPorContentGiftCell, public ui::CollectionViewDataSource {
public:
    UI_VIEW_CLASS(ZelPorHolidayWelfareCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ZelHolidayGiftModel>& hgmodel() const { return hgmodel_; }
    const std::vector<std::shared_ptr<HGProp_List>>& dataArrM() const { return dataArrM_; }
    const std::shared_ptr<ui::ImageView>& leftBg() const { return leftBg_; }
    const std::shared_ptr<ui::ImageView>& rightBg() const { return rightBg_; }
    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::Label>& themeLabel() const { return themeLabel_; }
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

    long numberOfItemsInSection(ui::CollectionView&, long) override {
        return static_cast<long>(dataArrM_.size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ZelHolidayGiftModel> hgmodel_;
    std::vector<std::shared_ptr<HGProp_List>> dataArrM_;
    std::shared_ptr<ui::ImageView> leftBg_, rightBg_, contentBg_;
    std::shared_ptr<ui::Label> themeLabel_, subtitleLabel_, timeLabel_;
    std::shared_ptr<ui::CollectionView> collectionView_;
};

}  // namespace mall
