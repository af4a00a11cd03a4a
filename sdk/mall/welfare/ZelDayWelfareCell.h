#pragma once
// The day welfare (menu 9) in the gift-centre and super-discount windows
// (ZelDayWelfarePage.h holds what it does). Each skin derives from ZelDayWelfarePage over
// its base cell and gives its frames and pictures as a table, its texts and the host of
// the milestones' tips.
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

using ZelLandscapeDayWelfarePage = ZelDayWelfarePage<ZelRightViewCell>;
using ZelPortraitDayWelfarePage = ZelDayWelfarePage<ZelPorContentGiftCell>;

class ZelDayWelfareCell : public ZelLandscapeDayWelfarePage {
public:
    UI_VIEW_CLASS(ZelDayWelfareCell, ZelLandscapeDayWelfarePage)
    using ZelLandscapeDayWelfarePage::ZelLandscapeDayWelfarePage;

protected:
    const Layout& layout() const override;
    void showTexts(const ZelJHPropsModel& model) override;
    std::shared_ptr<ui::View> tipHost() override { return contentView(); }
};

class ZelPorDayWelfareCell : public ZelPortraitDayWelfarePage {
public:
    UI_VIEW_CLASS(ZelPorDayWelfareCell, ZelPortraitDayWelfarePage)
    using ZelPortraitDayWelfarePage::ZelPortraitDayWelfarePage;

protected:
    const Layout& layout() const override;
    void showTexts(const ZelJHPropsModel& model) override;
    std::shared_ptr<ui::View> tipHost() override;
};

}  // namespace mall
