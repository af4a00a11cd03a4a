#pragma once
// The landscape content table: rows of the landscape feature classes, 367 design units
// high.
#include "sdk/mall/gifts/ZelContentTableController.h"

namespace mall {

class ZelJHRightBaseController : public ZelContentTableController {
public:
    UI_CONTROLLER_CLASS(ZelJHRightBaseController, ZelContentTableController)

    bool isPortraitSkin() const override { return false; }
    double rowHeight() const override;
};

}  // namespace mall
