#pragma once
// The reward popup: after a successful claim of a feature's daily gift it lists the
// rewards as a row of prop buttons under the message "恭喜获得丰厚奖励, 请前往邮件查收。";
// five fit, more scroll sideways. Its confirm button runs the close block; its close
// button does not.
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/core/models/Items.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"

namespace mall {

class ZelCommonGiftView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelCommonGiftView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;

    // A popup with its subviews laid out for the orientation of the moment.
    static std::shared_ptr<ZelCommonGiftView> create();

    // Replaces the reward row: one prop button per item, left to right.
    void binData(const std::vector<std::shared_ptr<Items>>& items);
    // The confirm button: asks for the dismissal, then runs the close block at once.
    void toLimitBuyViewClick();

    const std::shared_ptr<ui::ImageView>& backBg();
    const std::shared_ptr<ui::View>& contentBg();
    const std::shared_ptr<ui::Label>& content();
    // The rewards, built where the strip shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView();
    const std::shared_ptr<ui::Button>& sureBtn();

private:
    std::shared_ptr<ui::ImageView> backBg_;
    std::shared_ptr<ui::View> contentBg_;
    std::shared_ptr<ui::Label> content_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::Button> sureBtn_;
};

}  // namespace mall
