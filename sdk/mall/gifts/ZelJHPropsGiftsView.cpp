/*
 * Implements the gift-centre window shared by both skins, and the two skin subclasses. showAt
 * covers the host window, binds the menu and subscribes to app activation and payment success. A
 * menu selection calls loadDataSourcesWithItem, which clears another menu's content and sends the
 * role's query; its reply goes through bindViewWithItem to the content controller. Content events
 * come back through handleSubviewEvenType, where buy and level-charge events become orders sent to
 * the server and then to the SDK delegate. The state shared along this path is lastMenu_ (the menu
 * whose content is bound), loadingMenu_ (the menu whose reply is awaited), index_ and lastindex_
 * (the entry and the level).
 */
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelJHGiftsMenuController.h"
#include "sdk/mall/gifts/ZelJHInfiniteRechargeCell.h"
#include "sdk/mall/gifts/ZelJHLargeBillCell.h"
#include "sdk/mall/gifts/ZelJHMenuSubView.h"
#include "sdk/mall/gifts/ZelJHPropsDiscountView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/gifts/ZelPorGiftsMenuView.h"
#include "sdk/mall/gifts/ZelPrivilegeOffer.h"
#include "sdk/mall/gifts/ZelTotalChargeCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using PUXSafe::pux_safeStringForKeyPath;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// The design canvas's long side over its short side (667:375).
constexpr double kCanvasRatio = 1.7786666666666666;
// Shown as "V" plus this string in the version label.
constexpr const char* kVersion = "2.3.0";

constexpr auto& landscapeRect = publisher::ZelJHLandscapeRect;
constexpr auto& portraitRect = publisher::ZelJHPortraitRect;

// Menus whose content is offered by level; a level charge looks up the level only for these.
bool isLevelMenu(const std::string& menuId) { return menuId == "3" || menuId == "4" || menuId == "5"; }

// Prefers the application delegate's window and falls back to the key window; with neither, showAt
// puts nothing on screen.
std::shared_ptr<ui::Window> hostWindow() {
    auto& app = ui::Application::shared();
    if (auto window = app.delegateWindow()) return window;
    return app.keyWindow();
}

}  // namespace

// Countdown keys owned by the scheduler rather than by a menu; removeTimeKeyWith skips them even
// when it cancels every other key.
bool ZelPropsGiftsWindow::isSchedulerTimeKey(const std::string& key) {
    return key == "luck_time" || key == "bug_time" || key == "shop_time" || key == "online_time_report";
}

// Runs once at creation; showAt sizes the frame again at each showing, so the frame follows the
// screen size at that time.
void ZelPropsGiftsWindow::didInit() {
    setFrame(frameForScreen(ui::Screen::main().bounds().size));
    drawIt();
    wireMenuAndContent();
}

