#pragma once
// The gift packs (scene "VTGiftVC", page "礼包" of the welfare tab): the game's packs of one
// type at a time, chosen with a row of type buttons, for the player and the sub-account
// picked at login. A pack not claimed yet shows its excerpt and validity and a "领取"
// button that claims it; a claimed pack shows its code and content and a "复制" button
// that puts the code on the pasteboard.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace channel {

class VTGiftCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTGiftCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr const char* kCopied = "复制成功";

    const foundation::Value& dic() const { return dic_; }
    void setDic(const foundation::Value& dic);
    // Runs after a claim the server granted.
    void setDoRefrsh(std::function<void()> block) { doRefrsh_ = std::move(block); }

    // Claims the pack, or copies a claimed pack's code.
    void doBtnClick(ui::Control& sender);

    // ---- outlets
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<ui::Button> btn() const { return btn_.lock(); }

private:
    bool claimed() const;

    foundation::Value dic_;
    std::function<void()> doRefrsh_;
    std::weak_ptr<ui::Label> nameL_, showL_, timeL_;
    std::weak_ptr<ui::Button> btn_;
    ui::RequestGuard claimGuard_;
};

class VTGiftVC : public ui::ViewController, public ui::TableViewDataSource {
public:
    UI_CONTROLLER_CLASS(VTGiftVC, ui::ViewController)

    static constexpr const char* kCellId = "VTGiftCell";
    static constexpr double kRowHeight = 120;
    // A type button's tag is this plus the pack type it stands for.
    static constexpr long kFirstTypeTag = 10;
    static constexpr const char* kSelectedColor = "#6137E7";

    // The packs of the selected type; empty before the first reply.
    const foundation::Value& dataSource() const { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // The type buttons' action.
    void doBtnClick(ui::Control& sender);
    void loadData();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

    // ---- outlets
    std::shared_ptr<ui::View> giftView() const { return giftView_.lock(); }
    std::shared_ptr<ui::View> btnsView() const { return btnsView_.lock(); }
    std::shared_ptr<ui::Button> oneBtn() const { return oneBtn_.lock(); }
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& tableViewH() const { return tableViewH_; }

    // The pack type of the selected type button.
    long selectedType() const;

private:
    void _initUI();

    foundation::Value dataSource_ = foundation::Value::array();
    std::weak_ptr<ui::ScrollView> content_;
    std::weak_ptr<ui::View> giftView_, btnsView_;
    std::weak_ptr<ui::Button> oneBtn_, nowBtn_;
    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::LayoutConstraint> tableViewH_;
    // Bumped by every list request: only the reply of the last one is shown.
    std::uint64_t listGeneration_ = 0;
};

}  // namespace channel
