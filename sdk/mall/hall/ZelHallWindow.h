#pragma once
// The resource hall, the mall window of type "2", shared by both skins: a full-screen
// overlay over a dimming cover that lists the hall's menus and shows the picked menu's
// feature in a one-row content table.
//
// Showing it binds the menu (whose initial selection loads the opening menu on the next
// turn of the main queue) and loads the opening menu at once, so the opening menu is
// asked for twice. Each load cancels the countdowns of the menu bound last ("<id>-"
// keys); closing cancels every countdown but the boot keys. A load of another menu than
// the one bound clears the content table at once (the new menu's look over an empty
// table); only the reply of the menu asked for last is bound, and its failure (a refusal,
// a body that is no JSON, a time-out) clears the table and shows the server's text or the
// failure text. Reports of the feature cells: 1 reloads the current menu at once and again
// a second later, 7 places an order on the mall server under the menu the offer came from,
// only while that menu's content is bound, and hands its order text to the facade's
// delegate (one at a time, none while the delegate's last order is being placed or paid,
// the tapped control off until the answer is applied, nothing handed on without an order
// id); others are ignored.
// It announces itself with "ZELPROPSOPENPROPSNotification" {"isopen": "1" / "0"} and
// reloads on becoming active and after a payment. The request and selection blocks hold
// the window weakly; a closed window loads, binds and hands on nothing more.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/View.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/ZelHallContentController.h"
#include "sdk/mall/hall/ZelHallMenu.h"

namespace mall {

class ZelHallWindow : public ui::View, public ZelPropsWindow {
public:
    UI_VIEW_CLASS(ZelHallWindow, ui::View)
    ~ZelHallWindow() override;

    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using ModelCache = ZelJHPropsGiftsViewModel::ModelCache;

    // The countdown keys that the boot cycle owns and no window cancels.
    static bool isGlobalTimeKey(const std::string& key);

    // ---- ZelPropsWindow
    std::string windowType() const override { return "2"; }
    ui::View& windowView() override { return *this; }
    void setUserInfo(Role role) override { userInfo_ = std::move(role); }
    void setMenuInfo(const ZelJHMenuList& menus) override { setMenuHallInfo(menus); }
    // The hall's close block takes no argument; it is run as the block with 0.
    void setPropsCloseBlock(std::function<void(long closeType)> block) override;
    void showWithIndex(long index) override;
    void dissmiss() override;

    const Role& userInfo() const { return userInfo_; }
    const ZelJHMenuList& menuHallInfo() const { return menuHallInfo_; }
    void setMenuHallInfo(ZelJHMenuList menus) { menuHallInfo_ = std::move(menus); }
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::Label>& sdkVersion();
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();
    const std::shared_ptr<ZelJHMenuItem>& currentItem() const { return currentItem_; }
    long index() const { return index_; }
    // The menu whose content is bound; none while another menu's load is under way or after
    // a failed load.
    const std::shared_ptr<ZelJHMenuItem>& lastMenu() const { return lastMenu_; }

    // The close button: closes, and runs the scheduler's popup logic a second later.
    void closeClick();
    // Reloads the current menu (the one at index until the menu has picked one).
    void refreshData();
    // Requests the menu's data (clearing another menu's content) and cancels the
    // countdowns of the menu bound last.
    void loadDataSourcesWithItem(const std::shared_ptr<ZelJHMenuItem>& item);
    // Shows the menu's look and binds the content table.
    void bindViewWithItemData(const std::shared_ptr<ZelJHMenuItem>& item, const ModelCache& data);
    // The content table's reports.
    void handleSubviewEvenTypeData(long code, const ZelPropsEventData& data);
    // Builds the order text of the offer and hands it to the facade's delegate.
    void chargeWithOrderIDRemarkModel(const std::string& orderId, const std::string& remark, const RPList& offer);
    // The order text: the ten members, pretty-printed.
    std::string orderText(const std::string& orderId, const std::string& remark, const RPList& offer) const;
    // Cancels every countdown whose key begins with the prefix (all for ""), the boot
    // keys excepted.
    static void removeTimeKeyWith(const std::string& prefix);

    // ---- the skins
    virtual std::shared_ptr<ZelHallMenu> menuController() = 0;
    virtual std::shared_ptr<ZelHallContentController> contentController() = 0;
    // The window's frame on the current screen.
    virtual ui::Rect windowFrame() const = 0;
    virtual double scale(double x) const = 0;

protected:
    // Builds the skin's layout (once, at creation).
    virtual void drawIt() = 0;
    // Where the version label goes, by the window's size.
    virtual ui::Point versionLabelOrigin() const = 0;
    virtual ui::TextAlignment versionLabelAlignment() const = 0;
    // The menu's background or title image and tip.
    virtual void showMenuLook(const std::string& menuId, const ModelCache& data) = 0;
    // A close button at the frame (design units) in the parent.
    std::shared_ptr<ui::Button> makeCloseButton(const char* image, ui::Rect designFrame);
    ui::Rect scaledRect(double x, double y, double width, double height) const {
        return {scale(x), scale(y), scale(width), scale(height)};
    }

private:
    void didInit();
    void close(bool runPopLogic);
    void placeOrder(const std::string& menuId, const std::shared_ptr<RPList>& offer,
                    const std::shared_ptr<ui::Control>& sender);
    std::shared_ptr<ZelJHMenuItem> itemToReload() const;

    Role userInfo_;
    ZelJHMenuList menuHallInfo_;
    std::function<void()> closeBlock_;
    bool closing_ = false;
    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<ZelJHMenuItem> currentItem_;
    long index_ = 0;
    std::shared_ptr<ZelJHMenuItem> lastMenu_;
    // The menu whose data was asked for last: only its reply is shown.
    std::string loadingMenu_;
    std::shared_ptr<ui::Label> sdkVersion_;
    bool observing_ = false;
    ui::RequestGuard orderGuard_;
};

}  // namespace mall
