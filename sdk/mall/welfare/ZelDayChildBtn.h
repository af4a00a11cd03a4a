#pragma once
// One milestone of the day welfare's sign-in row: a gift picture over a small status
// plate that carries the state text. The page tags the three sign-in days 10 to 12 and
// the luxury gift 13, keeps the milestone's record in `coinModel` and sets its state with
// `getGiftStauts`.
//
// A state (0 not yet due, 1 can be taken now, 2 taken) picks the pictures, the text and
// its colour, and, except for a state 0, hands `getProgressBlocks` the length in design
// units (unscaled) to which the page fills its 265-unit progress bar: a day that can be
// taken fills it up to the day, a taken day one third further, and the luxury gift
// empties it. Any other state changes nothing.
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {

class ZelDayChildBtn : public ui::Button {
public:
    UI_VIEW_CLASS(ZelDayChildBtn, ui::Button)
    using ui::Button::Button;
    using ProgressBlock = std::function<void(double length)>;

    // The page's progress bar, in design units.
    static constexpr double kProgressLength = 265;
    // The luxury gift's index in the row.
    static constexpr unsigned long kLuxuryIndex = 3;

    const std::shared_ptr<ZelJHShopCoinModel>& coinModel() const { return coinModel_; }
    void setCoinModel(std::shared_ptr<ZelJHShopCoinModel> model) { coinModel_ = std::move(model); }
    const ProgressBlock& getProgressBlocks() const { return getProgressBlocks_; }
    void setGetProgressBlocks(ProgressBlock block) { getProgressBlocks_ = std::move(block); }

    const std::shared_ptr<ui::ImageView>& giftBg();
    const std::shared_ptr<ui::ImageView>& statusBg();
    const std::shared_ptr<ui::Label>& statusLabel();

    // Shows the state of the milestone at the index (0 to 2 the days, 3 the luxury gift).
    void getGiftStauts(long state, unsigned long index);

private:
    void didInit();
    void drawIt();

    std::shared_ptr<ZelJHShopCoinModel> coinModel_;
    ProgressBlock getProgressBlocks_;
    std::shared_ptr<ui::ImageView> giftBg_, statusBg_;
    std::shared_ptr<ui::Label> statusLabel_;
};

}  // namespace mall
