#pragma once
// The portrait row of the online-time welfare grid (menu 8): 325 × 78 design units, the
// claim-all button "一键\n领取" at the right, tips over the open portrait gift centre.
// ZelOWChildCell.h holds what the row does.
#include "sdk/mall/welfare/ZelOWChildCell.h"

namespace mall {

class ZelPorOWChildCell : public ZelOWRow {
public:
    UI_VIEW_CLASS(ZelPorOWChildCell, ZelOWRow)
    using ZelOWRow::ZelOWRow;

private:
    void didInit();
};

}  // namespace mall
