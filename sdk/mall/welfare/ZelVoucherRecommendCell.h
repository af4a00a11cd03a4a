#pragma once
// A recommended game voucher of the day welfare (menu 9): the game's icon on a card with
// its name below, in the skin of the moment it is made. An icon URL that contains "gif"
// (as written, lower case) goes to the animated icon view, which plays every frame of the
// picture, any other to the still one; both load through the platform's image loader and
// show the voucher placeholder until the picture arrives.
#include <memory>

#include "platform/ui/AnimatedImageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/CollectionView.h"
#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {

class ZelVoucherRecommendCell : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(ZelVoucherRecommendCell, ui::CollectionViewCell)
    using ui::CollectionViewCell::CollectionViewCell;

    const std::shared_ptr<ui::ImageView>& contentBg();
    // The animated icon view and the still one.
    const std::shared_ptr<ui::AnimatedImageView>& icon();
    const std::shared_ptr<ui::ImageView>& iconImge();
    const std::shared_ptr<ui::Label>& nameLabel();

    void binModel(const std::shared_ptr<ZelJHVoucherListModel>& voucher);

private:
    void didInit();
    void drawIt();

    std::shared_ptr<ui::ImageView> contentBg_, iconImge_;
    std::shared_ptr<ui::AnimatedImageView> icon_;
    std::shared_ptr<ui::Label> nameLabel_;
};

}  // namespace mall
