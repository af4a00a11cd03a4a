/*
 * Registers the welfare feature cells by name with ZelFeatureCellClasses and the makers of the two
 * boot popups with ZelPropsClasses. It only records them and creates no view itself. Each cell's
 * key is its class name spelled as it stands, and landscape and portrait variants are registered
 * separately.
 */
#include "sdk/mall/welfare/ZelWelfare.h"

#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/welfare/ZelDayWelfareCell.h"
#include "sdk/mall/welfare/ZelHolidayWelfareCell.h"
#include "sdk/mall/welfare/ZelJHLimitBuyCell.h"
#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"
#include "sdk/mall/welfare/ZelJHLimitTimePopView.h"
#include "sdk/mall/welfare/ZelJHLuckyCardCell.h"
#include "sdk/mall/welfare/ZelJHPorLuckyCardCell.h"
#include "sdk/mall/welfare/ZelLimiltTimeGiftCell.h"
#include "sdk/mall/welfare/ZelOnlineWelfareCell.h"
#include "sdk/mall/welfare/ZelPorJHLimitBuyCell.h"
#include "sdk/mall/welfare/ZelPorHolidayWelfareCell.h"
#include "sdk/mall/welfare/ZelPorOnlineWelfareCell.h"

namespace mall {

void registerWelfare() {
    // The portrait online-time and holiday pages: ZelPorOnlineWelfareCell, ZelPorHolidayWelfareCell.
    ZelFeatureCellClasses::registerCell<ZelPorOnlineWelfareCell>("ZelPorOnlineWelfareCell");
    ZelFeatureCellClasses::registerCell<ZelPorHolidayWelfareCell>("ZelPorHolidayWelfareCell");

    // Each maker builds a new popup view every time it is called.
    ZelPropsClasses::registerLimitTimePopup([] { return ui::make<ZelJHLimitTimePopView>(); });
    ZelPropsClasses::registerLimitBuyPopup([] { return ui::make<ZelJHLimitBuyPopView>(); });
    ZelFeatureCellClasses::registerCell<ZelJHLimitBuyCell>("ZelJHLimitBuyCell");
    ZelFeatureCellClasses::registerCell<ZelJHLuckyCardCell>("ZelJHLuckyCardCell");
    // ZelWelfareCells.cpp registers this same name, so a rename of this cell has to change both
    // places.
    ZelFeatureCellClasses::registerCell<ZelJHPorLuckyCardCell>("ZelJHPorLuckyCardCell");
    ZelFeatureCellClasses::registerCell<ZelOnlineWelfareCell>("ZelOnlineWelfareCell");
    ZelFeatureCellClasses::registerCell<ZelHolidayWelfareCell>("ZelHolidayWelfareCell");
    ZelFeatureCellClasses::registerCell<ZelLimiltTimeGiftCell>("ZelLimiltTimeGiftCell");
    // The key keeps the class's own spelling, "Limilt"; it must match the class name exactly.
    ZelFeatureCellClasses::registerCell<ZelPorLimiltTimeGiftCell>("ZelPorLimiltTimeGiftCell");
    ZelFeatureCellClasses::registerCell<ZelPorJHLimitBuyCell>("ZelPorJHLimitBuyCell");

    // The day welfare (menu 9): ZelDayWelfareCell, ZelPorDayWelfareCell.
    ZelFeatureCellClasses::registerCell<ZelDayWelfareCell>("ZelDayWelfareCell");
    ZelFeatureCellClasses::registerCell<ZelPorDayWelfareCell>("ZelPorDayWelfareCell");
}

}  // namespace mall