// Observers are registered under this pointer, so they are removed here even when the window goes
// without a close.
ZelPropsGiftsWindow::~ZelPropsGiftsWindow() { stopObserving(); }

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelPropsGiftsWindow::viewModel() {
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

const std::shared_ptr<ui::ImageView>& ZelPropsGiftsWindow::backBgView() {
    if (!backBgView_) {
        backBgView_ = ui::make<ui::ImageView>();
        backBgView_->setUserInteractionEnabled(true);
    }
    return backBgView_;
}

// The target holds the window weakly, so the button it owns does not keep it alive. The tap goes
// through the virtual closeClick, so each skin picks its own closing.
const std::shared_ptr<ui::Button>& ZelPropsGiftsWindow::closeBtn() {
    if (!closeBtn_) {
        closeBtn_ = ui::make<ui::Button>();
        closeBtn_->addTarget(
            [weak = weakSelf<ZelPropsGiftsWindow>()](ui::Control&) {
                if (auto self = weak.lock()) self->closeClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return closeBtn_;
}

// The text alignment comes from the skin, through versionRightAligned.
const std::shared_ptr<ui::Label>& ZelPropsGiftsWindow::sdkVersion() {
    if (!sdkVersion_) {
        sdkVersion_ = makeLabel(ui::Font::named("FZCuYuan-M03S", 12), ui::Color::whiteColor(),
                                versionRightAligned() ? ui::TextAlignment::Right : ui::TextAlignment::Left);
        sdkVersion_->setText(std::string("V") + kVersion);
    }
    return sdkVersion_;
}

// Both callbacks hold the window weakly and do nothing once it is gone.
void ZelPropsGiftsWindow::wireMenuAndContent() {
    auto weak = weakSelf<ZelPropsGiftsWindow>();
    menu().setCellMenuSelectedBlock([weak](const std::shared_ptr<ZelJHMenuItem>& item, long row) {
        if (auto self = weak.lock()) self->menuSelected(item, row);
    });
    content().setEventHandlerBlock([weak](long type, const ZelPropsEventData& data) {
        if (auto self = weak.lock()) self->handleSubviewEvenType(type, data);
    });
}

void ZelPropsGiftsWindow::showAt(long index) {
    // A new dimming cover is made at each showing; removeFromScreen takes it out of its parent
    // together with the window.
    coverView_ = ui::make<ui::Button>();
    coverView_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    auto host = hostWindow();
    if (host) coverView_->setFrame(host->bounds());
    // The blur is sized to the cover, which has the host's bounds when a host exists.
    auto blur = ui::make<ui::VisualEffectView>(ui::BlurEffectStyle::Dark, ui::Rect{{0, 0}, coverView_->bounds().size});
    blur->setAlpha(0.4);
    blur->setUserInteractionEnabled(false);
    coverView_->addSubview(blur);

    setFrame(frameForScreen(ui::Screen::main().bounds().size));
    sdkVersion()->setFrame(versionFrame());
    addSubview(sdkVersion());

    if (host) {
        auto root = host->rootViewController();
        // The cover goes in first, so it lies under the window; the root controller's view is used
        // when there is one, the host window otherwise.
        ui::ViewPtr parent = root ? root->view() : ui::ViewPtr(host);
        parent->addSubview(coverView_);
        parent->addSubview(shared_from_this());
        parent->bringSubviewToFront(this);
    }

    // An index outside the entry list falls back to the first entry.
    if (index < 0 || index >= static_cast<long>(menuGiftsInfo_.size())) index = 0;
    menu().setUserInfo(userInfo_);
    content().setUserInfo(userInfo_);
    // The menu selects the entry on the next turn of the main queue and reports it, which
    // loads the entry's data: loading it here as well would ask the server twice.
    menu().bindMeniWithArray(menuGiftsInfo_, index);
    index_ = index;
    // The level starts at the first one for the entry opened.
    lastindex_ = 0;

    // observing_ keeps a second showAt from adding the observers twice; the open notice (isopen
    // "1") is posted only when the observers are added.
    if (!observing_) {
        observing_ = true;
        auto& center = foundation::NotificationCenter::defaultCenter();
        auto weak = weakSelf<ZelPropsGiftsWindow>();
        center.addObserver(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                           [weak](const foundation::Notification&) {
                               if (auto self = weak.lock()) self->_handleApplicationDidBecomeActive();
                           });
        center.post(kZelPropsOpenPropsNotification, nullptr, Value::dictionary({{"isopen", "1"}}));
        center.addObserver(this, kZelPropsPaySuccessNotification, nullptr, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->refreshData();
        });
    }
}

// A null item is ignored. Another menu than the bound one starts at its first level; the same menu
// keeps the level shown.
void ZelPropsGiftsWindow::menuSelected(const std::shared_ptr<ZelJHMenuItem>& item, long row) {
    if (!item) return;
    currentItem_ = item;
    index_ = row;
    if (!lastMenu_ || lastMenu_->menuId() != item->menuId()) lastindex_ = 0;
    loadDataSourcesWithItem(item, lastindex_);
}

void ZelPropsGiftsWindow::loadDataSourcesWithItem(const std::shared_ptr<ZelJHMenuItem>& item, long subViewIndex) {
    if (!item) return;
    // The previous key prefix is computed before lastMenu_ is cleared below, so the countdowns
    // cancelled at the end are the old menu's, for example keys starting "3-" when leaving menu 3.
    std::string previous = lastMenu_ ? lastMenu_->menuId() + "-" : "-";
    // Another menu's offer goes at once: nothing of it stays to buy under this one while
    // its own data loads, or when its load fails (or is never sent).
    if (!lastMenu_ || lastMenu_->menuId() != item->menuId()) {
        content().clearContent();
        backBgView()->setImage(ui::Image::named(backgroundImageName(item->menuId())));
        lastMenu_ = nullptr;
    }
    // Recorded before sending, so each reply can tell whether its menu is still the awaited one.
    loadingMenu_ = item->menuId();
    if (userInfo_) {
        const auto& r = *userInfo_;
        Value query = Value::dictionary({{"game_id", r.game_id()},
                                         {"server_id", r.service_id()},
                                         {"role_id", r.superrole_id()},
                                         {"menu_id", item->menuId()},
                                         {"super_user_id", r.super_user_id()}});
        // Every field must be non-empty, or no request is sent.
        bool complete = true;
        for (const char* key : {"game_id", "server_id", "role_id", "menu_id", "super_user_id"})
            if (query[key].stringValue().empty()) complete = false;
        // An incomplete role would ask the server for somebody else's (or nobody's) data.
        if (complete) {
            auto weak = weakSelf<ZelPropsGiftsWindow>();
            // levelAtSend holds the level at sending time, so a pick made while the reply was out
            // wins over subViewIndex.
            viewModel()->loadMenuDataWithDicSuccessBlockFailureBlock(
                query,
                [weak, item, subViewIndex, levelAtSend = lastindex_](const ModelCache& mDict) {
                    // The reply of a menu the player has left is not shown; a level picked
                    // while it was out stays shown.
                    auto self = weak.lock();
                    // A reply for a menu no longer awaited, or one that arrives after the window
                    // is gone, is dropped.
                    if (!self || self->loadingMenu_ != item->menuId()) return;
                    self->bindViewWithItem(item, mDict,
                                           self->lastindex_ != levelAtSend ? self->lastindex_ : subViewIndex);
                },
                [weak, item](const Value& reason) {
                    auto self = weak.lock();
                    // A failure acts only while its menu is still awaited.
                    if (!self || self->loadingMenu_ != item->menuId()) return;
                    self->content().clearContent();
                    // With lastMenu_ cleared, order and levelPicked refuse until a later load
                    // binds a menu again.
                    self->lastMenu_ = nullptr;
                    ZelJHPropsGiftsViewModel::showFailure(reason);
                });
        }
    }
    // This runs whether or not a request was sent, so the old menu's countdowns stop in every
    // case.
    removeTimeKeyWith(previous);
}

void ZelPropsGiftsWindow::bindViewWithItem(const std::shared_ptr<ZelJHMenuItem>& item, const ModelCache& data,
                                           long subViewIndex) {
    if (!item) return;
    // The background is set again here, so a reply restores it even when no clear happened on the
    // way.
    backBgView()->setImage(ui::Image::named(backgroundImageName(item->menuId())));
    // A level remembered from an earlier load may lie beyond a list that has shrunk since.
    auto it = data.find(item->menuId());
    // For example, with 3 levels a remembered index of 4 becomes 0 and lastindex_ resets with it;
    // a missing model or an empty list keeps any non-negative index.
    if (auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second)) {
        long levels = model->menu_info ? static_cast<long>(model->menu_info->list.size()) : 0;
        if (subViewIndex < 0 || (levels > 0 && subViewIndex >= levels)) {
            subViewIndex = 0;
            lastindex_ = 0;
        }
    }
    content().bindViewWithEvent(item->menuId(), data, subViewIndex);
    // The menu counts as bound only after its content is bound; orders and level picks check it.
    lastMenu_ = item;
}

// An empty prefix cancels every key that is not the scheduler's; otherwise only keys starting with
// the prefix, as rfind(prefix, 0) == 0 tests.
void ZelPropsGiftsWindow::removeTimeKeyWith(const std::string& prefix) {
    ZelJHCountdown& registry = ZelJHCountdown::shareInstance();
    for (const std::string& key : registry.timerKeys()) {
        if (isSchedulerTimeKey(key)) continue;
        if (prefix.empty() || key.rfind(prefix, 0) == 0) registry.cancelTimer(key);
    }
}

// Runs on payment success, reloading the current entry at the current level.
void ZelPropsGiftsWindow::refreshData() {
    // Before the menu reports its first selection, the entry the window opened at.
    auto item = currentItem_;
    if (!item && index_ >= 0 && index_ < static_cast<long>(menuGiftsInfo_.size()))
        item = menuGiftsInfo_[static_cast<std::size_t>(index_)];
    loadDataSourcesWithItem(item, lastindex_);
}

void ZelPropsGiftsWindow::handleSubviewEvenType(long type, const ZelPropsEventData& data) {
    switch (type) {
        case ZelPropsEventBuy: {
            const Value& v = data.value;
            // The good id, remarks, title and money are read from the event's value by key path.
            order(data.menuId, pux_safeStringForKeyPath(v, "good_id"), pux_safeStringForKeyPath(v, "remarks"),
                  pux_safeStringForKeyPath(v, "title"), pux_safeStringForKeyPath(v, "money"),
                  data.sender.lock());
            break;
        }
        case ZelPropsEventReload: {
            // A null currentItem_ makes this load return at once. The menu is bound again one
            // second later at index_, with the window held weakly.
            loadDataSourcesWithItem(currentItem_, lastindex_);
            foundation::dispatch::after(1.0, foundation::dispatch::mainQueue(),
                                        [weak = weakSelf<ZelPropsGiftsWindow>()] {
                                            if (auto self = weak.lock()) self->rebindMenu();
                                        });
            break;
        }
        case ZelPropsEventLevelCharge: {
            std::string id, title, money;
            // The level's ID serves as both the good id and the remark. Outside the level menus,
            // or without a level, the id stays empty and order refuses it.
            if (isLevelMenu(data.menuId)) {
                auto it = data.levels.find(data.menuId);
                if (it != data.levels.end() && it->second) {
                    id = it->second->ID.value_or("");
                    title = it->second->title.value_or("");
                    money = it->second->total_money.value_or("");
                }
            }
            order(data.menuId, id, id, title, money, data.sender.lock());
            break;
        }
        case ZelPropsEventCharge: {
            // The close block gets 1 here and 0 in closeClick.
            if (propsCloseBlock_) propsCloseBlock_(1);
            stopObserving();
            // The window is held strongly until the block runs; the closing notice goes out on the
            // next turn of the main queue, just before removal.
            foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelPropsGiftsWindow>()] {
                if (!self) return;
                // The scheduler holds its boot popups while the mall is open.
                foundation::NotificationCenter::defaultCenter().post(kZelPropsOpenPropsNotification, nullptr,
                                                                     Value::dictionary({{"isopen", "0"}}));
                self->removeFromScreen();
            });
            break;
        }
        default:
            break;
    }
}

