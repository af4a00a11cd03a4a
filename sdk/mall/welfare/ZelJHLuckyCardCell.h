#pragma once
// The lucky card (menu 19) in the landscape windows (ZelLuckyCardPage.h holds what it
// does): the feature's title picture, the token counter at the top, the two cards on
// either side of the start button, and under it the prize strip and the progress bar; the
// rules button at the bottom left. The base cell's title bar is hidden once a model is
// bound. It derives from ZelLuckyCardPage over the landscape base cell.
#include "platform/ui/ImageView.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelLuckyCardPage.h"

namespace mall {

using ZelLandscapeLuckyCardPage = ZelLuckyCardPage<ZelRightViewCell>;

class ZelJHLuckyCardCell : public ZelLandscapeLuckyCardPage {
public:
    UI_VIEW_CLASS(ZelJHLuckyCardCell, ZelLandscapeLuckyCardPage)
    using ZelLandscapeLuckyCardPage::ZelLandscapeLuckyCardPage;

    const std::shared_ptr<ui::ImageView>& luckyImageView() const { return luckyImageView_; }

protected:
    const Layout& layout() const override;
    void drawSkin() override;
    void showModel(const ZelJHLuckFlopModel& model) override;

private:
    std::shared_ptr<ui::ImageView> luckyImageView_;
};

}  // namespace mall
