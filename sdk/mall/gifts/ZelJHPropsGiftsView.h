#pragma once
// The gift-centre window (mall window type "1") in its two skins: ZelJHPropsGiftsView
// (landscape: menu on the left) and ZelJHPorPropsGiftsView (portrait: menu strip on top).
// Both lie over the game's screen on a dimming cover, show the gift-centre menu and, for
// the selected entry, the content table whose row is that entry's feature cell.
//
// Loading an entry: GET "/newmenu/index" for the entry with the role's ids; the reply is
// bound into the content table with the level index of the load. Right after the request
// goes out the countdowns of the entry bound last ("<menu id>-" keys) are cancelled, so a
// reload of the same entry restarts them from the fresh data. The request is skipped while
// the role record lacks any of the five query values. A load of another entry than the one
// bound clears the content table at once (the entry's background over an empty table);
// only the reply of the entry asked for last is bound (at the level picked while it was
// out, if any), and its failure clears the table and shows the server's text or the
// failure text.
//
// `show` loads entry 0 itself and again when the menu reports its first selection. A
// pay-success notice and the app's return to the foreground reload the current entry at
// the current level.
//
// Levels: the privilege menus 3, 4 and 5 have levels. In landscape they drop down under
// the tapped menu row (ZelJHMenuSubView); a picked level is shown at once from the data
// already loaded, and later reloads ask for the entry with that level. Another menu entry
// starts again at level 0. In portrait the feature cell lists the levels itself and
// reports the pick, which the window keeps for its reloads.
//
// Cell events: 0 buy and 8 level charge place a mall order ("/neworder/index") under the
// menu the cell showed, only while that menu's content is bound; an
// accepted order becomes the ten-key order JSON handed to the facade's delegate
// (`props_order`). One order at a time: none while the delegate's last order is still
// being placed or paid (`props_takesOrderNow`), and the tapped control stays off until the
// mall's answer has been applied; an answer without an order id pays nothing. 1 reloads
// the entry and, a second later, re-binds the menu. 9 closes for the recharge page: the
// close block gets 1 and the window goes without cancelling countdowns; the closed notice
// is still posted so the boot popups resume. Other codes are ignored.
//
// Closing (close button or `dissmiss`): the close block gets 0, every countdown but the
// scheduler's four is cancelled, then on the next main turn the closed notice
// {"isopen": "0"} is posted and the cover and window are removed.
//
// Main thread only; every block handed out holds the window weakly.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/View.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/gifts/ZelContentTableController.h"
#include "sdk/mall/gifts/ZelGiftsMenu.h"

namespace mall {

class ZelJHGiftsMenuController;
class ZelJHMenuSubView;
class ZelJHRightBaseController;
class ZelPorGiftsMenuView;
class ZelPorContentViewController;

class ZelPropsGiftsWindow : public ui::View, public ZelPropsWindow {
public:
    UI_VIEW_CLASS(ZelPropsGiftsWindow, ui::View)
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using CloseBlock = std::function<void(long closeType)>;
    using ModelCache = ZelJHPropsGiftsViewModel::ModelCache;

    // The keys of the scheduler's own countdowns, which no window cancels.
    static bool isSchedulerTimeKey(const std::string& key);

    ~ZelPropsGiftsWindow() override;

    // ZelPropsWindow
    std::string windowType() const override { return "1"; }
    ui::View& windowView() override { return *this; }
    void setUserInfo(Role role) override { userInfo_ = std::move(role); }
    void setMenuInfo(const ZelJHMenuList& menus) override { menuGiftsInfo_ = menus; }
    void setPropsCloseBlock(CloseBlock block) override { propsCloseBlock_ = std::move(block); }
    // The gift centre always opens at its first entry.
    void showWithIndex(long) override { show(); }
    void dissmiss() override { closeClick(); }

    const Role& userInfo() const { return userInfo_; }
    const ZelJHMenuList& menuGiftsInfo() const { return menuGiftsInfo_; }
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel();
    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::ImageView>& backBgView();
    const std::shared_ptr<ui::Button>& closeBtn();
    const std::shared_ptr<ui::Label>& sdkVersion();
    const std::shared_ptr<ZelJHMenuItem>& currentItem() const { return currentItem_; }
    const std::shared_ptr<ZelJHMenuItem>& lastMenu() const { return lastMenu_; }
    long index() const { return index_; }
    long lastindex() const { return lastindex_; }

    virtual ZelGiftsMenu& menu() = 0;
    virtual ZelContentTableController& content() = 0;

    void show() { showAt(0); }
    void loadDataSourcesWithItem(const std::shared_ptr<ZelJHMenuItem>& item, long subViewIndex);
    virtual void bindViewWithItem(const std::shared_ptr<ZelJHMenuItem>& item, const ModelCache& data,
                                  long subViewIndex);
    void removeTimeKeyWith(const std::string& prefix);
    void refreshData();
    void _handleApplicationDidBecomeActive() { refreshData(); }
    virtual void handleSubviewEvenType(long type, const ZelPropsEventData& data);
    void chargeWithOrderID(const std::string& orderId, const std::string& remark, const std::string& goodId,
                           const std::string& goodName, const std::string& money);
    virtual void closeClick();

