#pragma once
// How a mall window's feature cells report to the window: an event code and its data.
// The cells' own rows report to their cell with codes private to the pair; only these
// codes reach a window, which ignores any other.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Control.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ResourceHallModels.h"

namespace mall {

enum ZelPropsEventType : long {
    ZelPropsEventBuy = 0,          // value: {"good_id", "remarks", "title", "money"}
    ZelPropsEventReload = 1,       // value: a menu or tab id, which no window reads
    ZelPropsEventOrder = 7,        // the resource hall's purchase of an offer
    ZelPropsEventLevelCharge = 8,  // levels: {menu id: the chosen level}
    ZelPropsEventCharge = 9,       // close and go to the recharge page; value "charge"
};

struct ZelPropsEventData {
    foundation::Value value;
    std::map<std::string, std::shared_ptr<List>> levels;
    std::shared_ptr<RPList> offer;  // ZelPropsEventOrder: the offer to buy
    // The control tapped for a buy or an order: off until the window's order is answered.
    std::weak_ptr<ui::Control> sender;
    // The menu whose content the reporting cell showed: set by the window's content table
    // as the event passes, so that an order names the menu its offer came from.
    std::string menuId;
};

// Receives a cell's events: the code (any long, so unknown codes pass through to be
// ignored) and the data.
using ZelPropsEventHandler = std::function<void(long type, const ZelPropsEventData& data)>;

}  // namespace mall
