#pragma once
// The bill pages of the user centre (scene "VTSuBillVC"): the movements of one ledger
// (platform coins, vouchers or star coins), received in the first tab and spent in the
// second, paged, with a filter dropdown whose choice goes to the server as "screen".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/DropdownMenuView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "sdk/channel/usercentre/UserCentrePages.h"

namespace channel {

// One movement: its time, the amount signed by the tab ("+" received, "-" spent) and the
// remark.
class VTSuBillCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTSuBillCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    const foundation::Value& dic() const { return dic_; }
    void setDic(const foundation::Value& dic);
    bool isGet() const { return isGet_; }
    void setIsGet(bool isGet);

    // ---- outlets
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<ui::Label> numL() const { return numL_.lock(); }
    std::shared_ptr<ui::Label> extL() const { return extL_.lock(); }

private:
    foundation::Value dic_;
    bool isGet_ = false;
    std::weak_ptr<ui::Label> timeL_, numL_, extL_;
};

class VTSuBillVC : public VTRefreshViewController,
                   public SuBillPage,
                   public ui::DropdownMenuDataSource,
                   public ui::DropdownMenuDelegate {
public:
    UI_CONTROLLER_CLASS(VTSuBillVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTSuBillCell";
    static constexpr double kRowHeight = 45;
    static constexpr double kOptionHeight = 30;
    static constexpr const char* kArrowImage = "vt_tab_autoArrow.png";

    bool isPtb() const { return isPtb_; }
    void setIsPtb(bool ptb) override { isPtb_ = ptb; }
    bool isStars() const { return isStars_; }
    void setIsStars(bool stars) override { isStars_ = stars; }
    const std::string& url() const { return url_; }
    std::int64_t flag() const { return flag_; }
    const std::vector<std::string>& menuArr() const { return menuArr_; }
    // The filter dropdown, made on first use.
    const std::shared_ptr<ui::DropdownMenuView>& menu();
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    // The action of both tab buttons.
    void doTypeBtnClick(ui::Control& sender);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

    long numberOfOptionsInDropdownMenu(ui::DropdownMenuView& menu) override;
    std::string titleForOptionAtIndex(ui::DropdownMenuView& menu, long index) override;
    double heightForOptionAtIndex(ui::DropdownMenuView& menu, long index) override { return kOptionHeight; }
    void dropdownMenuDidSelectOptionAtIndex(ui::DropdownMenuView& menu, long index) override;

    // ---- outlets
    std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<ui::Button> oneBtn() const { return oneBtn_.lock(); }
    std::shared_ptr<ui::Button> twoBtn() const { return twoBtn_.lock(); }
    std::shared_ptr<ui::View> indicator() const { return indicator_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }

private:
    void _initUI();
    void loadBills(bool first);
    // Empties the list and asks page 1 of the tab and filter now chosen.
    void reloadList();
    void placeIndicator();

    bool isPtb_ = false, isStars_ = false;
    std::string url_;
    std::int64_t flag_ = 0;
    std::vector<std::string> menuArr_;
    std::shared_ptr<ui::DropdownMenuView> menu_;
    std::weak_ptr<ui::View> bgView_, indicator_;
    std::weak_ptr<ui::Button> oneBtn_, twoBtn_, nowBtn_;
    std::weak_ptr<ui::Label> showL_;
};

}  // namespace channel
