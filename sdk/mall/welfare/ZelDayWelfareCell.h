#pragma once
// The day welfare (menu 9) in the gift-centre and super-discount windows
// (ZelDayWelfarePage.h holds what it does).
//
// Landscape (ZelDayWelfareCell): the menu's tip at the top, the measured title, the rules
// in red under it; the balance and rule button at the right; the sign-in row under the
// title; the panel with its top strip and the two tabs below. Milestone tips show on the
// page, 55 units right of the milestone.
//
// Portrait (ZelPorDayWelfareCell): the tip at the bottom, the balance and rule button at
// the top right, the panel over the lower part of the tabs and the sign-in row under the
// panel. Milestone tips show over the open portrait gift centre, 20 units up and left.
#include <memory>

#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelDayWelfarePage.h"

namespace mall {

class ZelDayWelfareCell : public ZelRightViewCell, public ZelDayWelfarePage {
public:
    UI_VIEW_CLASS(ZelDayWelfareCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    void showTexts(const ZelJHPropsModel& model) override;
    std::shared_ptr<ui::View> tipHost() override { return contentView(); }
};

class ZelPorDayWelfareCell : public ZelPorContentGiftCell, public ZelDayWelfarePage {
public:
    UI_VIEW_CLASS(ZelPorDayWelfareCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    void showTexts(const ZelJHPropsModel& model) override;
    std::shared_ptr<ui::View> tipHost() override;
};

}  // namespace mall
