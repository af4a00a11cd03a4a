#pragma once
// One prize position of a turntable wheel: the prize's icon in a frame, its name, the
// selection frame with its pointer arrow (the wheel drives it through selectBtn's selected
// state) and a transparent touch area over the icon that shows the prize's tip for 3 s.
// Lengths are design units scaled by the orientation of the moment.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

class ZelPieceTurnView : public ui::View {
public:
    UI_VIEW_CLASS(ZelPieceTurnView, ui::View)
    using ui::View::View;

    static constexpr const char* kChooseImage = "ZelFUNSDK.bundle/mall/frame_turnable_choose";

    // Stores the prize, loads its picture and shows its name.
    void setItem(std::shared_ptr<Items> item);
    const std::shared_ptr<Items>& item() const { return item_; }
    // The kind handed to the tip (15 leaves the amount out).
    long type() const { return type_; }
    void setType(long type) { type_ = type; }

    // The wheel's highlight: the selection frame's picture and the arrow, or neither.
    void setHighlighted(bool on);
    bool isHighlighted() const { return selectBtn_ && selectBtn_->isSelected(); }

    // The tip of the slot's prize: in landscape beside the touch area in the feature
    // cell (the touch area's fourth ancestor); in portrait over the open portrait hall.
    void tapTurnView(const ui::View& touched);

    const std::shared_ptr<ui::ImageView>& iconBg();
    const std::shared_ptr<ui::ImageView>& maskingBg();
    const std::shared_ptr<ui::ImageView>& icon();
    const std::shared_ptr<ui::ImageView>& arrow();
    const std::shared_ptr<ui::Label>& name();
    const std::shared_ptr<ui::Button>& selectBtn();
    const std::shared_ptr<ui::Button>& tipsBtn();

private:
    void didInit();

    std::shared_ptr<ui::ImageView> iconBg_, maskingBg_, icon_, arrow_;
    std::shared_ptr<ui::Label> name_;
    std::shared_ptr<ui::Button> selectBtn_, tipsBtn_;
    std::shared_ptr<Items> item_;
    long type_ = 0;
};

}  // namespace mall
