#pragma once
// The coin shop's exchange popup on the day welfare: a gift's props in a grid and one
// confirm button titled with the gift's price ("%@泽鹿币兑换"). The popup sends nothing
// itself: the confirm button runs `exchangeBlock` 1 s after the last of a burst of taps
// (each tap restarts the wait, the button stays enabled), and the opener closes the
// popup once the exchange succeeded. The close button runs `closeBlock` and closes it;
// taps on the dimmed cover do nothing. Lengths follow the skin of the moment.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"

namespace mall {

class ZelJHExchangeGiftView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelJHExchangeGiftView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;

    // The wait after the last confirm tap.
    static constexpr double kExchangeDelay = 1.0;

    static std::shared_ptr<ZelJHExchangeGiftView> create() { return ui::make<ZelJHExchangeGiftView>(); }

    // The confirm title from the gift's coins and the grid from its items.
    void binData(const std::shared_ptr<ZelJHShopGiftModel>& gift);

    const std::function<void()>& exchangeBlock() const { return exchangeBlock_; }
    void setExchangeBlock(std::function<void()> block) { exchangeBlock_ = std::move(block); }

    // Runs the close block, then removes cover, close button and popup (next main turn).
    void dissmiss() override { closeAndRemove(); }
    // Restarts the wait for the exchange.
    void sureBtnClick();
    // The wait's end: runs the exchange block on the next main turn, unless a logout ended
    // the popup meanwhile.
    void delayMethod();

    const std::shared_ptr<ui::ImageView>& backBg();
    const std::shared_ptr<ui::ImageView>& titleBg();
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return grid_->collectionView(); }
    const std::shared_ptr<ui::Button>& sureBtn();
    const std::vector<std::shared_ptr<ZelJHGiftItems>>& dataArrM() const { return grid_->items(); }

private:
    void didInit();
    void drawIt();

    std::shared_ptr<ui::ImageView> backBg_, titleBg_;
    std::shared_ptr<ZelJHGiftGrid> grid_ = ZelJHGiftGrid::create();
    std::shared_ptr<ui::Button> sureBtn_;
    std::function<void()> exchangeBlock_;
    foundation::DelayedPerformer delayed_;
};

}  // namespace mall
