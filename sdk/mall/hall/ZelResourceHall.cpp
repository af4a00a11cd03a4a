/*
 * Registers the two window views of type "2", one for each value of the flag, then the cells of
 * the turn table, resource cabinet, sponsor VIP and bug turn table features.
 */
#include "sdk/mall/hall/ZelResourceHall.h"

#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/hall/ZelBugTurnTableCell.h"
#include "sdk/mall/hall/ZelJHPropsMallView.h"
#include "sdk/mall/hall/ZelPorPropsMallView.h"
#include "sdk/mall/hall/ZelResourceCabinetCell.h"
#include "sdk/mall/hall/ZelSponsorVIPPropsCell.h"
#include "sdk/mall/hall/ZelTurnTable.h"

namespace mall {

void registerResourceHall() {
    ZelPropsClasses::registerWindow("2", false, [] { return ui::make<ZelJHPropsMallView>(); });
    ZelPropsClasses::registerWindow("2", true, [] { return ui::make<ZelPorPropsMallView>(); });
    registerTurnTables();
    registerResourceCabinet();
    registerSponsorVIP();
    registerBugTurnTable();
}

}  // namespace mall
