#pragma once
// The landscape base of the gift-centre and super-discount feature cells. Shown by
// itself (a menu without a feature cell) it is an empty frame: its labels carry no text,
// the daily-gift button no picture and the ended notice is hidden.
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

    const std::shared_ptr<ui::Label>& topTipLabel();
    const std::shared_ptr<ui::ImageView>& titleLeftLine();
    const std::shared_ptr<ui::ImageView>& titleBottomLine();

protected:
    // Shows the title at (30, 62) in the size it takes in its font (points); returns that
    // size.
    ui::Size showMeasuredTitle(const std::string& title);
    // Puts the title label at (30, 62) in the size, but no wider than the content view
    // leaves it (a longer title is cut at the page's edge); returns the size given it.
    ui::Size placeMeasuredTitle(ui::Size size);
    ui::Rect dayGiftClaimableFrame() const override;
    ui::Rect dayGiftClaimedFrame() const override;

private:
    std::shared_ptr<ui::Label> topTipLabel_;
    std::shared_ptr<ui::ImageView> titleLeftLine_, titleBottomLine_;
};

}  // namespace mall