void ZelPropsGiftsWindow::order(const std::string& menuId, const std::string& goodId,
                                const std::string& remark, const std::string& goodName,
                                const std::string& money, const std::shared_ptr<ui::Control>& sender) {
    // An order names a good of the menu on screen, under that menu: without a good, or
    // from a menu whose content is no longer shown (left, cleared by a failed load or being
    // replaced), there is nothing to order.
    if (goodId.empty() || menuId.empty() || !lastMenu_ || lastMenu_->menuId() != menuId) {
        foundation::log(foundation::LogLevel::Warning, "ZelJH", "an order without a good on screen; not sent");
        ui::HUD::showErrorWithStatus(ZelJHPropsGiftsViewModel::kNoGoodMessage);
        return;
    }
    // Both refusals return without a notice: a money string that isOrderAmount rejects, or a
    // delegate not taking orders now.
    if (!ZelJHPropsGiftsViewModel::isOrderAmount(money)) return;
    if (!ZelPropsSDK::sharedInstance().delegateTakesOrderNow()) return;
    viewModel()->sendGuarded(orderGuard_, {sender}, [&] {
        viewModel()->commonChargeWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(
            menuId, goodId, remark, userInfo_,
            [weak = weakSelf<ZelPropsGiftsWindow>(), goodId, goodName, money](const Value& reply) {
                auto self = weak.lock();
                if (!self) return;
                // A reply without an order id ends here; with one, the order goes on to the SDK
                // delegate.
                const auto orderId = ZelJHPropsGiftsViewModel::orderIdOf(reply);
                if (!orderId) return;
                self->chargeWithOrderID(*orderId, pux_safeStringForKeyPath(reply, "remark"), goodId, goodName,
                                        money);
            },
            &ZelJHPropsGiftsViewModel::showFailure);
    });
}

