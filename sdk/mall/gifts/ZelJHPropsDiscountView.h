#pragma once
// The super-discount window (mall window type "3") in its two skins:
// ZelJHPropsDiscountView (landscape) and ZelPorPropsDiscountView (portrait). Each is the
// gift-centre window of its skin (menu, level drop-down in landscape, content table,
// loads, countdowns, notices, orders) with these differences:
// - it opens at the entry the facade asks for (`showWithIndex`), loading that entry first;
// - the content background follows the bound menu: the infinite recharge (20) and the
//   lucky card (19) have their own pictures, every other menu the discount one;
// - closing with the close button runs the scheduler's popup logic one second later, so
//   the next queued boot popup can show; in portrait `dissmiss` does the same, in
//   landscape it does not;
// - the landscape skin takes no "close and go to recharge" event (its close block has no
//   argument); the portrait skin closes for it as the gift centre does, and the facade
//   opens no recharge page for this window;
// - the landscape close button sits at (587, 38) and the portrait background at y 75.
#include <string>

#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"

namespace mall {

class ZelJHPropsDiscountView : public ZelJHPropsGiftsView {
public:
    UI_VIEW_CLASS(ZelJHPropsDiscountView, ZelJHPropsGiftsView)

    std::string windowType() const override { return "3"; }
    void showWithIndex(long index) override { showAt(index); }
    // The close button: the popup logic a second later, then the gift centre's closing.
    void closeClick() override;
    // Closing without the popup logic.
    void dissmiss() override { ZelJHPropsGiftsView::closeClick(); }
    void handleSubviewEvenType(long type, const ZelPropsEventData& data) override;

protected:
    std::string backgroundImageName(const std::string& menuId) const override;
    ui::Rect closeButtonFrame() const override;
    bool resetsLevelOnCollapse() const override { return false; }
};

class ZelPorPropsDiscountView : public ZelJHPorPropsGiftsView {
public:
    UI_VIEW_CLASS(ZelPorPropsDiscountView, ZelJHPorPropsGiftsView)

    std::string windowType() const override { return "3"; }
    void showWithIndex(long index) override { showAt(index); }
    // The gift centre's closing, then the popup logic a second later; `dissmiss` too.
    void closeClick() override;

protected:
    std::string backgroundImageName(const std::string& menuId) const override;
    ui::Rect backgroundDesignFrame() const override { return {5, 75, 365, 520}; }
};

}  // namespace mall
