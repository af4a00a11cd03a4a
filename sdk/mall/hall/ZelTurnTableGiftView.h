#pragma once
// The turntables' prize popup: the prizes just won in a grid of prop buttons (five to a
// row, scrolling down) over a dimmed screen, a close button and one action button whose
// title and timing depend on the opening feature's kind:
//   15 (buy-gift turntable) "再抽一次", taking effect 1 s after the last tap;
//   19 (lucky-card flop)    "一键领取", at once;
//   any other               "确定", at once.
// The close button runs the close block, the action button the more block; either then
// removes the popup on the next turn of the main queue. A pending kind-15 action keeps
// the popup and still runs after a close, though not after a logout.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/core/models/Items.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"

namespace mall {

// A grid cell of the prize popup: one prop button, on the landscape scale in both
// orientations.
class ZelJHTurnTableGiftCell : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(ZelJHTurnTableGiftCell, ui::CollectionViewCell)
    using ui::CollectionViewCell::CollectionViewCell;

    void binModel(std::shared_ptr<Items> item);
    const std::shared_ptr<ZelJHPropsButton>& cellBtn();

private:
    void didInit();
    std::shared_ptr<ZelJHPropsButton> cellBtn_;
};

// The popups' grid of props: one ZelJHTurnTableGiftCell per item, 56 x 65 design units
// each without spacing, scrolling down, clear and without indicators. Its popup holds it
// beside the collection view, which asks it for the cells.
class ZelJHGiftGrid : public ui::CollectionViewDataSource {
public:
    static std::shared_ptr<ZelJHGiftGrid> create();

    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::vector<std::shared_ptr<Items>>& items() const { return items_; }
    // Shows the items.
    void setItems(std::vector<std::shared_ptr<Items>> items);

    long numberOfItemsInSection(ui::CollectionView& cv, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override;

private:
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::vector<std::shared_ptr<Items>> items_;
};

class ZelTurnTableGiftView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelTurnTableGiftView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;

    static constexpr double kMoreDelay = 1.0;

    // Styles the popup for the kind and fills the grid with the prizes.
    void binData(const std::vector<std::shared_ptr<Items>>& prizes, long type);
    long type() const { return type_; }
    const std::vector<std::shared_ptr<Items>>& dataArrM() const { return grid_->items(); }

    const std::function<void()>& moreBlock() const { return moreBlock_; }
    void setMoreBlock(std::function<void()> block) { moreBlock_ = std::move(block); }

    // The close button: runs the close block, then removes the popup.
    void dissmiss() override;
    // The action button: kind 15 restarts a 1 s wait, every other kind acts at once.
    void sureBtnClick();
    // The action's effect: runs the more block, then removes the popup.
    void delayMethod();

    const std::shared_ptr<ui::ImageView>& backBg();
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return grid_->collectionView(); }
    const std::shared_ptr<ui::Button>& sureBtn();

private:
    void didInit();

    std::shared_ptr<ui::ImageView> backBg_;
    std::shared_ptr<ZelJHGiftGrid> grid_ = ZelJHGiftGrid::create();
    std::shared_ptr<ui::Button> sureBtn_;
    std::function<void()> moreBlock_;
    long type_ = 0;
    foundation::DelayedPerformer delayed_;
};

}  // namespace mall
