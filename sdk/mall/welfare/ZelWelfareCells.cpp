/*
 * Registers one cell, the portrait lucky card, under its class name in the feature-cell table.
 */
#include "sdk/mall/welfare/ZelWelfareCells.h"

#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/welfare/ZelJHPorLuckyCardCell.h"

namespace mall {

void registerWelfareCells() {
    ZelFeatureCellClasses::registerCell<ZelJHPorLuckyCardCell>("ZelJHPorLuckyCardCell");
}

}  // namespace mall