    // The window's frame on a screen of the given size, keeping the design canvas's
    // proportion and centred.
    virtual ui::Rect frameForScreen(const ui::Size& screen) const = 0;

protected:
    // Shows the window with the menu bound at the index and that entry loaded (an index
    // outside the entries opens the first one).
    void showAt(long index);
    // Builds the skin's views (called once the window exists).
    virtual void drawIt() = 0;
    virtual ui::Rect versionFrame() const = 0;
    virtual bool versionRightAligned() const = 0;
    // The content background's picture while the menu is bound ("" at creation).
    virtual std::string backgroundImageName(const std::string& menuId) const = 0;
    void wireMenuAndContent();
    void setLastindex(long index) { lastindex_ = index; }
    void setLastMenu(std::shared_ptr<ZelJHMenuItem> item) { lastMenu_ = std::move(item); }

private:
    void didInit();
    void menuSelected(const std::shared_ptr<ZelJHMenuItem>& item, long row);
    void order(const std::string& menuId, const std::string& goodId, const std::string& remark,
               const std::string& goodName, const std::string& money,
               const std::shared_ptr<ui::Control>& sender);
    void rebindMenu();
    // Takes the window and its cover off the screen; the observers go with `stopObserving`.
    void removeFromScreen();
    void stopObserving();

    Role userInfo_;
    ZelJHMenuList menuGiftsInfo_;
    CloseBlock propsCloseBlock_;
    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ui::ImageView> backBgView_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::Label> sdkVersion_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<ZelJHMenuItem> currentItem_;
    std::shared_ptr<ZelJHMenuItem> lastMenu_;
    // The menu whose data was asked for last: only its reply is shown.
    std::string loadingMenu_;
    long index_ = 0;
    long lastindex_ = 0;
    bool observing_ = false;
    ui::RequestGuard orderGuard_;
};

class ZelJHPropsGiftsView : public ZelPropsGiftsWindow {
public:
    UI_VIEW_CLASS(ZelJHPropsGiftsView, ZelPropsGiftsWindow)
    bool isPortraitSkin() const override { return false; }
    ZelGiftsMenu& menu() override;
    ZelContentTableController& content() override;
    const std::shared_ptr<ZelJHGiftsMenuController>& propsMenuVC();
    const std::shared_ptr<ZelJHRightBaseController>& rightDataVC();
    // The level drop-down: its background, which holds the sub-menu, and the sub-menu.
    const std::shared_ptr<ui::ImageView>& bgImage();
    const std::shared_ptr<ZelJHMenuSubView>& subMenuView();
    // The level step, then the binding of every skin.
    void bindViewWithItem(const std::shared_ptr<ZelJHMenuItem>& item, const ModelCache& data,
                          long subViewIndex) override;
    // Opens the drop-down under the entry's row when the entry is expanded; otherwise
    // hides it (same entry as bound last) or takes it away (another entry).
    void setSubMenuViewWithItem(const std::shared_ptr<ZelJHMenuItem>& item, const std::shared_ptr<Menu_Info>& menuInfo);
    ui::Rect frameForScreen(const ui::Size& screen) const override;

protected:
    void drawIt() override;
    ui::Rect versionFrame() const override;
    bool versionRightAligned() const override { return false; }
    std::string backgroundImageName(const std::string&) const override { return "ZelFUNSDK.bundle/gifts/bg_supergifts"; }
    virtual ui::Rect closeButtonFrame() const;
    // Whether collapsing the drop-down of an entry other than the one bound last goes
    // back to level 0.
    virtual bool resetsLevelOnCollapse() const { return true; }

private:
    // A level tapped in the drop-down: shown at once from the loaded data.
    void levelPicked(long index);

    std::shared_ptr<ZelJHGiftsMenuController> propsMenuVC_;
    std::shared_ptr<ZelJHRightBaseController> rightDataVC_;
    std::shared_ptr<ui::ImageView> bgImage_;
    std::shared_ptr<ZelJHMenuSubView> subMenuView_;
};

class ZelJHPorPropsGiftsView : public ZelPropsGiftsWindow {
public:
    UI_VIEW_CLASS(ZelJHPorPropsGiftsView, ZelPropsGiftsWindow)
    bool isPortraitSkin() const override { return true; }
    ZelGiftsMenu& menu() override;
    ZelContentTableController& content() override;
    const std::shared_ptr<ZelPorGiftsMenuView>& propsMenuView();
    const std::shared_ptr<ZelPorContentViewController>& dataVC();
    ui::Rect frameForScreen(const ui::Size& screen) const override;

protected:
    void drawIt() override;
    ui::Rect versionFrame() const override;
    bool versionRightAligned() const override { return true; }
    std::string backgroundImageName(const std::string&) const override {
        return "ZelFUNSDK.bundle/portrait/bg_supergifts";
    }
    // The content background's frame in design units.
    virtual ui::Rect backgroundDesignFrame() const { return {5, 77, 365, 520}; }

private:
    std::shared_ptr<ZelPorGiftsMenuView> propsMenuView_;
    std::shared_ptr<ZelPorContentViewController> dataVC_;
};

// Registers both skins of the gift centre and of the super discount with the mall's
// window makers, and the large-bill, privilege and cumulative-recharge cells with the
// content tables.
void registerGiftCentre();

}  // namespace mall
