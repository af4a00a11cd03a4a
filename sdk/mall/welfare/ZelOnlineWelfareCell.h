#pragma once
// The online-time welfare (menu 8) in the landscape gift windows: the player's
// cumulative recharge and online minutes, a header of recharge columns, and a table of
// online-time rows (ZelOWChildCell), each claiming all its reached rewards with one tap
// through "/getprop/online" (good id and remarks: the row's tid, taken when the row is
// configured). A successful claim shows "领取成功" and reports a reload with the menu id;
// the daily gift is the base cell's.
//
// The server decides what is reached and claimed; the cell only shows its figures. A
// model without rows shows the ended notice instead of the grid; a binding with rows
// hides the notice again. Title headers beyond the model's column count are hidden, and a
// model without column titles leaves the headers and rows as they were.
//
// ZelOWMenuView is a column header: a white bar on its left edge and the centred title.
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

class ZelOWMenuView : public ui::View {
public:
    UI_VIEW_CLASS(ZelOWMenuView, ui::View)
    using ui::View::View;

    const std::shared_ptr<ui::View>& marginBg();
    const std::shared_ptr<ui::Label>& menuLabel();
    void layoutSubviews() override;

private:
    void didInit();

    std::shared_ptr<ui::View> marginBg_;
    std::shared_ptr<ui::Label> menuLabel_;
};

class ZelOnlineWelfareCell : public ZelRightViewCell, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelOnlineWelfareCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    // The number of title headers after the fixed first one.
    static constexpr std::size_t kTitleHeaders = 5;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

    const std::shared_ptr<ZelOnlineTimeModel>& otmodel() const { return otmodel_; }
    const std::shared_ptr<ui::View>& menuBgView();
    const std::vector<std::shared_ptr<ZelOWMenuView>>& menuArray() const { return menuArray_; }
    const std::vector<std::shared_ptr<OTMenu_InfoList>>& listArray() const { return listArray_; }
    const std::shared_ptr<ui::ImageView>& moneyBg();
    const std::shared_ptr<ui::ImageView>& countBg();
    const std::shared_ptr<ui::Label>& moneyLabel();
    const std::shared_ptr<ui::Label>& countLabel();
    const std::shared_ptr<ui::TableView>& tableView();

    // The minutes text of an online time in seconds: whole minutes, truncated toward 0.
    static std::string minutesText(const std::string& seconds);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void claimRow(const std::shared_ptr<OTMenu_InfoList>& row);

    std::shared_ptr<ZelOnlineTimeModel> otmodel_;
    std::shared_ptr<ui::View> menuBgView_;
    std::vector<std::shared_ptr<ZelOWMenuView>> menuArray_;
    std::vector<std::shared_ptr<OTMenu_InfoList>> listArray_;
    std::shared_ptr<ui::ImageView> moneyBg_, countBg_;
    std::shared_ptr<ui::Label> moneyLabel_, countLabel_;
    std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace mall
