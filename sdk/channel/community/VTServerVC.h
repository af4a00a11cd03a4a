#pragma once
// The server openings (scene "VTServerVC", page "开服" of the welfare tab): the game's
// servers page by page, each with its name, opening day and hour and a badge "已开服" or
// "未开服". When the game opens servers dynamically, a note saying so stands above the
// rows. The list loads more at its end and cannot be pulled down.
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"

namespace channel {

class VTServerCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTServerCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr const char* kOpened = "已开服";
    static constexpr const char* kNotOpened = "未开服";
    static constexpr const char* kNotOpenedColor = "#6137E7";

    const foundation::Value& dic() const { return dic_; }
    void setDic(const foundation::Value& dic);

    // ---- outlets
    std::shared_ptr<ui::Label> serverL() const { return serverL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<ui::Label> statusL() const { return statusL_.lock(); }
    std::shared_ptr<ui::ImageView> pointIcon() const { return pointIcon_.lock(); }

private:
    void awakeFromNib();

    foundation::Value dic_;
    std::weak_ptr<ui::Label> serverL_, timeL_, statusL_;
    std::weak_ptr<ui::ImageView> pointIcon_;
};

class VTServerVC : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(VTServerVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTServerCell";
    static constexpr double kRowHeight = 44;
    static constexpr double kNoteHeight = 80;
    static constexpr const char* kNoteTitle = "开服说明：动态开服";

    // The dynamic-opening note, made on first use.
    const std::shared_ptr<ui::View>& headView();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

protected:
    void pageApplied(bool first, const foundation::Value& reply) override;

private:
    void _initUI();
    void loadServers(bool first);

    std::shared_ptr<ui::View> headView_;
};

}  // namespace channel
