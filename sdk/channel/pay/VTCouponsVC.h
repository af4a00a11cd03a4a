#pragma once
// The voucher picker over the pay centre: the user's vouchers for the order, from the
// channel server, one row each; a row's use button hands its voucher back and closes the
// picker. It checks nothing itself: whether a voucher may be used is the server's "av".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "sdk/channel/pay/VTCouponsModel.h"

namespace channel {

class VTCouponsVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTCouponsVC, ui::ViewController)

    using CouponsBlock = std::function<void(const std::shared_ptr<VTCouponsModel>& model)>;

    // Rows of the list and the space under its last row.
    static constexpr double kRowHeight = 100;
    static constexpr double kBottomInset = 50;

    const std::string& money() const { return money_; }
    void setMoney(const std::string& money) { money_ = money; }
    void setCouponsBlock(CouponsBlock block) { couponsBlock_ = std::move(block); }
    std::vector<std::shared_ptr<VTCouponsModel>>& dataSource() { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }

    // Storyboard actions: close, and open the box app's web page (then close).
    void doCancel();
    void goToGameBox();

    std::shared_ptr<ui::View> couponsView() const { return couponsView_.lock(); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    std::shared_ptr<ui::LayoutConstraint> left() const { return left_.lock(); }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

private:
    void loadCoupons();

    std::string money_;
    CouponsBlock couponsBlock_;
    std::vector<std::shared_ptr<VTCouponsModel>> dataSource_;
    std::weak_ptr<ui::View> couponsView_;
    std::shared_ptr<ui::TableView> tableView_;
    // The scene owns its constraints; the controller's outlet is weak.
    std::shared_ptr<ui::LayoutConstraint> leftOwned_;
    std::weak_ptr<ui::LayoutConstraint> left_;
};

}  // namespace channel
