#pragma once
// A row of the pay centre's pay-way table: the pay way's icon and name, a balance label
// for the balance pay ways (filled by the pay centre), a separator line and a selection
// mark that follows the row's selection.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace channel {

class VTPayCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTPayCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    // The nib "VTPayCell".
    static std::shared_ptr<VTPayCell> fromNib();
    // The SDK image of a pay style's icon ("" for a style without one) and whether its row
    // shows a balance.
    static std::string iconNameForStyle(long style);
    static bool showsBalance(long style);

    void setDic(const foundation::Value& dic);
    const foundation::Value& dic() const { return dic_; }
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

    std::shared_ptr<ui::View> line() const { return line_.lock(); }
    std::shared_ptr<ui::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Button> statusBtn() const { return statusBtn_.lock(); }

private:
    foundation::Value dic_;
    std::weak_ptr<ui::View> line_;
    std::weak_ptr<ui::Label> moneyL_, nameL_;
    std::weak_ptr<ui::ImageView> iconView_;
    std::weak_ptr<ui::Button> statusBtn_;
};

}  // namespace channel
