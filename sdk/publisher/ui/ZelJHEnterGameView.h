#pragma once
// The alt-account picker: a modal list of the player's secondary accounts from the mall
// server's /usertrumpet/index, one row per account ("1.<role> 区服：<server>") with an
// "进入游戏" button. A choice hands the row's token and super_user_id to the enter block
// and closes the picker. It has no close button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace publisher {

// One account of the list.
struct ZelJHEnterModel {
    std::string role_name, service_name, super_user_id, token;
    // Members of the same names, read as text.
    static ZelJHEnterModel fromDictionary(const foundation::Value& element);
};

class ZelJHEnterGameCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelJHEnterGameCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<ui::Label> acountLabel() const { return acountLabel_; }
    std::shared_ptr<ui::Button> enterBtn() const { return enterBtn_; }
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    void enterBtnClick();

private:
    void didInit();
    std::shared_ptr<ui::Label> acountLabel_;
    std::shared_ptr<ui::Button> enterBtn_;
    std::function<void()> closeBlock_;
};

class ZelJHEnterGameView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelJHEnterGameView, ui::View)
    using ui::View::View;

    using EnterBlock = std::function<void(const std::string& token, const std::string& superUserId)>;
    void setEnterBlock(EnterBlock block) { enterBlock_ = std::move(block); }

    // Adds the cover and the picker to the key window, keeps the channel id and asks for
    // the list.
    void showWithPlamId(const std::string& platformId);
    // GET /usertrumpet/index (game_id, plat_id); a "200" reply with accounts replaces the
    // list. Anything else changes nothing.
    void reloadDatas();
    // Removes the cover and the picker on the next turn of the main queue.
    void dissmiss();

    const std::string& platform_id() const { return platform_id_; }
    const std::vector<ZelJHEnterModel>& listArray() const { return listArray_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<ui::Button> cover() const { return cover_; }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void didInit();
    void choose(std::size_t row);

    std::string platform_id_;
    std::vector<ZelJHEnterModel> listArray_;
    EnterBlock enterBlock_;
    std::shared_ptr<ui::Button> cover_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace publisher
