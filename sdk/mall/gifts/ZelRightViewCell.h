#pragma once
// The landscape base of the gift-centre and super-discount feature cells. Shown by
// itself (a menu without a feature cell, or one whose load is under way or failed) it is
// an empty frame: its labels carry no text, the title's bar and line are hidden, the
// daily-gift button has no picture and the ended notice is hidden.
//
// Shared views, in design units on the content view: the daily-gift button, the tip line
// at the top, the title with a bar on its left and a line under it, the rules text under
// the title and the ended notice.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"

namespace mall {

class ZelRightViewCell : public ZelFeatureCell {
public:
    UI_VIEW_CLASS(ZelRightViewCell, ZelFeatureCell)
    using ZelFeatureCell::ZelFeatureCell;

    void drawIt() override;
    // The bare cell shows no bar or line by its empty title either (the table of a menu
    // whose load is under way or failed). A feature's own binding replaces this and keeps
    // them.
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ui::Label>& topTipLabel();
    const std::shared_ptr<ui::ImageView>& titleLeftLine();
    const std::shared_ptr<ui::ImageView>& titleBottomLine();

    // Where the window's close button begins over the cell's top right corner, in design
    // units of the content view (the gift centre's button stands at 577 in a window whose
    // cells start at 103; the super discount's further right): the tip and the title end
    // there.
    static constexpr double kCloseButtonLeft = 474;

protected:
    // Shows the title at (30, 62) in the size it takes in its font (points), but no wider
    // than `end` (design units; the close button's edge unless given); returns that size.
    ui::Size showMeasuredTitle(const std::string& title, double end = kCloseButtonLeft);
    // Puts the title label at (30, 62) in the size, but no wider than the content view and
    // `end` leave it (a longer title is cut with "…"); returns the size given it.
    ui::Size placeMeasuredTitle(ui::Size size, double end = kCloseButtonLeft);
    ui::Rect dayGiftClaimableFrame() const override;
    ui::Rect dayGiftClaimedFrame() const override;

private:
    std::shared_ptr<ui::Label> topTipLabel_;
    std::shared_ptr<ui::ImageView> titleLeftLine_, titleBottomLine_;
};

}  // namespace mall
