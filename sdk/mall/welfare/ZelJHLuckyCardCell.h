#pragma once
// The lucky card (menu 19) in the landscape windows (ZelLuckyCardPage.h holds what it
// does): the feature's title picture, the token counter at the top, the two cards on
// either side of the start button, and under it the prize strip and the progress bar; the
// rules button at the bottom left. The base cell's title bar is hidden.
#include "platform/ui/ImageView.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelLuckyCardPage.h"

namespace mall {

class ZelJHLuckyCardCell : public ZelRightViewCell, public ZelLuckyCardPage {
public:
    UI_VIEW_CLASS(ZelJHLuckyCardCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ui::ImageView>& luckyImageView() const { return luckyImageView_; }

private:
    std::shared_ptr<ui::ImageView> luckyImageView_;
};

}  // namespace mall