void ZelPropsGiftsWindow::chargeWithOrderID(const std::string& orderId, const std::string& remark,
                                            const std::string& goodId, const std::string& goodName,
                                            const std::string& money) {
    // Without a role the order is still sent, with the role fields taken from a
    // default-constructed model.
    publisher::ZelJSuperRoleModel blank;
    const publisher::ZelJSuperRoleModel& r = userInfo_ ? *userInfo_ : blank;
    Value order = Value::dictionary({
        {"super_user_id", r.super_user_id()},
        {"good_id", goodId},
        {"good_name", goodName},
        {"game_order_sn", orderId},
        {"money", money},
        {"service_id", r.service_id()},
        {"service_name", r.service_name()},
        {"role_id", r.role_id()},
        {"role_name", r.role_name()},
        {"remark", remark},
    });
    // The order reaches the delegate as JSON text; with no delegate nothing is sent.
    if (auto delegate = ZelPropsSDK::sharedInstance().delegate()) delegate->props_order(order.toJSON(true));
}

// Binds the menu again at the entry index kept in index_.
void ZelPropsGiftsWindow::rebindMenu() { menu().bindMeniWithArray(menuGiftsInfo_, index_); }

void ZelPropsGiftsWindow::closeClick() {
    if (propsCloseBlock_) propsCloseBlock_(0);
    // Every countdown that is not the scheduler's is cancelled at once; the window's removal waits
    // for the next main-queue turn.
    removeTimeKeyWith("");
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelPropsGiftsWindow>()] {
        if (!self) return;
        foundation::NotificationCenter::defaultCenter().post(kZelPropsOpenPropsNotification, nullptr,
                                                             Value::dictionary({{"isopen", "0"}}));
        self->removeFromScreen();
    });
}

