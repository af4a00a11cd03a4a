#pragma once
// The portrait package row of the limited purchase (menu 7): the package's name, its props,
// the time it stays on sale ("hh:mm:ss", counted down under "7-<good id><good name>xg") and
// its buy button: "已购买" without touches once bought, else "<money>元购买", which reports
// event 0 {"remarks", "good_id", "money", "title"}. A package out of time or bought stops its
// countdown; a countdown that ends reports event 1 with the package's name.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/ActivityModels.h"

namespace mall {

class ZelPorLimitBuyChildCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelPorLimitBuyChildCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    // The countdown key of a package.
    static std::string timeKey(const List& entry);

    const std::shared_ptr<List>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }

    void binData(std::shared_ptr<List> entry);
    void getBtnClick();

private:
    void didInit();

    std::shared_ptr<List> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> contentBg_;
    std::shared_ptr<ui::Label> titleLabel_, countLabel_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> getBtn_;
};

}  // namespace mall
