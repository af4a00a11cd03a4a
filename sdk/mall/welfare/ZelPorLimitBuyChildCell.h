#pragma once
// The portrait package row of the limited purchase (menu 7): 330 × 98 design units, the
// countdown at the right of the title, the buy button under it. ZelLimitBuyChildCell.h
// holds what the row does.
#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"

namespace mall {

class ZelPorLimitBuyChildCell : public ZelLimitBuyRow {
public:
    UI_VIEW_CLASS(ZelPorLimitBuyChildCell, ZelLimitBuyRow)
    using ZelLimitBuyRow::ZelLimitBuyRow;

private:
    void didInit();
};

}  // namespace mall
