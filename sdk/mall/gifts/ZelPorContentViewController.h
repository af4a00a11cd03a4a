#pragma once
// The portrait content table: rows of the portrait feature classes, 525 design units
// high, and the level a feature's own level list picked passed on to `selectBlock`.
#include <functional>

#include "sdk/mall/gifts/ZelContentTableController.h"

namespace mall {

class ZelPorContentViewController : public ZelContentTableController {
public:
    UI_CONTROLLER_CLASS(ZelPorContentViewController, ZelContentTableController)
    using SelectBlock = std::function<void(long index)>;

    const SelectBlock& selectBlock() const { return selectBlock_; }
    void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

    bool isPortraitSkin() const override { return true; }
    double rowHeight() const override;

protected:
    void wireCell(ZelFeatureCell& cell) override;

private:
    SelectBlock selectBlock_;
};

}  // namespace mall
