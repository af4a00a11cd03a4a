#pragma once
// The codes a mall feature cell reports to its window through its event block. The
// resource hall acts on 1 and 7 and ignores every other code; the gift-centre windows
// use the further ones.
namespace mall {

enum ZelPropsEventType : long {
    ZelPropsEventTypeBuy = 0,          // gift centre: buy an offer
    ZelPropsEventTypeReload = 1,       // reload the current menu (data: the menu id as text)
    ZelPropsEventTypeOrder = 7,        // buy an offer through the order road (data: the offer)
    ZelPropsEventTypeLevelCharge = 8,  // gift centre: level charge
    ZelPropsEventTypeRecharge = 9,     // gift centre: close and go to the recharge page
};

}  // namespace mall
