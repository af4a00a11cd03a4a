#pragma once
// The community's post lists, paged from the channel server: the activities (scene
// "VTActivityVC", page "活动" of the welfare tab: a coloured tag, the title, the date and a
// picture, pull-down refresh) and the strategy articles (scene "VTStrategyVC", page "攻略" of
// the strategy tab: 243-point rows, no pull-down). An empty list shows a picture with a
// text; a tap opens the post's web page in the user centre.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"

namespace channel {

// One post: the card, its title, date and picture; activities add a coloured tag.
class SuPostCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(SuPostCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    const foundation::Value& dic() const { return dic_; }
    virtual void setDic(const foundation::Value& dic);
    void layoutSubviews() override;

    // ---- outlets
    std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<ui::ImageView> picView() const { return picView_.lock(); }

protected:
    // Builds the card of a row of the given height; returns the card.
    static void buildNib(SuPostCell& cell, double height, double textTop);

    foundation::Value dic_;
    std::weak_ptr<ui::View> bgView_;
    std::weak_ptr<ui::Label> nameL_, timeL_;
    std::weak_ptr<ui::ImageView> picView_;
};

class VTActivityCell : public SuPostCell {
public:
    UI_VIEW_CLASS(VTActivityCell, SuPostCell)
    using SuPostCell::SuPostCell;
    static ui::ViewPtr makeNib();

    static constexpr double kHeight = 250;

    void setDic(const foundation::Value& dic) override;
    std::shared_ptr<ui::Label> tagL() const { return tagL_.lock(); }

private:
    std::weak_ptr<ui::Label> tagL_;
};

class VTStrategyCell : public SuPostCell {
public:
    UI_VIEW_CLASS(VTStrategyCell, SuPostCell)
    using SuPostCell::SuPostCell;
    static ui::ViewPtr makeNib();
};

// The shared list: subclasses name the path, the cell, the row height, the empty text and
// whether the list can be pulled down.
class SuPostListVC : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(SuPostListVC, VTRefreshViewController)

    static constexpr double kEmptyWidth = 200;
    static constexpr double kEmptyHeight = 120;

    // The empty-list view: the picture and the text, made on first use.
    const std::shared_ptr<ui::View>& tempView();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    struct Design {
        const char* path;
        const char* cellId;
        double rowHeight;  // ui::TableViewAutomaticDimension: the cell's own
        bool pullDown;
        const char* emptyText;
    };
    virtual const Design& design() const = 0;
    void pageApplied(bool first, const foundation::Value& reply) override;

private:
    void _initUI();
    void loadPosts(bool first);

    std::shared_ptr<ui::View> tempView_;
};

class VTActivityVC : public SuPostListVC {
public:
    UI_CONTROLLER_CLASS(VTActivityVC, SuPostListVC)
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";

protected:
    const Design& design() const override;
};

class VTStrategyVC : public SuPostListVC {
public:
    UI_CONTROLLER_CLASS(VTStrategyVC, SuPostListVC)
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";
    static constexpr double kRowHeight = 243;

protected:
    const Design& design() const override;
};

}  // namespace channel
