#pragma once
// The community's welfare page (scene "VTWelfareVC", page 0 of the welfare tab): for the
// player and this game, a rebate card whose button opens the customer-service tab, a VIP
// card with the levels and the recharge each needs (collapsible to the header and three
// levels when longer), and the welfare description (collapsible to three lines when
// longer). One request fills all three when the page loads.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "sdk/channel/core/ui/VTShowLabel.h"

namespace channel {

// One row of the VIP table: the level and the recharge, labels tagged 10 and 11; the first
// row is the header.
class VTWelfareVipCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTWelfareVipCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr long kLevelTag = 10;
    static constexpr long kRechargeTag = 11;

    const foundation::Value& dic() const { return dic_; }
    void setDic(const foundation::Value& dic);
    bool isFirst() const { return isFirst_; }
    void setIsFirst(bool first);
    // The labels found by their tags.
    std::shared_ptr<ui::Label> label(long tag) const;

private:
    foundation::Value dic_;
    bool isFirst_ = false;
};

class VTWelfareVC : public ui::ViewController, public ui::TableViewDataSource {
public:
    UI_CONTROLLER_CLASS(VTWelfareVC, ui::ViewController)

    static constexpr const char* kCellId = "VTWelfareVipCell";
    static constexpr double kRowHeight = 44;
    // The VIP table collapsed: the header and three levels.
    static constexpr double kCollapsedTableHeight = 176;
    static constexpr int kCollapsedLines = 3;
    // The user centre's customer-service tab.
    static constexpr long kServiceTab = 4;

    // The VIP rows, the header first; empty before the first reply.
    const foundation::Value& dataSource() const { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void loadData();
    // ---- scene actions
    void doFanliBtnClick(ui::Control& sender);
    void doVipBtnClick(ui::Control& sender);
    void showFuliOrClose(ui::Control& sender);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

    // ---- outlets
    std::shared_ptr<ui::View> fanliView() const { return fanliView_.lock(); }
    std::shared_ptr<ui::Label> fanliL() const { return fanliL_.lock(); }
    std::shared_ptr<ui::Button> fanliBtn() const { return fanliBtn_.lock(); }
    std::shared_ptr<ui::View> vipView() const { return vipView_.lock(); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& tableViewH() const { return tableViewH_; }
    const std::shared_ptr<ui::LayoutConstraint>& tableViewBottom() const { return tableViewBottom_; }
    std::shared_ptr<ui::Button> vipBtn() const { return vipBtn_.lock(); }
    std::shared_ptr<ui::View> fuliView() const { return fuliView_.lock(); }
    std::shared_ptr<VTShowLabel> fuliL() const { return fuliL_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& fuliH() const { return fuliH_; }
    const std::shared_ptr<ui::LayoutConstraint>& fuliBottom() const { return fuliBottom_; }
    std::shared_ptr<ui::Button> fuliBtn() const { return fuliBtn_.lock(); }

private:
    void _initUI();
    void apply(const foundation::Value& content);
    // Three lines of the description, rounded up.
    double collapsedFuliHeight() const;
    // Places the cards from the constraints' constants.
    void placeCards();

    foundation::Value dataSource_ = foundation::Value::array();
    std::weak_ptr<ui::ScrollView> content_;
    std::weak_ptr<ui::View> fanliView_, vipView_, fuliView_;
    std::weak_ptr<ui::Label> fanliL_;
    std::weak_ptr<ui::Button> fanliBtn_, vipBtn_, fuliBtn_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<VTShowLabel> fuliL_;
    std::shared_ptr<ui::LayoutConstraint> tableViewH_, tableViewBottom_, fuliH_, fuliBottom_;
};

}  // namespace channel
