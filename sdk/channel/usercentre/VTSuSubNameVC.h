#pragma once
// The user centre's sub-account page: the account's sub-accounts with their role, level
// and server (each row expands to show them), adding one and renaming one through an
// alert, and a logout. The home page pushes it (scene "VTSuSubNameVC") with the avatar and
// its own logout.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "sdk/channel/login/SubAccountModels.h"

namespace channel {

// One sub-account: nickname and last-use mark, and below them, while expanded, the role,
// level and server. The expand button flips the row and asks the list to redraw it.
class VTSuSuNameCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTSuSuNameCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr const char* kBorderColor = "#6137E7";
    static constexpr const char* kArrowImage = "vt_login_subArrow.png";

    const std::shared_ptr<VTSuSubNameModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VTSuSubNameModel> model);
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
    void setDoRefreshBlock(std::function<void(const ui::IndexPath&)> block) { doRefreshBlock_ = std::move(block); }

    void setBtnIsShow(bool shown);
    void doBtnClick(ui::Control& sender);
    void awakeFromNib() override;
    void layoutSubviews() override;

    // ---- outlets
    std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> lastL() const { return lastL_.lock(); }
    std::shared_ptr<ui::Label> roleL() const { return roleL_.lock(); }
    std::shared_ptr<ui::Label> levelL() const { return levelL_.lock(); }
    std::shared_ptr<ui::Label> serverL() const { return serverL_.lock(); }
    std::shared_ptr<ui::View> titlesView() const { return titlesView_.lock(); }
    std::shared_ptr<ui::Button> btn() const { return btn_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& btnBottom() const { return btnBottom_; }

private:
    std::shared_ptr<VTSuSubNameModel> model_;
    ui::IndexPath indexPath_{};
    std::function<void(const ui::IndexPath&)> doRefreshBlock_;
    std::weak_ptr<ui::View> bgView_, titlesView_;
    std::weak_ptr<ui::Label> nameL_, lastL_, roleL_, levelL_, serverL_;
    std::weak_ptr<ui::Button> btn_;
    std::shared_ptr<ui::LayoutConstraint> btnBottom_;
};

class VTSuSubNameVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTSuSubNameVC, ui::ViewController)

    static constexpr const char* kCellId = "VTSuSuNameCell";
    static constexpr double kRowHeight = 66;
    static constexpr double kExpandedRowHeight = 96;

    const std::string& iconUrl() const { return iconUrl_; }
    void setIconUrl(const std::string& url) { iconUrl_ = url; }
    void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
    const std::vector<std::shared_ptr<VTSuSubNameModel>>& dataSource() const { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    // The header under the navigation bar, the list between it and the logout button.
    void viewWillLayoutSubviews() override;

    void loadData();
    // The add button: asks for the new name in an alert.
    void addSubName();
    void addSubNameWithName(const std::string& name);
    // A row's tap: asks for its new nickname in an alert.
    void showEditSubnameAlterWithModel(const std::shared_ptr<VTSuSubNameModel>& model);
    void doEditSubNameWithModel(const std::shared_ptr<VTSuSubNameModel>& model, const std::string& nickname);
    void doLogout();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- outlets
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

private:
    void _initUI();
    void toast(const std::string& text);
    // An alert asking for a name of 1 to 8 units; a valid one goes to `named`.
    void askForName(const std::string& title, std::function<void(VTSuSubNameVC&, const std::string&)> named);

    std::string iconUrl_;
    std::function<void()> logoutBlock_;
    std::vector<std::shared_ptr<VTSuSubNameModel>> dataSource_;
    // Lists asked so far: a reply is shown only when its request was the last.
    std::uint64_t listsAsked_ = 0;
    std::weak_ptr<ui::ImageView> iconView_;
    std::weak_ptr<ui::Label> nameL_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> header_;
    std::weak_ptr<ui::Button> addBtn_, logoutBtn_;
};

}  // namespace channel
