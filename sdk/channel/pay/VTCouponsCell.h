#pragma once
// A row of the voucher picker: the voucher's name, amount, threshold, validity and kind,
// and a use button that is enabled only for a voucher the server allows for this order.
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/channel/pay/VTCouponsModel.h"

namespace channel {

class VTCouponsCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTCouponsCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    using CouponsBlock = std::function<void(const std::shared_ptr<VTCouponsModel>& model)>;

    // The nib "VTCouponsCell": the row with its outlets.
    static std::shared_ptr<VTCouponsCell> fromNib();

    void awakeFromNib() override;
    void layoutSubviews() override;
    void setModel(std::shared_ptr<VTCouponsModel> model);
    const std::shared_ptr<VTCouponsModel>& model() const { return model_; }
    void setCouponsBlock(CouponsBlock block) { couponsBlock_ = std::move(block); }
    // The use button's action: hands the model to the block.
    void btnClick();

    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> couponsL() const { return couponsL_.lock(); }
    std::shared_ptr<ui::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<ui::Button> btn() const { return btn_.lock(); }
    ui::ViewPtr bgView() const { return bgView_.lock(); }

private:
    std::shared_ptr<VTCouponsModel> model_;
    CouponsBlock couponsBlock_;
    std::weak_ptr<ui::Label> nameL_, couponsL_, moneyL_, timeL_, showL_;
    std::weak_ptr<ui::Button> btn_;
    std::weak_ptr<ui::View> bgView_;
};

}  // namespace channel
