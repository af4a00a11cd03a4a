#pragma once
// One reward of a privilege level in the reward grid of either skin: a frame with the
// reward's name on top, its picture (loaded from its icon URL) on a prop background with
// the amount over the lower right corner, and its description below. The layout is the
// landscape one (112 x 140 design units) until `binType(1)` switches it to the portrait one
// (130 x 154).
#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "sdk/mall/core/models/ActivityModels.h"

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

// The reward grid of a privilege level: a collection of ZelPrivilegeChildCell items, one per
// reward of the level shown, without spacing or scroll indicators.
class ZelPrivilegeRewardGrid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::vector<std::shared_ptr<Items>>& dataArrM() const { return dataArrM_; }

    long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(dataArrM_.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override;

protected:
    // Builds the grid; `itemType` is handed to every item's `binType`.
    void makeRewardGrid(const ui::Rect& frame, ui::Size itemSize, long itemType,
                        const std::weak_ptr<ZelPrivilegeRewardGrid>& self);
    // Shows the rewards of the level (none without a level).
    void showRewards(const std::shared_ptr<List>& level);

private:
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::vector<std::shared_ptr<Items>> dataArrM_;
    long itemType_ = 0;
};

}  // namespace mall