void ZelPropsGiftsWindow::removeFromScreen() {
    // The cover is a sibling in the parent, not a subview of the window, so it is removed on its
    // own.
    if (coverView_) coverView_->removeFromSuperview();
    removeFromSuperview();
}

void ZelPropsGiftsWindow::stopObserving() {
    // A second call does nothing.
    if (!observing_) return;
    observing_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// Landscape

ZelGiftsMenu& ZelJHPropsGiftsView::menu() { return *propsMenuVC(); }
ZelContentTableController& ZelJHPropsGiftsView::content() { return *rightDataVC(); }

// The menu controller is created lazily on first use and then kept.
const std::shared_ptr<ZelJHGiftsMenuController>& ZelJHPropsGiftsView::propsMenuVC() {
    if (!propsMenuVC_) propsMenuVC_ = ui::make<ZelJHGiftsMenuController>();
    return propsMenuVC_;
}

const std::shared_ptr<ZelJHRightBaseController>& ZelJHPropsGiftsView::rightDataVC() {
    if (!rightDataVC_) rightDataVC_ = ui::make<ZelJHRightBaseController>();
    return rightDataVC_;
}

// For example, on 812 x 375 (ratio 2.17) the width is 375 × 1.7787 ≈ 667 and x = (812 − 667) / 2 =
// 72.5. On 1024 x 768 (ratio 1.33) the height is 1024 / 1.7787 ≈ 575.7 and y ≈ 96.1. A zero height
// takes the second branch.
ui::Rect ZelJHPropsGiftsView::frameForScreen(const ui::Size& screen) const {
    if (screen.height > 0 && screen.width / screen.height > 1.7) {
        double width = screen.height * kCanvasRatio;
        return {(screen.width - width) / 2, 0, width, screen.height};
    }
    double height = screen.width / kCanvasRatio;
    return {0, (screen.height - height) / 2, screen.width, height};
}

void ZelJHPropsGiftsView::drawIt() {
    // Drawn with an empty menu id, so the default background shows until a menu is bound.
    backBgView()->setImage(ui::Image::named(backgroundImageName("")));
    backBgView()->setFrame(landscapeRect(78, 8, 570, 367));
    addSubview(backBgView());
    rightDataVC()->tableView()->setFrame(landscapeRect(25, 0, 545, 367));
    // The content view goes inside the background and moves with it.
    backBgView()->addSubview(rightDataVC()->view());
    propsMenuVC()->tableView()->setFrame(landscapeRect(10, 80, 96, 295));
    addSubview(propsMenuVC()->view());
    closeBtn()->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/main_close"));
    closeBtn()->setFrame(closeButtonFrame());
    addSubview(closeBtn());
}

ui::Rect ZelJHPropsGiftsView::closeButtonFrame() const { return landscapeRect(577, 28, 60, 60); }

ui::Rect ZelJHPropsGiftsView::versionFrame() const {
    // The label sits 10 units from the left edge, with its bottom at the window's bottom.
    return {ZelJHLandscapeScale(10), frame().size.height - ZelJHLandscapeScale(15), ZelJHLandscapeScale(60),
            ZelJHLandscapeScale(15)};
}

const std::shared_ptr<ui::ImageView>& ZelJHPropsGiftsView::bgImage() {
    if (!bgImage_) {
        bgImage_ = ui::make<ui::ImageView>();
        bgImage_->setUserInteractionEnabled(true);
    }
    return bgImage_;
}

const std::shared_ptr<ZelJHMenuSubView>& ZelJHPropsGiftsView::subMenuView() {
    if (!subMenuView_) {
        subMenuView_ = ui::make<ZelJHMenuSubView>();
        subMenuView_->setUserInteractionEnabled(true);
        // A pick in the drop-down goes to levelPicked; the block holds the window weakly.
        subMenuView_->setSelectBlock([weak = weakSelf<ZelJHPropsGiftsView>()](long index) {
            if (auto self = weak.lock()) self->levelPicked(index);
        });
    }
    return subMenuView_;
}

void ZelJHPropsGiftsView::bindViewWithItem(const std::shared_ptr<ZelJHMenuItem>& item, const ModelCache& data,
                                           long subViewIndex) {
    if (!item) return;
    int menu = foundation::Value(item->menuId()).intValue();
    // A level menu with levels refreshes the drop-down; any other menu removes it and resets the
    // level to 0 before the shared binding.
    if (menu == 3 || menu == 4 || menu == 5) {
        auto it = data.find(item->menuId());
        auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
        // A reply without levels leaves the drop-down as it was. Any other lists its levels
        // as they are now (a reload of the same menu may have opened, renamed or dropped
        // some) with the level the content shows selected (another menu's first).
        if (model && model->menu_info && !model->menu_info->list.empty()) {
            const long levels = static_cast<long>(model->menu_info->list.size());
            subMenuView()->setMenuInfoModel(model->menu_info, item,
                                            subViewIndex >= 0 && subViewIndex < levels ? subViewIndex : 0);
            setSubMenuViewWithItem(item, model->menu_info);
        }
    } else {
        bgImage()->removeFromSuperview();
        setLastindex(0);
    }
    ZelPropsGiftsWindow::bindViewWithItem(item, data, subViewIndex);
}

void ZelJHPropsGiftsView::setSubMenuViewWithItem(const std::shared_ptr<ZelJHMenuItem>& item,
                                                 const std::shared_ptr<Menu_Info>& menuInfo) {
    if (!item) return;
    // Collapsed on the bound menu, the drop-down is only hidden; on another menu it is removed,
    // and the level resets when the skin asks for it.
    if (!item->isExpand) {
        if (lastMenu() && lastMenu()->menuId() == item->menuId()) {
            bgImage()->setHidden(true);
        } else {
            bgImage()->removeFromSuperview();
            if (resetsLevelOnCollapse()) setLastindex(0);
        }
        return;
    }
    bgImage()->setHidden(false);
    const ui::Rect& row = item->touchRect;
    // The drop-down starts 5 units above the bottom of the tapped menu row, and each level wants
    // 30 units.
    double y = row.origin.y + row.size.height - ZelJHLandscapeScale(5);
    double levels = menuInfo ? static_cast<double>(menuInfo->list.size()) : 0;
    double wanted = ZelJHLandscapeScale(30) * levels;
    double room = frame().size.height - y;
    // Past the window's lower edge the drop-down ends there and its table scrolls; a row
    // below the window leaves no room at all.
    double height = room > wanted ? wanted : std::max(0.0, room);
    bgImage()->setFrame({ZelJHLandscapeScale(18), y, ZelJHLandscapeScale(78), height});
    subMenuView()->setFrame({0, 0, bgImage()->frame().size.width, height});
    addSubview(bgImage());
    bgImage()->addSubview(subMenuView());
    // The picture follows the menu's colour, as ZelJHMenuSubViewCell::isBlueMenu decides.
    bgImage()->setImage(ui::Image::named(ZelJHMenuSubViewCell::isBlueMenu(item->menuId())
                                             ? "ZelFUNSDK.bundle/gifts/bg_dis_expand"
                                             : "ZelFUNSDK.bundle/gifts/bg_expand"));
}

void ZelJHPropsGiftsView::levelPicked(long index) {
    // The levels are those of the menu on screen: while another menu loads (or after its
    // load failed) a pick in the drop-down left standing shows nothing of that menu.
    if (!lastMenu()) return;
    setLastindex(index);
    // The level is bound from the view model's cached data, with no new request.
    rightDataVC()->bindViewWithEvent(lastMenu()->menuId(), viewModel()->mDict(), index);
}

// Portrait

ZelGiftsMenu& ZelJHPorPropsGiftsView::menu() { return *propsMenuView(); }
ZelContentTableController& ZelJHPorPropsGiftsView::content() { return *dataVC(); }

const std::shared_ptr<ZelPorGiftsMenuView>& ZelJHPorPropsGiftsView::propsMenuView() {
    if (!propsMenuView_) propsMenuView_ = ZelPorGiftsMenuView::create();
    return propsMenuView_;
}

const std::shared_ptr<ZelPorContentViewController>& ZelJHPorPropsGiftsView::dataVC() {
    if (!dataVC_) {
        dataVC_ = ui::make<ZelPorContentViewController>();
        // The portrait content reports the picked level straight into lastindex_.
        dataVC_->setSelectBlock([weak = weakSelf<ZelJHPorPropsGiftsView>()](long row) {
            if (auto self = weak.lock()) self->setLastindex(row);
        });
    }
    return dataVC_;
}

// For example, on 375 x 812 (ratio 2.17) the height is 667 and y = 72.5. On 768 x 1024, x = (768 −
// 1024 / 1.7787) / 2 ≈ 96.1 and the size comes from the portrait scale.
ui::Rect ZelJHPorPropsGiftsView::frameForScreen(const ui::Size& screen) const {
    if (screen.width > 0 && screen.height / screen.width > 1.7) {
        double height = screen.width * kCanvasRatio;
        return {0, (screen.height - height) / 2, screen.width, height};
    }
    return {(screen.width - screen.height / kCanvasRatio) / 2, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(667)};
}

void ZelJHPorPropsGiftsView::drawIt() {
    propsMenuView()->collectionView()->setFrame(portraitRect(22, 42, 325, 36));
    addSubview(propsMenuView()->view());
    backBgView()->setImage(ui::Image::named(backgroundImageName("")));
    const ui::Rect design = backgroundDesignFrame();
    // The design frame comes from the skin, so the discount window moves the background to y 75.
    backBgView()->setFrame(portraitRect(design.origin.x, design.origin.y, design.size.width, design.size.height));
    addSubview(backBgView());
    dataVC()->tableView()->setFrame(portraitRect(0, 77, 375, 525));
    addSubview(dataVC()->view());
    closeBtn()->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/portrait/main_close_gift"));
    const ui::Rect bg = backBgView()->frame();
    // At the screen's left edge, whole (its picture's tab would reach 5 points beyond it).
    closeBtn()->setFrame({0, bg.origin.y + bg.size.height + ZelJHPortraitScale(14), ZelJHPortraitScale(55),
                          ZelJHPortraitScale(42)});
    addSubview(closeBtn());
}

ui::Rect ZelJHPorPropsGiftsView::versionFrame() const {
    // The label is 60 wide and starts 70 units from the right edge, so it ends 10 units before
    // that edge.
    return {frame().size.width - ZelJHPortraitScale(70), frame().size.height - ZelJHPortraitScale(15),
            ZelJHPortraitScale(60), ZelJHPortraitScale(15)};
}

// Registers each window type twice, with false for landscape and true for portrait, and then the
// content cells the windows show.
void registerGiftCentre() {
    ZelPropsClasses::registerWindow("1", false, [] { return ui::make<ZelJHPropsGiftsView>(); });
    ZelPropsClasses::registerWindow("1", true, [] { return ui::make<ZelJHPorPropsGiftsView>(); });
    ZelPropsClasses::registerWindow("3", false, [] { return ui::make<ZelJHPropsDiscountView>(); });
    ZelPropsClasses::registerWindow("3", true, [] { return ui::make<ZelPorPropsDiscountView>(); });
    registerLargeBillCells();
    registerPrivilegeCells();
    registerTotalChargeCells();
    registerInfiniteRechargeCells();
}

}  // namespace mall
