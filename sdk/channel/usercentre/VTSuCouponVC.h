#pragma once
// The voucher claim page "抵扣券领取" (scene "VTSuCouponVC"): the vouchers of the current
// game for the player's sub-account; claimed ones stay in the list with no height. A tap
// claims one voucher, a control claims them all; others open the box page, the picker that
// claims for another sub-account, and (in the bar) the player's own vouchers.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuCouponModel.h"

namespace channel {

class VTSuCouponSubView;

// One claimable voucher: amount, threshold, game and time on the voucher background.
class VTSuCouponCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTSuCouponCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr const char* kBackgroundImage = "vt_su_couponCellBg.png";

    const std::shared_ptr<VTSuCouponModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VTSuCouponModel> model);
    void awakeFromNib() override;

    // ---- outlets
    std::shared_ptr<ui::ImageView> bgPic() const { return bgPic_.lock(); }
    std::shared_ptr<ui::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<ui::Label> manL() const { return manL_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }

private:
    std::shared_ptr<VTSuCouponModel> model_;
    std::weak_ptr<ui::ImageView> bgPic_;
    std::weak_ptr<ui::Label> moneyL_, manL_, showL_, timeL_;
};

class VTSuCouponVC : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(VTSuCouponVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTSuCouponCell";
    static constexpr double kRowHeight = 110;
    // The voucher id with which the picker claims every voucher.
    static constexpr const char* kAllCoupons = "0";

    // The bar button "我的抵扣券", made on first use.
    const std::shared_ptr<ui::Button>& navBtn();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void tableViewDidTriggerHeaderRefresh() override;

    // ---- scene actions
    void getAllCoupons();
    void goToBox();
    void goToMyCouponVC();
    // Shows the sub-account picker for the voucher id (kAllCoupons: every voucher) over a
    // cover of the page, and loads its sub-accounts.
    void showCouponSubView(const std::string& cid);
    void showAllCouponsSubView() { showCouponSubView(kAllCoupons); }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The model of a row, null outside the list.
    std::shared_ptr<VTSuCouponModel> modelAt(long row);

private:
    void _initUI();
    void toast(const std::string& text);
    // Sends a claim; on the server's yes toasts "领取成功" and runs `claimed`, else shows
    // the server's word or "服务器错误".
    void claim(const char* path, const SuRequest::Params& params, std::function<void(VTSuCouponVC&)> claimed);

    std::shared_ptr<ui::Button> navBtn_;
    std::weak_ptr<ui::Button> allBtn_;
    ui::RequestGuard claimGuard_;
};

}  // namespace channel
