#pragma once
// One reward of a privilege level in the reward grid of either skin: a frame with the
// reward's name on top, its picture (loaded from its icon URL) on a prop background with
// the amount over the lower right corner, and its description below. The layout is the
// landscape one (112 x 140 design units) until `binType(1)` switches it to the portrait one
// (130 x 154).
#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

class ZelPrivilegeChildCell : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(ZelPrivilegeChildCell, ui::CollectionViewCell)
    using ui::CollectionViewCell::CollectionViewCell;

    void binData(const std::shared_ptr<Items>& item);
    // 1: the portrait layout; any other value changes nothing.
    void binType(long type);

    const std::shared_ptr<ui::ImageView>& backImg() const { return backImg_; }
    const std::shared_ptr<ui::ImageView>& iconBg() const { return iconBg_; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::Label>& name() const { return name_; }
    const std::shared_ptr<ui::Label>& num() const { return num_; }
    const std::shared_ptr<ui::TextView>& giftContent() const { return giftContent_; }

private:
    void didInit();
    void setupChilds();

    std::shared_ptr<ui::ImageView> backImg_, iconBg_, icon_;
    std::shared_ptr<ui::Label> name_, num_;
    std::shared_ptr<ui::TextView> giftContent_;
};

}  // namespace mall
