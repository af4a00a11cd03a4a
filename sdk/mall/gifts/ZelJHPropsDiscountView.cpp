/*
 * Supplies what the two discount-window skins change in their gift-centre bases: the background
 * picture chosen from the menu id, the landscape close button's frame, dropping the charge event
 * in landscape, and a close that asks the scheduler's tool for its next popup one second later.
 * The landscape close schedules that popup before the base closing runs; the portrait close
 * schedules it after.
 */
#include "sdk/mall/gifts/ZelJHPropsDiscountView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {

// The content background of a menu in the skin's picture folder.
std::string discountBackground(const std::string& menuId, bool portrait) {
    // The same picture names are looked up in each skin's own folder.
    std::string folder = portrait ? "ZelFUNSDK.bundle/portrait/" : "ZelFUNSDK.bundle/gifts/";
    // The menu id is read as an integer; any id other than 20 or 19 falls to the discount picture
    // of the skin.
    switch (foundation::Value(menuId).integerValue()) {
        case 20:
            return folder + "bg_infiniterecharge";
        case 19:
            return folder + "bg_luckycard";
        default:
            return folder + (portrait ? "bg_supergifts_dis" : "bg_superdiscount");
    }
}

// The scheduler's next boot popup, once this window has gone.
void popLogicInASecond() {
    // The delayed block holds no reference to the window, so it runs after the window has been
    // removed.
    foundation::dispatch::after(1.0, foundation::dispatch::mainQueue(),
                                [] { ZelJHTool::sharedInstance().popLogic(); });
}

}  // namespace

void ZelJHPropsDiscountView::closeClick() {
    popLogicInASecond();
    ZelJHPropsGiftsView::closeClick();
}

void ZelJHPropsDiscountView::handleSubviewEvenType(long type, const ZelPropsEventData& data) {
    // The charge event is dropped here, so the base's close-and-recharge path never runs for this
    // window; every other event goes to the base.
    if (type == ZelPropsEventCharge) return;
    ZelJHPropsGiftsView::handleSubviewEvenType(type, data);
}

std::string ZelJHPropsDiscountView::backgroundImageName(const std::string& menuId) const {
    return discountBackground(menuId, false);
}

ui::Rect ZelJHPropsDiscountView::closeButtonFrame() const {
    using publisher::ZelJHLandscapeScale;
    // This is 10 units right of and 10 units below the gift centre's landscape close button at
    // (577, 28).
    return {ZelJHLandscapeScale(587), ZelJHLandscapeScale(38), ZelJHLandscapeScale(60), ZelJHLandscapeScale(60)};
}

void ZelPorPropsDiscountView::closeClick() {
    ZelJHPorPropsGiftsView::closeClick();
    popLogicInASecond();
}

std::string ZelPorPropsDiscountView::backgroundImageName(const std::string& menuId) const {
    return discountBackground(menuId, true);
}

}  // namespace mall
