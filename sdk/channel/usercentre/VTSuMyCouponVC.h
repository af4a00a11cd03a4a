#pragma once
// The player's own vouchers "我的抵扣券", paged, in three tabs by status: usable ("1"),
// used ("2") and unusable ("0").
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "sdk/channel/usercentre/VTSuCouponModel.h"

namespace channel {

// One voucher: amount with its sign set larger, threshold, reduction, game and expiry, on
// the usable or the spent background by the tab's status.
class VTSuMyCouponCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTSuMyCouponCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr const char* kUnusableImage = "vt_tab_myCouponBg0.png";
    static constexpr const char* kUsableImage = "vt_tab_myCouponBg1.png";
    static constexpr double kSignFontSize = 20;

    const std::shared_ptr<VTSuCouponModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VTSuCouponModel> model);
    const std::string& status() const { return status_; }
    void setStatus(const std::string& status);
    void awakeFromNib() override;

    // ---- outlets
    std::shared_ptr<ui::ImageView> bgPic() const { return bgPic_.lock(); }
    std::shared_ptr<ui::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<ui::Label> manL() const { return manL_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }

private:
    std::shared_ptr<VTSuCouponModel> model_;
    std::string status_;
    ui::ImagePtr image0_, image1_;
    std::weak_ptr<ui::ImageView> bgPic_;
    std::weak_ptr<ui::Label> moneyL_, manL_, showL_, nameL_, timeL_;
};

class VTSuMyCouponVC : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(VTSuMyCouponVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTSuMyCouponCell";
    static constexpr double kRowHeight = 100;
    static constexpr double kTabsHeight = 45;
    static constexpr long kFirstTabTag = 10;
    static constexpr const char* kAccentColor = "#4958A7";
    static constexpr const char* kTabTitleColor = "#6E6F70";

    const std::string& status() const { return status_; }
    const std::vector<std::string>& statusArr() const { return statusArr_; }
    // The white tab bar, made on first use.
    const std::shared_ptr<ui::View>& topView();
    std::shared_ptr<ui::View> indicator() const { return indicator_.lock(); }
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }

    void viewDidLoad() override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    // The action of the three tab buttons.
    void btnClick(ui::Control& sender);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

private:
    void _initUI();
    void loadCoupons(bool first);

    std::string status_ = "1";
    std::vector<std::string> statusArr_;
    std::shared_ptr<ui::View> topView_;
    std::weak_ptr<ui::View> indicator_;
    std::weak_ptr<ui::Button> nowBtn_;
};

}  // namespace channel
