#pragma once
// The game bookings: the channel's bookable games "游戏预约" (scene "VTSuOrderVC") and the
// games the player booked "我的预约", two paged lists of one row kind; a tap on any row
// opens the box page in the browser.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"

namespace channel {

class VTSuOrderModel {
public:
    // Null when the element is not a dictionary. The key "id" goes to gid.
    static std::shared_ptr<VTSuOrderModel> modelWithDic(const foundation::Value& dic);

    CHANNEL_REPLY_PROPERTY(gid, setGid)  // kept as received
    CHANNEL_REPLY_PROPERTY(gamename, setGamename)
    CHANNEL_REPLY_PROPERTY(pic1, setPic1)
    CHANNEL_REPLY_PROPERTY(welfare, setWelfare)
    CHANNEL_REPLY_PROPERTY(gamesize, setGamesize)
    CHANNEL_REPLY_PROPERTY(downloadnum, setDownloadnum)
    CHANNEL_REPLY_PROPERTY(fuli, setFuli)  // an array of texts, else nil
    CHANNEL_REPLY_PROPERTY(box_discount, setBox_discount)
    CHANNEL_REPLY_PROPERTY(booking, setBooking)
};

// One game: icon, name, a summary line, up to three welfare tags (labels tagged 10 to 12)
// and the discount tag.
class VTSuOrderCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTSuOrderCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    static constexpr long kFirstTagLabel = 10;
    static constexpr int kTagLabels = 3;
    static constexpr const char* kPlaceholder = "vt_tab_gamePlace.png";

    const std::shared_ptr<VTSuOrderModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VTSuOrderModel> model);
    // The discount tag at the row's right edge, whole within the row (at most half of it,
    // else cut with "…"), and the name short of it.
    void layoutSubviews() override;

    // ---- outlets
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<ui::Label> tagL() const { return tagL_.lock(); }

private:
    std::shared_ptr<VTSuOrderModel> model_;
    std::weak_ptr<ui::ImageView> iconView_;
    std::weak_ptr<ui::Label> nameL_, showL_, tagL_;
};

// The list both booking pages share; each names its title and path.
class VTSuBookingListVC : public VTRefreshViewController {
public:
    UI_CONTROLLER_CLASS(VTSuBookingListVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTSuOrderCell";
    static constexpr double kRowHeight = 90;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // Any row opens the box page.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    virtual const char* listTitle() const = 0;
    virtual const char* listPath() const = 0;
    // What a page adds before its list loads (the bar button).
    virtual void prepare() {}

private:
    void _initUI();
    void loadGames(bool first);
};

// The games the player booked.
class VTSuMyOrderVC : public VTSuBookingListVC {
public:
    UI_CONTROLLER_CLASS(VTSuMyOrderVC, VTSuBookingListVC)

protected:
    const char* listTitle() const override { return "我的预约"; }
    const char* listPath() const override;
};

// The bookable games, with "我的预约" in the bar.
class VTSuOrderVC : public VTSuBookingListVC {
public:
    UI_CONTROLLER_CLASS(VTSuOrderVC, VTSuBookingListVC)

    // The bar button, made on first use.
    const std::shared_ptr<ui::Button>& navBtn();
    void goToMyOrderVc();

protected:
    const char* listTitle() const override { return "游戏预约"; }
    const char* listPath() const override;
    void prepare() override;

private:
    std::shared_ptr<ui::Button> navBtn_;
};

}  // namespace channel
