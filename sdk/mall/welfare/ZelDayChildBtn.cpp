/*
 * Draws one sign-in milestone: a gift picture with a status plate and label over its lower part,
 * restyled for each state. The getters create the three views lazily, so the drawing at init and
 * later state changes work on the same views in any order. A state looks up a small table of
 * pictures, text, colour and bar length. The length, given in thirds of the bar, is converted to
 * design units and passed to the page's progress callback.
 */
#include "sdk/mall/welfare/ZelDayChildBtn.h"

#include <optional>

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {

// A deeper orange than the design's, so the status reads on its light plate.
const ui::Color kActive = ui::Color::rgb255(0x96, 0x44, 0x12);
// Text colour of states 0 and 2; state 1 uses kActive.
const ui::Color kDim = ui::Color::rgb255(0x5F, 0x2F, 0x0E);

struct Look {
    const char* gift;
    const char* status;
    const char* text;
    bool active;
    // The bar's length in thirds of the bar (luxury gift: 0); none for no report.
    std::optional<double> thirds;
};

// The look of a state of a day; `index` is the day's place in the row.
std::optional<Look> dayLook(long state, unsigned long index) {
    // A state-1 day fills the bar up to its own place and a state-2 day one third further. Index 1
    // gives 1 or 2 thirds; index 2 in state 2 gives 3, the full bar.
    const double place = static_cast<double>(index);
    switch (state) {
        case 0: return Look{"coin_gift_disable", "voucher_status_disable", "签到", false, std::nullopt};
        case 1: return Look{"coin_gift_normal", "voucher_status_normal", "签到", true, place};
        case 2: return Look{"coin_gift_disable", "voucher_status_disable", "已签到", false, place + 1};
        default: return std::nullopt;
    }
}

std::optional<Look> luxuryLook(long state) {
    switch (state) {
        case 0: return Look{"voucher_gift_disable", "voucher_status_disable", "豪华礼包", false, std::nullopt};
        case 1: return Look{"voucher_gift_normal", "voucher_status_normal", "豪华礼包", true, 0};
        case 2: return Look{"voucher_gift_disable", "voucher_status_disable", "已领取", false, 0};
        default: return std::nullopt;
    }
}

ui::ImagePtr giftImage(const char* name) {
    return ui::Image::named(std::string("ZelFUNSDK.bundle/gifts/") + name + ".png");
}

}  // namespace

void ZelDayChildBtn::didInit() { drawIt(); }

const std::shared_ptr<ui::ImageView>& ZelDayChildBtn::giftBg() {
    // Created on first use with the normal picture; getGiftStauts swaps the picture per state.
    if (!giftBg_) giftBg_ = ui::make<ui::ImageView>(giftImage("coin_gift_normal"));
    return giftBg_;
}

const std::shared_ptr<ui::ImageView>& ZelDayChildBtn::statusBg() {
    if (!statusBg_) statusBg_ = ui::make<ui::ImageView>(giftImage("voucher_status_normal"));
    return statusBg_;
}

const std::shared_ptr<ui::Label>& ZelDayChildBtn::statusLabel() {
    if (!statusLabel_) {
        statusLabel_ = makeLabel(kActive, ui::TextAlignment::Center);
    }
    return statusLabel_;
}

void ZelDayChildBtn::drawIt() {
    addSubview(giftBg());
    addSubview(statusBg());
    // The label is a subview of the plate, so its frame below is relative to the plate.
    statusBg()->addSubview(statusLabel());
    // The plate is added after the gift, so it sits on top and covers the gift's lower 7 units (32
    // to 39).
    statusBg()->setFrame(ZelJHScaledRect(0, 32, 58, 14));
    giftBg()->setFrame(ZelJHScaledRect(11, 0, 35, 39));
    statusLabel()->setFrame(ZelJHScaledRect(0, 2, 58, 12));
    statusLabel()->setFont(ui::Font::named("FZLanTingHeiS-H-GB", ZelJHScale(9)));
}

void ZelDayChildBtn::getGiftStauts(long state, unsigned long index) {
    std::optional<Look> look;
    // An index above kLuxuryIndex or an unknown state leaves look empty, so the button keeps its
    // current look.
    if (index < kLuxuryIndex) look = dayLook(state, index);
    else if (index == kLuxuryIndex) look = luxuryLook(state);
    if (!look) return;
    giftBg()->setImage(giftImage(look->gift));
    statusBg()->setImage(giftImage(look->status));
    statusLabel()->setText(look->text);
    statusLabel()->setTextColor(look->active ? kActive : kDim);
    // Worked: thirds 1 gives 1 × 265 / 3 ≈ 88.33 design units. No callback or no thirds (state 0)
    // leaves the bar as it is.
    if (look->thirds && getProgressBlocks_) getProgressBlocks_(*look->thirds * kProgressLength / 3);
}

}  // namespace mall
